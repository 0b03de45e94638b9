#pragma once

#include "widgets/dbedit.h"

class QCalendarWidget;

// A date field in an edit with a drop-down calendar. Dates are typed and shown in the
// display format ("yyyy-MM-dd" by default; the locale's short format is accepted too);
// an empty text empties the date. A text that is no date is refused with a message.
class TDBDateEdit : public TDBEdit
{
    Q_OBJECT
public:
    explicit TDBDateEdit(QWidget *parent = nullptr);

    QString DisplayFormat() const { return m_format; }
    void SetDisplayFormat(const QString &format);

    // Opens the drop-down calendar on the shown date (today when empty).
    void ShowCalendar();
    // The calendar of the drop-down (created on first use).
    QCalendarWidget *Calendar();

    // The date of the text, invalid for an empty text; throws for a text that is no date.
    QDate ParseDate(const QString &text) const;

protected:
    QString FieldText(const TField &field) const override;
    void WriteField(TField &field, const QString &text) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void pick(const QDate &date);

    QString m_format = QStringLiteral("yyyy-MM-dd");
    QCalendarWidget *m_calendar = nullptr;
};
