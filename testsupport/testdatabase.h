#pragma once

// Database files for tests and benchmarks: the connection string of a file and a new
// database made and connected in one step.

#include <QString>
#include <QStringList>

class TADOConnection;

namespace testdb {

// The password the program's databases carry.
QString defaultPassword();

// The program's form of the connection string for a file.
QString connectionString(const QString &file, const QString &password = defaultPassword());

// The label table as databases made before the sort key took 64 bits have it
// (control_no INTEGER): what the layer's own tests work on.
QString labelTable32Statement();

// Creates `file` (which must not exist), connects `connection` to it and runs the
// statements.
void createAndConnect(TADOConnection &connection, const QString &file, const QStringList &statements = {},
    const QString &password = defaultPassword());

} // namespace testdb
