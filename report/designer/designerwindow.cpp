/*
 * Builds the modal designer dialog around a DesignDocument. The canvas and the object panel show
 * and edit that document, DesignEdits carries out the commands, and the actions here connect
 * menus, tool bars, keys and the canvas's context menu to those commands. Every action first
 * commits any text still being typed in the panel and then runs its command. Commands that can be
 * refused run through attempt(), which shows the Exception's message in a box. The document's
 * signals and the undo stack keep the enabled states and the status line current. Saving writes
 * the template, checks that it reads back, and only then gives it to the Report;
 * registerTemplateDesigner makes this window the Report's designer.
 */
#include "report/designer/designerwindow.h"

#include "core/exception.h"
#include "platform/helpviewer.h"
#include "platform/messagebox.h"
#include "report/designer/designcanvas.h"
#include "report/designer/designdocument.h"
#include "report/designer/designedits.h"
#include "report/designer/designericons.h"
#include "report/designer/objectpanel.h"
#include "report/report.h"
#include "report/reportdataset.h"
#include "report/templatefile.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include <cmath>

namespace {

// MIME type under which copy() stores the clip template. paste() ignores clipboard data without
// it, so text copied elsewhere is never read as a template.
const QString kClipboardFormat = QStringLiteral("application/x-plombinki-template-objects");

// Millimetres with two decimals and a Polish decimal comma: 12.5 shows as "12,50".
QString polishMm(double value) { return QLocale(QLocale::Polish).toString(value, 'f', 2); }

} // namespace

DesignerDialogs DesignerDialogs::standard()
{
    DesignerDialogs d;
    d.chooseColor = [](QWidget *parent, const QColor &current, const QString &title) {
        // With no valid current colour, the dialog opens on black; cancelling gives the invalid
        // colour that DesignerDialogs expects.
        return QColorDialog::getColor(current.isValid() ? current : QColor(Qt::black), parent, title);
    };
    d.openPicture = [](QWidget *parent, const QString &folder) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Wczytaj obraz"), folder,
            QStringLiteral("Obrazy (*.png *.bmp *.jpg *.jpeg);;Wszystkie pliki (*)"));
    };
    d.saveTemplateAs = [](QWidget *parent, const QString &folder, const QString &ext) {
        return QFileDialog::getSaveFileName(
            parent, QStringLiteral("Zapisz szablon"), folder, QStringLiteral("Szablony wydruku (*.%1)").arg(ext));
    };
    return d;
}

DesignerWindow::DesignerWindow(
    Report &report, const ReportDesigner *settings, SampleValues samples, DesignerDialogs dialogs, QWidget *parent)
    : QDialog(parent), m_report(report), m_dialogs(std::move(dialogs))
{
    // Without settings, every setting keeps its member default, apart from the extension and the
    // data set name filled in below.
    if (settings) {
        m_restrictions = settings->Restrictions;
        m_templateDir = settings->TemplateDir;
        m_openDir = settings->OpenDir;
        m_saveDir = settings->SaveDir;
        m_templatesExt = settings->TemplatesExt;
        m_defaultFont = settings->DefaultFont;
        m_textGapX = settings->DefaultTextGapX;
        m_helpContext = settings->HelpContext;
        m_onShow = settings->OnShow;
    }
    // The "tpl" fallback is used by the save dialog's filter and added to names typed without an
    // extension.
    if (m_templatesExt.isEmpty())
        m_templatesExt = QStringLiteral("tpl");
    if (const ReportDataSet *dataSet = report.DataSet()) {
        m_dataSetName = dataSet->UserName;
        for (const FieldAlias &alias : dataSet->FieldAliases)
            m_aliases.append(alias.Alias);
    }
    // The fallback data set name is the one that bar-code expressions and the panel use.
    if (m_dataSetName.isEmpty())
        m_dataSetName = QStringLiteral("plombinki");

    setWindowTitle(QStringLiteral("Projektant szablonu wydruku"));
    setModal(true);
    setSizeGripEnabled(true);
    resize(1180, 780);

    // The document is built from a copy of the report's template and is owned by this window. The
    // report receives the template back only when save() succeeds.
    m_document = new DesignDocument(report.Template(), this);
    m_edits = std::make_unique<DesignEdits>(*m_document, m_defaultFont, m_textGapX, m_dataSetName, m_aliases);
    // The canvas and the panel start without a parent; the scroll areas below take them over
    // through setWidget.
    m_canvas = new DesignCanvas(*m_document, report.DataSet(), std::move(samples));
    if (settings)
        m_canvas->setWorkspaceColor(settings->GradientEnd);
    // Pictures are opened from the open folder, or from the template folder when the open folder
    // is empty.
    const QString pictureFolder = !m_openDir.isEmpty() ? m_openDir : m_templateDir;
    m_panel = new ObjectPanel(*m_document, m_aliases, m_dataSetName, m_dialogs, pictureFolder);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_menuBar = new QMenuBar(this);
    layout->setMenuBar(m_menuBar);
    auto *editBar = new QToolBar(QStringLiteral("Edycja"), this);
    auto *arrangeBar = new QToolBar(QStringLiteral("Układ"), this);
    auto *viewBar = new QToolBar(QStringLiteral("Widok"), this);
    layout->addWidget(editBar);
    auto *secondRow = new QHBoxLayout;
    secondRow->setSpacing(0);
    secondRow->addWidget(arrangeBar);
    secondRow->addWidget(viewBar, 1);
    layout->addLayout(secondRow);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    m_scroll = new QScrollArea(splitter);
    m_scroll->setWidget(m_canvas);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *panelScroll = new QScrollArea(splitter);
    panelScroll->setWidget(m_panel);
    panelScroll->setWidgetResizable(true);
    panelScroll->setMinimumWidth(360);
    panelScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    splitter->addWidget(m_scroll);
    splitter->addWidget(panelScroll);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setSizes({800, 380});
    layout->addWidget(splitter, 1);

    auto *statusBar = new QStatusBar(this);
    m_status = new QLabel(statusBar);
    // However long the text, the window keeps its width: a label as wide as its text
    // would widen it past a small screen, out of its maximized state.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_status->setMinimumWidth(0);
    m_position = new QLabel(statusBar);
    statusBar->addWidget(m_status, 1);
    statusBar->addPermanentWidget(m_position);
    layout->addWidget(statusBar);

    buildActions();
    buildMenus();
    // With ActionsContextMenu, a right click on the canvas lists the actions added to it, in
    // order: cut, copy, paste, delete, a separator, then front and back.
    m_canvas->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_canvas->addActions({cutAction, copyAction, pasteAction, deleteAction});
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    m_canvas->addAction(separator);
    m_canvas->addActions({bringToFrontAction, sendToBackAction});
    buildToolBars(editBar, arrangeBar, viewBar);

    // Selection, content and undo position all change what may be enabled. cleanChanged only
    // changes the "unsaved" mark, so it refreshes just the status line.
    connect(m_document, &DesignDocument::selectionChanged, this, &DesignerWindow::updateActions);
    connect(m_document, &DesignDocument::contentChanged, this, &DesignerWindow::updateActions);
    connect(&m_document->undoStack(), &QUndoStack::indexChanged, this, &DesignerWindow::updateActions);
    connect(&m_document->undoStack(), &QUndoStack::cleanChanged, this, &DesignerWindow::updateStatus);
    connect(m_canvas, &DesignCanvas::mouseAt, this, [this](QPointF mm) {
        m_position->setText(QStringLiteral("x: %1 mm   y: %2 mm").arg(polishMm(mm.x()), polishMm(mm.y())));
    });
    // The canvas's request to edit a text is passed to the panel. When the panel hides its field
    // in use, focus returns to the canvas, where keys act on objects.
    connect(m_canvas, &DesignCanvas::textEditRequested, m_panel, &ObjectPanel::editText);
    connect(m_panel, &ObjectPanel::fieldInUseHidden, m_canvas, [this] { m_canvas->setFocus(Qt::OtherFocusReason); });
    // Run once so that the actions match the empty selection and the fresh history before any
    // signal arrives.
    updateActions();
    m_canvas->setFocus();
}

DesignerWindow::~DesignerWindow()
{
    // The document goes with the window's children, after this window's members, and
    // its history is cleared as it goes: none of that may reach this window's slots.
    disconnect(&m_document->undoStack(), nullptr, this, nullptr);
    disconnect(m_document, nullptr, this, nullptr);
}

void DesignerWindow::buildActions()
{
    // Makes an action owned by the window and added to it, so its key works anywhere in the
    // dialog. The tool tip is the tip, or else the text, followed by the key in the platform's
    // notation, such as "Wytnij (Ctrl+X)".
    const auto make = [this](const QString &text, const QKeySequence &key, auto slot, const QString &tip = QString()) {
        auto *action = new QAction(text, this);
        if (!key.isEmpty())
            action->setShortcut(key);
        action->setToolTip(key.isEmpty()
                ? (tip.isEmpty() ? text : tip)
                : QStringLiteral("%1 (%2)").arg(tip.isEmpty() ? text : tip, key.toString(QKeySequence::NativeText)));
        // A tool button or a key leaves the focus in the panel: a text typed there
        // belongs to the object it was typed for, before the command changes what
        // the panel shows.
        connect(action, &QAction::triggered, this, [this, slot] {
            takePendingEdit();
            slot();
        });
        addAction(action);
        return action;
    };
    QStyle *s = style();
    saveAction = make(
        QStringLiteral("&Zapisz"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { save(); },
        QStringLiteral("Zapisz szablon"));
    saveAction->setIcon(s->standardIcon(QStyle::SP_DialogSaveButton));
    undoAction = make(
        QStringLiteral("&Cofnij"), QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { m_document->undoStack().undo(); });
    undoAction->setIcon(s->standardIcon(QStyle::SP_ArrowBack));
    redoAction = make(
        QStringLiteral("&Ponów"), QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { m_document->undoStack().redo(); });
    // setShortcuts replaces the single key that make() gave, so redo answers to both Ctrl+Y and
    // Ctrl+Shift+Z; the tool tip still names only Ctrl+Y.
    redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    redoAction->setIcon(s->standardIcon(QStyle::SP_ArrowForward));
    // Cut copies first and then deletes. A refused deletion is reported, while the clipboard
    // already holds the objects.
    cutAction = make(QStringLiteral("&Wytnij"), QKeySequence(Qt::CTRL | Qt::Key_X), [this] {
        copy();
        attempt([this] { m_edits->deleteSelection(); });
    });
    copyAction = make(QStringLiteral("&Kopiuj"), QKeySequence(Qt::CTRL | Qt::Key_C), [this] { copy(); });
    pasteAction = make(QStringLiteral("Wk&lej"), QKeySequence(Qt::CTRL | Qt::Key_V), [this] { paste(); });
    deleteAction = make(
        QStringLiteral("&Usuń"), QKeySequence(Qt::Key_Delete),
        [this] { attempt([this] { m_edits->deleteSelection(); }); }, QStringLiteral("Usuń zaznaczone obiekty"));
    deleteAction->setIcon(s->standardIcon(QStyle::SP_TrashIcon));
    // Select all takes every object on every band of the shown page, band by band in paint order.
    selectAllAction = make(QStringLiteral("Zaznacz &wszystko"), QKeySequence(Qt::CTRL | Qt::Key_A), [this] {
        QStringList all;
        if (const ReportPage *page = m_document->page())
            for (const MasterDataBand &band : page->Bands)
                for (const auto &o : band.Objects)
                    all.append(o->Name);
        m_document->setSelection(all);
    });
    insertTextAction = make(
        QStringLiteral("&Tekst"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), [this] { insertText(); },
        QStringLiteral("Wstaw tekst"));
    insertPictureAction = make(
        QStringLiteral("&Obraz"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), [this] { insertPicture(); },
        QStringLiteral("Wstaw obraz z pliku"));
    insertBarCodeAction = make(
        QStringLiteral("&Kod kreskowy"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B), [this] { insertBarCode(); },
        QStringLiteral("Wstaw kod kreskowy (Code 39)"));
    using Align = DesignEdits::Align;
    // Table for the eight arrange actions: the member to fill, a caption, the kind of alignment
    // and a tip. The strings are read as UTF-8 for the Polish letters.
    const struct
    {
        QAction *DesignerWindow::*action;
        const char *caption;
        Align how;
        const char *tip;
    } alignments[] = {
        {&DesignerWindow::alignLeftAction, "Do lewej", Align::Left,
            "Wyrównaj lewe krawędzie do pierwszego zaznaczonego"},
        {&DesignerWindow::alignCenterAction, "Do środka", Align::Center,
            "Wyrównaj środki w poziomie do pierwszego zaznaczonego"},
        {&DesignerWindow::alignRightAction, "Do prawej", Align::Right,
            "Wyrównaj prawe krawędzie do pierwszego zaznaczonego"},
        {&DesignerWindow::alignTopAction, "Do góry", Align::Top, "Wyrównaj górne krawędzie do pierwszego zaznaczonego"},
        {&DesignerWindow::alignMiddleAction, "Do połowy", Align::Middle,
            "Wyrównaj środki w pionie do pierwszego zaznaczonego"},
        {&DesignerWindow::alignBottomAction, "Do dołu", Align::Bottom,
            "Wyrównaj dolne krawędzie do pierwszego zaznaczonego"},
        {&DesignerWindow::sameWidthAction, "Ta sama szerokość", Align::Width, "Nadaj zaznaczonym szerokość pierwszego"},
        {&DesignerWindow::sameHeightAction, "Ta sama wysokość", Align::Height, "Nadaj zaznaczonym wysokość pierwszego"},
    };
    // this->*a.action stores each new action in the member named by its entry; `how` is captured
    // by value, one per action.
    for (const auto &a : alignments)
        this->*a.action = make(
            QString::fromUtf8(a.caption), {}, [this, how = a.how] { attempt([this, how] { m_edits->align(how); }); },
            QString::fromUtf8(a.tip));
    bringToFrontAction = make(
        QStringLiteral("Na wierzch"), QKeySequence(Qt::CTRL | Qt::Key_BracketRight),
        [this] { attempt([this] { m_edits->reorder(true); }); }, QStringLiteral("Przenieś na wierzch"));
    sendToBackAction = make(
        QStringLiteral("Pod spód"), QKeySequence(Qt::CTRL | Qt::Key_BracketLeft),
        [this] { attempt([this] { m_edits->reorder(false); }); }, QStringLiteral("Przenieś pod spód"));
    zoomInAction = make(QStringLiteral("Powiększ"), QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] {
        // Each step multiplies the scale by 1.25, so 100 % goes to 125 % and then 156 %. The box
        // is then rewritten with zoom() as it stands after the change.
        m_canvas->setZoom(m_canvas->zoom() * 1.25);
        zoomBox->setEditText(QStringLiteral("%1%").arg(std::lround(m_canvas->zoom() * 100)));
    });
    // Ctrl+= is a second zoom-in key, for keyboards where + needs Shift.
    zoomInAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    zoomOutAction = make(QStringLiteral("Pomniejsz"), QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] {
        m_canvas->setZoom(m_canvas->zoom() / 1.25);
        zoomBox->setEditText(QStringLiteral("%1%").arg(std::lround(m_canvas->zoom() * 100)));
    });
    // triggered fires after the check state flips, so the slot passes the new state to the canvas.
    gridAction = make(
        QStringLiteral("Siatka"), {}, [this] { m_canvas->setGridVisible(gridAction->isChecked()); },
        QStringLiteral("Pokaż siatkę"));
    gridAction->setCheckable(true);
    gridAction->setChecked(true);
    snapAction = make(
        QStringLiteral("Przyciągaj"), {}, [this] { m_canvas->setSnapToGrid(snapAction->isChecked()); },
        QStringLiteral("Przyciągaj do siatki (Ctrl podczas przeciągania: bez przyciągania)"));
    snapAction->setCheckable(true);
    snapAction->setChecked(true);
    expressionsAction = make(
        QStringLiteral("Pokaż wyrażenia"), QKeySequence(Qt::Key_F8),
        [this] { m_canvas->setShowExpressions(expressionsAction->isChecked()); },
        QStringLiteral("Pokaż wyrażenia zamiast przykładowej plombinki"));
    expressionsAction->setCheckable(true);
    closeAction = make(
        QStringLiteral("Zam&knij"), {}, [this] { reject(); }, QStringLiteral("Zamknij projektanta"));
    closeAction->setIcon(s->standardIcon(QStyle::SP_DialogCloseButton));
    helpAction = make(
        QStringLiteral("Pomo&c"), QKeySequence(Qt::Key_F1),
        [this] {
            // Help opens only for a positive help context from the settings; otherwise F1 does
            // nothing.
            if (m_helpContext > 0)
                ShowHelpContext(m_helpContext, windowTitle());
        },
        QStringLiteral("Pomoc projektanta szablonu"));
    using designericons::Icon;
    // Drawn pictures go to the actions that have no standard style icon.
    const std::pair<QAction *, Icon> pictures[] = {{alignLeftAction, Icon::AlignLeft},
        {alignCenterAction, Icon::AlignCenter}, {alignRightAction, Icon::AlignRight}, {alignTopAction, Icon::AlignTop},
        {alignMiddleAction, Icon::AlignMiddle}, {alignBottomAction, Icon::AlignBottom},
        {sameWidthAction, Icon::SameWidth}, {sameHeightAction, Icon::SameHeight},
        {bringToFrontAction, Icon::BringToFront}, {sendToBackAction, Icon::SendToBack}, {insertTextAction, Icon::Text},
        {insertPictureAction, Icon::Picture}, {insertBarCodeAction, Icon::BarCode}, {gridAction, Icon::Grid},
        {snapAction, Icon::Snap}, {expressionsAction, Icon::Expressions}};
    for (const auto &[action, picture] : pictures)
        action->setIcon(designericons::icon(picture));

    // While insertion is forbidden, the three insert commands and paste are hidden. Cut stays
    // visible under every restriction.
    const bool insertAllowed = !(m_restrictions & ReportDesigner::drDontInsertObject);
    for (QAction *a : {insertTextAction, insertPictureAction, insertBarCodeAction, pasteAction, cutAction})
        a->setVisible(insertAllowed || (a == cutAction));
    // Cutting is deleting; only pasting creates objects.
    saveAction->setVisible(!(m_restrictions & ReportDesigner::drDontSaveReport));
}

void DesignerWindow::buildMenus()
{
    QMenu *file = m_menuBar->addMenu(QStringLiteral("&Plik"));
    file->addAction(saveAction);
    file->addSeparator();
    file->addAction(closeAction);
    QMenu *edit = m_menuBar->addMenu(QStringLiteral("&Edycja"));
    edit->addActions({undoAction, redoAction});
    edit->addSeparator();
    edit->addActions({cutAction, copyAction, pasteAction, deleteAction});
    edit->addSeparator();
    edit->addAction(selectAllAction);
    QMenu *insert = m_menuBar->addMenu(QStringLiteral("&Wstaw"));
    insert->addActions({insertTextAction, insertPictureAction, insertBarCodeAction});
    // The Insert menu itself is hidden under the same restriction, rather than left as an empty
    // title.
    insert->menuAction()->setVisible(!(m_restrictions & ReportDesigner::drDontInsertObject));
    QMenu *arrange = m_menuBar->addMenu(QStringLiteral("&Układ"));
    arrange->addActions(
        {alignLeftAction, alignCenterAction, alignRightAction, alignTopAction, alignMiddleAction, alignBottomAction});
    arrange->addSeparator();
    arrange->addActions({sameWidthAction, sameHeightAction});
    arrange->addSeparator();
    arrange->addActions({bringToFrontAction, sendToBackAction});
    QMenu *view = m_menuBar->addMenu(QStringLiteral("&Widok"));
    view->addActions({zoomInAction, zoomOutAction});
    view->addSeparator();
    view->addActions({gridAction, snapAction, expressionsAction});
    QMenu *help = m_menuBar->addMenu(QStringLiteral("Pomo&c"));
    help->addAction(helpAction);
}

void DesignerWindow::buildToolBars(QToolBar *edit, QToolBar *arrange, QToolBar *view)
{
    for (QToolBar *bar : {edit, arrange, view}) {
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bar->setMovable(false);
        bar->setIconSize(QSize(22, 22));
    }
    // Arranging shows pictures only (their names are in the tool tips).
    arrange->setToolButtonStyle(Qt::ToolButtonIconOnly);
    edit->addAction(saveAction);
    edit->addSeparator();
    edit->addActions({undoAction, redoAction});
    edit->addSeparator();
    edit->addActions({cutAction, copyAction, pasteAction, deleteAction});
    edit->addSeparator();
    // The label and the insert buttons are left out altogether; hiding the actions alone would
    // leave the "Wstaw:" label standing.
    if (!(m_restrictions & ReportDesigner::drDontInsertObject)) {
        edit->addWidget(new QLabel(QStringLiteral(" Wstaw: "), edit));
        edit->addActions({insertTextAction, insertPictureAction, insertBarCodeAction});
        edit->addSeparator();
    }
    edit->addAction(closeAction);

    arrange->addWidget(new QLabel(QStringLiteral(" Wyrównaj: "), arrange));
    arrange->addActions(
        {alignLeftAction, alignCenterAction, alignRightAction, alignTopAction, alignMiddleAction, alignBottomAction});
    arrange->addSeparator();
    arrange->addActions({sameWidthAction, sameHeightAction});
    arrange->addSeparator();
    arrange->addActions({bringToFrontAction, sendToBackAction});
    view->addSeparator();

    zoomBox = new QComboBox(view);
    zoomBox->setEditable(true);
    zoomBox->setToolTip(QStringLiteral("Powiększenie"));
    for (int percent : {50, 75, 100, 150, 200, 300, 400})
        zoomBox->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    // Index 3 is the 100 % entry.
    zoomBox->setCurrentIndex(3);
    // A typed scale is taken whole (with Enter or on leaving the box), not at every
    // keystroke: "1000" went through 100 %. What the page cannot take is not kept: the
    // box shows the scale in use, and its list stays the list of scales.
    zoomBox->setInsertPolicy(QComboBox::NoInsert);
    zoomBox->setCompleter(nullptr); // it completed "1000" to the 100 % of the list
    const auto takeZoom = [this](const QString &text) {
        QString digits = text;
        digits.remove(QLatin1Char('%'));
        bool ok = false;
        const double percent = digits.trimmed().toDouble(&ok);
        if (ok && percent >= 25 && percent <= 400)
            m_canvas->setZoom(percent / 100.0);
        zoomBox->setEditText(QStringLiteral("%1%").arg(std::lround(m_canvas->zoom() * 100)));
    };
    // textActivated covers a pick from the list and Enter; editingFinished covers leaving the
    // field. Both can fire for one entry, and taking the same text twice changes nothing.
    connect(zoomBox, &QComboBox::textActivated, this, takeZoom);
    connect(zoomBox->lineEdit(), &QLineEdit::editingFinished, this, [this, takeZoom] {
        takeZoom(zoomBox->currentText());
    });
    view->addWidget(new QLabel(QStringLiteral(" Skala: "), view));
    view->addWidget(zoomBox);
    view->addSeparator();
    view->addAction(gridAction);
    gridBox = new QComboBox(view);
    gridBox->setToolTip(QStringLiteral("Krok siatki i strzałek"));
    for (double step : {0.5, 1.0, 2.0, 2.5, 5.0})
        gridBox->addItem(QStringLiteral("%1 mm").arg(QLocale(QLocale::Polish).toString(step)), step);
    // Index 1 is the 1 mm step.
    gridBox->setCurrentIndex(1);
    connect(gridBox, &QComboBox::currentIndexChanged, this,
        [this](int index) { m_canvas->setGridStep(gridBox->itemData(index).toDouble()); });
    view->addWidget(gridBox);
    view->addAction(snapAction);
    view->addSeparator();
    view->addAction(expressionsAction);

    // A page chooser appears only for templates of several pages; the combo's index is passed
    // straight to setPageIndex as the page index.
    if (m_document->content().Pages.size() > 1) {
        pageBox = new QComboBox(view);
        for (const ReportPage &page : m_document->content().Pages)
            pageBox->addItem(page.Name);
        connect(pageBox, &QComboBox::currentIndexChanged, m_document, &DesignDocument::setPageIndex);
        view->addSeparator();
        view->addWidget(new QLabel(QStringLiteral(" Strona: "), view));
        view->addWidget(pageBox);
    }
}

void DesignerWindow::updateActions()
{
    const qsizetype selected = m_document->selection().size();
    // Cut, copy, delete and reordering need one selected object. Aligning needs two, since the
    // others are aligned to the first.
    for (QAction *a : {cutAction, copyAction, deleteAction, bringToFrontAction, sendToBackAction})
        a->setEnabled(selected > 0);
    for (QAction *a : {alignLeftAction, alignCenterAction, alignRightAction, alignTopAction, alignMiddleAction,
             alignBottomAction, sameWidthAction, sameHeightAction})
        a->setEnabled(selected > 1);
    const QUndoStack &history = m_document->undoStack();
    undoAction->setEnabled(history.canUndo());
    redoAction->setEnabled(history.canRedo());
    // The undo tip names the step by the text given to change(), for example "Cofnij: Usunięcie
    // (Ctrl+Z)".
    undoAction->setToolTip(history.canUndo() ? QStringLiteral("Cofnij: %1 (Ctrl+Z)").arg(history.undoText())
                                             : QStringLiteral("Cofnij (Ctrl+Z)"));
    redoAction->setToolTip(history.canRedo() ? QStringLiteral("Ponów: %1 (Ctrl+Y)").arg(history.redoText())
                                             : QStringLiteral("Ponów (Ctrl+Y)"));
    // Paste is enabled whatever the clipboard holds; paste() itself skips data of another format.
    pasteAction->setEnabled(!(m_restrictions & ReportDesigner::drDontInsertObject));
    // Inserting needs a band on the shown page, since targetBand falls back to the page's first
    // band.
    const bool hasBand = m_document->page() && !m_document->page()->Bands.empty();
    for (QAction *a : {insertTextAction, insertPictureAction, insertBarCodeAction})
        a->setEnabled(hasBand);
    updateStatus();
}

void DesignerWindow::updateStatus()
{
    QString text;
    const auto objects = m_document->selectedObjects();
    const QStringList outside = m_document->objectsOutsideTheirBand();
    // Priority: objects outside their band, then the size of a single selected object, then a
    // count, then a hint. The unsaved mark is added to whichever of these is shown.
    if (!outside.isEmpty()) {
        // Said before anything else: printed, these fall onto the neighbouring label.
        text = outside.size() == 1
            ? QStringLiteral("Uwaga: „%1” wychodzi poza pasmo lub kolumnę (zaznaczony na czerwono)").arg(outside.front())
            : QStringLiteral("Uwaga: %1 obiekty wychodzą poza pasmo lub kolumnę (zaznaczone na czerwono)")
                  .arg(outside.size());
    } else if (objects.size() == 1) {
        const ReportObject *o = objects.front();
        // Gives, for example, "Tekst „Memo1”: 50,00 × 5,00 mm".
        text = QStringLiteral("%1 „%2”: %3 × %4 mm")
                   .arg(objectKindName(*o), o->Name, polishMm(o->Width), polishMm(o->Height));
    } else if (objects.size() > 1) {
        text = QStringLiteral("Zaznaczone obiekty: %1").arg(objects.size());
    } else {
        text = QStringLiteral("Klik lub Tab: zaznacz; strzałki: przesuń; Shift+strzałki: rozmiar; Ctrl: dokładnie");
    }
    if (m_document->isModified())
        text += QStringLiteral(" — niezapisane");
    m_status->setText(text);
}

void DesignerWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The settings' OnShow callback runs once the dialog has been shown, and receives the window
    // itself.
    if (m_onShow)
        m_onShow(this);
}

// Every refusal and error appears as a modal error box titled like the window.
void DesignerWindow::report(const QString &message) { MessageBox(message, windowTitle(), MB_OK | MB_ICONERROR); }

// --- saving and closing -----------------------------------------------------------------

void DesignerWindow::takePendingEdit()
{
    // A text typed into the panel counts once the field is left.
    if (QWidget *focus = focusWidget(); focus && m_panel->isAncestorOf(focus)) {
        // Moving focus out and straight back counts as leaving the field, which commits the text,
        // and the cursor stays in the same field.
        focus->clearFocus();
        focus->setFocus();
    }
}

bool DesignerWindow::save()
{
    // Under drDontSaveReport, saving returns false without a message, including when save() is
    // called from mayClose.
    if (m_restrictions & ReportDesigner::drDontSaveReport)
        return false;
    takePendingEdit();
    // A report that already has a file name is saved over that file without asking; only a report
    // without one asks for a name.
    QString file = m_report.FileName();
    if (file.isEmpty()) {
        if (!m_dialogs.saveTemplateAs)
            return false;
        file = m_dialogs.saveTemplateAs(this, !m_saveDir.isEmpty() ? m_saveDir : m_templateDir, m_templatesExt);
        if (file.isEmpty())
            return false;
        // A name typed without an extension gets m_templatesExt: "etykieta" becomes
        // "etykieta.tpl", a file the dialog may not have asked about.
        if (QFileInfo(file).suffix().isEmpty()) {
            file += QLatin1Char('.') + m_templatesExt;
            // The save dialog asked about the name as typed, not about this file.
            if (QFileInfo::exists(file)
                && MessageBox(QStringLiteral("Plik szablonu „%1” już istnieje. Czy go zastąpić?").arg(file),
                       windowTitle(), MB_YESNO | MB_ICONQUESTION)
                    != IDYES)
                return false;
        }
    }
    try {
        // What is written must read back: checked before the old file goes.
        const QByteArray written = templatefile::write(m_document->content());
        try {
            templatefile::read(written);
        } catch (const Exception &e) {
            throw Exception(QStringLiteral("tak zapisanego szablonu nie dałoby się odczytać: %1").arg(e.message()));
        }
        // The file is written only after writing and reading back have both succeeded. Any
        // Exception on the way, including one from saveContent, ends in the box and false, and the
        // document stays modified.
        templatefile::saveContent(written, file);
    } catch (const Exception &e) {
        report(QStringLiteral("Szablonu nie zapisano; poprzedni plik pozostał bez zmian, a zmiany są nadal "
                              "w projektancie.\n\n%1")
                   .arg(e.message()));
        return false;
    }
    // The report takes the template and the file name only once the file is written. markSaved
    // then makes the history clean, which clears the unsaved mark through cleanChanged.
    m_report.SetTemplate(m_document->content());
    m_report.SetFileName(file);
    m_document->markSaved();
    // Set after markSaved, so the status refresh that cleanChanged triggers does not overwrite
    // this message.
    m_status->setText(QStringLiteral("Zapisano szablon: %1").arg(file));
    return true;
}

bool DesignerWindow::mayClose()
{
    takePendingEdit();
    // Under drDontSaveReport, changes cannot be kept, so the window closes without asking and the
    // changes are dropped.
    if (!m_document->isModified() || (m_restrictions & ReportDesigner::drDontSaveReport))
        return true;
    switch (
        MessageBox(QStringLiteral("Zapisać zmiany w szablonie?"), windowTitle(), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        // Yes closes the window only when saving succeeds; a cancelled name dialog or a failed
        // write keeps the designer open.
        return save();
    case IDNO:
        return true;
    // Cancel, or closing the box, keeps the designer open.
    default:
        return false;
    }
}

void DesignerWindow::reject()
{
    // QDialog sends Esc here too, so every way of closing asks about unsaved changes first.
    if (mayClose())
        QDialog::reject();
}

// --- editing --------------------------------------------------------------------------------

void DesignerWindow::attempt(const std::function<void()> &edit)
{
    try {
        // Only Exception is caught; a refused edit leaves the document unchanged, so showing the
        // message is all that remains to do.
        edit();
    } catch (const Exception &e) {
        report(e.message());
    }
}

void DesignerWindow::insertText()
{
    if (m_restrictions & ReportDesigner::drDontInsertObject || m_edits->targetBand().isEmpty())
        return;
    attempt([this] { m_edits->insertText(); });
    // After the insert, the panel's text field takes the focus so that the new text can be typed
    // at once.
    m_panel->editText();
}

void DesignerWindow::insertPicture()
{
    if (m_restrictions & ReportDesigner::drDontInsertObject || m_edits->targetBand().isEmpty()
        || !m_dialogs.openPicture)
        return;
    const QString file = m_dialogs.openPicture(this, !m_openDir.isEmpty() ? m_openDir : m_templateDir);
    if (file.isEmpty())
        return;
    // The file is read and scaled before any edit, so a picture that cannot be read changes
    // nothing, and the message names the reader's reason.
    const TemplatePicture picture = readPictureForTemplate(file);
    if (picture.image.isNull()) {
        report(
            QStringLiteral("Nie można wczytać obrazu z pliku „%1”: %2. Nic nie wstawiono.").arg(file, picture.error));
        return;
    }
    // The lambda captures `picture` by reference; attempt runs it before returning.
    attempt([&] { m_edits->insertPicture(picture.image); });
}

void DesignerWindow::insertBarCode()
{
    if (m_restrictions & ReportDesigner::drDontInsertObject)
        return;
    // DesignEdits::insertBarCode returns on its own when no target band exists.
    attempt([this] { m_edits->insertBarCode(); });
}

void DesignerWindow::copy()
{
    attempt([this] {
        const QByteArray content = m_edits->copySelection();
        if (content.isEmpty())
            return;
        // setMimeData gives the clipboard ownership of the QMimeData. Besides the template, plain
        // text with one object name per line goes along with it.
        auto *mime = new QMimeData;
        mime->setData(kClipboardFormat, content);
        QString names;
        for (const QString &name : m_document->selection())
            names += name + QLatin1Char('\n');
        mime->setText(names);
        QApplication::clipboard()->setMimeData(mime);
        // A new copy restarts the paste count, so the first paste of it lands 2 mm from the
        // originals.
        m_pastes = 0;
    });
}

void DesignerWindow::paste()
{
    if (m_restrictions & ReportDesigner::drDontInsertObject)
        return;
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    if (!mime || !mime->hasFormat(kClipboardFormat))
        return;
    const QByteArray content = mime->data(kClipboardFormat);
    // Each paste of the same clip lands 2 mm further. The count rises before the edit, also when
    // the paste is refused.
    attempt([&] { m_edits->paste(content, ++m_pastes); });
}

// --- registration ---------------------------------------------------------------------------

void registerTemplateDesigner(SampleValues samples)
{
    // Builds a new window on each call, with the current designer settings and the active window
    // as parent, and blocks in exec() until the window closes.
    Report::SetDesigner([samples](Report &report, bool modal) {
        DesignerWindow window(
            report, ReportDesigner::Current(), samples, DesignerDialogs::standard(), QApplication::activeWindow());
        // The window is shown maximized, with its other state flags kept.
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
        // The program opens the designer modally only; a designer asked for without
        // it still runs until it is closed, as the report must outlive it.
        Q_UNUSED(modal);
        window.exec();
    });
}
