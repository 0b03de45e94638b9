#include "report/reportfonts.h"

#include "report/units.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>

#include <mutex>

namespace {

// Distinct family names resolved through the font database. A template may name
// thousands of fonts no computer has, and finding a stand-in for each takes a
// fontconfig search; past this many the rest take the first stand-in found.
constexpr qsizetype kMaxResolvedFamilies = 64;
// Fonts kept with their engines (glyph metrics loaded once, not for every label).
constexpr qsizetype kMaxKeptFonts = 256;

struct FontKey
{
    QString family;
    int pixelSize;
    int styles;
    friend bool operator==(const FontKey &, const FontKey &) = default;
};

size_t qHash(const FontKey &key, size_t seed = 0) { return qHashMulti(seed, key.family, key.pixelSize, key.styles); }

// The installed family a template's family name stands for, resolved once per name.
// Names of missing fonts are many only in a hostile template: past a bound they take
// the first stand-in without a look-up. Installed and substituted families are few,
// so they are always resolved, whatever templates came before.
QString installedFamily(const QString &name)
{
    static QHash<QString, QString> resolved;
    static qsizetype missingNames = 0;
    static QString standIn;
    if (resolved.contains(name))
        return resolved.value(name);
    const bool known = QFontDatabase::hasFamily(name) || !QFont::substitutes(name).isEmpty();
    if (!known && missingNames >= kMaxResolvedFamilies && !standIn.isEmpty())
        return standIn;
    QFont probe(name);
    probe.setStyleStrategy(QFont::PreferOutline);
    const QString family = QFontInfo(probe).family();
    resolved.insert(name, family);
    if (!known) {
        ++missingNames;
        if (standIn.isEmpty())
            standIn = family;
    }
    return family;
}

} // namespace

void installFontSubstitutions()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Helvetica"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
        QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
    });
}

QFont layoutFont(const ReportFont &font)
{
    installFontSubstitutions();
    // A QFont kept keeps its font engine: a new one for every text would look the
    // font up again and load its glyphs' metrics again for every label.
    static QHash<FontKey, QFont> kept;
    const FontKey key {font.Name, qMax(1, qRound(units::fromPoints(font.Size))),
        (font.Bold ? 1 : 0) | (font.Italic ? 2 : 0) | (font.Underline ? 4 : 0) | (font.StrikeOut ? 8 : 0)};
    const auto it = kept.constFind(key);
    if (it != kept.cend())
        return *it;
    QFont f(installedFamily(font.Name));
    f.setPixelSize(key.pixelSize);
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    f.setUnderline(font.Underline);
    f.setStrikeOut(font.StrikeOut);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    if (kept.size() < kMaxKeptFonts)
        kept.insert(key, f);
    return f;
}
