#pragma once

#include <QLineEdit>

class TDataSource;
class TField;
class TFieldDataLink;

// A line edit that shows and edits one field of the current row. Typing puts the data
// set into editing; the text is written into the field when the edit is left, on Enter
// and right before the row is posted. A text the field cannot take is reported when the
// edit is left, and the edit keeps the focus with its text selected. Read-only while
// there is no open data set with the field.
class TDBEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TDBEdit(QWidget *parent = nullptr);

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);
    QString DataField() const;
    void SetDataField(const QString &name);
    // Null when the data set is closed or lacks the field.
    TField *Field() const;

    // Writes a changed text into the field now; false (and reported) on failure.
    bool UpdateRecord();

protected:
    // The field's value as the edit shows it.
    virtual QString FieldText(const TField &field) const;
    // Stores the text into the field; throws when the field cannot take it.
    virtual void WriteField(TField &field, const QString &text);
    // Shows the field anew (after the data set moved or changed).
    void Reload();
    // Starts editing the row if needed and marks the text changed; false when the row
    // cannot be edited.
    bool BeginChange();

    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void editingChanged();

    TFieldDataLink *m_link;
    bool m_reloading = false;
};
