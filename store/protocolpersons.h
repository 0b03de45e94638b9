#pragma once

#include <QStringList>

class TADOConnection;

// The last names of a protocol's persons, of the first two rows the database gives
// for it (users joined with p_users), in that order: none, one or two names. A null
// last name is empty text.
QStringList ProtocolPersonLastNames(TADOConnection &connection, qint64 protocolId);
