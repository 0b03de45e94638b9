/*
 * Reads the settings' default template into the report, choosing by its file name and change flag
 * whether to read it again.
 */
#include "app/printing/defaulttemplate.h"

#include "core/codepage.h"
#include "report/report.h"
#include "store/settings.h"

#include <QFileInfo>

void ApplyDefaultTemplate(Report &report, const TSettings &settings)
{
    const AnsiString &defaultTemplate = settings.TemplateDefault;
    if (defaultTemplate == toAnsi(report.FileName()) && !report.FileChangedSinceLoad())
        return;
    const QString path = fromAnsi(defaultTemplate);
    // A missing path leaves the report unchanged rather than raising.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    report.LoadFromFile(path, true);
}
