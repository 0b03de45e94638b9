/*
 * Describes the label table to the report engine. setUpLabelDataSet names the data set and maps
 * each label column to the alias the templates use. sampleLabelValues gives one filled-in label
 * keyed by the same thirteen aliases, so every field a template can read has a sample value in the
 * designer.
 */
#include "app/templates/labeldataset.h"

#include "store/labelcolumns.h"

#include <QDateTime>

void setUpLabelDataSet(ReportDataSet &dataSet)
{
    // Name is the data set's component name; templates address its fields by UserName, as in
    // [plombinki."Numer"].
    dataSet.Name = QStringLiteral("frxDBDataset");
    dataSet.UserName = QStringLiteral("plombinki");
    // Column on the left, alias on the right; the test resolves DataNastepnychPomiarow to
    // next_date, tekst to string10 and id to id.
    dataSet.FieldAliases = {
        {labelcolumn::id, QStringLiteral("id")},
        {labelcolumn::printDate, QStringLiteral("DataPomiarow")},
        {labelcolumn::nextDate, QStringLiteral("DataNastepnychPomiarow")},
        {labelcolumn::number, QStringLiteral("Numer")},
        {labelcolumn::title, QStringLiteral("TytulPlombinki")},
        {labelcolumn::description, QStringLiteral("OpisPlombinki")},
        {labelcolumn::customerName, QStringLiteral("ZleceniodawcaNazwa")},
        {labelcolumn::customerAddress, QStringLiteral("ZleceniodawcaAdres")},
        {labelcolumn::objectName, QStringLiteral("ObiektNazwa")},
        {labelcolumn::objectLocation, QStringLiteral("ObiektLokalizacja")},
        {labelcolumn::person1, QStringLiteral("Wykonal1")},
        {labelcolumn::person2, QStringLiteral("Wykonal2")},
        {labelcolumn::spare, QStringLiteral("tekst")},
    };
}

QMap<QString, QVariant> sampleLabelValues()
{
    // Values are typed like the table's columns: id as a 64-bit integer, both dates as QDateTime
    // and the number as text.
    return {
        {QStringLiteral("id"), qint64(0)},
        {QStringLiteral("DataPomiarow"), QDateTime(QDate(2026, 3, 12), QTime(9, 0))},
        {QStringLiteral("DataNastepnychPomiarow"), QDateTime(QDate(2027, 3, 12), QTime(9, 0))},
        {QStringLiteral("Numer"), QStringLiteral("1024")},
        {QStringLiteral("TytulPlombinki"), QStringLiteral("POMIARY ELEKTRYCZNE")},
        {QStringLiteral("OpisPlombinki"),
            QStringLiteral("Skuteczność ochrony przeciwporażeniowej, rezystancja izolacji")},
        {QStringLiteral("ZleceniodawcaNazwa"), QStringLiteral("Spółdzielnia Mieszkaniowa „Zorza”")},
        {QStringLiteral("ZleceniodawcaAdres"), QStringLiteral("ul. Lipowa 12, 20-001 Lublin")},
        {QStringLiteral("ObiektNazwa"), QStringLiteral("Budynek mieszkalny nr 4")},
        {QStringLiteral("ObiektLokalizacja"), QStringLiteral("Rozdzielnia RG-1")},
        {QStringLiteral("Wykonal1"), QStringLiteral("Jan Kowalski")},
        {QStringLiteral("Wykonal2"), QStringLiteral("Adam Nowak")},
        {QStringLiteral("tekst"), QString()},
    };
}
