// plombinki-sample: makes a sample label database with the protocol program's tables.
#include "core/exception.h"
#include "tools/sampledb.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

// An option not given leaves `out` at its Options default and counts as valid. A given value must
// parse as an int from 0 to 1000000, or false is returned and `out` is untouched: "--labels 12x"
// fails toInt and "--protocols -5" fails the range.
bool readCount(const QCommandLineParser &parser, const QString &name, int &out)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < 0 || value > 1000000)
        return false;
    out = value;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("plombinki-sample"));
    QTextStream err(stderr);
    QTextStream out(stdout);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Tworzy przykładową bazę danych programu Plombinki Elektryczne z tabelami programu protokołów\n"
                       "(settings, customers, objects, users, prot, p_users) i polskimi danymi."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("protocols"), QStringLiteral("Liczba protokołów (0-1000000, domyślnie 50)."),
        QStringLiteral("N")});
    parser.addOption({QStringLiteral("labels"),
        QStringLiteral("Liczba plombinek (0-1000000, domyślnie 0: bez tabeli plombinek)."), QStringLiteral("M")});
    parser.addOption({QStringLiteral("seed"), QStringLiteral("Ziarno danych (domyślnie 1)."), QStringLiteral("S")});
    parser.addPositionalArgument(QStringLiteral("plik"), QStringLiteral("Nowy plik bazy danych (nie może istnieć)."));
    // QCommandLineParser::process itself handles --help and unknown options and ends the program,
    // so the checks below only see known options.
    parser.process(app);

    const QStringList files = parser.positionalArguments();
    // Exit code 2 marks a usage error here and below; 1 is kept for a failure while the database
    // is made.
    if (files.size() != 1) {
        err << "Podaj dokładnie jeden plik bazy danych. Zobacz --help.\n";
        return 2;
    }
    sampledb::Options options;
    if (!readCount(parser, QStringLiteral("protocols"), options.protocols)
        || !readCount(parser, QStringLiteral("labels"), options.labels)) {
        err << "Liczby protokołów i plombinek muszą być z zakresu od 0 do 1000000.\n";
        return 2;
    }
    if (parser.isSet(QStringLiteral("seed"))) {
        bool ok = false;
        // The seed is taken as an unsigned 64-bit number and goes straight into Options::seed.
        options.seed = parser.value(QStringLiteral("seed")).toULongLong(&ok);
        if (!ok) {
            err << "Ziarno musi być liczbą całkowitą nieujemną.\n";
            return 2;
        }
    }
    try {
        // create refuses a file that already exists, so this never overwrites anything; the counts
        // printed come from the returned Summary.
        const sampledb::Summary s = sampledb::create(files.first(), options);
        out << "Utworzono " << files.first() << ": " << s.protocols << " protokołów, " << s.protocolPersons
            << " przypisań osób, " << s.customers << " zleceniodawców, " << s.objects << " obiektów, " << s.users
            << " osób, " << s.labels << " plombinek.\n";
        return 0;
    } catch (const std::exception &) {
        // The message is taken from the exception currently being handled, through
        // innermostMessage.
        err << innermostMessage(std::current_exception()) << "\n";
        return 1;
    }
}
