// plombinki-demodb: when neither the configured database file nor the file at the
// default path exists, makes a demo database (protocols and labels) at the default
// path and says so. Never overwrites a file. Exit code 0 also when nothing was to be
// done; 1 on a failure.
#include "store/settings.h"
#include "tools/sampledb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        TSettings settings;
        settings.LoadFromRegistry();
        const QString configured = fromAnsi(settings.DataFile);
        const QString defaultFile
            = fromAnsi(settings.GetDocumentsFolder()) + QStringLiteral("/plombinki/plombinki.mdb");
        if (!configured.isEmpty() && QFileInfo::exists(configured)) {
            std::printf("Baza danych: %s\n", qPrintable(QDir::toNativeSeparators(configured)));
            return 0;
        }
        if (QFileInfo::exists(defaultFile)) {
            std::printf("Baza danych (domyślna): %s\n", qPrintable(defaultFile));
            return 0;
        }
        QDir().mkpath(QFileInfo(defaultFile).path());
        const sampledb::Summary made = sampledb::create(defaultFile, sampledb::demoOptions());
        std::printf("Utworzono przykładową bazę danych %s (%d protokołów, %d plombinek).\n", qPrintable(defaultFile),
            made.protocols, made.labels);
        if (!configured.isEmpty() && configured != defaultFile)
            std::printf("Uwaga: w ustawieniach wskazano inny plik (%s), którego nie ma; "
                        "wybierz przykładową bazę w opcjach programu.\n",
                qPrintable(configured));
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "plombinki-demodb: %s\n", e.what());
        return 1;
    }
}
