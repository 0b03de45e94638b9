#pragma once

#include <QComboBox>

class TDataSource;
class TField;
class TFieldDataLink;

// An editable combo box on a text field: one of its items or any typed text. It can be
// changed only while the row is being edited (read-only otherwise); the text is written
// into the field when an item is chosen, when the box is left, and before a post.
class TDBComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TDBComboBox(QWidget *parent = nullptr);

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);
    QString DataField() const;
    void SetDataField(const QString &name);
    TField *Field() const;

    // True while the row is not being edited.
    bool ReadOnly() const;
    bool UpdateRecord();

    void showPopup() override;

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void reload();
    // Makes the item matching the text the current one; its index, or -1.
    int markShownItem();
    void editingChanged();

    TFieldDataLink *m_link;
    bool m_reloading = false;
};
