#include "platform/errorreport.h"

#include "core/exception.h"
#include "platform/messagebox.h"

QString errorReportText(const QString &message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

void ShowErrorReport(const std::exception_ptr &error, const QString &caption)
{
    if (!error || isAbort(error))
        return;
    MessageBox(errorReportText(innermostMessage(error)), caption, MB_OK | MB_ICONERROR);
}
