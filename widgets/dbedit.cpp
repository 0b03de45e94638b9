#include "widgets/dbedit.h"

#include "db/field.h"
#include "widgets/fielddatalink.h"

#include <QKeyEvent>
#include <QTimer>

namespace {

// Keys that change the text of a line edit.
bool changesText(const QKeyEvent *event)
{
    for (auto key : {QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo})
        if (event->matches(key))
            return true;
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    default:
        break;
    }
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

} // namespace

TDBEdit::TDBEdit(QWidget *parent) : QLineEdit(parent), m_link(new TFieldDataLink(this))
{
    m_link->OnDataChange = [this] { Reload(); };
    m_link->OnEditingChange = [this] { editingChanged(); };
    m_link->OnUpdateData = [this] {
        if (TField *field = Field())
            WriteField(*field, text());
    };
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (!m_reloading)
            BeginChange();
    });
    connect(this, &QLineEdit::returnPressed, this, [this] { UpdateRecord(); });
    editingChanged();
}

TDataSource *TDBEdit::DataSource() const { return m_link->DataSource(); }

void TDBEdit::SetDataSource(TDataSource *source) { m_link->SetDataSource(source); }

QString TDBEdit::DataField() const { return m_link->FieldName(); }

void TDBEdit::SetDataField(const QString &name) { m_link->SetFieldName(name); }

TField *TDBEdit::Field() const { return m_link->Field(); }

QString TDBEdit::FieldText(const TField &field) const { return field.AsString(); }

void TDBEdit::WriteField(TField &field, const QString &value) { field.SetAsString(value); }

bool TDBEdit::UpdateRecord() { return m_link->UpdateRecord(); }

void TDBEdit::Reload()
{
    m_reloading = true;
    const TField *field = Field();
    setText(field ? FieldText(*field) : QString());
    // A text wider than the edit is shown from its beginning, as the user reads it;
    // setText leaves the cursor, and so the view, at its end.
    if (!hasFocus())
        setCursorPosition(0);
    m_link->SetModified(false);
    m_reloading = false;
}

void TDBEdit::editingChanged()
{
    const TField *field = Field();
    // Setting the length again would reset the cursor and the selection.
    const bool readOnly = !field;
    if (isReadOnly() != readOnly)
        setReadOnly(readOnly);
    const int length = field && field->Size() > 0 ? field->Size() : 32767;
    if (maxLength() != length)
        setMaxLength(length);
}

bool TDBEdit::BeginChange()
{
    if (!Field())
        return false;
    if (!m_link->Editing()) {
        // Starting the edit may show the row anew (an empty data set inserts one);
        // the user's text wins.
        const QString typed = text();
        const int cursor = cursorPosition();
        if (!m_link->Edit()) {
            Reload();
            return false;
        }
        m_reloading = true;
        setText(typed);
        setCursorPosition(cursor);
        m_reloading = false;
    }
    m_link->SetModified(true);
    return true;
}

void TDBEdit::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !UpdateRecord()) {
        // A text the field refused (reported already) stays selected for correcting;
        // the Enter does not go on to the window's default button, which would close
        // the window on it and report it a second time.
        selectAll();
        event->accept();
        return;
    }
    if (!isReadOnly() && changesText(event) && !m_link->Editing()) {
        // Start editing before the key changes the text, so that showing a new row
        // does not swallow it.
        const bool wasModified = m_link->Modified();
        if (!m_link->Edit()) {
            event->accept();
            return;
        }
        m_link->SetModified(wasModified);
    }
    QLineEdit::keyPressEvent(event);
}

void TDBEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Another window or a pop-up taking the focus does not leave the edit: the text
    // stays pending (and is written, or refused, by the next post).
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (!UpdateRecord()) {
        // The text stays for correcting.
        QTimer::singleShot(0, this, [this] {
            setFocus();
            selectAll();
        });
    }
}
