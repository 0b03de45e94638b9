#pragma once

#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class ReportDesigner;
class Report;
class ReportDataSet;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class TDataProt;
class TDBGrid;
class TDBNavigator;
class TSettings;
class TToolBar;
class TToolButton;
enum class TNavigateBtn;

// The main window: the label register with its search panel, the tool bar, the menus
// and the status bar with the record navigator and the database button. Holds what
// the whole program shares: the settings, the program title and version.
//
// Its components are public, as the program's other windows and the tests reach them.
class TAppForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TAppForm(QWidget *parent = nullptr);
    ~TAppForm() override;

    // Actions, in their list's order.
    QAction *FilesExitAction;
    QAction *AboutAction;
    QAction *PrintPreviewAction;
    QAction *PreviewAction;
    QAction *AddFromProtAction;
    QAction *AddFromObjAction;
    QAction *AddEmptyAction;
    QAction *AddCopyAction;
    QAction *SettingsAction;
    QAction *EditDetailsAction;
    QAction *DeleteAction;
    QAction *Next6MonthsAction;
    QAction *Next1YearAction;
    QAction *Next5YearAction;
    QAction *HelpAction;
    QAction *HelpOpenWebAction;

    QMenu *MMenuFiles;
    QMenu *MMenuNew;
    QMenu *MMenuHelp;
    QMenu *MainPopupMenu;

    TToolBar *MainToolBar;
    TToolButton *SelectProtToolButton;
    TToolButton *SelectObjToolButton;

    QFrame *SearchPanel;
    QLabel *SearchLabel;
    QLineEdit *ControlSearchEdit;
    QPushButton *RemoveFilterBtn;

    TDBGrid *ControlGrid;

    QStatusBar *ElStatusBar1;
    TDBNavigator *ControlsDBNavigator;
    QPushButton *DataBaseNameBtn;

    // The report that prints the labels (the built-in label template until a
    // template file is loaded) and the data set through which templates read them.
    std::unique_ptr<Report> frxReport;
    std::unique_ptr<ReportDataSet> frxDBDataset;
    // The designer component: settings and restrictions of every report opened in
    // the designer, and its show handler.
    std::unique_ptr<ReportDesigner> frxDesigner;

    // Own fields.
    std::unique_ptr<TSettings> ProgramSettings;
    QString ProgramTitle;
    QString ProgramVersion;

    // The web page of the program.
    static QString WebPageAddress();

    // Binds the grid and the navigator to the data module's label data source (null:
    // unbinds them before the data module goes).
    void BindDataModule(TDataProt *dataModule);

    // Window.
    void FormShow();
    // Stores a label still being edited (its post after the editor failed) and the
    // settings; CanClose false when the user keeps the program open rather than end
    // without a label that cannot be stored.
    void FormCloseQuery(bool &CanClose);
    void UpdateConnectionState();
    void FilesExitActionExecute();
    void DataBaseNameBtnClick();
    void HelpActionExecute();
    void HelpOpenWebActionExecute();

    // Label register.
    void ProtGridTitleClick(int column);
    void ControlSearchEditKeyDown(int &key, Qt::KeyboardModifiers shift);
    void RemoveFilterBtnClick();
    void SearchPanelResize();
    void ControlGridKeyDown(int &key, Qt::KeyboardModifiers shift);
    void ControlGridDblClick();
    void ControlGridColEnter();
    void DeleteActionExecute();
    void ControlsDBNavigatorBeforeNavBtnAction(TNavigateBtn button);

    // Adding and editing labels. The register's keys and double-click call the two
    // operations directly; they are virtual so that tests can watch that routing.
    virtual void AddEmptyActionExecute();
    virtual void EditDetailsActionExecute();
    void AddCopyActionExecute();
    void AddFromProtActionExecute();
    void AddFromObjActionExecute();
    void Next6MonthsActionExecute();
    void Next1YearActionExecute();
    void Next5YearActionExecute();
    void PrintPreviewActionExecute();
    void SettingsActionExecute();
    void AboutActionExecute();
    void frxDesignerShow(QWidget *designerWindow);

    // The day a new label is measured on: today (tests give another day).
    std::function<double()> Today;

    // The guard of the add operations and printing: false, after the connection
    // message, when the database is not connected.
    bool CheckConnection();
    // "Brak połączenia z bazą danych." with the error icon.
    void ShowConnectionMessage();
    // Shows what the store had to tell after its last operations (message boxes).
    void ShowStoreNotices();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createActions();
    void createMenus();
    void createToolBar();
    void createSearchPanel();
    void createGrid();
    void createStatusBar();
    void createDesigner();
    bool connected() const;
    // Posts the label being edited; when it cannot be stored, asks whether to end
    // without its changes (true: go on closing, the changes dropped).
    bool storeEditedLabel();
    // Makes the label with the key current, clearing a search that hides it.
    void showStoredLabel(const QString &key);

    bool m_shown = false;
};
