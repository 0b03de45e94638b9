/*
 * Builds a sample database file. create checks the counts and that the file does not exist yet,
 * makes the database, opens a connection and runs fill, and removes the file again if anything
 * later throws. fill writes the tables in a fixed order: settings, customers, objects, users,
 * protocols with their persons, then the optional labels. Each later table refers to earlier rows
 * through the Written record. All random values come from one Random seeded with Options::seed and
 * drawn in a fixed order, so the same seed and counts give the same rows. Rows go out through
 * BatchInsert, many per INSERT statement.
 */
#include "tools/sampledb.h"

#include "core/datetime.h"
#include "core/exception.h"
#include "db/connection.h"
#include "db/sqltext.h"
#include "store/dataprot.h"
#include "store/numbering.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <array>
#include <vector>

namespace sampledb {

namespace {

// splitmix64: small, fast and the same on every platform and library.
class Random
{
public:
    // Any seed works, 0 included, because next adds the constant to the state before mixing.
    explicit Random(quint64 seed) : m_state(seed) { }
    quint64 next()
    {
        // The state moves on by a fixed odd constant on each call; the two multiply-and-xorshift
        // rounds then spread its bits over the output.
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<quint64>(n)); }
    // Takes exactly one number from the stream, so every pick shifts all later values.
    template<typename T, std::size_t N> const T &pick(const std::array<T, N> &items)
    {
        return items[static_cast<std::size_t>(below(static_cast<int>(N)))];
    }

private:
    quint64 m_state;
};

struct Town
{
    const char16_t *name;
    const char16_t *postCode;
};

// pick takes the count from the array type, so an entry added here needs the size in the type
// raised to match.
const std::array<Town, 24> towns = {{
    {u"Warszawa", u"00-950"},
    {u"Kraków", u"30-001"},
    {u"Łódź", u"90-001"},
    {u"Wrocław", u"50-001"},
    {u"Poznań", u"60-001"},
    {u"Gdańsk", u"80-001"},
    {u"Szczecin", u"70-001"},
    {u"Bydgoszcz", u"85-001"},
    {u"Lublin", u"20-001"},
    {u"Białystok", u"15-001"},
    {u"Katowice", u"40-001"},
    {u"Gdynia", u"81-301"},
    {u"Częstochowa", u"42-200"},
    {u"Radom", u"26-600"},
    {u"Toruń", u"87-100"},
    {u"Rzeszów", u"35-001"},
    {u"Kielce", u"25-001"},
    {u"Olsztyn", u"10-001"},
    {u"Zielona Góra", u"65-001"},
    {u"Opole", u"45-001"},
    {u"Gorzów Wielkopolski", u"66-400"},
    {u"Elbląg", u"82-300"},
    {u"Płock", u"09-400"},
    {u"Wałbrzych", u"58-300"},
}};

const std::array<const char16_t *, 24> streets = {
    u"ul. Mickiewicza",
    u"ul. Słowackiego",
    u"ul. Kościuszki",
    u"ul. Piłsudskiego",
    u"ul. Żeromskiego",
    u"ul. Kopernika",
    u"ul. Sienkiewicza",
    u"ul. Długa",
    u"ul. Polna",
    u"ul. Leśna",
    u"ul. Ogrodowa",
    u"ul. Łąkowa",
    u"ul. Szkolna",
    u"ul. Kolejowa",
    u"ul. Przemysłowa",
    u"ul. Fabryczna",
    u"al. Niepodległości",
    u"al. Jana Pawła II",
    u"ul. 3 Maja",
    u"ul. Źródlana",
    u"ul. Wróblewskiego",
    u"os. Tysiąclecia",
    u"pl. Wolności",
    u"ul. Gen. Andersa",
};

const std::array<const char16_t *, 20> firmStems = {
    u"Elektro-Bud",
    u"Energomontaż",
    u"Mlekpol",
    u"Transbud",
    u"Drewpol",
    u"Agromax",
    u"Stalmet",
    u"Polmlek",
    u"Hydro-Tech",
    u"Budimex-Serwis",
    u"Piekarnia Złoty Kłos",
    u"Zakład Mięsny Łukosz",
    u"Ogrodnictwo Różany Gaj",
    u"Auto-Części Wiśniewski",
    u"Przychodnia Zdrowie",
    u"Hotel Pod Żaglami",
    u"Szkoła Podstawowa nr 12",
    u"Spółdzielnia Mieszkaniowa Słoneczna",
    u"Gminny Ośrodek Kultury",
    u"Market Społem",
};

// The two empty entries leave a firm without a legal form in 2 of 8 picks; insertCustomers then
// adds no trailing space.
const std::array<const char16_t *, 8> firmForms = {
    u"Sp. z o.o.",
    u"S.A.",
    u"s.c.",
    u"Sp. j.",
    u"P.P.H.U.",
    u"Sp. z o.o. Sp. k.",
    u"",
    u"",
};

const std::array<const char16_t *, 16> objectKinds = {
    u"Instalacja elektryczna budynku mieszkalnego",
    u"Instalacja elektryczna hali produkcyjnej",
    u"Rozdzielnica główna RG",
    u"Rozdzielnica piętrowa RP-2",
    u"Tablica licznikowa TL",
    u"Instalacja odgromowa",
    u"Złącze kablowo-pomiarowe ZK-1",
    u"Instalacja oświetleniowa parkingu",
    u"Silnik pompy wodnej 7,5 kW",
    u"Instalacja elektryczna sklepu",
    u"Kuchnia elektryczna – zaplecze gastronomiczne",
    u"Wentylator dachowy",
    u"Obwody gniazd wtyczkowych biura",
    u"Instalacja fotowoltaiczna 9,9 kWp",
    u"Stacja ładowania pojazdów",
    u"Oświetlenie awaryjne klatek schodowych",
};

const std::array<const char16_t *, 20> lastNames = {
    u"Nowak",
    u"Kowalski",
    u"Wiśniewski",
    u"Wójcik",
    u"Kowalczyk",
    u"Kamiński",
    u"Lewandowski",
    u"Zieliński",
    u"Szymański",
    u"Woźniak",
    u"Dąbrowski",
    u"Kozłowski",
    u"Jankowski",
    u"Mazur",
    u"Kwiatkowski",
    u"Krawczyk",
    u"Piotrowski",
    u"Grabowski",
    u"Nowakowski",
    u"Pawłowski",
};

const std::array<const char16_t *, 12> firstNames = {
    u"Jan",
    u"Andrzej",
    u"Piotr",
    u"Krzysztof",
    u"Stanisław",
    u"Tomasz",
    u"Paweł",
    u"Józef",
    u"Marcin",
    u"Grzegorz",
    u"Łukasz",
    u"Michał",
};

const std::array<const char16_t *, 4> protocolKinds = {
    u"Pomiary skuteczności ochrony przeciwporażeniowej",
    u"Pomiary rezystancji izolacji",
    u"Pomiary instalacji odgromowej",
    u"Sprawdzenie odbiorcze instalacji",
};

QString u16(const char16_t *text) { return QString::fromUtf16(text); }

// The town is picked first, then the street, house number 1..180 and, in one call of three, a flat
// 1..60, e.g. "ul. Polna 17/4, 30-001 Kraków". Changing this order changes every later value for a
// seed.
QString address(Random &random)
{
    const Town &town = random.pick(towns);
    QString text = u16(random.pick(streets)) + QLatin1Char(' ') + QString::number(1 + random.below(180));
    if (random.below(3) == 0)
        text += QLatin1Char('/') + QString::number(1 + random.below(60));
    return text + QStringLiteral(", ") + u16(town.postCode) + QLatin1Char(' ') + u16(town.name);
}

// Every text value goes into the SQL through sqltext::quoteLiteral, including names with quotes or
// Polish letters.
QString lit(const QString &text) { return sqltext::quoteLiteral(text); }
QString num(qint64 value) { return QString::number(value); }
// Unquoted, so the column gets SQL NULL rather than the text.
const QString null = QStringLiteral("NULL");

// The values of one row, joined for a VALUES list.
QString row(std::initializer_list<QString> values) { return QStringList(values).join(QStringLiteral(", ")); }

// 2015-01-12 becomes the quoted literal '2015-01-12T00:00:00'; an invalid date, as on an
// unfinished protocol, becomes NULL.
QString dateLiteral(const QDate &date)
{
    return date.isValid() ? lit(date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00"))
                          : QStringLiteral("NULL");
}

// Inserts rows in statements of many rows each: every statement is one transaction.
class BatchInsert
{
public:
    // `head` is the "INSERT INTO table (columns)" part; the connection is held by reference and
    // must outlive the batch.
    BatchInsert(TADOConnection &connection, QString head, int rowsPerStatement = 1000)
        : m_connection(connection), m_head(std::move(head)), m_rowsPerStatement(rowsPerStatement)
    { }
    void add(const QString &values)
    {
        // The first row opens a new statement with the head, later rows follow after a comma: two
        // rows give "head VALUES (1, 'a'),(2, 'b')".
        if (m_count == 0)
            m_statement = m_head + QStringLiteral(" VALUES ");
        else
            m_statement += QLatin1Char(',');
        m_statement += QLatin1Char('(') + values + QLatin1Char(')');
        // A statement is run as soon as it holds rowsPerStatement rows, so none grows beyond that.
        if (++m_count == m_rowsPerStatement)
            flush();
    }
    // Must be called after the last add, or the rows of an unfilled statement are never written;
    // with nothing pending it does nothing.
    void flush()
    {
        if (m_count == 0)
            return;
        m_connection.Execute(m_statement);
        m_count = 0;
        m_statement.clear();
    }

private:
    TADOConnection &m_connection;
    QString m_head;
    int m_rowsPerStatement;
    int m_count = 0;
    QString m_statement;
};

struct Customer
{
    QString firm;
    QString address;
};

struct Object
{
    // Zero-based index into Written::customers; the ids written to the database are index + 1.
    int customer;
    QString description;
    QString address;
};

struct Protocol
{
    QString number;
    QDate printDate;
    QDate nextDate;
    int customer;
    int object;
    // Zero-based indexes into Written::userLastNames, without repeats.
    std::vector<int> persons;
};

// What the later tables refer to: the rows written so far.
struct Written
{
    std::vector<Customer> customers;
    std::vector<Object> objects;
    std::vector<QString> userLastNames;
    std::vector<Protocol> protocols;
};

// The id columns are COUNTER, yet every table below except p_users gets its ids given explicitly,
// so that references by index hold.
void createProtocolTables(TADOConnection &connection)
{
    connection.Execute(QStringLiteral("CREATE TABLE settings (id COUNTER PRIMARY KEY, param_name TEXT(50), param_int "
                                      "INTEGER, param_str TEXT(255))"));
    connection.Execute(QStringLiteral("CREATE TABLE customers (id COUNTER PRIMARY KEY, firm TEXT(255), address "
                                      "TEXT(255), nip TEXT(13), phone TEXT(30))"));
    connection.Execute(QStringLiteral("CREATE TABLE objects (id COUNTER PRIMARY KEY, customer_id INTEGER, description "
                                      "TEXT(255), address TEXT(255))"));
    connection.Execute(QStringLiteral("CREATE TABLE users (id COUNTER PRIMARY KEY, lastname TEXT(100), firstname "
                                      "TEXT(100), licence TEXT(100))"));
    connection.Execute(QStringLiteral(
        "CREATE TABLE prot (id COUNTER PRIMARY KEY, number TEXT(50), print_date DATETIME, next_date DATETIME, "
        "customer_id INTEGER, customer_firm TEXT(255), customer_address TEXT(255), object_id INTEGER, "
        "object_description TEXT(255), object_address TEXT(255), kind TEXT(255), remarks TEXT(255))"));
    connection.Execute(QStringLiteral("CREATE TABLE p_users (id COUNTER PRIMARY KEY, p_id INTEGER, user_id INTEGER)"));
}

void insertSettings(TADOConnection &connection, const Options &options)
{
    // The number stored is one past the protocol count, e.g. 51 after 50 protocols.
    connection.Execute(
        QStringLiteral("INSERT INTO settings (param_name, param_int, param_str) VALUES "
                       "('db_version', 12, ''), ('firma', 0, %1), ('nastepny_numer', %2, '')")
            .arg(lit(QStringLiteral("Zakład Usług Elektrycznych „Iskra” Jan Nowak")), num(options.protocols + 1)));
}

void insertCustomers(TADOConnection &connection, const Options &options, Random &random, Written &written)
{
    // One customer per 20 protocols, kept between 3 and 5000: 50 protocols give 3, 1000 give 50,
    // 200000 give 5000.
    const int customerCount = options.protocols == 0 ? 3 : qBound(3, options.protocols / 20, 5000);
    std::vector<Customer> &customers = written.customers;
    customers.reserve(static_cast<std::size_t>(customerCount));
    BatchInsert insert(connection, QStringLiteral("INSERT INTO customers (id, firm, address, nip, phone)"));
    for (int i = 0; i < customerCount; ++i) {
        QString firm = u16(random.pick(firmStems));
        const QString form = u16(random.pick(firmForms));
        if (!form.isEmpty())
            firm += QLatin1Char(' ') + form;
        // Pushed before the row is built, so customers.back() below is this customer.
        customers.push_back({firm, address(random)});
        // Groups of 3, 3, 2 and 2 digits, none starting with 0.
        const QString nip = QStringLiteral("%1-%2-%3-%4")
                                .arg(100 + random.below(900))
                                .arg(100 + random.below(900))
                                .arg(10 + random.below(90))
                                .arg(10 + random.below(90));
        const QString phone = QStringLiteral("+48 %1 %2 %3")
                                  .arg(500 + random.below(400))
                                  .arg(100 + random.below(900))
                                  .arg(100 + random.below(900));
        insert.add(row({num(i + 1), lit(customers.back().firm), lit(customers.back().address), lit(nip), lit(phone)}));
    }
    insert.flush();
}

void insertObjects(TADOConnection &connection, Random &random, Written &written)
{
    BatchInsert insert(connection, QStringLiteral("INSERT INTO objects (id, customer_id, description, address)"));
    const int customerCount = static_cast<int>(written.customers.size());
    for (int c = 0; c < customerCount; ++c) {
        // One to three objects per customer, so there are always at least as many objects as
        // customers and never none.
        const int count = 1 + random.below(3);
        for (int k = 0; k < count; ++k) {
            // The first object stands at the customer's address, the others elsewhere.
            Object object {
                c, u16(random.pick(objectKinds)), k == 0 ? written.customers[std::size_t(c)].address : address(random)};
            written.objects.push_back(object);
            // The id is the running count over all customers, 1-based, so object ids are
            // consecutive across customers.
            insert.add(
                row({num(qint64(written.objects.size())), num(c + 1), lit(object.description), lit(object.address)}));
        }
    }
    insert.flush();
}

// The firm's electricians.
void insertUsers(TADOConnection &connection, const Options &options, Random &random, Written &written)
{
    // Three users plus one per 2500 protocols, kept between 4 and 40: 50 protocols give 4, 100000
    // give 40.
    const int userCount = qBound(4, 3 + options.protocols / 2500, 40);
    BatchInsert insert(connection, QStringLiteral("INSERT INTO users (id, lastname, firstname, licence)"));
    for (int i = 0; i < userCount; ++i) {
        // Last names are taken in order and wrap after 20, so a 21st user repeats "Nowak"; first
        // names are random.
        const QString last = u16(lastNames[std::size_t(i) % lastNames.size()]);
        written.userLastNames.push_back(last);
        // E.g. "E/4821/2013": a four-digit number and a year from 2000 to 2019.
        const QString licence = QStringLiteral("E/%1/%2").arg(1000 + random.below(9000)).arg(2000 + random.below(20));
        insert.add(row({num(i + 1), lit(last), lit(u16(random.pick(firstNames))), lit(licence)}));
    }
    insert.flush();
}

// One protocol (the `index`-th of `count`) with its dates, object and persons.
Protocol makeProtocol(int index, int count, int &yearSeq, int &lastYear, Random &random, const Written &written)
{
    const QDate first(2015, 1, 12);
    // Print dates are spread evenly over this span: the first protocol falls on the first date,
    // the last on the end date, and a single protocol gets offset 0.
    const int span = static_cast<int>(first.daysTo(QDate(2024, 12, 20)));
    Protocol p;
    // qint64 keeps the product from overflowing int: about 3600 days times an index near 1000000
    // is far beyond 2^31.
    const qint64 offset = count > 1 ? qint64(span) * index / (count - 1) : 0;
    p.printDate = first.addDays(offset);
    // Dates grow with the index, so the year-sequence restarts once per year: "1/2015", "2/2015",
    // ..., then "1/2016". Both counters live in the caller between calls.
    if (p.printDate.year() != lastYear) {
        lastYear = p.printDate.year();
        yearSeq = 0;
    }
    p.number = QStringLiteral("%1/%2").arg(++yearSeq).arg(lastYear);
    // Values 0..11 (12 of 20) give a next date after five years, 12..16 after one year, and 17..19
    // leave it invalid, written as NULL.
    const int kind = random.below(20);
    if (kind < 12)
        p.nextDate = p.printDate.addYears(5);
    else if (kind < 17)
        p.nextDate = p.printDate.addYears(1);
    // else: no next date noted
    if (random.below(200) == 0) // an unfinished protocol without dates
        p.printDate = p.nextDate = QDate();
    // Relies on at least one object existing, which insertObjects always gives because there are
    // at least three customers.
    p.object = random.below(static_cast<int>(written.objects.size()));
    p.customer = written.objects[std::size_t(p.object)].customer;
    const int userCount = static_cast<int>(written.userLastNames.size());
    // Of 20 draws, 2 give no person, 8 give one, 7 give two and 3 give three.
    const int personCount = std::array<int, 20> {
        0, 0, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 1}[std::size_t(random.below(20))];
    // Draws again until the user is new; this ends because at most three are wanted and there are
    // at least four users.
    while (int(p.persons.size()) < personCount) {
        const int user = random.below(userCount);
        bool taken = false;
        for (int u : p.persons)
            taken = taken || u == user;
        if (!taken)
            p.persons.push_back(user);
    }
    return p;
}

// Protocols, in the order they were written: dates grow with the number.
void insertProtocols(
    TADOConnection &connection, const Options &options, Random &random, Written &written, Summary &summary)
{
    written.protocols.reserve(static_cast<std::size_t>(options.protocols));
    BatchInsert insert(connection,
        QStringLiteral("INSERT INTO prot (id, number, print_date, next_date, customer_id, "
                       "customer_firm, customer_address, object_id, object_description, "
                       "object_address, kind, remarks)"));
    // No id is given, so p_users ids are left to COUNTER.
    BatchInsert persons(connection, QStringLiteral("INSERT INTO p_users (p_id, user_id)"));
    int yearSeq = 0;
    int lastYear = 0;
    for (int i = 0; i < options.protocols; ++i) {
        Protocol p = makeProtocol(i, options.protocols, yearSeq, lastYear, random, written);
        const Customer &customer = written.customers[std::size_t(p.customer)];
        const Object &object = written.objects[std::size_t(p.object)];
        // The kind and remarks are drawn after makeProtocol, keeping the order of random draws the
        // same for each seed.
        const QString kindText = lit(u16(random.pick(protocolKinds)));
        // About one protocol in ten gets the remark, the rest NULL.
        const QString remarks
            = random.below(10) == 0 ? lit(QStringLiteral("Wymienić wyłącznik różnicowoprądowy.")) : null;
        insert.add(row({num(i + 1), lit(p.number), dateLiteral(p.printDate), dateLiteral(p.nextDate),
            num(p.customer + 1), lit(customer.firm), lit(customer.address), num(p.object + 1), lit(object.description),
            lit(object.address), kindText, remarks}));
        for (int user : p.persons)
            persons.add(row({num(i + 1), num(user + 1)}));
        summary.protocolPersons += static_cast<int>(p.persons.size());
        written.protocols.push_back(std::move(p));
    }
    insert.flush();
    // Both batches need flushing, since either may hold rows below its limit.
    persons.flush();
}

// A label number in one of the forms electricians use, for the `yearSeq`-th label
// of `year`.
QString labelNumber(int yearSeq, int year, Random &random)
{
    // One in ten numbers is "P-007/2020" (zero-padded to three digits), one in ten "7/20/E", and
    // the rest "7/2020".
    switch (random.below(10)) {
    case 0:
        return QStringLiteral("P-%1/%2").arg(yearSeq, 3, 10, QLatin1Char('0')).arg(year);
    case 1:
        return QStringLiteral("%1/%2/E").arg(yearSeq).arg(year % 100, 2, 10, QLatin1Char('0'));
    default:
        return QStringLiteral("%1/%2").arg(yearSeq).arg(year);
    }
}

void insertLabels(TADOConnection &connection, const Options &options, Random &random, const Written &written)
{
    // The label table's layout comes from TDataProt::CreateLabelTableStatement, not from
    // createProtocolTables.
    connection.Execute(TDataProt::CreateLabelTableStatement());
    BatchInsert insert(connection,
        QStringLiteral("INSERT INTO plombinki (id, control_no, print_date, next_date, string1, "
                       "string2, string3, string4, string5, string6, string7, string8, string9, "
                       "string10)"));
    const QString title = QStringLiteral("PLOMBINKA Z POMIARÓW");
    const QString description = QStringLiteral("Badanie samoczynnego wyłączenia.");
    const std::vector<Protocol> &protocols = written.protocols;
    int yearSeq = 0;
    int lastYear = 0;
    for (int i = 0; i < options.labels; ++i) {
        // Labels follow the protocols; with more labels than protocols the later
        // ones repeat protocols (several labels of one inspection).
        const Protocol *p = protocols.empty() ? nullptr : &protocols[std::size_t(i) % protocols.size()];
        // Without protocols, dates start at 2020-01-02, step one day per label and repeat after
        // 1500 labels.
        QDate printDate = p ? p->printDate : QDate(2020, 1, 2).addDays(i % 1500);
        // An undated protocol's label still gets a fixed date, since the number and the sort key
        // are both built from it.
        if (!printDate.isValid())
            printDate = QDate(2019, 6, 3);
        // The sequence restarts whenever the year differs from the previous label's, including the
        // wrap back to the first protocol and the fixed 2019 date.
        if (printDate.year() != lastYear) {
            lastYear = printDate.year();
            yearSeq = 0;
        }
        ++yearSeq;
        const QString number = labelNumber(yearSeq, lastYear, random);
        // The sort key is computed by LabelSortKey from the print date and the number's local
        // 8-bit bytes.
        const qint64 controlNo = LabelSortKey(dates::fromQDate(printDate), number.toLocal8Bit());
        const Customer *customer = p ? &written.customers[std::size_t(p->customer)] : nullptr;
        const Object *object = p ? &written.objects[std::size_t(p->object)] : nullptr;
        // The n-th person's last name, or NULL when the protocol has fewer persons or there is no
        // protocol.
        const auto person = [&](std::size_t n) {
            return p && p->persons.size() > n ? lit(written.userLastNames[std::size_t(p->persons[n])]) : null;
        };
        // The next date here is always five years after the print date, whatever the protocol's
        // own next date was.
        insert.add(row({num(i + 1), num(controlNo), dateLiteral(printDate), dateLiteral(printDate.addYears(5)),
            lit(number), lit(title), lit(description), customer ? lit(customer->firm) : null,
            customer ? lit(customer->address) : null, object ? lit(object->description) : null,
            object ? lit(object->address) : null, person(0), person(1), null}));
    }
    insert.flush();
}

// The order is required: objects pick customers, and protocols pick objects and users through
// `written`; labels read the protocols.
Summary fill(TADOConnection &connection, const Options &options)
{
    Random random(options.seed);
    Summary summary;
    Written written;
    createProtocolTables(connection);
    insertSettings(connection, options);
    insertCustomers(connection, options, random, written);
    summary.customers = static_cast<int>(written.customers.size());
    insertObjects(connection, random, written);
    summary.objects = static_cast<int>(written.objects.size());
    insertUsers(connection, options, random, written);
    summary.users = static_cast<int>(written.userLastNames.size());
    insertProtocols(connection, options, random, written, summary);
    // Each requested protocol gets one row, so the count is the requested one.
    summary.protocols = options.protocols;
    // With no labels, the label table is not created at all.
    if (options.labels > 0) {
        insertLabels(connection, options, random, written);
        summary.labels = options.labels;
    }
    return summary;
}
} // namespace

// Only the counts are set; the seed keeps its Options default.
Options demoOptions()
{
    Options options;
    options.protocols = 40;
    options.labels = 25;
    return options;
}

Summary create(const QString &fileName, const Options &options)
{
    // The same limits as in plombinki-sample's readCount, so a direct caller cannot go beyond them
    // either.
    if (options.protocols < 0 || options.protocols > 1000000 || options.labels < 0 || options.labels > 1000000)
        throw Exception(QStringLiteral("Liczba protokołów i plombinek musi być z zakresu od 0 do 1000000."));
    // Checked before CreateDatabase, so an existing file is never touched, not even by the removal
    // below.
    if (QFileInfo::exists(fileName))
        throw Exception(QStringLiteral("Plik „%1” już istnieje; nie zostanie nadpisany.").arg(fileName));
    // The database is made with TDataProt's password before any connection to it is opened.
    TADOConnection::CreateDatabase(fileName, TDataProt::DatabasePassword());
    try {
        TADOConnection connection;
        connection.SetConnectionString(TDataProt::ConnectionStringFor(fileName));
        connection.Open();
        Summary summary = fill(connection, options);
        connection.Close();
        return summary;
    } catch (...) {
        QFile::remove(fileName);
        throw;
    }
}

} // namespace sampledb
