#include "access/accessfile.h"

#include <QFile>

#include <cstring>

DatabaseFileKind databaseFileKind(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return DatabaseFileKind::Unknown;
    const QByteArray header = file.read(32);
    if (header.size() >= 16 && std::memcmp(header.constData(), "SQLite format 3\0", 16) == 0)
        return DatabaseFileKind::Own;
    // Jet and ACE files begin with a page whose bytes 4 to 19 name the engine and
    // whose byte 20 gives the format version.
    if (header.size() < 21)
        return DatabaseFileKind::Unknown;
    const char *engine = header.constData() + 4;
    const auto version = static_cast<unsigned char>(header.at(20));
    if (std::memcmp(engine, "Standard Jet DB\0", 16) == 0)
        return version == 0 ? DatabaseFileKind::Jet3 : version == 1 ? DatabaseFileKind::Jet4 : DatabaseFileKind::Ace;
    if (std::memcmp(engine, "Standard ACE DB\0", 16) == 0)
        return DatabaseFileKind::Ace;
    return DatabaseFileKind::Unknown;
}
