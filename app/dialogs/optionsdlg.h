#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;
class Report;
class TBrowseEdit;
class TFileOpenEdit;
class TFtpClient;
class TShellFolder;
class TShellList;

// The options dialog: the label database file, the templates folder with its list of
// template files, and the default print template; a template of the folder opens in
// the designer. The dialog itself stores no setting: the main window's options command
// fills it and, on OK, takes its values over. Created once at start-up and reused.
class TOptionsDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    explicit TOptionsDlg(QWidget *parent = nullptr);
    ~TOptionsDlg() override;

    QFrame *Panel;
    QTabWidget *PageControl;

    QWidget *DBaseTabSheet;
    QGroupBox *FilesGroupBox;
    QLabel *DataFileLabel;
    TFileOpenEdit *DataFileEdit;
    // The register of an Access file chosen in DataFileEdit (hidden for a label
    // database of the program's own kind).
    QLabel *RegisterFileLabel;
    QLabel *RegisterFileText;
    void ShowRegisterFile();

    QWidget *TemplatesTabSheet;
    QGroupBox *TemplatesGroupBox;
    TBrowseEdit *TemplateBrowseEdit;
    QLabel *TemplateFileLabel;
    TFileOpenEdit *TemplateFileOpenEdit;
    TShellFolder *TemplateShellFolder;
    TShellList *LMDShellList;
    QPushButton *GetFromNetBtn;
    QPushButton *SendToNetBtn;
    QPushButton *btnSetTemplate;
    QPushButton *btnEdit;

    QPushButton *btnHelp;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    // The scratch report: templates are test-loaded into it, and the designer edits it.
    std::unique_ptr<Report> tmpfrxReport;
    // The template exchange's FTP client and its server.
    std::unique_ptr<TFtpClient> FTPClient;
    QString ExchangeHost = QStringLiteral("ftp.plombinki.pl");
    int ExchangePort = 21;

    int HelpContext() const { return m_helpContext; }

    // Shows the dialog modally; returns mrOk, or mrCancel for "Anuluj", Esc and
    // closing the window.
    int ShowModal();

    void FormCreate();
    void FormShow();
    void TemplateBrowseEditChange();
    void LMDShellListSelectItem(const QString &item, bool selected);
    void LMDShellListDblClick();
    void btnSetTemplateClick();
    void btnEditClick();
    void btnHelpClick();
    void GetFromNetBtnClick();
    void SendToNetBtnClick();

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *createDBasePage();
    QWidget *createTemplatesPage();
    // Connects to the exchange server unless connected; every failure is silent.
    void connectToExchange();
    // Runs work in the program's folder on the exchange server, then disconnects; as
    // with connecting, a failure is silent and only ends the work early.
    void inExchangeFolder(const std::function<void()> &work);

    int m_helpContext;
};
