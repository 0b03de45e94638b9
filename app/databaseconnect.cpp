/*
 * Connects the label database through TDataProt and turns a failure into an error box. Both entry
 * points go through tryConnect, which catches any exception, drops the ADO connection and hands
 * the exception back, so each caller decides what to say. ConnectChosenDatabase writes the new
 * file into the settings before connecting. On failure it writes the previous file back, connects
 * to that again, and reports both outcomes in one message.
 */
#include "app/databaseconnect.h"

#include "platform/busycursor.h"

#include "core/exception.h"
#include "platform/errorreport.h"
#include "platform/messagebox.h"
#include "store/dataprot.h"
#include "store/settings.h"

namespace {

// Connects; a failure leaves no half-made connection behind (an open file without its
// queries would pass for a connected database).
std::exception_ptr tryConnect(TDataProt &data)
{
    // Reading a large Access file takes a few seconds.
    const BusyCursor busy;
    try {
        data.ConnectDatabase();
        return {};
    } catch (...) {
        data.ADOConnection.SetConnected(false);
        // Returned rather than rethrown, so the caller can still restore the settings and retry
        // before anything is reported.
        return std::current_exception();
    }
}

QString failureText(const QString &file, const QString &reason)
{
    return QStringLiteral("Nie można połączyć się z plikiem bazy danych „%1”:\n%2").arg(file, reason);
}

} // namespace

void ConnectAtStartUp(TDataProt &data, const QString &caption)
{
    const std::exception_ptr failure = tryConnect(data);
    if (!failure)
        return;
    MessageBox(failureText(fromAnsi(data.Settings().DataFile), errorReportText(failure))
            + QStringLiteral("\n\nProgram działa bez połączenia z bazą danych. Inny plik bazy danych można wybrać "
                             "w oknie „Opcje programu” (menu „Pliki” albo przycisk bazy danych na pasku stanu)."),
        caption, MB_OK | MB_ICONERROR);
}

void ConnectChosenDatabase(TDataProt &data, const AnsiString &file, const QString &caption)
{
    TSettings &settings = data.Settings();
    const AnsiString previous = settings.DataFile;
    settings.DataFile = file;
    std::exception_ptr failure = tryConnect(data);
    // No exception and still no connection is the missing-file case, which is reported with its
    // own reason.
    if (!failure && data.ADOConnection.Connected())
        return;
    // Kept, the file would meet the same failure at every start.
    const QString reason = failure ? errorReportText(failure) : QStringLiteral("Plik nie istnieje.");
    settings.DataFile = previous;
    // The previous file's own error is kept apart, so the message can add it after the chosen
    // file's reason.
    const std::exception_ptr again = tryConnect(data);
    QString text = failureText(fromAnsi(file), reason) + QStringLiteral("\n\n");
    if (data.ADOConnection.Connected()) {
        text += QStringLiteral("Program wrócił do poprzedniego pliku bazy danych „%1” i jest z nim znowu połączony.")
                    .arg(fromAnsi(previous));
    } else {
        text += QStringLiteral("Program wrócił do poprzedniego pliku bazy danych „%1”, ale z nim również nie ma "
                               "połączenia")
                    .arg(fromAnsi(previous));
        text += again ? QStringLiteral(":\n") + errorReportText(again) : QStringLiteral(".");
    }
    MessageBox(text, caption, MB_OK | MB_ICONERROR);
}
