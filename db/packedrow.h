#pragma once

// A row of values packed into one block: a tag byte per column, an 8-byte slot per
// column (integer, float, or offset and length of text) and the UTF-8 text after
// them. Reading one value touches only its slot.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstring>
#include <vector>

namespace db::packed {

enum Tag : unsigned char { Null = 0, Integer = 1, Float = 2, Text = 3 };

inline qsizetype slotsOffset(qsizetype columns) { return (columns + 7) & ~qsizetype(7); }

inline qsizetype textOffset(qsizetype columns) { return slotsOffset(columns) + 8 * columns; }

inline Tag tag(const char *row, int column) { return Tag(static_cast<unsigned char>(row[column])); }

inline quint64 slot(const char *row, qsizetype columns, int column)
{
    quint64 v;
    std::memcpy(&v, row + slotsOffset(columns) + 8 * column, 8);
    return v;
}

inline qint64 integer(const char *row, qsizetype columns, int column) { return qint64(slot(row, columns, column)); }

inline double floating(const char *row, qsizetype columns, int column)
{
    const quint64 v = slot(row, columns, column);
    double d;
    std::memcpy(&d, &v, 8);
    return d;
}

inline QString text(const char *row, qsizetype columns, int column)
{
    const quint64 v = slot(row, columns, column);
    return QString::fromUtf8(row + textOffset(columns) + qsizetype(v & 0xffffffffu), qsizetype(v >> 32));
}

// The value in the inner form: invalid, qint64, double or QString.
inline QVariant value(const char *row, qsizetype columns, int column)
{
    switch (tag(row, column)) {
    case Integer:
        return QVariant(integer(row, columns, column));
    case Float:
        return QVariant(floating(row, columns, column));
    case Text:
        return QVariant(text(row, columns, column));
    default:
        return {};
    }
}

inline std::vector<QVariant> unpack(const char *row, qsizetype columns)
{
    std::vector<QVariant> values(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c)
        values[std::size_t(c)] = value(row, columns, c);
    return values;
}

// Packs tags, slots and text gathered by a writer into p, which holds
// textOffset(columns) + textLength bytes.
inline void assemble(char *p, const unsigned char *tags, const quint64 *cellSlots, qsizetype columns, const char *text,
    qsizetype textLength)
{
    std::memcpy(p, tags, std::size_t(columns));
    std::memset(p + columns, 0, std::size_t(slotsOffset(columns) - columns));
    std::memcpy(p + slotsOffset(columns), cellSlots, std::size_t(8 * columns));
    if (textLength > 0)
        std::memcpy(p + textOffset(columns), text, std::size_t(textLength));
}

inline QByteArray pack(const std::vector<QVariant> &values)
{
    const qsizetype columns = qsizetype(values.size());
    std::vector<unsigned char> tags(values.size(), Null);
    std::vector<quint64> cellSlots(values.size(), 0);
    QByteArray text;
    for (std::size_t c = 0; c < values.size(); ++c) {
        const QVariant &v = values[c];
        if (!v.isValid())
            continue;
        switch (v.typeId()) {
        case QMetaType::LongLong:
            tags[c] = Integer;
            cellSlots[c] = quint64(v.toLongLong());
            break;
        case QMetaType::Double: {
            tags[c] = Float;
            const double d = v.toDouble();
            std::memcpy(&cellSlots[c], &d, 8);
            break;
        }
        default: {
            tags[c] = Text;
            const QByteArray utf8 = v.toString().toUtf8();
            cellSlots[c] = quint64(text.size()) | (quint64(utf8.size()) << 32);
            text += utf8;
        }
        }
    }
    QByteArray row(textOffset(columns) + text.size(), Qt::Uninitialized);
    assemble(row.data(), tags.data(), cellSlots.data(), columns, text.constData(), text.size());
    return row;
}

} // namespace db::packed
