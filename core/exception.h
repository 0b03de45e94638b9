#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The program's exception family. Every failure that reaches the user is one of
// these (or wraps one with std::throw_with_nested); the standard report shows the
// message of the innermost one.
class Exception : public std::exception
{
public:
    explicit Exception(QString message);

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Cancels an action without any message (the standard report never shows it).
class EAbort : public Exception
{
public:
    EAbort() : Exception(QString()) { }
};

// Message of the innermost exception of a (possibly nested) exception; an exception
// outside the family counts as one with an empty message.
QString innermostMessage(const std::exception_ptr &error);

// True when the innermost exception is an EAbort.
bool isAbort(const std::exception_ptr &error);
