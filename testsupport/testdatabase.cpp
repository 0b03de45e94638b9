/*
 * Builds the program's Jet 4 connection string, the create statement of the label table with a
 * 32-bit control_no, and a helper that makes a new database, connects to it and runs setup
 * statements.
 */
#include "testsupport/testdatabase.h"

#include "db/connection.h"

QString testdb::defaultPassword() { return QStringLiteral("vb5861"); }

QString testdb::connectionString(const QString &file, const QString &password)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Mode=ReadWrite;"
                          "Jet OLEDB:Database Password=%2; Persist Security Info=True")
        .arg(file, password);
}

QString testdb::labelTable32Statement()
{
    return QStringLiteral(
        "CREATE TABLE plombinki ( id COUNTER PRIMARY KEY, control_no INTEGER, print_date DATETIME, next_date DATETIME, "
        "string1 TEXT(255), string2 TEXT(255), string3 TEXT(255), string4 TEXT(255), string5 TEXT(255),  string6 "
        "TEXT(255),  string7 TEXT(255),  string8 TEXT(255),  string9 TEXT(255),  string10 TEXT(255))");
}

void testdb::createAndConnect(
    TADOConnection &connection, const QString &file, const QStringList &statements, const QString &password)
{
    // Creating comes first so that the connection has a file to open; the statements then run in
    // the order given.
    TADOConnection::CreateDatabase(file, password);
    connection.SetConnectionString(connectionString(file, password));
    connection.Open();
    for (const QString &statement : statements)
        connection.Execute(statement);
}
