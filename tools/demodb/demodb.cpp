// plombinki-demodb: when neither the configured database file nor the file at the
// default path exists, makes a demo database (protocols and labels) at the default
// path and says so; when the templates folder holds no template, puts the built-in
// label template there. Never overwrites a file. Exit code 0 also when nothing was to
// be done or only the template could not be written; 1 on a failure.
#include "store/settings.h"
#include "tools/demodb/demotemplate.h"
#include "tools/sampledb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

void makeDatabase(TSettings &settings)
{
    const QString configured = fromAnsi(settings.DataFile);
    const QString defaultFile = fromAnsi(settings.GetDocumentsFolder()) + QStringLiteral("/plombinki/plombinki.mdb");
    if (!configured.isEmpty() && QFileInfo::exists(configured)) {
        std::printf("Baza danych: %s\n", qPrintable(QDir::toNativeSeparators(configured)));
        return;
    }
    if (QFileInfo::exists(defaultFile)) {
        std::printf("Baza danych (domyślna): %s\n", qPrintable(defaultFile));
        return;
    }
    QDir().mkpath(QFileInfo(defaultFile).path());
    const sampledb::Summary made = sampledb::create(defaultFile, sampledb::demoOptions());
    std::printf("Utworzono przykładową bazę danych %s (%d protokołów, %d plombinek).\n", qPrintable(defaultFile),
        made.protocols, made.labels);
    if (!configured.isEmpty() && configured != defaultFile)
        std::printf("Uwaga: w ustawieniach wskazano inny plik (%s), którego nie ma; "
                    "wybierz przykładową bazę w opcjach programu.\n",
            qPrintable(configured));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        TSettings settings;
        settings.LoadFromRegistry();
        makeDatabase(settings);
        // The program goes without a template (its options dialog lists none): a folder
        // that cannot be written is mentioned, and the run script still starts it.
        try {
            const QString made = demotemplate::ensure(fromAnsi(settings.TemplatesDir));
            if (!made.isEmpty())
                std::printf("Utworzono przykładowy szablon wydruku %s.\n", qPrintable(made));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "Uwaga: nie utworzono przykładowego szablonu wydruku. %s\n", e.what());
        }
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "plombinki-demodb: %s\n", e.what());
        return 1;
    }
}
