#include "platform/application.h"

#include "platform/errorreport.h"

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

TApplication *TApplication::Instance()
{
    return qobject_cast<TApplication *>(QCoreApplication::instance());
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowErrorReport(std::current_exception(), m_title);
        return false;
    }
}
