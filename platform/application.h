#pragma once

#include <QApplication>
#include <QString>

// The application object: holds the program's title and shows the standard error
// report for every exception that an event handler lets through (Qt does not catch
// exceptions itself); an abort is silent. The event loop goes on after the report.
class TApplication : public QApplication
{
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);

    const QString &Title() const { return m_title; }
    void SetTitle(const QString &title) { m_title = title; }

    bool notify(QObject *receiver, QEvent *event) override;

    // The one instance (null before it is made).
    static TApplication *Instance();

private:
    QString m_title;
};
