/*
 * Builds a jet::Database shaped like the files of the protocol program: settings, customers,
 * objects, users, protocols (prot), their persons (p_users) and labels (plombinki). Every row
 * draws its values from its own splitmix64 generator seeded from the options' seed, a table tag
 * and the row index, so the same options always give the same file. Tables are built in dependency
 * order: customersTable fills Built with customers and their objects, usersTable adds last names,
 * and protocolTables picks objects and users from them. labelsTable then copies from live protocol
 * rows and their persons. make puts the tables in catalog order, marks moved rows, drops omitted
 * tables and can turn text compression off.
 */
#include "testsupport/protocoldb.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <map>

namespace protocoldb {

namespace {

using jet::Column;
using jet::ColumnType;
using jet::Row;
using jet::Table;
using jet::Value;

// splitmix64: the same numbers on every platform and library.
class Random
{
public:
    explicit Random(std::uint64_t seed) : m_state(seed) { }
    // A generator of its own for row `index` of the table tagged `tag`, so that a row
    // does not depend on how many rows come before or after it.
    static Random forRow(std::uint64_t seed, std::uint64_t tag, std::uint64_t index)
    {
        // The tag and index are spread with odd multipliers and xored into the seed, and one step
        // of the generator mixes the result further, so rows with neighbouring indexes start from
        // unrelated states.
        Random mix(seed ^ (tag * 0x9E3779B97F4A7C15ULL) ^ (index * 0xD1B54A32D192ED03ULL));
        return Random(mix.next());
    }
    std::uint64_t next()
    {
        // Each call advances the state by a fixed odd step and scrambles it with two
        // xor-shift-multiply rounds; all 64 bits of the result are used.
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // For n of zero or less it returns 0 without consuming a number, so the draws that follow are
    // unchanged.
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    template<typename T, std::size_t N> const T &pick(const std::array<T, N> &items)
    {
        // Picks one of the N items with below(N).
        return items[static_cast<std::size_t>(below(static_cast<int>(N)))];
    }

private:
    std::uint64_t m_state;
};

// Tags keep the streams of different tables apart: customer 5 and user 5 get different generators.
enum Tag : std::uint64_t { kCustomerTag = 1, kObjectTag, kUserTag, kProtocolTag, kPersonTag, kLabelTag };

QString u16(const char16_t *text) { return QString::fromUtf16(text); }

const std::array<const char16_t *, 20> towns = {u"Warszawa", u"Kraków", u"Łódź", u"Wrocław", u"Poznań", u"Gdańsk",
    u"Szczecin", u"Bydgoszcz", u"Lublin", u"Białystok", u"Katowice", u"Częstochowa", u"Toruń", u"Rzeszów", u"Kielce",
    u"Zielona Góra", u"Gorzów Wielkopolski", u"Elbląg", u"Płock", u"Wałbrzych"};

const std::array<const char16_t *, 16> streets
    = {u"ul. Mickiewicza", u"ul. Słowackiego", u"ul. Kościuszki", u"ul. Piłsudskiego", u"ul. Żeromskiego",
        u"ul. Kopernika", u"ul. Długa", u"ul. Łąkowa", u"ul. Źródlana", u"ul. Wróblewskiego", u"os. Tysiąclecia",
        u"pl. Wolności", u"al. Niepodległości", u"ul. Gen. Andersa", u"ul. Świętokrzyska", u"ul. Ćwiklińskiej"};

const std::array<const char16_t *, 14> firms = {u"Elektro-Bud", u"Energomontaż", u"Mlekpol", u"Transbud",
    u"Piekarnia Złoty Kłos", u"Zakład Mięsny Łukosz", u"Ogrodnictwo Różany Gaj", u"Auto-Części Wiśniewski",
    u"Przychodnia Zdrowie", u"Spółdzielnia Mieszkaniowa „Jutrzenka”", u"Szkoła Podstawowa nr 3",
    u"Urząd Gminy Żółkiewka", u"Hurtownia Ryb \"Śledź\"", u"Gospodarstwo Rolne Ścibor"};

const std::array<const char16_t *, 5> firmForms = {u"Sp. z o.o.", u"S.A.", u"s.c.", u"Sp. j.", u""};

const std::array<const char16_t *, 16> lastNames
    = {u"Nowak", u"Kowalski", u"Wiśniewski", u"Wójcik", u"Kowalczyk", u"Kamiński", u"Lewandowski", u"Zieliński",
        u"Szymański", u"Woźniak", u"Dąbrowski", u"Kozłowski", u"Jankowski", u"Mazur", u"Kwiatkowski", u"Krawczyk"};

const std::array<const char16_t *, 10> firstNames
    = {u"Jan", u"Andrzej", u"Piotr", u"Krzysztof", u"Stanisław", u"Tomasz", u"Paweł", u"Józef", u"Łukasz", u"Grzegorz"};

const std::array<const char16_t *, 8> objectKinds = {u"Budynek biurowy", u"Hala produkcyjna", u"Magazyn",
    u"Budynek mieszkalny wielorodzinny", u"Sklep spożywczy", u"Kotłownia", u"Garaż podziemny", u"Świetlica wiejska"};

const std::array<const char16_t *, 6> protocolKinds = {u"Pomiar rezystancji izolacji",
    u"Badanie skuteczności ochrony przeciwporażeniowej", u"Pomiar impedancji pętli zwarcia",
    u"Badanie wyłączników różnicowoprądowych", u"Pomiar uziemienia", u"Odbiór instalacji elektrycznej"};

const std::array<const char16_t *, 6> remarkLines = {u"Wymienić wyłącznik różnicowoprądowy w rozdzielnicy RG.",
    u"Brak oznaczeń obwodów – uzupełnić opisy.", u"Zaśniedziałe zaciski w puszce łączeniowej; oczyścić.",
    u"Instalacja sprawna, bez zastrzeżeń.", u"Przewód ochronny PE przerwany w gniazdach pokoju nr 2.",
    u"Zalecana modernizacja: układ TN-C zamienić na TN-S."};

// Every column gets an explicit length and compression flag; per the writer's header, length
// counts only for Text and Binary.
Column column(const char *name, ColumnType type, int length = 255, bool compressed = true)
{
    Column c;
    c.name = QLatin1String(name);
    c.type = type;
    c.length = length;
    c.compressed = compressed;
    c.autoNumber = false;
    return c;
}

// The autonumber id column that leads every table here.
Column counter()
{
    Column c = column("id", ColumnType::LongInteger);
    c.autoNumber = true;
    return c;
}

// Sets the flag on every column; per the writer's header it has effect only on Text and Memo.
void compressTexts(Table &table, bool compressed)
{
    for (Column &c : table.columns)
        c.compressed = compressed;
}

// minuteOfDay 450 gives 7:30, passed on as hour 7 and minute 30.
double dayCount(const QDate &date, int minuteOfDay = 0)
{
    return jet::dayCount(date.year(), date.month(), date.day(), minuteOfDay / 60, minuteOfDay % 60);
}

QString address(Random &random)
{
    // House numbers 1 to 120 and a flat number 1 to 40 in one case of three, then a postal code of
    // two digits from 10 to 98 and three zero-padded digits, such as 42-007.
    QString text = u16(random.pick(streets)) + QLatin1Char(' ') + QString::number(1 + random.below(120));
    if (random.below(3) == 0)
        text += QLatin1Char('/') + QString::number(1 + random.below(40));
    return text + QStringLiteral(", %1-%2 ").arg(10 + random.below(89)).arg(random.below(1000), 3, 10, QLatin1Char('0'))
        + u16(random.pick(towns));
}

// A remark as electricians write them: lines joined with Windows line breaks.
QString remarkText(Random &random, int lines)
{
    // Lines are drawn independently, so a remark may repeat a line.
    QStringList parts;
    for (int i = 0; i < lines; ++i)
        parts << u16(random.pick(remarkLines));
    return parts.join(QStringLiteral("\r\n"));
}

// A remark longer than `characters`, different for every protocol.
QString longRemark(Random &random, int protocolId, int characters)
{
    // The heading carries the protocol id, so no two protocols share a long remark.
    QString text = QStringLiteral("Protokół %1 – uwagi szczegółowe:").arg(protocolId);
    int point = 0;
    // Numbered lines are added until the length reaches characters, so the result is at least that
    // long and longer by at most one line.
    while (text.size() < characters)
        text += QStringLiteral("\r\n%1. ").arg(++point) + u16(random.pick(remarkLines));
    return text;
}

struct Customer
{
    QString firm;
    QString address;
    // The customer's objects are built.objects[firstObject] onwards, objectCount of them.
    int firstObject = 0; // index into the objects
    int objectCount = 0;
};

struct Object
{
    // Index into Built::customers, not the customer id, which is one more.
    int customer = 0;
    QString description;
    QString address;
};

// State from the earlier tables that protocols and labels draw from.
struct Built
{
    std::vector<Customer> customers;
    std::vector<Object> objects;
    std::vector<QString> userLastNames;
};

Table settingsTable(const Options &options)
{
    Table t {QStringLiteral("settings"),
        {counter(), column("param_name", ColumnType::Text, 50), column("param_int", ColumnType::LongInteger),
            column("param_str", ColumnType::Text)},
        {}};
    // Ids follow the order of adding, from 1.
    auto add = [&](const QString &name, Value number, Value text) {
        t.rows.push_back({std::int64_t(t.rows.size() + 1), name, std::move(number), std::move(text)});
    };
    add(QStringLiteral("db_version"), std::int64_t(12), QString());
    add(QStringLiteral("firma"), std::int64_t(0), QStringLiteral("Zakład Usług Elektrycznych „Iskra” Jan Nowak"));
    // The next protocol number continues after the last generated protocol.
    add(QStringLiteral("nastepny_numer"), std::int64_t(options.protocols + 1), Value());
    // The version row is written when asked outright, or with WithLabelTable only when a label
    // table is made (labels at 0 or more).
    const bool versionRow = options.versionRow == Options::VersionRow::Yes
        || (options.versionRow == Options::VersionRow::WithLabelTable && options.labels >= 0);
    if (versionRow)
        add(QStringLiteral("plombinki_ver"), std::int64_t(101), Value());
    return t;
}

Table customersTable(const Options &options, Built &built)
{
    Table t {QStringLiteral("customers"),
        {counter(), column("firm", ColumnType::Text), column("address", ColumnType::Text),
            column("nip", ColumnType::Text, 13), column("phone", ColumnType::Text, 30),
            column("notes", ColumnType::Memo)},
        {}};
    for (int i = 0; i < options.customers; ++i) {
        Random random = Random::forRow(options.seed, kCustomerTag, std::uint64_t(i));
        Customer customer;
        // One customer in five is a private person: a first and last name, and nip stays null.
        const bool person = random.below(5) == 0;
        if (person) {
            customer.firm = u16(random.pick(firstNames)) + QLatin1Char(' ') + u16(random.pick(lastNames));
        } else {
            customer.firm = u16(random.pick(firms));
            const QString form = u16(random.pick(firmForms));
            if (!form.isEmpty())
                customer.firm += QLatin1Char(' ') + form;
        }
        customer.address = address(random);
        Value nip;
        if (!person)
            nip = QStringLiteral("%1-%2-%3-%4")
                      .arg(100 + random.below(900))
                      .arg(100 + random.below(900))
                      .arg(10 + random.below(90))
                      .arg(10 + random.below(90));
        // An empty phone is a phone the user cleared: empty, not null.
        const int phoneKind = random.below(6);
        // Phones: null one time in six, empty one time in six, a number otherwise.
        Value phone = phoneKind == 0 ? Value()
            : phoneKind == 1         ? Value(QString())
                                     : Value(QStringLiteral("+48 %1 %2 %3")
                                                 .arg(500 + random.below(400))
                                                 .arg(100 + random.below(900))
                                                 .arg(100 + random.below(900)));
        // Notes for one customer in four, of one or two lines; null otherwise.
        Value notes = random.below(4) == 0 ? Value(remarkText(random, 1 + random.below(2))) : Value();
        customer.objectCount = 1 + random.below(3);
        // Taken before this customer's objects are added, so it is the index of the first of them.
        customer.firstObject = static_cast<int>(built.objects.size());
        for (int k = 0; k < customer.objectCount; ++k) {
            // Index i * 8 + k keeps object streams apart, as a customer has at most three objects.
            Random objectRandom = Random::forRow(options.seed, kObjectTag, std::uint64_t(i) * 8 + std::uint64_t(k));
            // The first object stands at the customer's address.
            built.objects.push_back(
                {i, u16(objectRandom.pick(objectKinds)), k == 0 ? customer.address : address(objectRandom)});
        }
        // Ids are index + 1, the value objectsTable and protocolTables write as customer_id.
        t.rows.push_back({std::int64_t(i + 1), customer.firm, customer.address, nip, phone, notes});
        built.customers.push_back(std::move(customer));
    }
    return t;
}

Table objectsTable(const Built &built)
{
    Table t {QStringLiteral("objects"),
        {counter(), column("customer_id", ColumnType::LongInteger), column("description", ColumnType::Text),
            column("address", ColumnType::Text)},
        {}};
    for (std::size_t i = 0; i < built.objects.size(); ++i) {
        const Object &o = built.objects[i];
        // Object ids are position + 1, matching objectIndex + 1 written in prot.
        t.rows.push_back({std::int64_t(i + 1), std::int64_t(o.customer + 1), o.description, o.address});
    }
    return t;
}

Table usersTable(const Options &options, Built &built)
{
    Table t {QStringLiteral("users"),
        {counter(), column("lastname", ColumnType::Text, 100), column("firstname", ColumnType::Text, 100),
            column("licence", ColumnType::Text, 100)},
        {}};
    for (int i = 0; i < options.users; ++i) {
        Random random = Random::forRow(options.seed, kUserTag, std::uint64_t(i));
        QString last = u16(lastNames[std::size_t(i) % lastNames.size()]);
        // Beyond the 16 base names a second, drawn name is appended: user 17 becomes Kowalski-
        // followed by a random one.
        if (i >= int(lastNames.size()))
            last += QStringLiteral("-") + u16(random.pick(lastNames));
        built.userLastNames.push_back(last);
        // Licence null one time in eight.
        const Value licence = random.below(8) == 0
            ? Value()
            : Value(QStringLiteral("E/%1/%2").arg(1000 + random.below(9000)).arg(2000 + random.below(20)));
        t.rows.push_back({std::int64_t(i + 1), last, u16(random.pick(firstNames)), licence});
    }
    return t;
}

// How many persons each protocol has: drawn per protocol, or spread to a total.
std::vector<int> personCounts(const Options &options)
{
    // Drawn counts: 0 persons with chance 1/10, 1 with 3/10, 2 with 4/10, 3 with 2/10.
    std::vector<int> counts(std::size_t(options.protocols));
    for (int i = 0; i < options.protocols; ++i) {
        Random random = Random::forRow(options.seed, kPersonTag, std::uint64_t(i));
        counts[std::size_t(i)] = std::array<int, 10> {0, 1, 1, 1, 2, 2, 2, 2, 3, 3}[std::size_t(random.below(10))];
    }
    // A negative personLinks keeps the drawn counts.
    if (options.personLinks < 0)
        return counts;
    long long total = 0;
    for (int c : counts)
        total += c;
    // Step through the protocols with a stride prime to their number, adding or
    // taking one person at a time, until the total is right.
    const std::size_t n = counts.size();
    std::size_t at = 0;
    // 7919 is prime, so when n is larger and not a multiple of it the stride is coprime with n and
    // the walk reaches every protocol; otherwise it steps one by one. make rejects totals above
    // three per protocol, so the target can be reached.
    const std::size_t stride = n > 7919 && n % 7919 != 0 ? 7919 : 1;
    while (total != options.personLinks) {
        int &c = counts[at];
        // Protocols already at 3 when raising, or at 0 when lowering, are passed over: 10
        // protocols drawn to 17 with a target of 25 are raised one by one from protocol 0 until
        // eight were added.
        if (total < options.personLinks && c < 3) {
            ++c;
            ++total;
        } else if (total > options.personLinks && c > 0) {
            --c;
            --total;
        }
        at = (at + stride) % n;
    }
    return counts;
}

struct ProtocolRows
{
    Table prot;
    Table persons;
};

ProtocolRows protocolTables(const Options &options, const Built &built)
{
    ProtocolRows out {
        {QStringLiteral("prot"),
            {counter(), column("number", ColumnType::Text, 50), column("print_date", ColumnType::DateTime),
                column("next_date", ColumnType::DateTime), column("customer_id", ColumnType::LongInteger),
                column("customer_firm", ColumnType::Text), column("customer_address", ColumnType::Text),
                column("object_id", ColumnType::LongInteger), column("object_description", ColumnType::Text),
                column("object_address", ColumnType::Text), column("loop_impedance", ColumnType::Double),
                column("created", ColumnType::DateTime), column("kind", ColumnType::Text),
                column("remarks", ColumnType::Memo)},
            {}},
        {QStringLiteral("p_users"),
            {counter(), column("p_id", ColumnType::LongInteger), column("user_id", ColumnType::LongInteger)}, {}}};
    out.prot.rows.reserve(std::size_t(options.protocols));
    const std::vector<int> counts = personCounts(options);
    const QDate first(2005, 1, 3);
    std::int64_t personId = 0;
    // The last two columns, kind and remarks, count as added later, so olderColumns is 12.
    out.prot.olderColumns = out.prot.columns.size() - 2; // before kind and remarks
    for (int i = 0; i < options.protocols; ++i) {
        Random random = Random::forRow(options.seed, kProtocolTag, std::uint64_t(i));
        const int id = i + 1;
        // Print dates fall in the 7300 days from 3 January 2005.
        const QDate printDate = first.addDays(random.below(7300));
        // One protocol in four gets a time from 7:00 to 16:59; the others print at midnight.
        const int minute = random.below(4) == 0 ? 7 * 60 + random.below(10 * 60) : 0;
        Value print = dayCount(printDate, minute);
        // Next date five years on (12 in 20), one year on (5 in 20) or null (3 in 20).
        const int nextKind = random.below(20);
        Value next = nextKind < 12 ? Value(dayCount(printDate.addYears(5)))
            : nextKind < 17        ? Value(dayCount(printDate.addYears(1)))
                                   : Value();
        if (random.below(40) == 0) // an unfinished protocol, no dates yet
            print = next = Value();
        // The customer follows from the drawn object, so a protocol's customer and object always
        // belong together.
        const int objectIndex = random.below(static_cast<int>(built.objects.size()));
        const Object &object = built.objects[std::size_t(objectIndex)];
        const Customer &customer = built.customers[std::size_t(object.customer)];
        // kind: null one in twelve, empty text one in twelve, a drawn kind otherwise.
        const int kindChoice = random.below(12);
        Value kind = kindChoice == 0 ? Value()
            : kindChoice == 1        ? Value(QString())
                                     : Value(u16(random.pick(protocolKinds)));
        // Loop impedance from 0.10 to 3.09 in steps of 0.01, null one in five.
        Value impedance = random.below(5) == 0 ? Value() : Value(0.1 + random.below(300) / 100.0);
        Value remarks;
        // With longRemarksEvery = L, protocols L/2, L/2 + L and so on get long remarks: for L =
        // 100, i = 50 takes 1500 characters, i = 150 takes 2500, and after i = 450 the lengths
        // start again.
        if (options.longRemarksEvery > 0 && i % options.longRemarksEvery == options.longRemarksEvery / 2) {
            // Longer than a page now and then, so that some take a chain of pages.
            static constexpr std::array<int, 5> lengths {1500, 2500, 5000, 12000, 20000};
            remarks = longRemark(random, id, lengths[std::size_t(i / options.longRemarksEvery) % lengths.size()]);
        } else {
            // Otherwise one line (4 in 10), two to four lines (2 in 10), empty text (1 in 10) or
            // null (3 in 10).
            const int remarkKind = random.below(10);
            if (remarkKind < 4)
                remarks = remarkText(random, 1);
            else if (remarkKind < 6)
                remarks = remarkText(random, 2 + random.below(3));
            else if (remarkKind == 6)
                remarks = QString();
        }
        // Created during working hours on the print day, also when print_date itself was made
        // null.
        Value created = dayCount(printDate.isValid() ? printDate : first, 8 * 60 + random.below(9 * 60));
        // Older protocols must read null in the added columns; clearing kind and remarks after
        // they were drawn leaves the later draws unchanged.
        const bool older = i < options.olderProtocols;
        if (older)
            kind = remarks = Value();
        // The number takes the print date's year even when print_date is null.
        Row row {std::int64_t(id), QStringLiteral("%1/%2").arg(id).arg(printDate.year()), print, next,
            std::int64_t(object.customer + 1), customer.firm, customer.address, std::int64_t(objectIndex + 1),
            object.description, object.address, impedance, created, kind, remarks};
        // With deletedEvery = D, protocols D-1, 2D-1 and so on are deleted: for D = 10, i = 9, 19,
        // 29.
        const bool deleted = options.deletedEvery > 0 && i % options.deletedEvery == options.deletedEvery - 1;
        // Only rows kept in rows count, so olderRows is the number of live older protocols, which
        // come first since older ones have the lowest indexes.
        if (older && !deleted)
            ++out.prot.olderRows;
        if (deleted)
            out.prot.deletedRows.push_back({out.prot.rows.size(), std::move(row)});
        else
            out.prot.rows.push_back(std::move(row));

        std::vector<int> chosen;
        // Draws distinct users until the count is reached; this needs at least three users, which
        // make requires.
        while (int(chosen.size()) < counts[std::size_t(i)]) {
            const int user = random.below(options.users);
            if (std::find(chosen.begin(), chosen.end(), user) == chosen.end())
                chosen.push_back(user);
        }
        for (int user : chosen) {
            // personId grows for deleted links too, so the ids of live p_users rows have gaps.
            Row link {++personId, std::int64_t(id), std::int64_t(user + 1)};
            // A deleted protocol's links are deleted with it.
            if (deleted)
                out.persons.deletedRows.push_back({out.persons.rows.size(), std::move(link)});
            else
                out.persons.rows.push_back(std::move(link));
        }
    }
    return out;
}

// The first run of digits of a label number, as the register's sort key takes it.
std::int64_t firstNumber(const QString &text)
{
    // P-007/2019 gives 7, 12/2019 gives 12; a text without digits gives 0.
    std::int64_t value = 0;
    bool seen = false;
    for (QChar c : text) {
        if (c.isDigit()) {
            seen = true;
            value = value * 10 + c.digitValue();
            // Capped at 999999 so the number stays below the year's millions in control_no.
            if (value > 999999)
                return 999999;
        } else if (seen) {
            break;
        }
    }
    return value;
}

Table labelsTable(const Options &options, const Table &prot, const Table &persons, const Built &built)
{
    Table t {QStringLiteral("plombinki"), labelColumns(), {}};
    // Persons of each protocol, in the order of p_users.
    std::map<std::int64_t, std::vector<int>> personsOf; // by protocol id
    // Only live links are read: row[1] is p_id, row[2] is user_id, kept as the user index (id
    // minus 1).
    for (const Row &row : persons.rows)
        personsOf[std::get<std::int64_t>(row[1])].push_back(int(std::get<std::int64_t>(row[2])) - 1);
    for (int k = 0; k < options.labels; ++k) {
        Random random = Random::forRow(options.seed, kLabelTag, std::uint64_t(k));
        Value nextDate;
        std::array<Value, 4> place; // customer's name and address, object's name and address
        Value person1;
        Value person2;
        // Without protocols the print dates cycle through the 1500 days from 3 June 2019.
        double printDate = dayCount(QDate(2019, 6, 3).addDays(k % 1500));
        if (!prot.rows.empty()) {
            // Label k copies from live protocol k modulo their count, so labels outnumbering
            // protocols reuse them.
            const std::size_t p = std::size_t(k) % prot.rows.size();
            const Row &protocol = prot.rows[p];
            // A protocol without a print date leaves the fallback date in place.
            if (!jet::isNull(protocol[2]))
                printDate = std::get<double>(protocol[2]);
            nextDate = protocol[3];
            place = {protocol[5], protocol[6], protocol[8], protocol[9]};
            // operator[] adds an empty entry for a protocol without persons, which then leaves
            // both persons null.
            const std::vector<int> &who = personsOf[std::get<std::int64_t>(protocol[0])];
            if (!who.empty())
                person1 = built.userLastNames[std::size_t(who[0])];
            if (who.size() > 1)
                person2 = built.userLastNames[std::size_t(who[1])];
        }
        // The whole part of the day count, turned back into a date, gives the label's year.
        const int year = QDate(1899, 12, 30).addDays(static_cast<qint64>(printDate)).year();
        // One label in eight gets a P- number with the index zero-padded to three digits.
        const QString number = random.below(8) == 0
            ? QStringLiteral("P-%1/%2").arg(k + 1, 3, 10, QLatin1Char('0')).arg(year)
            : QStringLiteral("%1/%2").arg(k + 1).arg(year);
        const Value description
            = random.below(6) == 0 ? Value() : Value(QStringLiteral("Badanie samoczynnego wyłączenia."));
        const Value spare = random.below(10) == 0 ? Value(QStringLiteral("zapas: „ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ”")) : Value();
        // Ids leave gaps where labels were deleted; now and then a label was stored
        // with nothing but its id.
        const std::int64_t id = k + 1 + k / 9;
        // Labels 24, 49, 74 and so on keep only the id; resize fills the other columns with nulls.
        if (k % 25 == 24) {
            Row empty {id};
            empty.resize(t.columns.size());
            t.rows.push_back(std::move(empty));
            continue;
        }
        // control_no is year × 1 000 000 plus the first number: 12/2019 gives 2019000012, which
        // fits a 32-bit LongInteger for years below 2147.
        Row row {id, std::int64_t(year) * 1000000 + firstNumber(number), printDate, nextDate, number,
            QStringLiteral("PLOMBINKA Z POMIARÓW"), description, place[0], place[1], place[2], place[3], person1,
            person2, spare};
        t.rows.push_back(std::move(row));
    }
    return t;
}

} // namespace

// id, control_no, print_date, next_date and ten Text columns string1 to string10 of 255
// characters, in the order the rows of labelsTable follow.
std::vector<jet::Column> labelColumns()
{
    std::vector<Column> columns {counter(), column("control_no", ColumnType::LongInteger),
        column("print_date", ColumnType::DateTime), column("next_date", ColumnType::DateTime)};
    for (int i = 1; i <= 10; ++i)
        columns.push_back(column(QStringLiteral("string%1").arg(i).toLatin1().constData(), ColumnType::Text));
    return columns;
}

jet::Database make(const Options &options)
{
    // Checks what the generators rely on: three users for the distinct persons of a protocol, one
    // customer so there is an object to pick, and labels of -1 meaning no label table.
    if (options.protocols < 0 || options.customers < 1 || options.users < 3 || options.labels < -1)
        throw jet::Error("protocoldb: at least one customer and three users; no negative counts");
    // personCounts can reach no more than three persons per protocol.
    if (options.personLinks > 3LL * options.protocols)
        throw jet::Error("protocoldb: at most three persons per protocol");
    Built built;
    std::vector<Table> tables;
    tables.push_back(settingsTable(options));
    tables.push_back(customersTable(options, built));
    tables.push_back(objectsTable(built));
    tables.push_back(usersTable(options, built));
    // Protocols need customers, objects and users built first.
    ProtocolRows protocols = protocolTables(options, built);
    if (options.labels >= 0)
        tables.push_back(labelsTable(options, protocols.prot, protocols.persons, built));
    // Inserted after the label table was pushed, so the order becomes settings, customers,
    // objects, users, prot, p_users, plombinki.
    tables.insert(tables.begin() + 4, std::move(protocols.prot));
    tables.insert(tables.begin() + 5, std::move(protocols.persons));

    // Rows movedEvery/2, then every movedEvery-th after it, are moved in prot and plombinki: for
    // 10, rows 5, 15, 25; the indexes count live rows only.
    if (options.movedEvery > 0)
        for (Table &table : tables)
            if (table.name == QLatin1String("prot") || table.name == QLatin1String("plombinki"))
                for (std::size_t r = std::size_t(options.movedEvery / 2); r < table.rows.size();
                     r += std::size_t(options.movedEvery))
                    table.movedRows.push_back(r);

    jet::Database database;
    // Every file gets the same database password.
    database.password = QStringLiteral("vb5861");
    for (Table &table : tables) {
        // Omitted names match without regard to case; the rows of the remaining tables still hold
        // ids pointing into them.
        if (options.omitTables.contains(table.name, Qt::CaseInsensitive))
            continue;
        if (!options.compressedTexts)
            compressTexts(table, false);
        database.tables.push_back(std::move(table));
    }
    return database;
}

// Returns the database written so a test can compare what it reads with what went in; the write
// summary is dropped.
jet::Database write(const QString &fileName, const Options &options)
{
    jet::Database database = make(options);
    jet::write(fileName, database);
    return database;
}

} // namespace protocoldb
