#pragma once

#include <QString>

// What a database file is, by its header alone: a label database of the program's
// own kind (SQLite), or the protocol program's Access file in one of its formats.
enum class DatabaseFileKind { Unknown, Own, Jet3, Jet4, Ace };

// Reads the first bytes of the file; Unknown also for a file that cannot be read or
// is too short to hold a header.
DatabaseFileKind databaseFileKind(const QString &fileName);

inline bool isAccessKind(DatabaseFileKind kind)
{
    return kind == DatabaseFileKind::Jet3 || kind == DatabaseFileKind::Jet4 || kind == DatabaseFileKind::Ace;
}
