// Adding labels (empty, as a copy, from a protocol, from an object), the next-date
// presets, and editing a label in the label editor.
#include "app/mainwindow.h"

#include "platform/busycursor.h"
#include "app/dialogs/editdetailsdlg.h"
#include "app/dialogs/selectobjdlg.h"
#include "app/dialogs/selectprotdlg.h"
#include "app/forms.h"
#include "app/printing/defaulttemplate.h"
#include "core/datetime.h"
#include "core/exception.h"
#include "platform/errorreport.h"
#include "platform/messagebox.h"
#include "report/report.h"
#include "report/reportdataset.h"
#include "store/dataprot.h"
#include "store/labelcolumns.h"

#include <QLineEdit>

namespace {

void postIfNeeded(TDataSet &dataSet)
{
    if (dataSet.Editing())
        dataSet.Post();
}

void editIfNeeded(TDataSet &dataSet)
{
    if (!dataSet.Editing())
        dataSet.Edit();
}

template<class T> T &created(T *instance, const char *what)
{
    if (!instance)
        throw Exception(QStringLiteral("Okno %1 nie zostało utworzone.").arg(QLatin1String(what)));
    return *instance;
}

} // namespace

void TAppForm::AddEmptyActionExecute()
{
    if (!CheckConnection())
        return;
    TADOQuery &query = DataProt->ControlQuery;
    query.Append();
    query.FieldByName(labelcolumn::printDate).SetAsDateTime(Today ? Today() : dates::today());
    Next5YearActionExecute();
    postIfNeeded(query);
    const QString newLabel = query.FieldByName(labelcolumn::id).AsString();
    DataProt->RequeryKeepPosition(query);
    showStoredLabel(newLabel);
    editIfNeeded(query);
    EditDetailsActionExecute();
}

void TAppForm::showStoredLabel(const QString &key)
{
    TADOQuery &query = DataProt->ControlQuery;
    if (!query.Active() || (!query.IsEmpty() && query.FieldByName(labelcolumn::id).AsString() == key))
        return;
    // A search that the new label does not match would leave another label current,
    // and the editor would open on that one; one that lists no label at all would
    // have the editor start a second, empty label: the search goes, as "Usuń filtr"
    // does.
    RegisterFilter filter = DataProt->RegisterFilterInForce();
    if (filter.searchText.isEmpty())
        return;
    ControlSearchEdit->clear();
    filter.searchText.clear();
    DataProt->SetRegisterFilter(filter);
    query.Locate(labelcolumn::id, key.toLongLong(), {});
}

void TAppForm::AddCopyActionExecute()
{
    if (!CheckConnection())
        return;
    TADOQuery &query = DataProt->ControlQuery;
    if (query.Active() && query.IsEmpty()) {
        // A copy of no label would be a label with nothing but a number.
        MessageBox(QStringLiteral("Rejestr nie zawiera żadnej plombinki do skopiowania."), ProgramTitle,
            MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The copy's append runs without the insert handlers: the newest number first.
    DataProt->ControlQueryBeforeInsert(nullptr);
    DataProt->CopyCurrentRecord(query, true);
    postIfNeeded(query);
    DataProt->RequeryKeepPosition(query);
    editIfNeeded(query);
}

void TAppForm::AddFromProtActionExecute()
{
    if (!CheckConnection())
        return;
    // The protocols are the protocol program's current ones: copied again when its
    // file changed since the last copy (a failure keeps the earlier copy and says so).
    {
        const BusyCursor busy;
        DataProt->RefreshProtocols();
    }
    ShowStoreNotices();
    // The picker's own buttons add and fill labels; its result says nothing more.
    created(SelectProt, "wyboru protokołu").ShowModal();
    TADOQuery &query = DataProt->ControlQuery;
    // A copy leaves its label in editing: that label is to be seen afterwards, also
    // when the search in force does not list it (a new label, or one given another
    // customer), or it would look as if nothing had been made.
    const bool copied = query.Editing();
    postIfNeeded(query);
    const QString label = copied ? query.FieldByName(labelcolumn::id).AsString() : QString();
    DataProt->RequeryKeepPosition(query);
    if (!label.isEmpty())
        showStoredLabel(label);
}

void TAppForm::AddFromObjActionExecute()
{
    if (!CheckConnection())
        return;
    created(SelectObj, "wyboru obiektu").ShowModal();
}

namespace {

// The label's date of the next measurements from its date of the measurements; the
// label stays in editing, unposted.
void setNextDate(TDataSet &query, const std::function<TDateTime(TDateTime)> &later)
{
    editIfNeeded(query);
    const TDateTime printDate = query.FieldByName(labelcolumn::printDate).AsDateTime();
    query.FieldByName(labelcolumn::nextDate).SetAsDateTime(later(printDate));
}

} // namespace

void TAppForm::Next6MonthsActionExecute()
{
    setNextDate(DataProt->ControlQuery, [](TDateTime date) { return dates::incMonth(date, 6); });
}

void TAppForm::Next1YearActionExecute()
{
    setNextDate(DataProt->ControlQuery, [](TDateTime date) { return dates::incYear(date, 1); });
}

void TAppForm::Next5YearActionExecute()
{
    setNextDate(DataProt->ControlQuery, [](TDateTime date) { return dates::incYear(date, 5); });
}

void TAppForm::EditDetailsActionExecute()
{
    TEditDetailsDlg &editor = created(EditDetailsDlg, "edycji plombinki");
    // The editor works on the register's current label: without one there is
    // nothing to edit, and starting one here would leave a half-made label.
    if (!connected()) {
        ShowConnectionMessage();
        return;
    }
    TADOQuery &query = DataProt->ControlQuery;
    if (!query.Active()) {
        MessageBox(QStringLiteral("Rejestr plombinek nie jest otwarty: nie ma plombinki do edycji."), ProgramTitle,
            MB_OK | MB_ICONERROR);
        return;
    }
    if (query.IsEmpty()) {
        MessageBox(QStringLiteral("Rejestr nie zawiera żadnej plombinki do edycji. Nową plombinkę dodaje polecenie "
                                  "„Nowa plombinka” (Ctrl+N)."),
            ProgramTitle, MB_OK | MB_ICONINFORMATION);
        return;
    }

    frxDBDataset->DataSet = &DataProt->ControlPrintQuery;
    frxReport->SetDataSet(frxDBDataset.get());
    // A template that cannot be read does not keep the label from being edited: the
    // editor says why in place of its preview.
    QString templateError;
    try {
        ApplyDefaultTemplate(*frxReport, *ProgramSettings);
    } catch (...) {
        templateError = errorReportText(std::current_exception());
        if (templateError.isEmpty())
            templateError = QStringLiteral("Nie można wczytać szablonu wydruku.");
    }
    editor.SetTemplateError(templateError);
    const int result = editor.ShowModal();
    // However it was closed, the label is stored.
    postIfNeeded(query);
    DataProt->RequeryKeepPosition(query);
    if (result == TEditDetailsDlg::mrOk)
        PrintPreviewActionExecute();
}
