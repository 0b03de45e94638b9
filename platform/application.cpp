#include "platform/application.h"

#include "platform/errorreport.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // The program speaks Polish whatever the machine's locale: dates as dd.MM.yyyy,
    // and Qt's own dialogs (printing, page setup, file choice) in Polish.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    auto *translator = new QTranslator(this);
    if (translator->load(QLocale(QLocale::Polish), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
}

TApplication *TApplication::Instance() { return qobject_cast<TApplication *>(QCoreApplication::instance()); }

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowErrorReport(std::current_exception(), m_title);
        return false;
    }
}
