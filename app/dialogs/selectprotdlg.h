#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TDBGrid;

// The protocol picker: lists the measurement protocols and copies the chosen one's
// dates, customer, object and first two persons into the register's current label, or
// into a new label appended first. Its buttons do the copying themselves; the main
// window stores the label and reloads the register when the picker has closed.
class TSelectProt : public QDialog
{
    Q_OBJECT
public:
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    explicit TSelectProt(QWidget *parent = nullptr);
    ~TSelectProt() override;

    TDBGrid *ProtGrid;
    // The search panel: kept hidden, nothing filters behind it.
    QWidget *TopPanel;
    QLabel *SearchLabel;
    QLineEdit *SearchEdit;
    QWidget *ButtonPanel;
    QPushButton *btnHelp;
    QPushButton *SelectProtBtn;
    QPushButton *CreateFromProtBtn;
    QPushButton *btnClose;

    int HelpContext() const { return m_helpContext; }

    // Shows the picker modally; returns its modal result.
    int ShowModal();

    void FormShow();
    // Copies the current protocol into the current label (made when the register is
    // empty), posts it and puts it into editing again.
    void SelectProtBtnClick();
    // Appends a new label, then copies into it.
    void CreateFromProtBtnClick();
    void ProtGridDblClick();
    void ProtGridKeyDown(int &key, Qt::KeyboardModifiers shift);
    void TopPanelResize();
    void SearchEditKeyDown(int &key, Qt::KeyboardModifiers shift);
    void SearchEditAfterEnter();
    void SearchEditAfterExit();
    void btnHelpClick();

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A button with a modal result: the result is set first, the dialog closes when
    // the handler has returned, also after a failure (which is reported).
    void closeAfter(int result, void (TSelectProt::*handler)());
    // False, after a message, when there is no protocol to copy.
    bool protocolChosen();

    int m_helpContext;
};
