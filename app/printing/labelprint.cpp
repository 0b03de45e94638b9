#include "app/printing/labelprint.h"

#include "app/dialogs/printcontrolsdlg.h"
#include "app/printing/barcodemarks.h"
#include "app/printing/defaulttemplate.h"
#include "core/codepage.h"
#include "core/exception.h"
#include "db/clientdataset.h"
#include "db/datasource.h"
#include "report/report.h"
#include "report/reportdataset.h"
#include "report/reportpage.h"
#include "store/labelcolumns.h"
#include "store/settings.h"
#include "widgets/dbgrid.h"

#include <unordered_map>

namespace {

ReportShowHandler &showHandler()
{
    static ReportShowHandler handler;
    return handler;
}

const int TextSize = 255;

// The print sets' own columns beside the label's.
constexpr QLatin1StringView kPosition {"id"};
constexpr QLatin1StringView kLabelId {"control_id"};
constexpr QLatin1StringView kCopies {"copy"};

// Values go over through their text form, as the register shows them: a date in
// the date format, an empty value stays empty.
void copyAsText(const TDataSet &from, TDataSet &to, const QString &name)
{
    to.FieldByName(name).SetAsString(from.FieldByName(name).AsString());
}

// The labels chosen, one row per label, with the number of copies picked.
void defineSelectionSet(TClientDataSet &set)
{
    set.AddFieldDef(kPosition, TFieldType::ftInteger, 0, true);
    set.AddFieldDef(kLabelId, TFieldType::ftInteger, 0, true);
    set.AddFieldDef(kCopies, TFieldType::ftInteger);
    set.AddFieldDef(labelcolumn::printDate, TFieldType::ftDateTime);
    for (const QLatin1StringView column : labelcolumn::texts)
        set.AddFieldDef(column, TFieldType::ftString, TextSize);
    set.BeforePost = [](TDataSet &ds) {
        const TField &copies = ds.FieldByName(kCopies);
        if (!copies.IsNull() && copies.AsInteger() > kMaxCopiesPerLabel)
            throw Exception(QStringLiteral("Liczba kopii nie może być większa niż %1.").arg(kMaxCopiesPerLabel));
    };
    set.CreateDataSet();
}

// The report's records, one row per printed copy.
void definePrintSet(TClientDataSet &set)
{
    set.AddFieldDef(kPosition, TFieldType::ftInteger, 0, true);
    set.AddFieldDef(labelcolumn::printDate, TFieldType::ftDateTime);
    set.AddFieldDef(labelcolumn::nextDate, TFieldType::ftDateTime);
    for (const QLatin1StringView column : labelcolumn::texts)
        set.AddFieldDef(column, TFieldType::ftString, TextSize);
    set.CreateDataSet();
}

// Where each chosen label stands in the register, so that building the records
// finds it without searching the whole register once per label.
using LabelRows = std::unordered_map<qint64, TBookmark>;

void appendChoice(TDataSet &registerSet, TClientDataSet &selection, int position, LabelRows &rows)
{
    const TField &id = registerSet.FieldByName(labelcolumn::id);
    selection.Append();
    selection.FieldByName(kPosition).SetAsString(QString::number(position));
    selection.FieldByName(kLabelId).SetAsString(id.AsString());
    selection.FieldByName(kCopies).SetAsString(QStringLiteral("1"));
    for (const QLatin1StringView column :
        {labelcolumn::printDate, labelcolumn::number, labelcolumn::customerName, labelcolumn::objectName})
        copyAsText(registerSet, selection, column);
    selection.Post();
    rows.emplace(id.AsString().toLongLong(), registerSet.GetBookmark());
}

void fillSelection(TDBGrid &grid, TClientDataSet &selection, LabelRows &rows)
{
    TDataSet *registerSet = grid.DataSet();
    if (!registerSet || !registerSet->Active())
        return;
    const TBookmarkList &selected = grid.SelectedRows();
    if (selected.Count() > 0) {
        // The list keeps the register's order, whatever the order of selecting.
        int position = 0;
        for (int i = 0; i < selected.Count(); ++i) {
            const TBookmark bookmark = selected.Items(i);
            // An entry whose row was deleted names no label any more.
            if (!registerSet->BookmarkValid(bookmark))
                continue;
            registerSet->GotoBookmark(bookmark);
            appendChoice(*registerSet, selection, position++, rows);
        }
    } else if (!registerSet->IsEmpty()) {
        appendChoice(*registerSet, selection, 0, rows);
    }
}

// Makes the label with the key current in the register.
bool gotoLabel(TDataSet &registerSet, qint64 key, const LabelRows &rows)
{
    if (!registerSet.Active())
        return false;
    const auto it = rows.find(key);
    if (it != rows.end() && registerSet.BookmarkValid(it->second)) {
        registerSet.GotoBookmark(it->second);
        if (registerSet.FieldByName(labelcolumn::id).AsString().toLongLong() == key)
            return true;
    }
    return registerSet.Locate(labelcolumn::id, key, {});
}

void fillPrintSet(TDataSet &registerSet, TClientDataSet &selection, TClientDataSet &printSet, const LabelRows &rows)
{
    int counter = 0;
    selection.First();
    while (!selection.Eof()) {
        const int copies = selection.FieldByName(kCopies).AsInteger();
        const QString key = selection.FieldByName(kLabelId).AsString();
        // Copying from whatever row happens to be current would print another label.
        if (!gotoLabel(registerSet, key.toLongLong(), rows))
            throw Exception(QStringLiteral("Nie znaleziono w rejestrze plombinki nr %1 (%2).")
                                .arg(selection.FieldByName(labelcolumn::number).AsString(), key));
        for (int copy = 0; copy < copies; ++copy) {
            printSet.Append();
            printSet.FieldByName(kPosition).SetAsString(QString::number(counter));
            copyAsText(registerSet, printSet, labelcolumn::printDate);
            copyAsText(registerSet, printSet, labelcolumn::nextDate);
            for (const QLatin1StringView column : labelcolumn::texts)
                copyAsText(registerSet, printSet, column);
            printSet.Post();
            ++counter;
        }
        selection.Next();
    }
}

void showReport(Report &report)
{
    if (const ReportShowHandler &handler = showHandler())
        handler(report);
    else
        report.ShowReport(true);
}

// Undoes a binding when the print ends, however it ends.
template<class F> class OnExit
{
public:
    explicit OnExit(F f) : m_f(std::move(f)) { }
    ~OnExit() { m_f(); }
    OnExit(const OnExit &) = delete;
    OnExit &operator=(const OnExit &) = delete;

private:
    F m_f;
};

} // namespace

ReportShowHandler SetReportShowHandler(ReportShowHandler handler)
{
    ReportShowHandler previous = std::move(showHandler());
    showHandler() = std::move(handler);
    return previous;
}

void LabelPrint::Execute()
{
    // The tables of this print first, so that the bindings below let go of them
    // before they are freed.
    TClientDataSet selection;
    TClientDataSet printSet;
    TDataSource selectionSource;
    OnExit unbindList([this] { dialog.ControlGrid->SetDataSource(nullptr); });
    OnExit unbindReport([this] { reportData.DataSet = nullptr; });

    LabelRows labelRows;
    defineSelectionSet(selection);
    int marked = 0;
    {
        const ControlsDisabledScope quiet(registerGrid.DataSet());
        fillSelection(registerGrid, selection, labelRows);
        // Each chosen label once, as it would print, to say how many would show a
        // mark in place of their bar code.
        TClientDataSet chosen;
        definePrintSet(chosen);
        if (TDataSet *registerSet = registerGrid.DataSet(); registerSet && !selection.IsEmpty()) {
            fillPrintSet(*registerSet, selection, chosen, labelRows);
            marked = LabelsWithBarCodeMark(report, settings, reportData, chosen);
            selection.First();
        }
    }
    dialog.SetBarCodeMarks(marked, selection.RecordCount());

    selectionSource.SetDataSet(&selection);
    TDBGrid &list = *dialog.ControlGrid;
    list.SetDataSource(&selectionSource);
    const QLatin1StringView listFields[]
        = {labelcolumn::number, labelcolumn::printDate, labelcolumn::customerName, labelcolumn::objectName, kCopies};
    for (int i = 0; i < 5 && i < list.ColumnCount(); ++i) {
        TGridColumn column = list.Columns().at(i);
        column.FieldName = listFields[i];
        list.SetColumn(i, column);
    }
    list.SetStretchColumns(true);
    if (dialog.ShowModal() != TPrintControlsDlg::mrOk)
        return;

    definePrintSet(printSet);
    if (TDataSet *registerSet = registerGrid.DataSet()) {
        const ControlsDisabledScope quiet(registerSet);
        fillPrintSet(*registerSet, selection, printSet, labelRows);
    }

    reportData.DataSet = &printSet;
    reportData.First();
    report.SetDataSet(&reportData);
    report.SetPreview(nullptr);

    ApplyDefaultTemplate(report, settings);
    if (auto *page = report.FindComponentAs<ReportPage>(QStringLiteral("Page1"))) {
        page->BackPictureVisible = false;
        page->BackPicturePrintable = false;
    }
    report.PreviewOptions().set(pbPrint, true);
    report.PreviewOptions().ZoomMode = zmWholePage;

    reportData.DataSet = &printSet;
    showReport(report);
}
