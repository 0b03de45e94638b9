/*
 * Implements a Polish collation and a case-folding LIKE for SQLite over UTF-8 text. Three
 * 65536-entry tables, built once on first use, give each code point of the Basic Multilingual
 * Plane a primary weight, a secondary weight and a case folding. compareUtf8 skips the common byte
 * prefix and compares non-zero primaries character by character; if they all match, the first
 * differing secondary decides. likeUtf8 matches with % backtracking on folded characters, and
 * registerFunctions installs the collation and both arities of like.
 */
#include "db/collation.h"

#include <QChar>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>

namespace db::polish {

namespace {

// Per code point of the Basic Multilingual Plane: a primary weight (0: ignored in
// comparison), a secondary weight (diacritics of non-Polish letters) and the case
// folding that LIKE uses. Built once from Qt's Unicode data.
struct Tables
{
    // Primary needs 32 bits because a letter outside the alphabet gets kOtherLetterBase plus its
    // folded code, which can exceed 16 bits.
    std::array<std::uint32_t, 0x10000> primary {};
    std::array<std::uint16_t, 0x10000> secondary {};
    std::array<char16_t, 0x10000> folded {};
};

// The Polish alphabet with q, v and x where the Latin one has them.
constexpr char16_t alphabet[] = u"aąbcćdeęfghijklłmnńoópqrsśtuvwxyzźż";

// Punctuation and symbols of ASCII in the order of the common collation tables:
// after blanks, before digits and letters.
constexpr char asciiSymbols[] = "_-,;:!?.'\"()[]{}@*/\\&#%`^+<=>|~$";

// Weight bands in rising order are blanks, ASCII symbols, other symbols, digits, alphabet letters,
// other letters, then code points above the plane, so each class sorts before the next.
constexpr std::uint32_t kBlankWeight = 0x10;
constexpr std::uint32_t kSymbolBase = 0x20;
constexpr std::uint32_t kOtherSymbolWeight = 0x100;
constexpr std::uint32_t kDigitBase = 0x200;
constexpr std::uint32_t kLetterBase = 0x400;
constexpr std::uint32_t kOtherLetterBase = 0x1000;
constexpr std::uint32_t kSupplementaryBase = 0x20000;

// Letters are 4 apart, e.g. 'a' at index 0 gets 0x400 and 'ą' at index 1 gets 0x404, so ą sorts
// between a and b; 0 means not in the alphabet.
std::uint32_t letterWeight(char16_t folded)
{
    for (std::size_t i = 0; alphabet[i]; ++i)
        if (alphabet[i] == folded)
            return kLetterBase + std::uint32_t(i) * 4;
    return 0;
}

// Follows canonical or compatibility decompositions at most four times while the first part is a
// letter, e.g. é reduces to e.
char16_t baseLetter(char16_t c)
{
    QChar ch(c);
    for (int depth = 0; depth < 4; ++depth) {
        if (ch.decompositionTag() != QChar::Canonical && ch.decompositionTag() != QChar::Compat)
            break;
        const QString d = ch.decomposition();
        if (d.isEmpty() || !d.at(0).isLetter())
            break;
        ch = d.at(0);
    }
    return ch.unicode();
}

std::unique_ptr<Tables> buildTables()
{
    auto t = std::make_unique<Tables>();
    for (std::uint32_t cp = 0; cp < 0x10000; ++cp) {
        const QChar ch {char16_t(cp)};
        const char16_t folded = ch.toCaseFolded().unicode();
        t->folded[cp] = folded;
        std::uint32_t primary = 0;
        std::uint16_t secondary = 0;
        // ASCII is weighted by hand so the constants fix its order; remaining control characters
        // and DEL keep 0 and are ignored.
        if (cp < 0x80) {
            const char c = char(cp);
            if (c >= '0' && c <= '9') {
                primary = kDigitBase + std::uint32_t(c - '0');
            } else if (c >= 'A' && c <= 'Z') {
                primary = letterWeight(char16_t(c - 'A' + 'a'));
            } else if (c >= 'a' && c <= 'z') {
                primary = letterWeight(char16_t(c));
            } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
                primary = kBlankWeight;
            } else if (cp >= 0x20 && cp < 0x7f) {
                // A symbol's weight is its position in asciiSymbols, e.g. '_' gets 0x20 and '-'
                // gets 0x21.
                for (std::size_t i = 0; asciiSymbols[i]; ++i)
                    if (asciiSymbols[i] == c)
                        primary = kSymbolBase + std::uint32_t(i);
            }
        } else if (cp >= 0xD800 && cp < 0xE000) {
            // Surrogate code units rank as other symbols, ordered among themselves by their own
            // value.
            primary = kOtherSymbolWeight;
            secondary = std::uint16_t(cp);
        } else if (ch.isLetter()) {
            // Polish letters first: ó decomposes, yet is a letter of its own here.
            primary = letterWeight(folded);
            if (!primary) {
                // A letter that reduces to an alphabet letter takes its primary and keeps its own
                // folded code as secondary, so é ties with e at first and then sorts after it.
                // Letters with no such base sort after the whole alphabet by folded code.
                const char16_t base = QChar(baseLetter(folded)).toCaseFolded().unicode();
                primary = letterWeight(base);
                if (primary)
                    secondary = folded;
                else
                    primary = kOtherLetterBase + folded;
            }
        } else if (ch.isDigit()) {
            // Non-ASCII decimal digits share the primary of the ASCII digit of equal value and
            // differ only by code point as secondary.
            primary = kDigitBase + std::uint32_t(ch.digitValue());
            secondary = std::uint16_t(cp);
        } else if (ch.isSpace()) {
            primary = kBlankWeight;
        } else if (ch.category() == QChar::Other_Control || ch.category() == QChar::Other_Format
            || ch.category() == QChar::Mark_NonSpacing) {
            // Controls, format characters and combining marks weigh 0 and are skipped when
            // comparing.
            primary = 0;
        } else {
            primary = kOtherSymbolWeight;
            secondary = std::uint16_t(cp);
        }
        t->primary[cp] = primary;
        t->secondary[cp] = secondary;
    }
    return t;
}

const Tables &tables()
{
    // A function-local static, built once on the first call, with C++11 guaranteeing a single
    // thread-safe initialisation.
    static const std::unique_ptr<Tables> t = buildTables();
    return *t;
}

// Decodes one code point of UTF-8 at s[i] (i < n), advancing i. Bytes that are no
// UTF-8 stand for themselves above the Unicode range, so they still compare.
inline char32_t decode(const unsigned char *s, int n, int &i)
{
    // Malformed lead bytes, truncated sequences and bad continuation bytes each consume only the
    // lead byte and return 0x110000 plus it, e.g. a stray 0xFF gives 0x1100FF.
    const unsigned char c = s[i];
    if (c < 0x80) {
        ++i;
        return c;
    }
    int extra = 0;
    char32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        ++i;
        return 0x110000 + c;
    }
    // The last continuation byte would sit at i + extra, so it must be below n.
    if (i + extra >= n) {
        ++i;
        return 0x110000 + c;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char cc = s[i + k];
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return 0x110000 + c;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += extra + 1;
    return cp;
}

inline void weights(const Tables &t, char32_t cp, std::uint32_t &primary, std::uint32_t &secondary)
{
    if (cp < 0x10000) {
        primary = t.primary[cp];
        secondary = t.secondary[cp];
    } else {
        // Above the plane, including the values returned for invalid bytes, the code point offset
        // past all plane weights is the primary.
        primary = kSupplementaryBase + cp;
        secondary = 0;
    }
}

inline char32_t fold(const Tables &t, char32_t cp)
{
    // ASCII folds without the table: only A-Z change.
    if (cp < 0x80)
        return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    return cp < 0x10000 ? t.folded[cp] : cp;
}

int collate(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    return compareUtf8(static_cast<const char *>(a), lengthA, static_cast<const char *>(b), lengthB);
}

void likeFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    // An escape of 0 means none was given.
    char32_t escape = 0;
    if (argc == 3) {
        const unsigned char *e = sqlite3_value_text(argv[2]);
        const int n = sqlite3_value_bytes(argv[2]);
        if (!e)
            return; // NULL escape: NULL result
        int i = 0;
        escape = n > 0 ? decode(e, n, i) : 0;
        // The escape must decode to exactly one character; an empty text or leftover bytes raise
        // the error.
        if (n == 0 || i != n) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    // Both texts first: sqlite3_value_text may convert the value, and the byte
    // count must be asked afterwards.
    const unsigned char *pattern = sqlite3_value_text(argv[0]);
    const int patternLength = sqlite3_value_bytes(argv[0]);
    const unsigned char *text = sqlite3_value_text(argv[1]);
    const int textLength = sqlite3_value_bytes(argv[1]);
    // A NULL pattern or text leaves the result unset, which SQLite returns as NULL.
    if (!pattern || !text)
        return;
    sqlite3_result_int(context,
        likeUtf8(reinterpret_cast<const char *>(pattern), patternLength, reinterpret_cast<const char *>(text),
            textLength, escape));
}

} // namespace

int compareUtf8(const char *a, int lengthA, const char *b, int lengthB)
{
    const Tables &t = tables();
    const auto *sa = reinterpret_cast<const unsigned char *>(a);
    const auto *sb = reinterpret_cast<const unsigned char *>(b);
    // Texts sorted side by side often begin alike ("Zakład Energetyczny ..."): the
    // bytes both share weigh the same in both and decide nothing, so comparing starts
    // where they part. It starts at the beginning of a character in both texts: a byte
    // that continues a character (10xxxxxx) belongs with those before it.
    const int shortest = std::min(lengthA, lengthB);
    int shared = 0;
    while (shared < shortest && sa[shared] == sb[shared])
        ++shared;
    // Byte-identical texts are equal without any weight lookup.
    if (shared == lengthA && shared == lengthB)
        return 0;
    // If the texts differ inside a character, e.g. ą (C4 85) against ć (C4 87), shared is stepped
    // back to the C4 lead byte so both characters decode whole.
    while (shared > 0
        && ((shared < lengthA && (sa[shared] & 0xC0) == 0x80) || (shared < lengthB && (sb[shared] & 0xC0) == 0x80)))
        --shared;
    int i = shared;
    int j = shared;
    int secondaryOrder = 0;
    // Each pass takes the next character with a non-zero primary from each text and passes over
    // ignorable ones.
    for (;;) {
        std::uint32_t pa = 0, pb = 0, wa = 0, wb = 0;
        while (i < lengthA) {
            const unsigned char c = sa[i];
            if (c < 0x80) {
                ++i;
                pa = t.primary[c];
                wa = 0;
            } else {
                weights(t, decode(sa, lengthA, i), pa, wa);
            }
            if (pa)
                break;
        }
        while (j < lengthB) {
            const unsigned char c = sb[j];
            if (c < 0x80) {
                ++j;
                pb = t.primary[c];
                wb = 0;
            } else {
                weights(t, decode(sb, lengthB, j), pb, wb);
            }
            if (pb)
                break;
        }
        // When one text runs out of weighted characters, the other sorts after it; when both run
        // out together, the first secondary difference seen decides, else 0.
        if (!pa || !pb) {
            if (pa)
                return 1;
            if (pb)
                return -1;
            return secondaryOrder;
        }
        if (pa != pb)
            return pa < pb ? -1 : 1;
        // Only the first secondary difference is kept, and it counts only if every later primary
        // matches, e.g. "é" against "e".
        if (!secondaryOrder && wa != wb)
            secondaryOrder = wa < wb ? -1 : 1;
    }
}

int compare(const QString &a, const QString &b)
{
    const QByteArray ua = a.toUtf8();
    const QByteArray ub = b.toUtf8();
    return compareUtf8(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()));
}

bool likeUtf8(const char *patternText, int patternLength, const char *textText, int textLength, char32_t escape)
{
    const Tables &t = tables();
    const auto *p = reinterpret_cast<const unsigned char *>(patternText);
    const auto *s = reinterpret_cast<const unsigned char *>(textText);
    int pi = 0;
    int si = 0;
    int starP = -1; // pattern position after the last %
    int starS = 0; // text position that % has swallowed up to
    // Greedy match with one backtrack point: on a mismatch, the last % absorbs one more text
    // character and matching resumes just after it.
    while (si < textLength) {
        if (pi < patternLength) {
            int next = pi;
            char32_t pc = decode(p, patternLength, next);
            bool literal = false;
            // An escape as the last pattern character has nothing to escape and is compared as
            // itself.
            if (escape && pc == escape && next < patternLength) {
                pc = decode(p, patternLength, next);
                literal = true;
            }
            if (!literal && pc == U'%') {
                starP = next;
                starS = si;
                pi = next;
                continue;
            }
            int sNext = si;
            const char32_t sc = decode(s, textLength, sNext);
            // Only case is folded; accents still count, so "é" does not match "e".
            if ((!literal && pc == U'_') || fold(t, pc) == fold(t, sc)) {
                pi = next;
                si = sNext;
                continue;
            }
        }
        if (starP < 0)
            return false;
        // Advances starS past one whole character of the text.
        decode(s, textLength, starS);
        si = starS;
        pi = starP;
    }
    // Once the text is used up, only % may remain in the pattern, e.g. "ab%%" matches "ab".
    while (pi < patternLength) {
        int next = pi;
        if (decode(p, patternLength, next) != U'%')
            return false;
        pi = next;
    }
    return true;
}

int registerFunctions(sqlite3 *db)
{
    // Builds the tables before registering, so the first comparison on the connection does not pay
    // for it.
    tables();
    int rc = sqlite3_create_collation_v2(db, collationName, SQLITE_UTF8, nullptr, collate, nullptr);
    // Registering like for 2 and 3 arguments covers LIKE with and without ESCAPE.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
    // Returns the first failing code; the registrations after it are skipped.
    return rc;
}

} // namespace db::polish
