#include "app/templates/labeldataset.h"

void setUpLabelDataSet(ReportDataSet &dataSet)
{
    dataSet.Name = QStringLiteral("frxDBDataset");
    dataSet.UserName = QStringLiteral("plombinki");
    dataSet.FieldAliases = {
        {QStringLiteral("id"), QStringLiteral("id")},
        {QStringLiteral("print_date"), QStringLiteral("DataPomiarow")},
        {QStringLiteral("next_date"), QStringLiteral("DataNastepnychPomiarow")},
        {QStringLiteral("string1"), QStringLiteral("Numer")},
        {QStringLiteral("string2"), QStringLiteral("TytulPlombinki")},
        {QStringLiteral("string3"), QStringLiteral("OpisPlombinki")},
        {QStringLiteral("string4"), QStringLiteral("ZleceniodawcaNazwa")},
        {QStringLiteral("string5"), QStringLiteral("ZleceniodawcaAdres")},
        {QStringLiteral("string6"), QStringLiteral("ObiektNazwa")},
        {QStringLiteral("string7"), QStringLiteral("ObiektLokalizacja")},
        {QStringLiteral("string8"), QStringLiteral("Wykonal1")},
        {QStringLiteral("string9"), QStringLiteral("Wykonal2")},
        {QStringLiteral("string10"), QStringLiteral("tekst")},
    };
}
