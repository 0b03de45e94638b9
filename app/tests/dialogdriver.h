#pragma once

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// Works a modal dialog while it is open, as a user would: `act` runs once the dialog
// has been shown (its show handler done). A dialog still open after `act` and after a
// generous wait is closed with a failure, so that no test waits for a person.
class DialogDriver : public QObject
{
public:
    DialogDriver(QDialog *dialog, std::function<void(QDialog &)> act) : m_dialog(dialog), m_act(std::move(act))
    {
        dialog->installEventFilter(this);
    }
    ~DialogDriver() override
    {
        if (m_dialog)
            m_dialog->removeEventFilter(this);
    }

    int shows = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Show) {
            ++shows;
            QTimer::singleShot(0, this, [this] {
                QDialog *dialog = m_dialog.data();
                if (!dialog)
                    return;
                QApplication::setActiveWindow(dialog);
                if (m_act)
                    m_act(*dialog);
                else
                    ADD_FAILURE() << dialog->objectName().toStdString() << " opened unexpectedly";
                QTimer::singleShot(5000, this, [this] {
                    QDialog *open = m_dialog.data();
                    if (open && open->isVisible()) {
                        ADD_FAILURE() << open->objectName().toStdString() << " stayed open";
                        open->done(2);
                    }
                });
            });
        }
        return false;
    }

private:
    QPointer<QDialog> m_dialog;
    std::function<void(QDialog &)> m_act;
};
