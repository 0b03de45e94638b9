#include "tools/demodb/demotemplate.h"

#include "app/templates/labeltemplates.h"
#include "core/exception.h"
#include "report/templatefile.h"

#include <QDir>
#include <QFileInfo>

namespace demotemplate {

QString fileName() { return QStringLiteral("Plombinka A4 - cztery kolumny.tpl"); }

QString ensure(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    // A folder that holds any template is the user's: it is left as it is.
    if (dir.exists() && !dir.entryList({QStringLiteral("*.tpl")}, QDir::Files).isEmpty())
        return {};
    if (!QDir().mkpath(folder))
        throw Exception(QStringLiteral("Nie można utworzyć folderu szablonów %1.").arg(QDir::toNativeSeparators(folder)));
    const QString file = dir.filePath(fileName());
    if (QFileInfo::exists(file))
        return {};
    templatefile::save(builtInLabelTemplate(), file);
    return file;
}

} // namespace demotemplate
