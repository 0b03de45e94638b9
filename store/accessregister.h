#pragma once

#include "access/accessreader.h"

#include <QString>
#include <QStringList>

class TADOConnection;

// The register of the protocol program's Access file: a label database of the
// program's own kind that keeps the labels (plombinki), the schema version row
// (settings) and a copy of the protocol program's five tables (prot, users, p_users,
// customers, objects). Nothing is ever written into the Access file.
//
// It lies beside the Access file as "<name>.plombinki.mdb" ("TARVEX.mdb" gives
// "TARVEX.plombinki.mdb"), so that the two are listed, copied and moved together;
// where that folder cannot be written, in the user's data folder
// ($XDG_DATA_HOME/plombinki/rejestry), named after the Access file and keyed by its
// full path. A register found in either place is used where it is.
namespace accessregister {

// The five tables copied from the Access file.
const QStringList &protocolTables();

QString besideFile(const QString &accessFile);
QString dataFolderFile(const QString &accessFile);
// The register already made for the Access file, or empty text.
QString existingFile(const QString &accessFile);

struct Prepared
{
    QString registerFile;
    bool created = false; // made now, holding its first copy
    QStringList notices; // what the user is told (labels that came over)
};

// The register of the file, made when there is none: the file is read first and a
// new register receives the first copy of the five tables and, when the file holds
// a label table, every label of it, all at once (it appears only when complete).
// Throws Exception, naming the Access file, when the file cannot be read for a new
// register or no register can be made in either place.
Prepared prepare(const QString &accessFile, const QString &password);

// Copies the five tables from the Access file into the open register, in one
// transaction. A failed read (or copy) leaves the earlier copy: the text says so and
// is returned; an empty text means the copy is fresh.
QString refresh(TADOConnection &connection, const QString &accessFile);

// Whether the Access file is no longer the one of the register's last copy.
bool changedSinceCopy(TADOConnection &connection, const QString &accessFile);

} // namespace accessregister
