/*
 * Keeps the lines of a statement and calls the owner's callback after each change. Clearing an
 * already empty list does not call it.
 */
#include "db/strings.h"

void TStrings::Clear()
{
    if (m_lines.isEmpty())
        return;
    m_lines.clear();
    changed();
}

void TStrings::Add(const QString &line)
{
    m_lines.append(line);
    changed();
}

QString TStrings::Text() const { return m_lines.join(QLatin1Char('\n')); }

// Strips a trailing carriage return from each line, so "a\r\nb" gives lines a and b. An empty text
// leaves no lines, and the owner is always told.
void TStrings::SetText(const QString &text)
{
    if (text.isEmpty())
        m_lines.clear();
    else
        m_lines = text.split(QLatin1Char('\n'));
    for (QString &line : m_lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    changed();
}

void TStrings::changed()
{
    if (m_onChange)
        m_onChange();
}
