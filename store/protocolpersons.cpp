/*
 * Gives up to two last names of a protocol's persons. It joins users with p_users on the protocol
 * id and reads rows until two names are taken or the rows run out.
 */
#include "store/protocolpersons.h"

#include "db/connection.h"
#include "db/query.h"

QStringList ProtocolPersonLastNames(TADOConnection &connection, qint64 protocolId)
{
    TADOQuery persons(&connection);
    persons.SQL().Add(QStringLiteral("SELECT * FROM users, p_users WHERE  p_users.user_id=users.id AND p_users.p_id = ")
        + QString::number(protocolId));
    persons.Open();
    QStringList names;
    for (persons.First(); !persons.Eof() && names.size() < 2; persons.Next())
        names.append(persons.FieldByName(QStringLiteral("lastname")).AsString());
    return names;
}
