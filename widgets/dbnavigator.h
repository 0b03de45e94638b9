#pragma once

#include "db/datasource.h"
#include "widgets/navigatebutton.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class QToolButton;
class TDataSet;

// A row of small buttons that browse and change the data set of a data source.
// Buttons follow the data set: first and prior are disabled on the first row, next and
// last on the last one, post and cancel are enabled only while a row is edited or
// inserted, insert and edit only while none is, delete only when there is a row.
// Deleting asks no question of its own.
class TDBNavigator : public QWidget
{
    Q_OBJECT
public:
    explicit TDBNavigator(QWidget *parent = nullptr);

    TDataSource *DataSource() const { return m_source; }
    void SetDataSource(TDataSource *source);

    // Shown buttons, in the bar's fixed order whatever the order given. All by default.
    QList<TNavigateBtn> VisibleButtons() const;
    void SetVisibleButtons(const QList<TNavigateBtn> &buttons);
    QToolButton *Button(TNavigateBtn button) const;

    // Runs before a button's own action; throwing EAbort cancels the action silently,
    // any other exception is reported and cancels it as well.
    std::function<void(TNavigateBtn button)> BeforeAction;

    // Refresh closes and opens the data set and then finds the former current row by
    // this field's value (the row's key), or, without such a field or value, stands on
    // the same position. A pending edit is posted first.
    QString RefreshKeyField = QStringLiteral("id");

    // Runs a button as a click on it does (BeforeAction, then the action); a failure is
    // reported. Does nothing for a disabled button.
    void BtnClick(TNavigateBtn button);

    // Re-reads the enabled states from the data set.
    void UpdateButtons();

private:
    void runAction(TNavigateBtn button);
    void refresh(TDataSet &ds);

    QPointer<TDataSource> m_source;
    std::array<QToolButton *, kNavigateButtonCount> m_buttons {};
};
