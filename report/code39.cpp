/*
 * Turns a value into the characters Code 39 can carry, then asks zint for the symbol's bars and
 * gaps as run lengths. encodableText's output is the input moduleRuns expects, and elements counts
 * what moduleRuns returns.
 */
#include "report/code39.h"

#include <zint.h>

#include <memory>

namespace code39 {

namespace {

bool isCode39(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || u == u' ' || u == u'-' || u == u'.' || u == u'$'
        || u == u'/' || u == u'+' || u == u'%';
}

struct SymbolDeleter
{
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};

} // namespace

QString encodableText(const QString &value)
{
    // Ł and ł have no decomposition; the other Polish letters lose their marks in
    // the canonical decomposition.
    QString upper = value.toUpper();
    // toUpper has already turned ł into Ł, so replacing the capital alone covers both cases.
    upper.replace(QChar(0x0141), QLatin1Char('L'));
    // Form D splits a letter such as Ó into O plus a combining mark, which fails isCode39 and is
    // dropped, so "Łódź" ends as "LODZ".
    const QString decomposed = upper.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (isCode39(c))
            out += c;
    return out;
}

std::vector<int> moduleRuns(const QString &encodable, bool checkSum)
{
    if (encodable.isEmpty())
        return {};
    // toLatin1 loses nothing here only because encodable text holds nothing but ASCII.
    const QByteArray data = encodable.toLatin1();
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        return {};
    symbol->symbology = BARCODE_CODE39;
    symbol->option_2 = checkSum ? 1 : 0;
    symbol->input_mode = DATA_MODE;
    const int result = ZBarcode_Encode(
        symbol.get(), reinterpret_cast<const unsigned char *>(data.constData()), static_cast<int>(data.size()));
    if (result >= ZINT_ERROR || symbol->rows < 1)
        return {};
    std::vector<int> runs;
    // Module x of the first row sits in byte x/8 at bit x%8, lowest bit first.
    const auto isSet = [&symbol](int x) { return ((symbol->encoded_data[0][x >> 3] >> (x & 7)) & 1) != 0; };
    // Counting starts with a bar; modules 1,0,1,1,0 give runs 1,1,2,1.
    bool current = true;
    int length = 0;
    for (int x = 0; x < symbol->width; ++x) {
        if (isSet(x) == current) {
            ++length;
        } else {
            runs.push_back(length);
            current = !current;
            length = 1;
        }
    }
    if (length > 0)
        runs.push_back(length);
    return runs;
}

Elements elements(const std::vector<int> &runs)
{
    Elements counted;
    // A run of two or more modules counts as wide, one as narrow.
    for (int run : runs)
        ++(run >= 2 ? counted.wide : counted.narrow);
    return counted;
}

} // namespace code39
