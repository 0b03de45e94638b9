#include "app/templates/labeldataset.h"

#include "store/labelcolumns.h"

void setUpLabelDataSet(ReportDataSet &dataSet)
{
    dataSet.Name = QStringLiteral("frxDBDataset");
    dataSet.UserName = QStringLiteral("plombinki");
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
