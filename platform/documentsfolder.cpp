#include "platform/documentsfolder.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {

QString documentsFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        return {};
    folder = QDir::cleanPath(folder);
    // The root folder keeps its one separator; appended suffixes begin with their own.
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return QDir::toNativeSeparators(folder);
}

} // namespace platform
