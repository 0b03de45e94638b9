/*
 * Serves label records to the report code through the RecordCursor interface, either from a fixed
 * list (lengthSamples) or generated from the record index. First, Next and Eof only move a row
 * counter, and HasField and FieldValue read through row(). row() looks a record up in the list
 * when there is one and otherwise builds the record for the index asked. Only the last generated
 * record is kept, in m_current with its index in m_made, so repeated field reads of one record
 * cost nothing and moving on replaces it. Keys are stored lower-case, and the cursor methods
 * lowercase the name asked.
 */
#include "testsupport/labelrecords.h"

#include <array>

LabelRecords::LabelRecords(int count) : m_count(count) { }

const QMap<QString, QVariant> &LabelRecords::row(qsizetype i) const
{
    // With a given list the record is read from it and nothing is generated; i must then be a
    // valid index of m_rows.
    if (!m_rows.isEmpty())
        return m_rows.at(i);
    // The record asked for is the one made last: return it without building the map again.
    if (m_made == i)
        return m_current;
    // The texts cycle with the index at different periods (3, 8 and 5, objects every 2nd and
    // locations every 3rd record), so neighbouring records differ in several fields.
    static const std::array<const char16_t *, 3> descriptions {u"Badanie samoczynnego wyłączenia.",
        u"Badanie rezystancji izolacji.", u"Oględziny zabezpieczeń, instalacji i urządzeń."};
    static const std::array<const char16_t *, 8> customers {u"Spółdzielnia Mieszkaniowa „Zorza”",
        u"Piekarnia Łukasz Żółtowski", u"Szkoła Podstawowa nr 12", u"Zakład Usług Komunalnych",
        u"Przychodnia Zdrowia „Pod Lipami”", u"Hotel Mazowiecki", u"Warsztat Samochodowy Gąsior",
        u"Biblioteka Miejska"};
    static const std::array<const char16_t *, 8> objects {u"Rozdzielnica główna RG-1", u"Tablica piętrowa TP-2",
        u"Gniazda 230 V, pom. socjalne", u"Oświetlenie awaryjne", u"Instalacja siły 400 V", u"Tablica TB-3 kotłowni",
        u"Obwody oświetlenia hali", u"Rozdzielnica RNN stacji"};
    static const std::array<const char16_t *, 8> locations {u"bud. A, p. 2, pom. 214", u"ul. Łąkowa 7, klatka B",
        u"piwnica, pom. 0.12", u"hala produkcyjna, słup C4", u"ul. Świętokrzyska 15", u"kotłownia, ściana wsch.",
        u"magazyn nr 3", u"parter, korytarz główny"};
    static const std::array<const char16_t *, 5> persons {u"Kowalski", u"Wiśniewska", u"Żak", u"Nowak", u"Dąbrowski"};
    // Dates repeat every 300 records: record 301 prints on 9 January 2024 (first plus 1 day), with
    // next_date five years later.
    const QDate first(2024, 1, 8);
    {
        QMap<QString, QVariant> row;
        const QDate date = first.addDays(i % 300);
        row[QStringLiteral("id")] = qint64(i);
        row[QStringLiteral("print_date")] = QDateTime(date, QTime(0, 0));
        row[QStringLiteral("next_date")] = QDateTime(date.addYears(5), QTime(0, 0));
        // Label number from the index: record 0 gets 1/2024, record 41 gets 42/2024.
        row[QStringLiteral("string1")] = QStringLiteral("%1/2024").arg(i + 1);
        row[QStringLiteral("string2")] = QStringLiteral("PLOMBINKA Z POMIARÓW");
        row[QStringLiteral("string3")] = QString::fromUtf16(descriptions[i % descriptions.size()]);
        row[QStringLiteral("string4")] = QString::fromUtf16(customers[i % customers.size()]);
        // Street number 1 to 90 and postal code 00-100 to 00-899: for i = 805 this gives ul. Polna
        // 86, 00-105 Warszawa.
        row[QStringLiteral("string5")]
            = QStringLiteral("ul. Polna %1, 00-%2 Warszawa").arg(i % 90 + 1).arg(100 + i % 800);
        row[QStringLiteral("string6")] = QString::fromUtf16(objects[(i / 2) % objects.size()]);
        row[QStringLiteral("string7")] = QString::fromUtf16(locations[(i / 3) % locations.size()]);
        row[QStringLiteral("string8")] = QString::fromUtf16(persons[i % persons.size()]);
        row[QStringLiteral("string9")] = QString::fromUtf16(persons[(i + 2) % persons.size()]);
        // string10 holds a null QVariant in every generated record.
        row[QStringLiteral("string10")] = QVariant();
        // The returned reference stays valid only until a different index is generated and
        // m_current is replaced.
        m_current = row;
        m_made = i;
    }
    return m_current;
}

// Builds a LabelRecords with its records in m_rows, so row() never generates; the dates run from 4
// March 2024, one day later per sample.
LabelRecords LabelRecords::lengthSamples()
{
    struct Sample
    {
        const char16_t *description, *object, *location, *person;
    };
    static const std::array<Sample, 8> samples {{
        {u"Pomiary.", u"RG", u"hala A", u"Żak"},
        {u"Badanie samoczynnego wyłączenia.", u"Rozdzielnica główna RG-1", u"ul. Łąkowa 7, klatka B", u"Kowalski"},
        {u"Oględziny zabezpieczeń, instalacji i urządzeń.", u"Tablica piętrowa TP-2", u"bud. A, p. 2, pom. 214",
            u"Wiśniewska"},
        {u"Badanie rezystancji izolacji.", u"Gniazda 230 V, pom. socjalne", u"ul. Świętokrzyska 15, 00-116 Warszawa",
            u"Dąbrowski"},
        {u"Oględziny zabezpieczeń i urządzeń.\r\nBadanie rezystancji izolacji.\r\nPomiar impedancji pętli "
         u"zwarcia.\r\nBadanie wyłączników różnicowoprądowych.\r\nCiągłość przewodów ochronnych.",
            u"Instalacja elektryczna hali produkcyjnej nr 2 wraz z rozdzielnicą RG-2 i obwodami oświetlenia",
            u"ul. Gen. Andersa 15/14, 85-001 Bydgoszcz, hala B, słup C4, pole 12, szafa",
            u"Wiśniewski-Dąbrowski, Kowalczyk-Zielińska"},
        {u"Oględziny zabezpieczeń, instalacji i urządzeń elektrycznych w budynku mieszkalnym wielorodzinnym "
         u"wraz z pomiarem rezystancji izolacji wszystkich obwodów oraz sprawdzeniem ciągłości przewodów "
         u"ochronnych i wyrównawczych",
            u"Rozdzielnica RNN stacji transformatorowej", u"al. Jana Pawła II 136/45, 81-301 Gdynia", u"Nowak"},
        {u"Badanie samoczynnego wyłączenia.", u"Oświetlenie awaryjne klatek schodowych i korytarzy piwnicznych",
            u"Spółdzielnia Mieszkaniowa Słoneczna, os. Tysiąclecia 12, klatka C, piwnica", u"Kwiatkowski"},
        {u"Pomiary skuteczności ochrony przeciwporażeniowej.", u"Stacja ładowania pojazdów",
            u"parking P2, stanowisko 7", u"Szymański"},
    }};
    // The private default constructor leaves m_count at zero until the list is complete.
    LabelRecords records;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const Sample &s = samples[i];
        QMap<QString, QVariant> row;
        const QDate date = QDate(2024, 3, 4).addDays(int(i));
        row[QStringLiteral("id")] = qint64(i);
        row[QStringLiteral("print_date")] = QDateTime(date, QTime(0, 0));
        row[QStringLiteral("next_date")] = QDateTime(date.addYears(5), QTime(0, 0));
        row[QStringLiteral("string1")] = QStringLiteral("%1/2024").arg(i + 1);
        row[QStringLiteral("string2")] = QStringLiteral("PLOMBINKA Z POMIARÓW");
        row[QStringLiteral("string3")] = QString::fromUtf16(s.description);
        row[QStringLiteral("string4")] = QStringLiteral("Zakład Usług Komunalnych");
        row[QStringLiteral("string5")] = QStringLiteral("ul. Polna 1, 00-100 Warszawa");
        row[QStringLiteral("string6")] = QString::fromUtf16(s.object);
        row[QStringLiteral("string7")] = QString::fromUtf16(s.location);
        row[QStringLiteral("string8")] = QString::fromUtf16(s.person);
        // Unlike generated records, string9 as well as string10 is null here.
        row[QStringLiteral("string9")] = QVariant();
        row[QStringLiteral("string10")] = QVariant();
        records.m_rows.append(row);
    }
    // Eof compares against m_count, so it must equal the list size, here 8.
    records.m_count = records.m_rows.size();
    return records;
}
