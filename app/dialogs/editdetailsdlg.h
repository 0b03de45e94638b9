#pragma once

#include <QDialog>

#include <vector>

class PreviewWidget;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QWidget;
class ReportPage;
class TDBComboBox;
class TDBDateEdit;
class TDBEdit;
class THeaderPanel;

// The label editor: its controls edit the register's current label directly, and an
// embedded preview shows the label as the current print template renders it. Created
// once at start-up and reused; opened by the main window's edit operation, which
// stores the label afterwards and prints when the editor was closed with "&Drukuj".
//
// While it is open the template's page Page1 is one label column wide (the preview
// page); its width, height, paper size and columns are put back when it closes.
class TEditDetailsDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    explicit TEditDetailsDlg(QWidget *parent = nullptr);
    ~TEditDetailsDlg() override;

    // The template page's geometry when the editor was shown.
    int SavedColumns = 0;
    int SavedPaperWidth = 0;
    int SavedPaperHeight = 0;
    int SavedPaperSize = 0;

    QWidget *EditSimplePanel;
    THeaderPanel *IDHeaderPanel;
    TDBEdit *String1Edit;
    QLabel *TitleLabel;
    TDBComboBox *String2ComboBox;
    QLabel *LMDLabel1;
    TDBComboBox *String3ComboBox;
    THeaderPanel *CustHeaderPanel;
    TDBEdit *String4Edit;
    TDBEdit *String5Edit;
    THeaderPanel *ObjHeaderPanel;
    TDBEdit *String6Edit;
    TDBEdit *String7Edit;
    THeaderPanel *UsersHeaderPanel;
    TDBEdit *String8Edit;
    TDBEdit *String9Edit;
    THeaderPanel *DateHeaderPanel;
    TDBDateEdit *PrintDateCalendar;
    TDBDateEdit *NextDateCalendar;
    QMenu *NextDateMenu;

    THeaderPanel *LMDHeaderPanel1;
    QMenu *PreviewPopupMenu;
    QAction *PreviewManu;
    PreviewWidget *frxPreview;
    // Says why the preview cannot follow the label (a template without Page1).
    QLabel *PreviewNote;
    // In place of the preview: why the template cannot show the label.
    QLabel *PreviewError;

    QWidget *LMDDlgButtonPanel;
    QPushButton *PreviewBtn;
    QPushButton *btnHelp;
    QPushButton *btnPrint;
    QPushButton *btnClose;

    // The eleven editors in tab order.
    const std::vector<QWidget *> &Editors() const { return m_editors; }
    // The caption shown beside an editor.
    QString EditorCaption(const QWidget *editor) const;

    int HelpContext() const { return m_helpContext; }

    // Why the default template could not be loaded, set by the edit operation before
    // each showing (empty: it serves). The preview then shows it in place of the
    // label; the label is edited as usual.
    void SetTemplateError(const QString &message);
    const QString &TemplateError() const { return m_templateError; }

    // Shows the editor modally; returns mrOk ("&Drukuj") or mrCancel (every other way
    // of closing).
    int ShowModal();

    void FormShow();
    void PreviewBtnClick();
    void FormClose();
    void String1EditAfterEnter(QWidget *sender);
    void String1EditAfterExit(QWidget *sender);
    void LMDButton1Click();
    void PrintDateCalendarKeyDown();
    void btnHelpClick();

    // Writes every editor's changed text into the label. A text its field refuses is
    // reported; that editor then takes the focus with its text selected, and the
    // result is false.
    bool WritePendingTexts();

    // Closes the editor, unless a text of it is refused (WritePendingTexts).
    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Lays out the section's editors with their captions on the left.
    void labelled(THeaderPanel *section, const std::vector<std::pair<QWidget *, QLabel *>> &rows);
    ReportPage *page1() const;
    // Shows the message in place of the preview (empty: the preview again).
    void showPreviewError(const QString &message);

    std::vector<QWidget *> m_editors;
    std::vector<std::pair<const QWidget *, QLabel *>> m_captions;
    int m_helpContext;
    // Page1 was found when the editor was shown: its geometry is to be put back.
    bool m_geometrySaved = false;
    QString m_templateError;
};
