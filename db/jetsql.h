#pragma once

// The Jet forms of the program's SQL, turned into SQLite's:
// - In statements on data (SELECT, INSERT, UPDATE, DELETE) a "double-quoted" token
//   is a text literal, as Jet reads it; names that need quoting use [brackets].
//   In statements on the schema (CREATE, DROP, ALTER) it stays a quoted name.
// - CREATE TABLE: COUNTER (or AUTOINCREMENT) becomes an automatic key; text
//   columns sort and compare in Polish order without regard to letter case; TEXT(n)
//   refuses text longer than n characters; INTEGER (LONG) holds 32-bit values only,
//   BIGINT 64-bit values.
// Everything else (WHERE 1, 'single-quoted' texts, comments) passes unchanged.

#include <QString>

namespace db::jet {

QString translate(const QString &statement);

// What a column's declared type says about its values.
enum class ColumnKind { Integer, Float, DateTime, Text, Other };
struct ColumnType
{
    ColumnKind kind = ColumnKind::Other;
    int size = 0; // TEXT(n): n
    bool wide = false; // an integer of 64 bits (BIGINT)
};
ColumnType parseDeclaredType(const char *declaredType);

} // namespace db::jet
