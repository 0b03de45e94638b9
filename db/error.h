#pragma once

#include "core/exception.h"

// A failure of the database layer: a Polish message for the user, and the SQLite
// result code when SQLite reported it (0 otherwise).
class EDatabaseError : public Exception
{
public:
    explicit EDatabaseError(QString message, int sqliteCode = 0) : Exception(std::move(message)), m_code(sqliteCode) { }
    int sqliteCode() const noexcept { return m_code; }

private:
    int m_code;
};
