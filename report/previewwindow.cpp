/*
 * Shows a report's prepared pages in a PreviewWidget inside a modal dialog, under a toolbar whose
 * groups (print, zoom, find, page setup, page navigation) are built only when the report's preview
 * options enable them. The pointer of a control whose group is off stays null, and the handlers
 * check it before using it. The widget's pageChanged and zoomChanged signals drive
 * updateNavigation and updateZoomBox. These write back into the toolbar with its signals blocked,
 * so the write does not feed back into the widget. Page setup rewrites the template's paper and
 * margins, prepares the report again and refreshes the preview.
 */
#include "report/previewwindow.h"

#include "report/previewwidget.h"
#include "report/report.h"
#include "report/reportprinter.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// One entry of the zoom box: either a fitting mode, or zmDefault with a fixed factor in zoom.
struct ZoomChoice
{
    const char16_t *text;
    ReportZoomMode mode;
    double zoom;
};

// The row of an item in the zoom box equals its index here, because the items are added in this
// order and no others. Both the activated handler and updateZoomBox rely on this.
constexpr ZoomChoice kZoomChoices[] = {
    {u"Cała strona", zmWholePage, 0},
    {u"Szerokość strony", zmPageWidth, 0},
    {u"25%", zmDefault, 0.25},
    {u"50%", zmDefault, 0.5},
    {u"75%", zmDefault, 0.75},
    {u"100%", zmDefault, 1.0},
    {u"150%", zmDefault, 1.5},
    {u"200%", zmDefault, 2.0},
    {u"400%", zmDefault, 4.0},
};

// Paper code of the kit for the common sizes; 256 for any other.
int paperCode(QPageSize::PageSizeId id)
{
    switch (id) {
    case QPageSize::Letter:
        return 1;
    case QPageSize::Legal:
        return 5;
    case QPageSize::A3:
        return 8;
    case QPageSize::A4:
        return 9;
    case QPageSize::A5:
        return 11;
    // Any size without a listed code gets 256, including the custom sizes the page setup dialog
    // can return.
    default:
        return 256;
    }
}

} // namespace

// Only the close action is always added. The two update calls at the end set the page box, page
// count and zoom box even if binding the report emits no signal.
PreviewWindow::PreviewWindow(Report &report, QWidget *parent)
    : QDialog(parent), m_report(report), m_preview(new PreviewWidget(this)), m_toolBar(new QToolBar(this)),
      m_status(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Podgląd wydruku"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(1000, 760);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    // Stretch 1 gives all extra height to the preview, while the toolbar and status bar keep their
    // own height.
    layout->addWidget(m_preview, 1);
    auto *statusBar = new QStatusBar(this);
    statusBar->setSizeGripEnabled(false);
    statusBar->addWidget(m_status, 1);
    layout->addWidget(statusBar);

    const ReportPreviewOptions &options = report.PreviewOptions();
    if (options.has(pbPrint)) {
        // The action is kept so that updateNavigation can disable printing while no page is
        // prepared.
        m_print = m_toolBar->addAction(QStringLiteral("Drukuj..."), this, &PreviewWindow::print);
        m_print->setShortcut(QKeySequence::Print);
        m_toolBar->addSeparator();
    }
    if (options.has(pbZoom)) {
        m_zoomBox = new QComboBox(m_toolBar);
        for (const ZoomChoice &choice : kZoomChoices)
            m_zoomBox->addItem(QString::fromUtf16(choice.text));
        m_toolBar->addWidget(m_zoomBox);
        // activated comes only from the user, so when updateZoomBox sets the index this handler
        // does not run again.
        connect(m_zoomBox, &QComboBox::activated, this, [this](int index) {
            const ZoomChoice &choice = kZoomChoices[index];
            // Percentages set a factor, and the two fitting entries hand over their mode instead.
            if (choice.mode == zmDefault)
                m_preview->setZoom(choice.zoom);
            else
                m_preview->setZoomMode(choice.mode);
        });
        m_toolBar->addAction(QStringLiteral("Powiększ"), m_preview, &PreviewWidget::zoomIn)
            ->setShortcut(QKeySequence::ZoomIn);
        m_toolBar->addAction(QStringLiteral("Pomniejsz"), m_preview, &PreviewWidget::zoomOut)
            ->setShortcut(QKeySequence::ZoomOut);
        m_toolBar->addSeparator();
    }
    if (options.has(pbFind)) {
        m_findEdit = new QLineEdit(m_toolBar);
        m_findEdit->setPlaceholderText(QStringLiteral("Szukany tekst"));
        m_findEdit->setMaximumWidth(180);
        m_toolBar->addWidget(m_findEdit);
        QAction *find = m_toolBar->addAction(QStringLiteral("Znajdź"), this, &PreviewWindow::findNext);
        // Find and FindNext both run the same search, which always continues from the last match.
        find->setShortcuts({QKeySequence::Find, QKeySequence::FindNext});
        connect(m_findEdit, &QLineEdit::returnPressed, this, &PreviewWindow::findNext);
        // Editing the text makes the same reset call that findNext makes after a miss. A changed
        // text therefore is not searched from the match of the previous one.
        connect(m_findEdit, &QLineEdit::textChanged, this, [this] { m_preview->findText(QString(), true); });
        m_toolBar->addSeparator();
    }
    if (options.has(pbPageSetup)) {
        m_pageSetup = m_toolBar->addAction(QStringLiteral("Ustawienia strony..."), this, &PreviewWindow::pageSetup);
        m_toolBar->addSeparator();
    }
    if (options.has(pbNavigator)) {
        m_navigation.append(m_toolBar->addAction(QStringLiteral("|<"), m_preview, &PreviewWidget::first));
        m_navigation.append(m_toolBar->addAction(QStringLiteral("<"), m_preview, &PreviewWidget::prior));
        m_pageBox = new QSpinBox(m_toolBar);
        // With tracking off, valueChanged fires only when typing ends. Typing "12" then goes
        // straight to page 12, without first jumping to page 1.
        m_pageBox->setKeyboardTracking(false);
        m_toolBar->addWidget(m_pageBox);
        m_pageCount = new QLabel(m_toolBar);
        m_toolBar->addWidget(m_pageCount);
        m_navigation.append(m_toolBar->addAction(QStringLiteral(">"), m_preview, &PreviewWidget::next));
        m_navigation.append(m_toolBar->addAction(QStringLiteral(">|"), m_preview, &PreviewWidget::last));
        m_navigation[0]->setToolTip(QStringLiteral("Pierwsza strona"));
        m_navigation[1]->setToolTip(QStringLiteral("Poprzednia strona"));
        m_navigation[2]->setToolTip(QStringLiteral("Następna strona"));
        m_navigation[3]->setToolTip(QStringLiteral("Ostatnia strona"));
        // The box counts pages from 1 and the preview from 0, so a value of 3 selects page index
        // 2.
        connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int value) { m_preview->setCurrentPage(value - 1); });
        m_toolBar->addSeparator();
    }
    m_toolBar->addAction(QStringLiteral("Zamknij"), this, &QDialog::reject);

    connect(m_preview, &PreviewWidget::pageChanged, this, &PreviewWindow::updateNavigation);
    connect(m_preview, &PreviewWidget::zoomChanged, this, &PreviewWindow::updateZoomBox);
    m_preview->setReport(&m_report);
    m_preview->applyOptions(options);
    updateNavigation();
    updateZoomBox();
}

// Returns false without searching when there is no find field or it is empty.
bool PreviewWindow::findNext()
{
    if (!m_findEdit || m_findEdit->text().isEmpty())
        return false;
    const bool found = m_preview->findText(m_findEdit->text());
    // A hit clears the status line, and a miss names the text that was searched for.
    m_status->setText(found ? QString()
                            : QStringLiteral("Nie znaleziono tekstu „%1” (następne szukanie zacznie od początku)")
                                  .arg(m_findEdit->text()));
    if (!found)
        m_preview->findText(QString(), true);
    return found;
}

// The dialog preselects the template's printer and offers a page range. printReport runs only when
// the dialog is accepted.
void PreviewWindow::print()
{
    QPrinter printer(QPrinter::HighResolution);
    // A template may name its printer; "Default" is the system's default one.
    const QString named = m_report.Template().Settings.Printer;
    if (!named.isEmpty() && named != u"Default")
        printer.setPrinterName(named);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Drukowanie"));
    // With no prepared pages the maximum stays 1, so the range is never below its minimum.
    dialog.setMinMax(1, std::max(m_report.PreparedPageCount(), 1));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    printReport(m_report, printer);
}

// The dialog is seeded from the first template page only, but the choice is written into every
// page. A template without pages leaves the dialog unopened.
void PreviewWindow::pageSetup()
{
    ReportPage *page = m_report.Template().Pages.empty() ? nullptr : &m_report.Template().Pages.front();
    if (!page)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // QPageSize takes portrait sides, so a 297×210 page is passed as 210×297 with landscape
    // orientation.
    const bool landscape = page->PaperWidth > page->PaperHeight;
    printer.setPageLayout(QPageLayout(
        QPageSize(landscape ? QSizeF(page->PaperHeight, page->PaperWidth) : QSizeF(page->PaperWidth, page->PaperHeight),
            QPageSize::Millimeter),
        landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(page->LeftMargin, page->TopMargin, page->RightMargin, page->BottomMargin), QPageLayout::Millimeter));
    QPageSetupDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QPageLayout layout = printer.pageLayout();
    // fullRect applies the orientation, so a landscape choice comes back wider than tall, which is
    // the form the template stores.
    const QRectF full = layout.fullRect(QPageLayout::Millimeter);
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    for (ReportPage &p : m_report.Template().Pages) {
        p.PaperWidth = full.width();
        p.PaperHeight = full.height();
        p.PaperSize = paperCode(layout.pageSize().id());
        p.LeftMargin = margins.left();
        p.TopMargin = margins.top();
        p.RightMargin = margins.right();
        p.BottomMargin = margins.bottom();
    }
    // The pages are prepared afresh (true drops those laid out for the old paper), and the page
    // count may change, hence the refresh and the navigation update.
    m_report.PrepareReport(true);
    m_preview->refresh();
    updateNavigation();
}

// Example: with 5 pages and current index 2, the box shows 3 of 5 and all four buttons are
// enabled. With 0 pages the range becomes 0–0, the box shows 0 and printing is disabled.
void PreviewWindow::updateNavigation()
{
    const int count = m_preview->pageCount();
    const int page = m_preview->currentPage();
    // The page box, page count label and four navigation actions are created together, so a
    // non-null box means the others exist.
    if (m_pageBox) {
        // Blocking keeps setValue from calling setCurrentPage back on the preview.
        const QSignalBlocker block(m_pageBox);
        m_pageBox->setRange(count > 0 ? 1 : 0, std::max(count, 0));
        m_pageBox->setValue(count > 0 ? page + 1 : 0);
        m_pageCount->setText(QStringLiteral(" z %1 ").arg(count));
        m_navigation[0]->setEnabled(page > 0);
        m_navigation[1]->setEnabled(page > 0);
        m_navigation[2]->setEnabled(page + 1 < count);
        m_navigation[3]->setEnabled(page + 1 < count);
    }
    if (m_print)
        m_print->setEnabled(count > 0);
}

void PreviewWindow::updateZoomBox()
{
    if (!m_zoomBox)
        return;
    const QSignalBlocker block(m_zoomBox);
    int index = -1;
    // Finds the entry with the preview's mode and, for zmDefault, its factor. qFuzzyCompare
    // tolerates rounding in the doubles.
    for (int i = 0; i < static_cast<int>(std::size(kZoomChoices)); ++i) {
        const ZoomChoice &choice = kZoomChoices[i];
        if (choice.mode == m_preview->zoomMode()
            && (choice.mode != zmDefault || qFuzzyCompare(choice.zoom, m_preview->zoom())))
            index = i;
    }
    // When no entry matches, the index becomes -1 and the box shows this placeholder instead. For
    // example, an effective zoom of 1.25 shows "125%".
    m_zoomBox->setPlaceholderText(QStringLiteral("%1%").arg(qRound(m_preview->effectiveZoom() * 100)));
    m_zoomBox->setCurrentIndex(index);
}
