#include "app/printing/barcodemarks.h"

#include "app/printing/defaulttemplate.h"
#include "core/exception.h"
#include "core/recordcursor.h"
#include "report/barcodelayout.h"
#include "report/report.h"
#include "report/reportdataset.h"

#include <algorithm>

namespace {

// The current record of another cursor, alone.
class CurrentRecord : public RecordCursor
{
public:
    explicit CurrentRecord(RecordCursor &records) : m_records(records) { }
    void First() override { m_past = false; }
    void Next() override { m_past = true; }
    bool Eof() const override { return m_past || m_records.Eof(); }
    bool HasField(const QString &name) const override { return m_records.HasField(name); }
    QVariant FieldValue(const QString &name) const override { return m_records.FieldValue(name); }

private:
    RecordCursor &m_records;
    bool m_past = false;
};

// Page by page through PreparedPageAt: the first page, made when the label was
// prepared, is not made again, and the pages after a mark are not made at all.
bool showsBarCodeMark(const Report &report)
{
    const auto isMark = [](const PreparedObject &o) {
        const auto *bar = std::get_if<PreparedBarCode>(&o);
        return bar && barcodelayout::showsMark(*bar);
    };
    for (int i = 0; i < report.PreparedPageCount(); ++i)
        if (std::ranges::any_of(report.PreparedPageAt(i).objects, isMark))
            return true;
    return false;
}

} // namespace

int LabelsWithBarCodeMark(
    const Report &report, const TSettings &settings, const ReportDataSet &names, RecordCursor &labels)
{
    Report scratch;
    scratch.SetTemplate(report.Template());
    scratch.SetFileName(report.FileName());
    CurrentRecord current(labels);
    ReportDataSet one = names;
    one.DataSet = &current;
    scratch.SetDataSet(&one);
    int marked = 0;
    try {
        ApplyDefaultTemplate(scratch, settings);
        for (labels.First(); !labels.Eof(); labels.Next()) {
            scratch.PrepareReport();
            if (showsBarCodeMark(scratch))
                ++marked;
        }
    } catch (const Exception &) {
        // The print meets the same template or limit and says so.
    }
    return marked;
}
