#pragma once

#include "report/designer/designedits.h"
#include "report/designer/designerdialogs.h"
#include "report/designer/designrender.h"
#include "report/reportdesigner.h"

#include <QDialog>

#include <memory>

class DesignCanvas;
class DesignDocument;
class ObjectPanel;
class QAction;
class QComboBox;
class QLabel;
class QMenuBar;
class QScrollArea;
class QToolBar;
class Report;

// The kit's template designer: a modal window over a copy of a report's template.
// Everything it offers is on its tool bars, its object panel and its keys, so it
// works also when the program hides its menu bar. It saves into the report's file
// (atomically); only a saved template reaches the report. The designer component's
// restrictions decide what it offers: it never creates, opens, previews or sets up
// pages or reports, nor edits variables, data, script or report options; inserting
// objects and saving are offered unless restricted.
class DesignerWindow : public QDialog
{
    Q_OBJECT

public:
    DesignerWindow(Report &report, const ReportDesigner *settings, SampleValues samples, DesignerDialogs dialogs,
        QWidget *parent = nullptr);
    ~DesignerWindow() override;

    DesignDocument &document() { return *m_document; }
    DesignCanvas *canvas() const { return m_canvas; }
    ObjectPanel *panel() const { return m_panel; }
    QMenuBar *menuBar() const { return m_menuBar; }
    QLabel *statusLabel() const { return m_status; }

    // Saves into the report's file (asking for a name in the save folder when it has
    // none). Reports a failure and returns false; the designer stays as it is.
    bool save();
    // Closes, asking first whether to save unsaved changes; the window's close box
    // comes here too (through QDialog's close event), so it asks once.
    void reject() override;

    QAction *saveAction = nullptr;
    QAction *undoAction = nullptr;
    QAction *redoAction = nullptr;
    QAction *cutAction = nullptr;
    QAction *copyAction = nullptr;
    QAction *pasteAction = nullptr;
    QAction *deleteAction = nullptr;
    QAction *selectAllAction = nullptr;
    QAction *insertTextAction = nullptr;
    QAction *insertPictureAction = nullptr;
    QAction *insertBarCodeAction = nullptr;
    QAction *alignLeftAction = nullptr;
    QAction *alignCenterAction = nullptr;
    QAction *alignRightAction = nullptr;
    QAction *alignTopAction = nullptr;
    QAction *alignMiddleAction = nullptr;
    QAction *alignBottomAction = nullptr;
    QAction *sameWidthAction = nullptr;
    QAction *sameHeightAction = nullptr;
    QAction *bringToFrontAction = nullptr;
    QAction *sendToBackAction = nullptr;
    QAction *zoomInAction = nullptr;
    QAction *zoomOutAction = nullptr;
    QAction *gridAction = nullptr;
    QAction *snapAction = nullptr;
    QAction *expressionsAction = nullptr;
    QAction *closeAction = nullptr;
    QAction *helpAction = nullptr;
    QComboBox *zoomBox = nullptr;
    QComboBox *gridBox = nullptr;
    QComboBox *pageBox = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildActions();
    void buildMenus();
    void buildToolBars(QToolBar *edit, QToolBar *arrange, QToolBar *view);
    void updateActions();
    void updateStatus();
    bool mayClose();
    void takePendingEdit();
    // Runs an edit; a refusal is reported.
    void attempt(const std::function<void()> &edit);
    void insertText();
    void insertPicture();
    void insertBarCode();
    void copy();
    void paste();
    void report(const QString &message);

    Report &m_report;
    ReportDesigner::RestrictionSet m_restrictions;
    QString m_templateDir;
    QString m_openDir;
    QString m_saveDir;
    QString m_templatesExt;
    ReportFont m_defaultFont;
    double m_textGapX = 0;
    int m_helpContext = 0;
    std::function<void(QWidget *)> m_onShow;
    QString m_dataSetName;
    QStringList m_aliases;
    DesignerDialogs m_dialogs;
    DesignDocument *m_document;
    std::unique_ptr<DesignEdits> m_edits;
    DesignCanvas *m_canvas;
    ObjectPanel *m_panel;
    QMenuBar *m_menuBar;
    QScrollArea *m_scroll;
    QLabel *m_status;
    QLabel *m_position;
    int m_pastes = 0;
};

// Registers the designer window as the kit's designer (Report::DesignReport): it
// opens modally over the active window, with the settings of the designer component
// (ReportDesigner::Current(), defaults when none exists) and these sample values for
// its demo view.
void registerTemplateDesigner(SampleValues samples);
