#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Lines of text that make up a statement; a change tells the owner (a query closes
// when its statement changes).
class TStrings
{
public:
    explicit TStrings(std::function<void()> onChange = {}) : m_onChange(std::move(onChange)) { }

    void Clear();
    void Add(const QString &line);
    int Count() const { return static_cast<int>(m_lines.size()); }
    const QString &operator[](int index) const { return m_lines.at(index); }
    // The lines joined by line breaks.
    QString Text() const;
    void SetText(const QString &text);

private:
    void changed();

    QStringList m_lines;
    std::function<void()> m_onChange;
};
