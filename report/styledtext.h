#pragma once

#include <QList>
#include <QString>

#include <functional>

// A stretch of text in one style.
struct StyledRun
{
    qsizetype start = 0;
    qsizetype length = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    friend bool operator==(const StyledRun &, const StyledRun &) = default;
};

// Text ready to lay out: the characters and the runs that carry a style other
// than the object's own font (runs without any style are left out).
struct StyledText
{
    QString text;
    QList<StyledRun> runs;
};

using ExpressionResolver = std::function<QString(const QString &expression)>;

// Expands a text object's text: every [expression] is replaced by its value, and
// when `html` is on, <B>, <I>, <U> and <S> (any letter case, nested, closing tags
// </B> ...) switch styles. Tags are read from the template's text only: a value
// containing "<B>" is printed as it stands. A "[" without its "]" is kept as text.
StyledText expandText(const QString &source, bool html, const ExpressionResolver &resolve);
