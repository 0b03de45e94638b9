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

// What a preparation has laid out so far, against the limits of a prepared report:
// a template may ask for a million rows of a band, which would fill the memory
// (or, with objects that print nothing, the next half minute) before showing
// anything. Reaching a limit stops the preparation with an error; nothing is
// silently left out.
class Budget
{
public:
    void page(std::size_t pages)
    {
        if (pages > std::size_t(templatelimits::kMaxPreparedPages))
            throw ReportTooLargeError(
                QStringLiteral("wydruk miałby więcej niż %1 stron").arg(templatelimits::kMaxPreparedPages));
        m_pageCharacters = 0;
    }

    void objects(qint64 count)
    {
        m_objects += count;
        if (m_objects > templatelimits::kMaxPreparedObjects)
            throw ReportTooLargeError(
                QStringLiteral("wydruk miałby więcej niż %1 obiektów").arg(templatelimits::kMaxPreparedObjects));
    }

    // A text filled in; `stretched` when it is laid out while preparing.
    void text(const QString &objectName, qsizetype length, bool stretched)
    {
        using namespace templatelimits;
        if (length > kMaxTextLength)
            throw ReportTooLargeError(
                QStringLiteral("tekst obiektu „%1” miałby więcej niż %2 znaków").arg(objectName).arg(kMaxTextLength));
        m_characters += length;
        m_pageCharacters += length;
        if (stretched)
            m_stretchedCharacters += length;
        if (m_characters > kMaxPreparedCharacters)
            throw ReportTooLargeError(
                QStringLiteral("teksty wydruku miałyby razem więcej niż %1 znaków").arg(kMaxPreparedCharacters));
        if (m_pageCharacters > kMaxPageCharacters)
            throw ReportTooLargeError(
                QStringLiteral("teksty jednej strony wydruku miałyby więcej niż %1 znaków").arg(kMaxPageCharacters));
        if (m_stretchedCharacters > kMaxStretchedCharacters)
            throw ReportTooLargeError(
                QStringLiteral("teksty o wysokości dopasowanej do treści miałyby razem więcej niż %1 znaków")
                    .arg(kMaxStretchedCharacters));
    }

private:
    qint64 m_objects = 0;
    qint64 m_characters = 0;
    qint64 m_pageCharacters = 0;
    qint64 m_stretchedCharacters = 0;
};

class PageBuilder
{
public:
    PageBuilder(const ReportPage &page, ReportDataSet *dataSet, std::vector<PreparedPage> &out, Budget &budget)
        : m_page(page), m_dataSet(dataSet), m_evaluator(dataSet), m_out(out), m_budget(budget)
    {
        for (const MasterDataBand &band : page.Bands)
            for (const auto &object : band.Objects)
                if (const auto *picture = dynamic_cast<const PictureObject *>(object.get()))
                    m_pictures.push_back(picture->Transparent ? withoutWhite(picture->Picture) : picture->Picture);
    }

    void build()
    {
        newPage();
        std::size_t pictureIndex = 0;
        for (const MasterDataBand &band : m_page.Bands) {
            m_bandPictures = pictureIndex;
            for (const auto &object : band.Objects)
                if (dynamic_cast<const PictureObject *>(object.get()))
                    ++pictureIndex;
            if (isBound(band, m_dataSet)) {
                for (m_dataSet->First(); !m_dataSet->Eof(); m_dataSet->Next())
                    place(band);
            } else {
                for (int i = 0; i < band.RowCount; ++i)
                    place(band);
            }
        }
    }

private:
    void newPage()
    {
        m_budget.page(m_out.size() + 1);
        PreparedPage page;
        page.width = m_page.PaperWidth;
        page.height = m_page.PaperHeight;
        page.color = m_page.Color;
        page.backPicture = m_page.BackPicture;
        page.backPictureVisible = m_page.BackPictureVisible;
        page.backPicturePrintable = m_page.BackPicturePrintable;
        m_out.push_back(std::move(page));
        m_column = 0;
        m_y = m_page.TopMargin;
        m_columnUsed = false;
    }

    void place(const MasterDataBand &band)
    {
        const double bottom = m_page.PaperHeight - m_page.BottomMargin;
        if (m_columnUsed && m_y + band.Height > bottom + kEpsilon) {
            ++m_column;
            m_y = m_page.TopMargin;
            m_columnUsed = false;
            if (m_column >= std::max(m_page.Columns(), 1))
                newPage();
        }
        m_budget.objects(1 + qint64(band.Objects.size()));
        const QPointF origin(m_page.LeftMargin + m_page.columnLeft(m_column), m_y);
        emitBand(band, origin);
        m_y += band.Height;
        m_columnUsed = true;
    }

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

    StyledText fittedFor(const TextObject &text, const StyledText &styled, double height)
    {
        LastFit &last = m_lastFits[&text];
        if (last.height != height || last.text.text != styled.text || last.text.runs != styled.runs)
            last = {styled, height, fitInto(text, styled, height).text};
        return last.fitted;
    }

    void emitBand(const MasterDataBand &band, const QPointF &origin)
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
                m_budget.text(text->Name, texts[i].text.size(), text->Stretch == StretchMode::ActualHeight);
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

        PreparedPage &page = m_out.back();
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
                t.text = fittedFor(*text, texts[i], rect.height());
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
            const TextBlock block(texts[s], text.Font, text.HorzAlign, text.WordWrap,
                units::fromMm(text.Width - 2 * text.GapX), units::fromMm(text.LineSpacing));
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
    std::vector<PreparedPage> &m_out;
    Budget &m_budget;
    std::vector<QImage> m_pictures;
    // The last text each object was fitted with and what it gave: labels repeat most
    // of their texts (titles, the stamp field, descriptions), and fitting lays out.
    struct LastFit
    {
        StyledText text;
        double height = 0;
        StyledText fitted;
    };
    QHash<const TextObject *, LastFit> m_lastFits;
    std::size_t m_bandPictures = 0;
    int m_column = 0;
    double m_y = 0;
    bool m_columnUsed = false;
};

} // namespace

std::vector<PreparedPage> ReportEngine::prepare(const ReportTemplate &report, ReportDataSet *dataSet)
{
    // The rows a template asks for are known beforehand: too many fail at once.
    Budget budget;
    Budget rows;
    for (const ReportPage &page : report.Pages)
        for (const MasterDataBand &band : page.Bands)
            if (!isBound(band, dataSet))
                rows.objects(qint64(band.RowCount) * (1 + qint64(band.Objects.size())));
    std::vector<PreparedPage> pages;
    for (const ReportPage &page : report.Pages)
        PageBuilder(page, dataSet, pages, budget).build();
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
