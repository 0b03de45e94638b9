#pragma once

#include <QDate>
#include <QDialog>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;

// The about box: the program's name, version, a copyright line ending in the current
// year and a fixed comment. Created once at start-up and reused; each showing sets the
// version and the year afresh.
class TAboutDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int mrOk = 1;

    explicit TAboutDialog(QWidget *parent = nullptr);
    ~TAboutDialog() override;

    QFrame *Panel1;
    QLabel *ProgramIcon;
    QLabel *ProductName;
    QLabel *Version;
    QLabel *Copyright;
    QLabel *Comments;
    QFrame *LMDDlgButtonPanel1;
    QPushButton *btnOK;

    // The copyright notice; the current year closes its range.
    static QString CopyrightNotice();

    // Today's date; tests give their own.
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

    int HelpContext() const { return m_helpContext; }

    // Shows the box modally; OK, Enter, Esc and the close box all end it with mrOk.
    int ShowModal();

    void FormShow();

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int m_helpContext;
};
