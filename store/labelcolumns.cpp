/*
 * Turns a label column name into the label editor's section and caption for messages, by scanning
 * a fixed table of the eleven columns an editor shows and comparing names without regard to letter
 * case.
 */
#include "store/labelcolumns.h"

using namespace Qt::StringLiterals;

QString labelcolumn::caption(QStringView column)
{
    struct Caption
    {
        QLatin1StringView column;
        const char16_t *text;
    };
    static constexpr Caption captions[] = {
        {number, u"Identyfikacja – Numer plombinki"},
        {title, u"Identyfikacja – Tytuł plombinki"},
        {description, u"Identyfikacja – Opis plombinki"},
        {customerName, u"Zleceniodawca – Nazwa"},
        {customerAddress, u"Zleceniodawca – Adres"},
        {objectName, u"Obiekt – Nazwa"},
        {objectLocation, u"Obiekt – Lokalizacja"},
        {person1, u"Wykonawca – Wykonał 1"},
        {person2, u"Wykonawca – Wykonał 2"},
        {printDate, u"Daty pomiarów – Data pomiarów"},
        {nextDate, u"Daty pomiarów – Następne pomiary"},
    };
    // "STRING4" finds string4. Columns missing from the table, such as id, control_no and
    // string10, fall through to empty text.
    for (const Caption &c : captions)
        if (column.compare(c.column, Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(c.text);
    return {};
}
