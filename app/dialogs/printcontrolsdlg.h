#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class TDBGrid;

// The print list: the labels about to be printed, where the number of copies of each
// is picked. Created once at start-up and reused; each print binds the grid to the
// table of its own labels and sets the columns' field names.
class TPrintControlsDlg : public QDialog
{
    Q_OBJECT
public:
    // Modal results.
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    explicit TPrintControlsDlg(QWidget *parent = nullptr);
    ~TPrintControlsDlg() override;

    QFrame *PrintHeaderPanel;
    QLabel *PrintHeaderCaption;
    TDBGrid *ControlGrid;
    QPushButton *btnHelp;
    QPushButton *btnOK;
    QPushButton *btnEdit;
    // Says how many of the labels would print a mark in place of their bar code;
    // hidden when none would.
    QLabel *BarCodeMarksNote;

    // The topic of the program's help file that F1 and "Pomo&c" open.
    int HelpContext() const { return m_helpContext; }

    // Shows the dialog modally; returns its modal result (mrOk, or mrCancel for
    // "&Anuluj", Esc and closing the window).
    int ShowModal();

    void FormShow();
    void btnHelpClick();
    // Bound to no control; kept with the form.
    void Button1Click();

    // `marked` of the `chosen` labels would print a mark in place of their bar code.
    void SetBarCodeMarks(int marked, int chosen);

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    int m_helpContext;
};
