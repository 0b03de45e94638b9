/*
 * Turns one SQL statement from the Jet dialect into SQLite's by tokenizing it and joining the
 * token texts again, so any text left alone keeps its exact spelling, spacing and comments.
 * translate chooses the path from the first significant word. Data statements get each
 * double-quoted token rewritten as a single-quoted literal. A CREATE [TEMP] TABLE with a
 * parenthesized body goes to translateCreateTable, which splits the body at top-level commas and
 * hands each item to translateColumn to rewrite types and add CHECK constraints. Other schema
 * statements pass unchanged. parseDeclaredType separately classifies a column's declared type
 * string.
 */
#include "db/jetsql.h"

#include "db/collation.h"
#include "db/sqltext.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace db::jet {

namespace {

// Bracketed covers both [name] and backtick quoting; significant() skips Blank and Comment when
// looking for keywords.
enum class TokenKind { Blank, Comment, Word, Number, SingleQuoted, DoubleQuoted, Bracketed, Symbol };

struct Token
{
    TokenKind kind;
    QString text;
};

bool isWordStart(QChar c) { return c.isLetter() || c == u'_'; }

// A word starts with a letter or underscore and may continue with digits and $, so "1abc" starts a
// Number token instead.
bool isWordPart(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// Splits a statement into tokens; an unterminated quote or comment runs to the end
// (SQLite then reports the statement incomplete).
QList<Token> tokenize(const QString &sql)
{
    QList<Token> tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        const qsizetype start = i;
        TokenKind kind;
        if (c.isSpace()) {
            while (i < n && sql.at(i).isSpace())
                ++i;
            kind = TokenKind::Blank;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
            kind = TokenKind::Comment;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            // An unterminated block comment takes the rest of the statement.
            const qsizetype end = sql.indexOf(u"*/"_s, i + 2);
            i = end < 0 ? n : end + 2;
            kind = TokenKind::Comment;
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            // Inside ', " or ` quoting, a doubled quote character is an escaped quote, so 'it''s'
            // stays one token.
            ++i;
            while (i < n) {
                if (sql.at(i) == c) {
                    if (i + 1 < n && sql.at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            kind = c == u'\'' ? TokenKind::SingleQuoted : c == u'"' ? TokenKind::DoubleQuoted : TokenKind::Bracketed;
        } else if (c == u'[') {
            // Brackets have no escape: the first ] closes the name.
            const qsizetype end = sql.indexOf(u']', i + 1);
            i = end < 0 ? n : end + 1;
            kind = TokenKind::Bracketed;
        } else if (isWordStart(c)) {
            while (i < n && isWordPart(sql.at(i)))
                ++i;
            kind = TokenKind::Word;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql.at(i + 1).isDigit())) {
            // A number also swallows letters and dots, so 1e5, 0x1F and 1.2.3 each become one
            // token; a sign is a separate Symbol.
            while (i < n && (sql.at(i).isLetterOrNumber() || sql.at(i) == u'.'))
                ++i;
            kind = TokenKind::Number;
        } else {
            // Every other character is a one-character Symbol, which lets "(", "," and ")" be
            // matched by text alone.
            ++i;
            kind = TokenKind::Symbol;
        }
        // Tokens cover the input without gaps, so joining their texts reproduces the statement
        // exactly.
        tokens.append(Token {kind, sql.mid(start, i - start)});
    }
    return tokens;
}

bool isWord(const Token &t, QStringView word)
{
    return t.kind == TokenKind::Word && t.text.compare(word, Qt::CaseInsensitive) == 0;
}

bool significant(const Token &t) { return t.kind != TokenKind::Blank && t.kind != TokenKind::Comment; }

// "a""b" -> 'a"b' ; a single quote inside is doubled.
QString doubleQuotedToLiteral(const QString &token)
{
    // Without a closing quote, only the opening one is dropped. For example, "a""b" gives 'a"b',
    // and "it's" gives 'it''s'.
    QString inner = token.mid(1, token.size() >= 2 && token.endsWith(u'"') ? token.size() - 2 : token.size() - 1);
    inner.replace(u"\"\""_s, u"\""_s);
    inner.replace(u'\'', u"''"_s);
    return u'\'' + inner + u'\'';
}

// A name without its quoting.
QString bareName(const Token &t)
{
    // Strips the first and last character, for example [Order Date] gives Order Date.
    if (t.kind == TokenKind::DoubleQuoted || t.kind == TokenKind::Bracketed)
        return t.text.mid(1, t.text.size() - 2);
    return t.text;
}

QString joinTokens(const QList<Token> &tokens, qsizetype from, qsizetype to)
{
    QString out;
    for (qsizetype k = from; k < to; ++k)
        out += tokens.at(k).text;
    return out;
}

// One column definition of CREATE TABLE (tokens without the separating commas).
QString translateColumn(const QList<Token> &tokens, qsizetype from, qsizetype to)
{
    // Skip leading blanks; the first significant token is the name.
    qsizetype k = from;
    while (k < to && !significant(tokens.at(k)))
        ++k;
    if (k >= to)
        return joinTokens(tokens, from, to);
    const Token &nameToken = tokens.at(k);
    // Table-level constraint items are passed through unchanged.
    static const QStringList tableConstraints = {u"CONSTRAINT"_s, u"PRIMARY"_s, u"UNIQUE"_s, u"CHECK"_s, u"FOREIGN"_s};
    for (const QString &word : tableConstraints)
        if (isWord(nameToken, word))
            return joinTokens(tokens, from, to);

    const QString name = bareName(nameToken);
    // out keeps any leading blanks and the name exactly as written.
    QString out = joinTokens(tokens, from, k + 1);
    ++k;
    // The type: words and an optional "(n)" or "(n, m)".
    qsizetype typeStart = k;
    while (typeStart < to && !significant(tokens.at(typeStart)))
        ++typeStart;
    qsizetype typeEnd = typeStart;
    QString typeWord;
    if (typeEnd < to && tokens.at(typeEnd).kind == TokenKind::Word) {
        static const QStringList constraintWords = {u"CONSTRAINT"_s, u"PRIMARY"_s, u"NOT"_s, u"NULL"_s, u"UNIQUE"_s,
            u"CHECK"_s, u"DEFAULT"_s, u"COLLATE"_s, u"REFERENCES"_s, u"GENERATED"_s, u"AS"_s};
        bool isConstraint = false;
        for (const QString &word : constraintWords)
            isConstraint = isConstraint || isWord(tokens.at(typeEnd), word);
        // When the word after the name is a constraint keyword, the column has no type: typeWord
        // stays empty and no size is read.
        if (!isConstraint) {
            typeWord = tokens.at(typeEnd).text.toUpper();
            ++typeEnd;
        }
    }
    int size = 0;
    qsizetype afterType = typeEnd;
    {
        qsizetype p = typeEnd;
        while (p < to && !significant(tokens.at(p)))
            ++p;
        // The size is the first Number inside the parentheses: VARCHAR(50) gives 50, and
        // NUMERIC(10,2) gives 10. afterType moves past the ")".
        if (!typeWord.isEmpty() && p < to && tokens.at(p).text == u"("_s) {
            qsizetype q = p + 1;
            while (q < to && tokens.at(q).text != u")"_s)
                ++q;
            for (qsizetype r = p + 1; r < q; ++r)
                if (tokens.at(r).kind == TokenKind::Number) {
                    size = tokens.at(r).text.toInt();
                    break;
                }
            afterType = q < to ? q + 1 : q;
        }
    }
    // rest holds whatever follows the type (constraints); declared is the type as written, with
    // its leading blank.
    QString rest = joinTokens(tokens, afterType, to);
    const QString declared = joinTokens(tokens, k, afterType);

    const QString quotedName = sqltext::quoteIdentifier(name);
    // constraintName doubles any double quotes so it can sit inside the quoted constraint names
    // built below; quotedName is used inside the CHECK expressions.
    const QString constraintName = QString(name).replace(u'"', u"\"\""_s);
    // Columns that mention PRIMARY anywhere after their type get no range CHECK.
    const auto hasPrimaryKey = [&] {
        for (qsizetype r = afterType; r < to; ++r)
            if (isWord(tokens.at(r), u"PRIMARY"))
                return true;
        return false;
    };

    // For example, "ID COUNTER PRIMARY KEY NOT NULL" becomes "ID INTEGER PRIMARY KEY AUTOINCREMENT
    // NOT NULL". The declared type and any size are dropped, and only a PRIMARY directly followed
    // by KEY is removed.
    if (typeWord == u"COUNTER"_s || typeWord == u"AUTOINCREMENT"_s || typeWord == u"IDENTITY"_s) {
        // The automatic key. A following PRIMARY KEY is implied.
        QList<Token> restTokens;
        for (qsizetype r = afterType; r < to; ++r)
            restTokens.append(tokens.at(r));
        QString kept;
        for (qsizetype r = 0; r < restTokens.size(); ++r) {
            if (isWord(restTokens.at(r), u"PRIMARY")) {
                qsizetype s = r + 1;
                while (s < restTokens.size() && !significant(restTokens.at(s)))
                    ++s;
                if (s < restTokens.size() && isWord(restTokens.at(s), u"KEY")) {
                    r = s;
                    continue;
                }
            }
            kept += restTokens.at(r).text;
        }
        return out + u" INTEGER PRIMARY KEY AUTOINCREMENT"_s
            + kept.trimmed().prepend(kept.trimmed().isEmpty() ? QString() : u" "_s);
    }

    const bool textType = typeWord == u"TEXT"_s || typeWord == u"VARCHAR"_s || typeWord == u"CHAR"_s
        || typeWord == u"NVARCHAR"_s || typeWord == u"NCHAR"_s || typeWord == u"CHARACTER"_s || typeWord == u"STRING"_s
        || typeWord == u"MEMO"_s || typeWord == u"LONGTEXT"_s || typeWord == u"NTEXT"_s || typeWord == u"CLOB"_s;
    if (textType) {
        QString type = declared;
        // For MEMO and STRING the type text is replaced; a size in parentheses still adds the
        // length check.
        if (typeWord == u"MEMO"_s || typeWord == u"STRING"_s)
            type = u" LONGTEXT"_s; // TEXT affinity, no limit
        QString extra = u" COLLATE "_s + QLatin1String(polish::collationName);
        // The chained args fill %1, then both %2, then %3. For example, Name TEXT(30) gains
        // CONSTRAINT "jet_len:Name:30" CHECK (length(<quoted Name>) <= 30) after the COLLATE
        // clause.
        if (size > 0)
            extra += u" CONSTRAINT \"jet_len:%1:%2\" CHECK (length(%3) <= %2)"_s.arg(constraintName)
                         .arg(size)
                         .arg(quotedName);
        return out + type + extra + rest;
    }
    // typeof also refuses text and fractions, so storing 'abc' or 1.5 violates the check just as
    // 3000000000 does.
    if ((typeWord == u"INTEGER"_s || typeWord == u"INT"_s || typeWord == u"LONG"_s) && !hasPrimaryKey()) {
        // Jet's INTEGER and LONG hold 32-bit values.
        const QString type = typeWord == u"LONG"_s ? u" INTEGER"_s : declared;
        return out + type
            + u" CONSTRAINT \"jet_int:%1\" CHECK (%2 IS NULL OR (typeof(%2) = 'integer' AND %2 BETWEEN -2147483648 AND 2147483647))"_s
                  .arg(constraintName, quotedName)
            + rest;
    }
    // BIGINT gets only the type check, since SQLite integers are already 64 bits.
    if (typeWord == u"BIGINT"_s && !hasPrimaryKey())
        return out + declared
            + u" CONSTRAINT \"jet_int64:%1\" CHECK (%2 IS NULL OR typeof(%2) = 'integer')"_s.arg(
                constraintName, quotedName)
            + rest;
    // Every other type, and a column with no type, stays as written.
    return out + declared + rest;
}

QString translateCreateTable(const QList<Token> &tokens, qsizetype open)
{
    // Find the matching closing parenthesis and split the body at top-level commas.
    int depth = 0;
    qsizetype close = -1;
    // open is the "(" found by translate. Parentheses inside quoted tokens or comments are part of
    // those tokens' text, so they are not counted.
    for (qsizetype k = open; k < tokens.size(); ++k) {
        if (tokens.at(k).text == u"("_s)
            ++depth;
        else if (tokens.at(k).text == u")"_s && --depth == 0) {
            close = k;
            break;
        }
    }
    // Without a matching ")" the tokens are joined back into the unchanged statement.
    if (close < 0)
        return joinTokens(tokens, 0, tokens.size());
    QString out = joinTokens(tokens, 0, open + 1);
    qsizetype itemStart = open + 1;
    depth = 0;
    for (qsizetype k = open + 1; k <= close; ++k) {
        const QString &t = tokens.at(k).text;
        if (t == u"("_s)
            ++depth;
        else if (t == u")"_s && k != close)
            --depth;
        // A comma inside nested parentheses, as in DECIMAL(10,2) or CHECK (a IN (1,2)), does not
        // split an item. The closing ")" ends the last item and is copied itself; text after it
        // (such as table options) is copied unchanged.
        if ((k == close) || (depth == 0 && t == u","_s && tokens.at(k).kind == TokenKind::Symbol)) {
            out += translateColumn(tokens, itemStart, k);
            out += t;
            itemStart = k + 1;
        }
    }
    out += joinTokens(tokens, close + 1, tokens.size());
    return out;
}

} // namespace

QString translate(const QString &statement)
{
    const QList<Token> tokens = tokenize(statement);
    qsizetype first = 0;
    while (first < tokens.size() && !significant(tokens.at(first)))
        ++first;
    // An empty statement, or one made only of blanks and comments, is returned as it is.
    if (first >= tokens.size())
        return statement;
    const Token &verb = tokens.at(first);
    // In schema statements a double-quoted token stays a name, so no literal conversion happens on
    // this path.
    const bool schema = isWord(verb, u"CREATE") || isWord(verb, u"DROP") || isWord(verb, u"ALTER");
    if (schema) {
        // CREATE [TEMP|TEMPORARY] TABLE [IF NOT EXISTS] name ( ... )
        if (isWord(verb, u"CREATE")) {
            qsizetype k = first + 1;
            auto nextSignificant = [&](qsizetype from) {
                while (from < tokens.size() && !significant(tokens.at(from)))
                    ++from;
                return from;
            };
            k = nextSignificant(k);
            if (k < tokens.size() && (isWord(tokens.at(k), u"TEMP") || isWord(tokens.at(k), u"TEMPORARY")))
                k = nextSignificant(k + 1);
            if (k < tokens.size() && isWord(tokens.at(k), u"TABLE")) {
                // The first "(" after TABLE opens the body; IF NOT EXISTS and the name are simply
                // passed over. Reaching AS first means CREATE TABLE ... AS SELECT, which passes
                // unchanged, as do CREATE INDEX, DROP and ALTER.
                for (qsizetype p = k + 1; p < tokens.size(); ++p) {
                    if (tokens.at(p).text == u"("_s)
                        return translateCreateTable(tokens, p);
                    if (isWord(tokens.at(p), u"AS"))
                        break;
                }
            }
        }
        return statement;
    }
    QString out;
    out.reserve(statement.size() + 8);
    // Every non-schema verb takes this path: for example, WHERE a = "abc" becomes WHERE a = 'abc'.
    for (const Token &t : tokens)
        out += t.kind == TokenKind::DoubleQuoted ? doubleQuotedToLiteral(t.text) : t.text;
    return out;
}

ColumnType parseDeclaredType(const char *declaredType)
{
    ColumnType type;
    // A null declared type gives kind Other with size 0.
    if (!declaredType)
        return type;
    const QString decl = QString::fromUtf8(declaredType).trimmed().toUpper();
    const qsizetype paren = decl.indexOf(u'(');
    // The word is upper-cased and cut at the first "("; the size is the first comma-separated
    // number inside, so VARCHAR(40) gives 40.
    const QString word = (paren < 0 ? decl : decl.left(paren)).trimmed();
    if (paren >= 0) {
        const qsizetype close = decl.indexOf(u')', paren);
        const QString inner = decl.mid(paren + 1, close < 0 ? -1 : close - paren - 1);
        type.size = inner.section(u',', 0, 0).trimmed().toInt();
    }
    // The tests run in order, so any word containing INT is an Integer even if it also contains
    // DATE or CHAR. Size survives only for Text and Other, and wide is set only for exactly
    // BIGINT.
    if (word.contains(u"INT"_s) || word == u"COUNTER"_s || word == u"LONG"_s || word == u"BIT"_s || word == u"YESNO"_s
        || word == u"BOOLEAN"_s || word == u"BYTE"_s || word == u"SHORT"_s) {
        type.kind = ColumnKind::Integer;
        type.size = 0;
        type.wide = word == u"BIGINT"_s;
    } else if (word.contains(u"DATE"_s) || word.contains(u"TIME"_s)) {
        type.kind = ColumnKind::DateTime;
        type.size = 0;
    } else if (word.contains(u"CHAR"_s) || word.contains(u"TEXT"_s) || word.contains(u"CLOB"_s) || word == u"MEMO"_s
        || word == u"STRING"_s) {
        type.kind = ColumnKind::Text;
    } else if (word.contains(u"REAL"_s) || word.contains(u"FLOA"_s) || word.contains(u"DOUB"_s) || word == u"CURRENCY"_s
        || word == u"MONEY"_s || word == u"SINGLE"_s || word.contains(u"NUMERIC"_s) || word.contains(u"DECIMAL"_s)) {
        type.kind = ColumnKind::Float;
        type.size = 0;
    }
    return type;
}

} // namespace db::jet
