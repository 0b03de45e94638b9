#pragma once

#include "db/datasource.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class TDataSet;
class TField;

// Ties one control to one field of a data source's data set: tells the control when to
// show the field anew, when the editing state changed, and when to write its pending
// text (before a post, which fails when the field refuses the text).
class TFieldDataLink : public QObject
{
    Q_OBJECT
public:
    explicit TFieldDataLink(QObject *parent = nullptr);

    TDataSource *DataSource() const { return m_source; }
    void SetDataSource(TDataSource *source);
    const QString &FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);

    // Null when there is no open data set.
    TDataSet *DataSet() const;
    // Null when the data set is closed or has no such field.
    TField *Field() const;
    // The data set is editing or inserting a row.
    bool Editing() const;
    // Puts the data set into editing when it is not (on an empty data set that inserts
    // a row). A failure is reported; yields whether the row is being edited afterwards.
    bool Edit();

    // The control's text differs from the field's value.
    bool Modified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

    // Writes the control's text when it was changed, through OnUpdateData; a failure is
    // reported and yields false (the text stays in the control, still modified).
    bool UpdateRecord();

    // Show the field's value anew.
    std::function<void()> OnDataChange;
    // The data set opened, closed, or started or ended editing.
    std::function<void()> OnEditingChange;
    // Write the control's text into Field() (may throw).
    std::function<void()> OnUpdateData;

private:
    void updateBeforePost();
    void dataChanged();
    void editingChanged();

    QPointer<TDataSource> m_source;
    QString m_fieldName;
    bool m_modified = false;
    bool m_writing = false;
    bool m_refused = false;
};
