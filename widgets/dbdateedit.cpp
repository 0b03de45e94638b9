/*
 * Edits a date field as text in a chosen display format, with a drop-down calendar for picking.
 * Text reaches the field through ParseDate in WriteField, and field values come back through
 * FieldText. Both use m_format, so SetDisplayFormat reloads to show the current value in the new
 * format. The calendar is built on first use, and a picked date goes through BeginChange and
 * UpdateRecord just as typed text does.
 */
#include "widgets/dbdateedit.h"

#include "core/datetime.h"
#include "core/exception.h"
#include "db/field.h"
#include "db/values.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QStyle>

TDBDateEdit::TDBDateEdit(QWidget *parent) : TDBEdit(parent)
{
    QAction *drop = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    drop->setToolTip(QStringLiteral("Kalendarz"));
    connect(drop, &QAction::triggered, this, &TDBDateEdit::ShowCalendar);
}

void TDBDateEdit::SetDisplayFormat(const QString &format)
{
    m_format = format;
    Reload();
}

QCalendarWidget *TDBDateEdit::Calendar()
{
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        // As a Qt::Popup the calendar closes itself when a click lands outside it.
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setGridVisible(true);
        connect(m_calendar, &QCalendarWidget::clicked, this, &TDBDateEdit::pick);
        connect(m_calendar, &QCalendarWidget::activated, this, &TDBDateEdit::pick);
    }
    return m_calendar;
}

void TDBDateEdit::ShowCalendar()
{
    // Without a field the edit is read-only, so no calendar opens and no date can be picked.
    if (isReadOnly())
        return;
    QCalendarWidget *calendar = Calendar();
    QDate shown;
    // A text that is no date is not reported here; the calendar simply opens on today.
    try {
        shown = ParseDate(text());
    } catch (const Exception &) { }
    calendar->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
    calendar->adjustSize();
    calendar->move(mapToGlobal(QPoint(0, height())));
    calendar->show();
    calendar->setFocus();
}

void TDBDateEdit::pick(const QDate &date)
{
    if (m_calendar)
        m_calendar->hide();
    setFocus();
    // BeginChange puts the row into editing first; when it cannot, the picked date is dropped and
    // the text stays as it was.
    if (!BeginChange())
        return;
    setText(date.toString(m_format));
    UpdateRecord();
}

QDate TDBDateEdit::ParseDate(const QString &value) const
{
    const QString text = value.trimmed();
    if (text.isEmpty())
        return {};
    QDate date = QDate::fromString(text, m_format);
    if (!date.isValid()) {
        // Also the forms that the fields take ("dd.MM.yyyy", ISO-8601).
        if (const auto typed = db::values::parseDateTime(text))
            date = dates::toQDate(*typed);
    }
    if (!date.isValid())
        throw Exception(QStringLiteral("\u201E%1\u201D nie jest poprawn\u0105 dat\u0105.").arg(text));
    return date;
}

QString TDBDateEdit::FieldText(const TField &field) const
{
    // A null field shows as empty text, which ParseDate turns back into an invalid date and so
    // into Clear.
    if (field.IsNull())
        return {};
    return dates::toQDate(field.AsDateTime()).toString(m_format);
}

void TDBDateEdit::WriteField(TField &field, const QString &value)
{
    const QDate date = ParseDate(value);
    if (!date.isValid())
        field.Clear();
    else
        field.SetAsDateTime(dates::fromQDate(date));
}

void TDBDateEdit::keyPressEvent(QKeyEvent *event)
{
    // Alt+Down and F4 open the calendar as in a date combo box.
    if ((event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier)
        || (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier)) {
        ShowCalendar();
        event->accept();
        return;
    }
    TDBEdit::keyPressEvent(event);
}
