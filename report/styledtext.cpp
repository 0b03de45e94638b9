#include "report/styledtext.h"

#include <algorithm>
#include <vector>

namespace {

struct StyleState
{
    int bold = 0;
    int italic = 0;
    int underline = 0;
    int strikeOut = 0;

    bool any() const { return bold || italic || underline || strikeOut; }
};

bool isQuote(QChar c) { return c == u'"' || c == u'\''; }

// End of the expression opened at `open` (the index of its "]"), skipping quoted
// parts, in which "]" does not close; -1 when it is not closed.
// `unclosed` marks the positions from which an earlier search, standing outside
// quotes there, found no "]" up to the end: a later search that reaches one of them
// outside quotes ends the same way. So a text full of unclosed "[" is read once, not
// once per bracket.
qsizetype expressionEnd(const QString &s, qsizetype open, std::vector<bool> &unclosed)
{
    QChar quote;
    qsizetype i = open + 1;
    for (; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (unclosed[static_cast<std::size_t>(i)]) {
            break;
        } else if (isQuote(c)) {
            quote = c;
        } else if (c == u']') {
            return i;
        }
    }
    quote = QChar();
    for (qsizetype j = open + 1; j < i; ++j) {
        const QChar c = s.at(j);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else {
            unclosed[static_cast<std::size_t>(j)] = true;
            if (isQuote(c))
                quote = c;
        }
    }
    return -1;
}

// Recognises a style tag at `pos`; returns its length (0 when none) and changes
// the state.
qsizetype readTag(const QString &s, qsizetype pos, StyleState &state)
{
    // The longest tag is "</B>": no need to look further for its end.
    const qsizetype close = QStringView(s).left(std::min(s.size(), pos + 4)).indexOf(u'>', pos);
    if (close < 0)
        return 0;
    QString tag = s.mid(pos + 1, close - pos - 1).toLower();
    const bool ending = tag.startsWith(u'/');
    if (ending)
        tag.remove(0, 1);
    int *counter = nullptr;
    if (tag == u"b")
        counter = &state.bold;
    else if (tag == u"i")
        counter = &state.italic;
    else if (tag == u"u")
        counter = &state.underline;
    else if (tag == u"s")
        counter = &state.strikeOut;
    if (!counter)
        return 0;
    if (ending) {
        if (*counter > 0)
            --*counter;
    } else {
        ++*counter;
    }
    return close - pos + 1;
}

void append(StyledText &out, const QString &piece, const StyleState &state)
{
    if (piece.isEmpty())
        return;
    if (state.any()) {
        StyledRun run {
            out.text.size(), piece.size(), state.bold > 0, state.italic > 0, state.underline > 0, state.strikeOut > 0};
        if (!out.runs.isEmpty()) {
            StyledRun &last = out.runs.last();
            if (last.start + last.length == run.start && last.bold == run.bold && last.italic == run.italic
                && last.underline == run.underline && last.strikeOut == run.strikeOut) {
                last.length += run.length;
                out.text += piece;
                return;
            }
        }
        out.runs.append(run);
    }
    out.text += piece;
}

} // namespace

StyledText expandText(const QString &source, bool html, const ExpressionResolver &resolve)
{
    StyledText out;
    StyleState state;
    QString literal;
    std::vector<bool> unclosed;
    qsizetype i = 0;
    while (i < source.size()) {
        const QChar c = source.at(i);
        if (c == u'[') {
            if (unclosed.empty())
                unclosed.resize(static_cast<std::size_t>(source.size()));
            const qsizetype end = expressionEnd(source, i, unclosed);
            if (end > 0) {
                append(out, literal, state);
                literal.clear();
                append(out, resolve ? resolve(source.mid(i + 1, end - i - 1)) : QString(), state);
                i = end + 1;
                continue;
            }
        } else if (html && c == u'<') {
            StyleState next = state;
            const qsizetype length = readTag(source, i, next);
            if (length > 0) {
                append(out, literal, state);
                literal.clear();
                state = next;
                i += length;
                continue;
            }
        }
        literal += c;
        ++i;
    }
    append(out, literal, state);
    return out;
}
