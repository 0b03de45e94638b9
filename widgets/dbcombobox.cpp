#include "widgets/dbcombobox.h"

#include "db/field.h"
#include "widgets/fielddatalink.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>

TDBComboBox::TDBComboBox(QWidget *parent) : QComboBox(parent), m_link(new TFieldDataLink(this))
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // The items are suggestions: a typed "PLOMBINKA Z POMIARÓW" must not turn into the
    // item's spelling, as Qt's case-blind completion would make it.
    completer()->setCaseSensitivity(Qt::CaseSensitive);
    m_link->OnDataChange = [this] { reload(); };
    m_link->OnEditingChange = [this] { editingChanged(); };
    m_link->OnUpdateData = [this] {
        if (TField *field = Field())
            field->SetAsString(currentText());
    };
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (!m_reloading)
            m_link->SetModified(true);
    });
    connect(this, &QComboBox::activated, this, [this] {
        if (m_reloading || ReadOnly())
            return;
        m_link->SetModified(true);
        UpdateRecord();
    });
    connect(lineEdit(), &QLineEdit::returnPressed, this, [this] { UpdateRecord(); });
    editingChanged();
}

TDataSource *TDBComboBox::DataSource() const { return m_link->DataSource(); }

void TDBComboBox::SetDataSource(TDataSource *source) { m_link->SetDataSource(source); }

QString TDBComboBox::DataField() const { return m_link->FieldName(); }

void TDBComboBox::SetDataField(const QString &name) { m_link->SetFieldName(name); }

TField *TDBComboBox::Field() const { return m_link->Field(); }

bool TDBComboBox::ReadOnly() const { return !Field() || !m_link->Editing(); }

bool TDBComboBox::UpdateRecord() { return m_link->UpdateRecord(); }

void TDBComboBox::reload()
{
    m_reloading = true;
    const TField *field = Field();
    setEditText(field ? field->AsString() : QString());
    // Shown from its beginning, as in an edit (see TDBEdit::Reload).
    if (!hasFocus() && !lineEdit()->hasFocus())
        lineEdit()->setCursorPosition(0);
    m_link->SetModified(false);
    m_reloading = false;
}

void TDBComboBox::editingChanged()
{
    const TField *field = Field();
    // Setting the length again would reset the cursor and the selection.
    const bool readOnly = ReadOnly();
    if (lineEdit()->isReadOnly() != readOnly)
        lineEdit()->setReadOnly(readOnly);
    const int length = field && field->Size() > 0 ? field->Size() : 32767;
    if (lineEdit()->maxLength() != length)
        lineEdit()->setMaxLength(length);
}

void TDBComboBox::showPopup()
{
    if (ReadOnly())
        return;
    const int item = markShownItem();
    // The list drops down at least as wide as its longest item, so that a suggestion
    // longer than the box is read whole rather than cut in the middle.
    QAbstractItemView *list = view();
    int widest = 0;
    for (int row = 0; row < count(); ++row)
        widest = std::max(widest, list->sizeHintForIndex(model()->index(row, modelColumn())).width());
    const int scrollBar = count() > maxVisibleItems() ? list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    list->setMinimumWidth(widest + 2 * list->frameWidth() + scrollBar);
    QComboBox::showPopup();
    // Qt marks the first item where the box chose none.
    if (item < 0)
        list->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
}

int TDBComboBox::markShownItem()
{
    // The item the box shows (letter case ignored, as a list box finds its text), none
    // when the text is no item: the list opens on it and the arrow keys step from it,
    // instead of from whichever item was chosen last.
    const QString shown = currentText();
    const int item = findText(shown, Qt::MatchFixedString);
    if (item != currentIndex()) {
        m_reloading = true;
        setCurrentIndex(item);
        setEditText(shown);
        m_reloading = false;
    }
    return item;
}

void TDBComboBox::keyPressEvent(QKeyEvent *event)
{
    const bool choosesItem = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down
        || event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown || event->key() == Qt::Key_Home
        || event->key() == Qt::Key_End;
    // The arrow keys would choose another item of a read-only box.
    if (ReadOnly() && choosesItem) {
        event->accept();
        return;
    }
    // Home and End move in the text; marking the item would set the text anew, losing
    // the cursor, the selection and the typing's undo.
    if (choosesItem && event->key() != Qt::Key_Home && event->key() != Qt::Key_End)
        markShownItem();
    QComboBox::keyPressEvent(event);
}

void TDBComboBox::wheelEvent(QWheelEvent *event)
{
    if (ReadOnly()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void TDBComboBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    UpdateRecord();
}
