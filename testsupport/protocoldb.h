#pragma once

// Access files of the protocol program, for tests and benchmarks: its tables
// settings, customers, objects, users, prot and p_users (and, when asked, the label
// table plombinki kept in the same file) with realistic Polish contents, written by
// the Jet 4 writer. The same options always give the same rows; protocol number k
// (and its persons, when `personLinks` is not given) does not depend on how many
// protocols are made, so a file made with one protocol more is the same file with a
// protocol added at the end.

#include "testsupport/jetwriter.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace protocoldb {

struct Options
{
    int protocols = 40;
    // Rows of p_users in all. -1: 0 to 3 persons per protocol, drawn for each
    // protocol on its own. Otherwise exactly this many (at most 3 per protocol).
    int personLinks = -1;
    int customers = 30;
    int users = 8; // at least 3
    // -1: no plombinki table; 0: an empty one; more: that many labels.
    int labels = -1;
    // The version row ("plombinki_ver") of the label program in settings; by default
    // there exactly when there is a plombinki table.
    enum class VersionRow { WithLabelTable, Yes, No } versionRow = VersionRow::WithLabelTable;
    // Tables left out of the file ("users", "objects", ...).
    QStringList omitTables;
    // One protocol in `longRemarksEvery` has remarks of 1 500 to 20 000 characters (the
    // longest more than 16 KB of UTF-8), on one or more long-value pages (0: none).
    int longRemarksEvery = 100;
    // Every `deletedEvery`-th protocol made was deleted since (0: none): it stays on
    // its page marked deleted, as do its rows of p_users, as in a file Access has not
    // compacted. `protocols` and `personLinks` count the deleted ones too; the live
    // ones keep their ids, so the ids have gaps.
    int deletedEvery = 0;
    // Every `movedEvery`-th live protocol and label was edited until it no longer
    // fitted its page (0: none): see jet::Table::movedRows.
    int movedEvery = 0;
    // The first `olderProtocols` protocols were written by an older protocol program,
    // before prot had its columns kind and remarks: their rows are shorter and read
    // null there (see jet::Table::olderRows).
    int olderProtocols = 0;
    bool compressedTexts = true;
    std::uint64_t seed = 1;
};

// The tables (and so every row) of the file `options` describe: settings,
// customers, objects, users, prot, p_users, then plombinki; without the omitted ones.
// Columns:
//   settings   id COUNTER, param_name TEXT(50), param_int LONG, param_str TEXT(255)
//   customers  id COUNTER, firm TEXT(255), address TEXT(255), nip TEXT(13),
//              phone TEXT(30), notes MEMO
//   objects    id COUNTER, customer_id LONG, description TEXT(255), address TEXT(255)
//   users      id COUNTER, lastname TEXT(100), firstname TEXT(100), licence TEXT(100)
//   prot       id COUNTER, number TEXT(50), print_date DATETIME, next_date DATETIME,
//              customer_id LONG, customer_firm TEXT(255), customer_address TEXT(255),
//              object_id LONG, object_description TEXT(255), object_address TEXT(255),
//              loop_impedance DOUBLE, created DATETIME, kind TEXT(255), remarks MEMO
//   p_users    id COUNTER, p_id LONG, user_id LONG
//   plombinki  id COUNTER, control_no LONG, print_date DATETIME, next_date DATETIME,
//              string1 .. string10 TEXT(255)
// Ids count from 1 in every table (prot and p_users keep the ids of their deleted
// rows) but plombinki, whose ids leave gaps as deleted labels do (label k has id
// k + 1 + k / 9) and where every 25th label holds nothing but its id. Label k takes
// its dates, customer, object and persons from live protocol k modulo their count.
// Throws jet::Error for impossible options.
jet::Database make(const Options &options);

// Makes the rows and writes them into `fileName` (replacing a file there); returns
// what was written.
jet::Database write(const QString &fileName, const Options &options);

// The label table's columns, for tests that write labels of their own.
std::vector<jet::Column> labelColumns();

} // namespace protocoldb
