#pragma once

// The reader's stream as this layer reads it (not for use outside access/).

#include "access/accessreader.h"

#include "JsonParser.h"

#include <QString>

#include <memory>
#include <string_view>
#include <vector>

// A file name as the layer's messages give it: „/path/file.mdb”.
QString quotedFileName(const QString &fileName);
// What is said of a stream that is not what the reader writes.
QString damagedStreamMessage(const QString &accessFile);

// The reader's stream, one line at a time: each line is a JSON document of its own,
// so that rows are handed on while the reader is still reading. Lines, in order:
//   {"format":"jet4"}
//   for each table asked for, {"name":"x","found":false}, or
//     {"name":"x","found":true,"columns":[...]} (with "unchanged":true or "from":n),
//     then any number of row lines [[...],[...]], then {"hash":"...","rowCount":n}
//   {"end":true}
// Each line is checked before anything of it reaches the sink: a table has 1 to 255
// columns of distinct names, every row has one value per column, each of its
// column's kind or null. A line out of place or of the
// wrong form throws EAccessRead naming the Access file.
class AccessStream
{
public:
    AccessStream(AccessSink &sink, const QString &accessFile);
    void line(std::string_view utf8);
    // The stream has ended: it must have ended where a complete stream does.
    void finish();

private:
    enum class State { Format, Tables, Rows, Ended };

    [[noreturn]] void damaged() const;
    void beginTable(const VuzEroz::TJsonObject *object);
    void addRows(const VuzEroz::TJsonArray *rows, VuzEroz::TJsonPtr tree);
    void endTable(const VuzEroz::TJsonObject *object);

    AccessSink &m_sink;
    const QString m_damaged;
    VuzEroz::TJsonParser m_parser;
    State m_state = State::Format;
    AccessTable m_table;
    std::shared_ptr<const std::vector<AccessColumn>> m_columns;
    qint64 m_rowsCome = 0;
};

// Hands each complete line of `bytes` to the stream; gives how many bytes were used
// (a line still being written is left for later).
std::size_t takeLines(AccessStream &stream, std::string_view bytes);

// Keeps every table and row of a read.
class AccessTablesSink final : public AccessSink
{
public:
    explicit AccessTablesSink(AccessTables &tables) : m_tables(tables) {}
    void fileFormat(const QString &format) override;
    void beginTable(const AccessTable &table) override;
    void addRows(const AccessTable &table, const AccessRows &rows) override;
    void endTable(const AccessTable &table) override;

private:
    AccessTables &m_tables;
};
