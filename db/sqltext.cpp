/*
 * Builds SQL text fragments from free text: a quoted string literal, a test for plain identifiers,
 * and a quoted identifier that names exactly the given text.
 */
#include "db/sqltext.h"

using namespace Qt::StringLiterals;

namespace sqltext {

// Doubles each single quote, so it's becomes 'it''s'.
QString quoteLiteral(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'\'';
    for (const QChar c : text) {
        if (c == u'\'')
            out += u"''"_s;
        else if (c.unicode() != 0) // a NUL would end the statement itself
            out += c;
    }
    out += u'\'';
    return out;
}

bool isPlainIdentifier(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        // A digit is allowed only after the first character: a1 passes, 1a fails.
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(u'"', u"\"\""_s);
    return u'"' + quoted + u'"';
}

} // namespace sqltext
