/*
 * Renders one report page for the designer's view, filling fields from a single record of sample
 * values. The engine first prepares a bare sheet with the page's paper, margins, columns, colour
 * and back picture. It then prepares each band alone on a copy of that sheet, with the band's data
 * set bound to a SampleCursor. When expressions is set, the text and bar code objects then show
 * their sources instead of their values. A band whose preparation throws gets an empty,
 * paper-sized page and the error message, so result.bands and result.failures stay index-aligned
 * with page.Bands.
 */
#include "report/designer/designrender.h"

#include "core/exception.h"
#include "core/recordcursor.h"
#include "report/barcodelayout.h"
#include "report/barcodeobject.h"
#include "report/reportdataset.h"
#include "report/reportengine.h"
#include "report/reporttemplate.h"
#include "report/styledtext.h"
#include "report/textobject.h"

namespace {

// One record of sample values; a field is found under its own name or any alias.
class SampleCursor : public RecordCursor
{
public:
    // Only references are kept, so samples and dataSet must outlive the cursor; in renderForDesign
    // both are locals of the whole call.
    SampleCursor(const SampleValues &samples, const ReportDataSet &dataSet) : m_samples(samples), m_dataSet(dataSet) { }

    // First shows the single record and Next ends it, so the engine sees exactly one record.
    void First() override { m_eof = false; }
    void Next() override { m_eof = true; }
    bool Eof() const override { return m_eof; }
    bool HasField(const QString &name) const override { return find(name) != m_samples.cend(); }
    QVariant FieldValue(const QString &name) const override
    {
        const auto it = find(name);
        return it == m_samples.cend() ? QVariant() : *it;
    }

private:
    // A key matches if it equals the requested name, or if the field the data set maps it to does;
    // both comparisons ignore case. The first match in the map's order wins.
    SampleValues::const_iterator find(const QString &field) const
    {
        for (auto it = m_samples.cbegin(); it != m_samples.cend(); ++it)
            if (it.key().compare(field, Qt::CaseInsensitive) == 0
                || m_dataSet.fieldFor(it.key()).compare(field, Qt::CaseInsensitive) == 0)
                return it;
        return m_samples.cend();
    }

    const SampleValues &m_samples;
    const ReportDataSet &m_dataSet;
    bool m_eof = false;
};

// For example, data set Orders and field Total give Orders."Total".
QString fieldReference(const QString &dataSet, const QString &field)
{
    return QStringLiteral("%1.\"%2\"").arg(dataSet, field);
}

const ReportObject *findIn(const MasterDataBand &band, const QString &name)
{
    for (const auto &o : band.Objects)
        if (o->Name == name)
            return o.get();
    return nullptr;
}

// Shows what the objects are made of instead of what they print.
void showExpressions(PreparedPage &prepared, const MasterDataBand &band)
{
    // Prepared objects are matched to the band's objects by name, and any without a text or bar
    // code source keep their printed content.
    for (PreparedObject &object : prepared.objects) {
        if (auto *text = std::get_if<PreparedText>(&object)) {
            const auto *source = dynamic_cast<const TextObject *>(findIn(band, text->name));
            if (!source)
                continue;
            // A bound data field wins over Text, showing as [Orders."Total"]; otherwise each
            // expression inside Text is wrapped in brackets.
            if (!source->DataSetName.isEmpty() && !source->DataField.isEmpty())
                text->text = StyledText {
                    QLatin1Char('[') + fieldReference(source->DataSetName, source->DataField) + QLatin1Char(']'), {}};
            else
                text->text = expandText(source->Text, source->AllowHTMLTags,
                    [](const QString &e) { return QLatin1Char('[') + e + QLatin1Char(']'); });
            // Expressions are longer than their values: one line each, cut at the
            // object's edge, rather than wrapped out of sight below it.
            text->wordWrap = false;
            text->block.reset(); // laid out for the value
        } else if (auto *bar = std::get_if<PreparedBarCode>(&object)) {
            const auto *source = dynamic_cast<const BarCodeObject *>(findIn(band, bar->name));
            if (!source)
                continue;
            // Precedence is a non-blank Expression, then the field reference, then the literal
            // Text.
            if (!source->Expression.trimmed().isEmpty())
                bar->text = source->Expression;
            else if (!source->DataSetName.isEmpty() && !source->DataField.isEmpty())
                bar->text = fieldReference(source->DataSetName, source->DataField);
            else
                bar->text = source->Text;
            // The caption is laid out again because its text changed.
            barcodelayout::layOutCaption(*bar);
        }
    }
}

} // namespace

DesignRendering renderForDesign(
    const ReportPage &page, const ReportDataSet *dataSet, const SampleValues &samples, bool expressions)
{
    // Only the names and aliases are copied, and the cursor is the sample cursor, so no real data
    // is read.
    ReportDataSet data;
    if (dataSet) {
        data.Name = dataSet->Name;
        data.UserName = dataSet->UserName;
        data.FieldAliases = dataSet->FieldAliases;
    }
    // This fallback keeps the name each band is bound to (see below) from ever being empty.
    if (data.UserName.isEmpty())
        data.UserName = QStringLiteral("plombinki");
    SampleCursor cursor(samples, data);
    data.DataSet = &cursor;

    DesignRendering result;
    ReportTemplate shape;
    shape.Pages.push_back(ReportPage(page.Name));
    ReportPage &sheet = shape.Pages.back();
    sheet.PaperSize = page.PaperSize;
    sheet.PaperWidth = page.PaperWidth;
    sheet.PaperHeight = page.PaperHeight;
    sheet.LeftMargin = page.LeftMargin;
    sheet.RightMargin = page.RightMargin;
    sheet.BottomMargin = 0; // a band below the foot still shows where it is
    sheet.TopMargin = page.TopMargin;
    sheet.SetColumnLayout(page.Columns(), page.ColumnWidth(), page.ColumnPositions());
    sheet.Color = page.Color;
    sheet.BackPicture = page.BackPicture;
    sheet.BackPictureVisible = page.BackPictureVisible;
    sheet.BackPicturePrintable = page.BackPicturePrintable;
    // With no data, this pass yields just the page's paper and background.
    std::vector<PreparedPage> paper = ReportEngine::prepare(shape, nullptr);
    result.paper = std::move(paper.front());

    // Band passes carry no background, so it is drawn only once, on the paper.
    sheet.Color = QColor();
    sheet.BackPicture = QImage();
    double top = page.TopMargin;
    // Each band starts at the top margin plus the heights of the bands before it: a margin of 10
    // and bands 20 and 30 high give tops 10, 30 and 60.
    for (const MasterDataBand &band : page.Bands) {
        sheet.TopMargin = top;
        sheet.Bands.clear();
        MasterDataBand &copy = sheet.Bands.emplace_back(band);
        copy.DataSetName = data.UserName;
        // Text objects keep their designed height, so the bands stay where their heights place
        // them.
        for (auto &o : copy.Objects)
            if (auto *text = dynamic_cast<TextObject *>(o.get()))
                text->Stretch = StretchMode::DontStretch;
        // A template may hold what no page can print; the designer still shows the
        // rest and lets that band be mended.
        PreparedPage objects;
        QString failure;
        try {
            std::vector<PreparedPage> prepared = ReportEngine::prepare(shape, &data);
            objects = std::move(prepared.front());
            if (expressions)
                showExpressions(objects, band);
        } catch (const Exception &e) {
            objects = PreparedPage();
            objects.width = page.PaperWidth;
            objects.height = page.PaperHeight;
            failure = e.message();
        }
        result.bands.push_back(std::move(objects));
        // An empty string marks success, so every band has an entry.
        result.failures.push_back(failure);
        top += band.Height;
    }
    return result;
}
