/*
 * Hands an address to the desktop's URL handler. If that fails, it shows an error box with the
 * caller's caption and returns false.
 */
#include "platform/webpage.h"

#include "platform/messagebox.h"

#include <QDesktopServices>
#include <QUrl>

bool OpenWebPage(const QString &address, const QString &caption)
{
    if (QDesktopServices::openUrl(QUrl(address)))
        return true;
    MessageBox(QStringLiteral("Nie można otworzyć strony internetowej %1: brak przeglądarki.").arg(address), caption,
        MB_OK | MB_ICONERROR);
    return false;
}
