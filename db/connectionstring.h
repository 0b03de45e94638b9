#pragma once

#include <QString>

namespace db {

// The parts of an OLE DB connection string that the layer uses. Pairs are
// "key=value" separated by ";"; keys are matched without regard to letter case and
// blanks around keys and values are dropped; a value may be quoted with " or '.
struct ConnectionInfo
{
    QString provider;
    QString dataSource;
    QString mode;
    QString password;
    bool readOnly() const;
};

// Throws EDatabaseError for a provider that is not the Jet (or ACE) provider.
ConnectionInfo parseConnectionString(const QString &connectionString);

} // namespace db
