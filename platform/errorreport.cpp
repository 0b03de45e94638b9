/*
 * Builds the text of the standard error report from an exception's innermost message and shows it
 * in an error message box; aborts and null errors are skipped.
 */
#include "platform/errorreport.h"

#include "core/exception.h"
#include "platform/messagebox.h"

QString errorReportText(const QString &message)
{
    // Unicode order decides: "Disk full" gains a stop, while "Done!" keeps none because '!' sorts
    // before '.'.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

QString errorReportText(const std::exception_ptr &error) { return errorReportText(innermostMessage(error)); }

void ShowErrorReport(const std::exception_ptr &error, const QString &caption)
{
    if (!error || isAbort(error))
        return;
    MessageBox(errorReportText(error), caption, MB_OK | MB_ICONERROR);
}
