#pragma once

#include <QString>

// Sample label databases: a new database file of the program's kind holding the
// protocol program's tables (settings, customers, objects, users, prot, p_users)
// with realistic Polish data and, when asked, the label table with labels made from
// the protocols. The same options and seed always give the same file contents.
namespace sampledb {

struct Options
{
    int protocols = 50; // 0 to 1 000 000
    int labels = 0; // 0: no label table (the program creates it)
    quint64 seed = 1;
};

struct Summary
{
    int customers = 0;
    int objects = 0;
    int users = 0;
    int protocols = 0;
    int protocolPersons = 0;
    int labels = 0;
};

// The demo database that the run script makes where none is configured.
Options demoOptions();

// Makes the file with the database password of the program. Refuses a file that
// exists already; throws Exception (EDatabaseError) on any failure, after which a
// partly written file is removed.
Summary create(const QString &fileName, const Options &options);

} // namespace sampledb
