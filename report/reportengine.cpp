#include "report/reportengine.h"

#include "report/barcodelayout.h"
#include "report/barcodeobject.h"
#include "report/code39.h"
#include "report/expression.h"
#include "report/pictureobject.h"
#include "report/reportdataset.h"
#include "report/reporttemplate.h"
#include "report/templatelimits.h"
#include "report/textblock.h"
#include "report/textfit.h"
#include "report/units.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace {

constexpr double kEpsilon = 1e-6; // mm

// A picture with its white made transparent, computed once per template object.
QImage withoutWhite(const QImage &picture)
{
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0x00FFFFFFu) == 0x00FFFFFFu)
                line[x] = 0;
    }
    return image;
}

bool isBound(const MasterDataBand &band, const ReportDataSet *dataSet)
{
    return dataSet && !band.DataSetName.isEmpty()
        && band.DataSetName.compare(dataSet->UserName, Qt::CaseInsensitive) == 0;
}

// The characters of the texts laid out so far, against the limits of a prepared
// report: those of one page (the time to paint it) and those of the pages made one
// after another (the time to print them all).
class Budget
{
public:
    explicit Budget(qint64 records)
        : m_maxCharacters(templatelimits::kMaxPreparedCharacters + templatelimits::kMaxCharactersPerRecord * records),
          m_records(records)
    { }

    void page() { m_pageCharacters = 0; }

    void text(const QString &objectName, qsizetype length)
    {
        using namespace templatelimits;
        if (length > kMaxTextLength)
            throw ReportTooLargeError(
                QStringLiteral("tekst obiektu „%1” miałby więcej niż %2 znaków").arg(objectName).arg(kMaxTextLength));
        m_characters += length;
        m_pageCharacters += length;
        if (m_characters > m_maxCharacters)
            throw ReportTooLargeError(QStringLiteral("teksty wydruku miałyby razem więcej niż ")
                + allowance(kMaxPreparedCharacters, kMaxCharactersPerRecord, m_records, QStringLiteral("znaków")));
        if (m_pageCharacters > kMaxPageCharacters)
            throw ReportTooLargeError(
                QStringLiteral("teksty jednej strony wydruku miałyby więcej niż %1 znaków").arg(kMaxPageCharacters));
    }

    // A limit of the whole print as the message says it: the base alone without
    // records, else the total and how it is made up.
    static QString allowance(qint64 base, qint64 perRecord, qint64 records, const QString &what)
    {
        if (records == 0)
            return QStringLiteral("%1 %2").arg(base).arg(what);
        return QStringLiteral("%1 %2 (%3 i po %4 na każdy z %5 rekordów)")
            .arg(base + perRecord * records)
            .arg(what)
            .arg(base)
            .arg(perRecord)
            .arg(records);
    }

private:
    qint64 m_maxCharacters;
    qint64 m_records;
    qint64 m_characters = 0;
    qint64 m_pageCharacters = 0;
};

// Where the bands of one template page fall: columns filled from top to bottom,
// then the next column, then a new page. Reads no field, so that the plan of a
// print and the making of its pages place every band alike.
class BandFlow
{
public:
    explicit BandFlow(const ReportPage &page) : m_page(page) { newPage(); }

    // Makes room for the band; true when it starts a new page.
    bool advance(const MasterDataBand &band)
    {
        const double bottom = m_page.PaperHeight - m_page.BottomMargin;
        bool newOne = false;
        if (m_columnUsed && m_y + band.Height > bottom + kEpsilon) {
            ++m_column;
            m_y = m_page.TopMargin;
            m_columnUsed = false;
            if (m_column >= std::max(m_page.Columns(), 1)) {
                newPage();
                newOne = true;
            }
        }
        m_origin = QPointF(m_page.LeftMargin + m_page.columnLeft(m_column), m_y);
        m_y += band.Height;
        m_columnUsed = true;
        return newOne;
    }

    // Top left corner of the band last made room for.
    QPointF origin() const { return m_origin; }

private:
    void newPage()
    {
        m_column = 0;
        m_y = m_page.TopMargin;
        m_columnUsed = false;
    }

    const ReportPage &m_page;
    int m_column = 0;
    double m_y = 0;
    bool m_columnUsed = false;
    QPointF m_origin;
};

// Moves the data set's cursor to record `row`, from where it stands when that is
// not past it.
void seekRecord(ReportDataSet &dataSet, qint64 row, qint64 &cursorRow)
{
    if (cursorRow < 0 || cursorRow > row) {
        dataSet.First();
        cursorRow = 0;
    }
    for (; cursorRow < row && !dataSet.Eof(); ++cursorRow)
        dataSet.Next();
}

class PageBuilder
{
public:
    PageBuilder(const ReportPage &page, ReportDataSet *dataSet, const std::vector<QImage> &pictures, Budget &budget)
        : m_page(page), m_dataSet(dataSet), m_evaluator(dataSet), m_pictures(pictures), m_budget(budget),
          m_flow(page)
    {
        std::size_t pictureIndex = 0;
        for (const MasterDataBand &band : page.Bands) {
            m_firstPictures.push_back(pictureIndex);
            for (const auto &object : band.Objects)
                if (dynamic_cast<const PictureObject *>(object.get()))
                    ++pictureIndex;
        }
    }

    using Take = std::function<void(int index, const PreparedPage &page)>;

    // Makes the pages of the template page from page `index` (which starts at
    // `start`) up to page `to` or the template page's end, handing each to `take`.
    // Returns the index of the page after the last one made.
    int run(const PreparedReport::Start &start, int index, int to, const Take &take, qint64 &cursorRow)
    {
        PreparedPage page = newPage();
        for (std::size_t b = std::size_t(start.band); b < m_page.Bands.size(); ++b) {
            const MasterDataBand &band = m_page.Bands[b];
            m_bandPictures = m_firstPictures[b];
            qint64 row = int(b) == start.band ? start.row : 0;
            // Places the band; false once the last page asked for is full.
            const auto next = [&]() {
                if (m_flow.advance(band)) {
                    take(index, page);
                    if (++index > to)
                        return false;
                    page = newPage();
                }
                place(band, page);
                return true;
            };
            if (isBound(band, m_dataSet)) {
                for (seekRecord(*m_dataSet, row, cursorRow); !m_dataSet->Eof(); m_dataSet->Next(), ++cursorRow, ++row)
                    if (!next())
                        return index;
            } else {
                for (; row < band.RowCount; ++row)
                    if (!next())
                        return index;
            }
        }
        take(index, page);
        return index + 1;
    }

private:
    PreparedPage newPage()
    {
        m_budget.page();
        PreparedPage page;
        page.width = m_page.PaperWidth;
        page.height = m_page.PaperHeight;
        page.color = m_page.Color;
        page.backPicture = m_page.BackPicture;
        page.backPictureVisible = m_page.BackPictureVisible;
        page.backPicturePrintable = m_page.BackPicturePrintable;
        return page;
    }

    void place(const MasterDataBand &band, PreparedPage &page) { emitBand(band, m_flow.origin(), page); }

    struct Placed
    {
        const ReportObject *object;
        double height; // after stretching
        double shift = 0; // how far the objects above pushed it down
    };

    QString textOf(const TextObject &text, StyledText *styled) const
    {
        if (!text.DataSetName.isEmpty() && !text.DataField.isEmpty()) {
            styled->text = m_evaluator.fieldText(text.DataSetName, text.DataField);
            return styled->text;
        }
        *styled
            = expandText(text.Text, text.AllowHTMLTags, [this](const QString &e) { return m_evaluator.evaluate(e); });
        return styled->text;
    }

    static FittedText fitInto(const TextObject &text, const StyledText &styled, double height)
    {
        return fitText(styled, text.Font, text.HorzAlign, text.WordWrap, units::fromMm(text.Width - 2 * text.GapX),
            units::fromMm(height - 2 * text.GapY), units::fromMm(text.LineSpacing));
    }

    const FittedText &fittedFor(const TextObject &text, const StyledText &styled, double height)
    {
        RecentFits &recent = m_recentFits[&text];
        for (const LastFit &fit : recent.fits)
            if (fit.height == height && fit.text.text == styled.text && fit.text.runs == styled.runs)
                return fit.fitted;
        LastFit made {styled, height, fitInto(text, styled, height)};
        if (recent.fits.size() < kRecentFits) {
            recent.fits.push_back(std::move(made));
            return recent.fits.back().fitted;
        }
        // The oldest gives way.
        LastFit &slot = recent.fits[recent.next];
        recent.next = (recent.next + 1) % kRecentFits;
        slot = std::move(made);
        return slot.fitted;
    }

    void emitBand(const MasterDataBand &band, const QPointF &origin, PreparedPage &page)
    {
        const std::size_t count = band.Objects.size();
        std::vector<Placed> placed;
        placed.reserve(count);
        std::vector<StyledText> texts(count);
        for (std::size_t i = 0; i < count; ++i) {
            const ReportObject *object = band.Objects[i].get();
            // What starts below the band's foot is left out whatever it holds:
            // its text is not even filled in (a template may have thousands).
            if (startsBelow(band, *object, 0)) {
                placed.push_back({object, object->Height});
                continue;
            }
            if (const auto *text = dynamic_cast<const TextObject *>(object)) {
                textOf(*text, &texts[i]);
                m_budget.text(text->Name, texts[i].text.size());
            }
            placed.push_back({object, object->Height});
        }
        growStretched(band, placed, texts);

        // Where each object ends up on the band. Only an object that the template
        // itself places past the band's foot is cut there, or left out when it
        // starts below it.
        std::vector<std::optional<QRectF>> rects(count);
        for (std::size_t i = 0; i < count; ++i) {
            const ReportObject *object = placed[i].object;
            if (startsBelow(band, *object, placed[i].shift))
                continue;
            const double top = object->Top + placed[i].shift;
            rects[i] = QRectF(object->Left, top, object->Width, std::min(placed[i].height, band.Height - top));
        }

        std::size_t pictureIndex = m_bandPictures;
        for (std::size_t i = 0; i < count; ++i) {
            const ReportObject *object = placed[i].object;
            const bool isPicture = dynamic_cast<const PictureObject *>(object) != nullptr;
            const std::size_t myPicture = isPicture ? pictureIndex++ : 0;
            if (!rects[i])
                continue;
            const QRectF rect = rects[i]->translated(origin);
            if (const auto *text = dynamic_cast<const TextObject *>(object)) {
                PreparedText t;
                t.name = text->Name;
                t.rect = rect;
                const FittedText &fitted = fittedFor(*text, texts[i], rect.height());
                t.text = fitted.text;
                t.block = fitted.block;
                t.font = text->Font;
                t.horzAlign = text->HorzAlign;
                t.vertAlign = text->VertAlign;
                t.wordWrap = text->WordWrap;
                t.gapX = text->GapX;
                t.gapY = text->GapY;
                t.lineSpacing = text->LineSpacing;
                t.fill = text->FillColor;
                t.frame = text->Frame;
                page.objects.emplace_back(std::move(t));
            } else if (isPicture) {
                const auto *picture = static_cast<const PictureObject *>(object);
                PreparedPicture pic;
                pic.name = picture->Name;
                pic.rect = rect;
                pic.picture = m_pictures[myPicture];
                pic.keepAspectRatio = picture->KeepAspectRatio;
                pic.center = picture->Center;
                pic.frame = picture->Frame;
                page.objects.emplace_back(std::move(pic));
            } else if (const auto *bar = dynamic_cast<const BarCodeObject *>(object)) {
                const Room room = barCodeRoom(*bar, i, rects, m_page.bandWidth());
                page.objects.emplace_back(prepareBarCode(*bar, room.rect.translated(origin), room.freeBefore));
            }
        }
    }

    static bool startsBelow(const MasterDataBand &band, const ReportObject &object, double shift)
    {
        return object.Top + shift >= band.Height - kEpsilon && object.Height > 0;
    }

    // Stretching texts grow to the height their text needs, but only as far as no
    // object of the band is pushed past its foot: past that a text is cut at its
    // last whole line. Higher texts grow first. Leaves every object's shift set.
    static void growStretched(const MasterDataBand &band, std::vector<Placed> &placed, std::vector<StyledText> &texts)
    {
        std::vector<std::size_t> stretching;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            const auto *text = dynamic_cast<const TextObject *>(placed[i].object);
            if (text && text->Stretch == StretchMode::ActualHeight)
                stretching.push_back(i);
        }
        if (stretching.empty())
            return;
        std::stable_sort(stretching.begin(), stretching.end(),
            [&placed](std::size_t a, std::size_t b) { return placed[a].object->Top < placed[b].object->Top; });
        for (const std::size_t s : stretching) {
            const auto &text = static_cast<const TextObject &>(*placed[s].object);
            // No taller than the band below the text: past that it is cut anyway.
            const TextBlock block(texts[s], text.Font, text.HorzAlign, text.WordWrap,
                units::fromMm(text.Width - 2 * text.GapX), units::fromMm(text.LineSpacing),
                units::fromMm(std::max(band.Height - text.Top, text.Height) - 2 * text.GapY));
            const double wanted = std::max(text.Height, units::toMm(block.height()) + 2 * text.GapY);
            placed[s].height = wanted;
            shiftBelowStretched(placed);
            if (!pushesPastFoot(band, placed))
                continue;
            // The shifts grow with the height: the tallest height that pushes
            // nothing out lies between the designed one and the wanted one.
            double fits = text.Height;
            double tooHigh = wanted;
            for (int step = 0; step < 40 && tooHigh - fits > kEpsilon; ++step) {
                placed[s].height = (fits + tooHigh) / 2;
                shiftBelowStretched(placed);
                (pushesPastFoot(band, placed) ? tooHigh : fits) = placed[s].height;
            }
            const FittedText fitted = fitInto(text, texts[s], fits);
            texts[s] = fitted.text;
            placed[s].height = std::clamp(units::toMm(fitted.height) + 2 * text.GapY, text.Height, fits);
            shiftBelowStretched(placed);
        }
    }

    // Whether an object would end further below the band's foot than the template
    // places it: one placed within the band must stay there, and one the template
    // lets reach past the foot (cut there) must not be pushed further, which would
    // cut more of it or push it out of the band altogether. One placed below the
    // foot is left out whatever happens.
    static bool pushesPastFoot(const MasterDataBand &band, const std::vector<Placed> &placed)
    {
        for (const Placed &p : placed) {
            const ReportObject &o = *p.object;
            if (!startsBelow(band, o, 0)
                && o.Top + p.shift + p.height > std::max(band.Height, o.Top + o.Height) + kEpsilon)
                return true;
        }
        return false;
    }

    struct Room
    {
        QRectF rect;
        double freeBefore = 0;
    };

    // The room a bar code may fill (band coordinates): from its left edge to the
    // next object on its right at the height where it stands, or to the band's
    // edge; with how much is free left of it up to the previous object or the
    // band's edge. An object that reaches over the bar code's left edge does so by
    // the template's design and bounds neither. Turned sideways a bar code keeps
    // its own rectangle, but not past the band's edge: the next label of a sheet
    // lies there.
    static Room barCodeRoom(
        const BarCodeObject &bar, std::size_t index, const std::vector<std::optional<QRectF>> &rects, double bandWidth)
    {
        Room room {*rects[index]};
        QRectF &r = room.rect;
        if (bar.Rotation == 90 || bar.Rotation == 270) {
            if (r.right() > bandWidth)
                r.setRight(std::max(r.left(), bandWidth));
            return room;
        }
        double right = bandWidth;
        double left = 0;
        for (std::size_t j = 0; j < rects.size(); ++j) {
            if (j == index || !rects[j])
                continue;
            const QRectF &other = *rects[j];
            if (other.top() >= r.bottom() - kEpsilon || r.top() >= other.bottom() - kEpsilon)
                continue; // above or below
            if (other.left() > r.left() + kEpsilon)
                right = std::min(right, other.left());
            else if (other.right() <= r.left() + kEpsilon)
                left = std::max(left, other.right());
        }
        r.setRight(std::max(r.left(), right));
        room.freeBefore = std::max(0.0, r.left() - left);
        return room;
    }

    PreparedBarCode prepareBarCode(const BarCodeObject &bar, const QRectF &room, double freeBefore) const
    {
        QString value;
        if (!bar.Expression.trimmed().isEmpty())
            value = m_evaluator.evaluate(bar.Expression);
        else if (!bar.DataSetName.isEmpty() && !bar.DataField.isEmpty())
            value = m_evaluator.fieldText(bar.DataSetName, bar.DataField);
        else
            value = bar.Text;
        PreparedBarCode b;
        b.name = bar.Name;
        b.text = code39::encodableText(value);
        // A text Code 39 refuses (too long) keeps its text: the code shows a mark.
        b.runs = code39::moduleRuns(b.text, bar.CalcCheckSum);
        b.wideBarRatio = bar.WideBarRatio;
        b.rotation = bar.Rotation;
        b.showText = bar.ShowText;
        b.color = bar.Color;
        b.font = bar.Font;
        b.frame = bar.Frame;
        barcodelayout::layOut(b, room, freeBefore);
        return b;
    }

    // An object lying below a stretched one (its top at or under that one's designed
    // foot, the two overlapping across) moves down by as much as that one grew,
    // plus however far that one was moved itself.
    static void shiftBelowStretched(std::vector<Placed> &placed)
    {
        std::vector<std::size_t> order(placed.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
            [&placed](std::size_t a, std::size_t b) { return placed[a].object->Top < placed[b].object->Top; });
        for (Placed &p : placed)
            p.shift = 0;
        for (std::size_t k = 0; k < order.size(); ++k) {
            Placed &below = placed[order[k]];
            const ReportObject &b = *below.object;
            for (std::size_t j = 0; j < k; ++j) {
                const Placed &above = placed[order[j]];
                const ReportObject &a = *above.object;
                const bool under = b.Top >= a.Top + a.Height - kEpsilon;
                const bool across = b.Left < a.Left + a.Width - kEpsilon && a.Left < b.Left + b.Width - kEpsilon;
                if (under && across)
                    below.shift = std::max(below.shift, above.shift + (above.height - a.Height));
            }
        }
    }

    const ReportPage &m_page;
    ReportDataSet *m_dataSet;
    ExpressionEvaluator m_evaluator;
    const std::vector<QImage> &m_pictures;
    Budget &m_budget;
    BandFlow m_flow;
    std::vector<std::size_t> m_firstPictures; // index of each band's first picture
    // The last texts each object was fitted with and what they gave, laid out:
    // labels repeat most of their texts (titles, the stamp field, copies of one
    // label, a customer's objects, the persons), and both fitting and painting would
    // lay them out again.
    struct LastFit
    {
        StyledText text;
        double height = 0;
        FittedText fitted;
    };
    static constexpr std::size_t kRecentFits = 8;
    struct RecentFits
    {
        std::vector<LastFit> fits;
        std::size_t next = 0; // the oldest, once full
    };
    QHash<const TextObject *, RecentFits> m_recentFits;
    std::size_t m_bandPictures = 0;
};

} // namespace

PreparedReport::PreparedReport(const ReportTemplate &report, ReportDataSet *dataSet)
    : m_template(std::make_unique<const ReportTemplate>(report)), m_dataSet(dataSet)
{
    using namespace templatelimits;
    // What bands repeated RowCount times ask for is known beforehand: too much
    // fails before a single record is read.
    qint64 rowObjects = 0;
    qint64 recordObjects = 0;
    bool bound = false;
    for (const ReportPage &page : m_template->Pages) {
        for (const MasterDataBand &band : page.Bands) {
            const qint64 objects = 1 + qint64(band.Objects.size());
            if (isBound(band, dataSet)) {
                bound = true;
                recordObjects += objects;
            } else {
                rowObjects += qint64(band.RowCount) * objects;
            }
            if (rowObjects > kMaxPreparedObjects)
                throw ReportTooLargeError(QStringLiteral("wydruk miałby więcej niż %1 obiektów").arg(kMaxPreparedObjects));
        }
    }
    if (bound)
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
            ++m_records;
    if (rowObjects + recordObjects * m_records > kMaxPreparedObjects + kMaxObjectsPerRecord * m_records)
        throw ReportTooLargeError(QStringLiteral("wydruk miałby więcej niż ")
            + Budget::allowance(kMaxPreparedObjects, kMaxObjectsPerRecord, m_records, QStringLiteral("obiektów")));

    // The plan: where each page starts. Within the limit of objects above, so
    // walking every band printed takes no longer than counting the objects.
    const qint64 maxPages = kMaxPreparedPages + kMaxPagesPerRecord * m_records;
    for (std::size_t p = 0; p < m_template->Pages.size(); ++p) {
        const ReportPage &page = m_template->Pages[p];
        BandFlow flow(page);
        qint64 pageObjects = 0;
        const auto startPage = [&](int band, qint64 row) {
            if (qint64(m_starts.size()) >= maxPages)
                throw ReportTooLargeError(QStringLiteral("wydruk miałby więcej niż ")
                    + Budget::allowance(kMaxPreparedPages, kMaxPagesPerRecord, m_records, QStringLiteral("stron")));
            m_starts.push_back({int(p), band, row});
            pageObjects = 0;
        };
        startPage(0, 0);
        for (std::size_t b = 0; b < page.Bands.size(); ++b) {
            const MasterDataBand &band = page.Bands[b];
            const qint64 rows = isBound(band, dataSet) ? m_records : band.RowCount;
            for (qint64 row = 0; row < rows; ++row) {
                if (flow.advance(band))
                    startPage(int(b), row);
                pageObjects += 1 + qint64(band.Objects.size());
                if (pageObjects > kMaxPageObjects)
                    throw ReportTooLargeError(
                        QStringLiteral("jedna strona wydruku miałaby więcej niż %1 obiektów").arg(kMaxPageObjects));
            }
        }
        std::vector<QImage> &pictures = m_pictures.emplace_back();
        for (const MasterDataBand &band : page.Bands)
            for (const auto &object : band.Objects)
                if (const auto *picture = dynamic_cast<const PictureObject *>(object.get()))
                    pictures.push_back(picture->Transparent ? withoutWhite(picture->Picture) : picture->Picture);
    }
}

PreparedReport::~PreparedReport() = default;

QSizeF PreparedReport::pageSize(int index) const
{
    const ReportPage &page = m_template->Pages[std::size_t(m_starts.at(std::size_t(index)).page)];
    return QSizeF(page.PaperWidth, page.PaperHeight);
}

PreparedPage PreparedReport::page(int index) const
{
    PreparedPage made;
    makePages(index, index, [&made](int, const PreparedPage &page) { made = page; });
    return made;
}

void PreparedReport::makePages(
    int from, int to, const std::function<void(int index, const PreparedPage &page)> &take) const
{
    to = std::min(to, pageCount() - 1);
    Budget budget(m_records);
    for (int index = std::max(from, 0); index <= to;) {
        const Start &start = m_starts[std::size_t(index)];
        const std::size_t p = std::size_t(start.page);
        PageBuilder builder(m_template->Pages[p], m_dataSet, m_pictures[p], budget);
        index = builder.run(start, index, to, take, m_cursorRow);
    }
}

std::vector<PreparedPage> ReportEngine::prepare(const ReportTemplate &report, ReportDataSet *dataSet)
{
    const PreparedReport prepared(report, dataSet);
    std::vector<PreparedPage> pages;
    prepared.makePages(0, prepared.pageCount() - 1, [&pages](int, const PreparedPage &page) { pages.push_back(page); });
    return pages;
}

const QString &preparedName(const PreparedObject &object)
{
    return std::visit([](const auto &o) -> const QString & { return o.name; }, object);
}

QRectF preparedRect(const PreparedObject &object)
{
    return std::visit([](const auto &o) { return o.rect; }, object);
}

QPageLayout pageLayoutOf(const PreparedPage &page)
{
    const bool landscape = page.width > page.height;
    const QSizeF portrait = landscape ? QSizeF(page.height, page.width) : QSizeF(page.width, page.height);
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
        landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}
