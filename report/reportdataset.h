#pragma once

#include "core/recordcursor.h"

#include <QList>
#include <QString>
#include <QVariant>

// A field of the data set seen under another name.
struct FieldAlias
{
    QString Field;
    QString Alias;
};

// The report's data set: the name templates give it (UserName) and the names its
// fields go by (FieldAliases), over whatever cursor the program binds (DataSet,
// not owned; none means no records).
class ReportDataSet
{
public:
    QString Name;
    QString UserName;
    QList<FieldAlias> FieldAliases;
    RecordCursor *DataSet = nullptr;

    // Moves the bound cursor to its first record.
    void First();
    bool Eof() const;
    void Next();

    // The field an alias stands for (letter case ignored); a name that is no alias
    // is taken as a field name itself.
    QString fieldFor(const QString &aliasOrField) const;
    // Value of the named field in the current record; invalid (empty) when no
    // cursor is bound, the cursor has no such field, or it stands after its end.
    QVariant value(const QString &aliasOrField) const;
};
