/*
 * Turns the designer's editing commands into edits of its DesignDocument. Each command first reads
 * the selection, page and names it needs from the document. It then gives DesignDocument::change,
 * or changeSelected, a lambda that edits a copy of the template; the document checks that copy and
 * keeps it as one undo step, and a throw from the lambda leaves the template as it was. New
 * objects go to the band chosen by targetBand, placed under the primary selected object when they
 * fit there. Copy and paste move objects as a small template written and read by templatefile, and
 * paste renames copies so that names stay unique.
 */
#include "report/designer/designedits.h"

#include "core/exception.h"
#include "report/barcodeobject.h"
#include "report/designer/designdocument.h"
#include "report/pictureobject.h"
#include "report/templatefile.h"
#include "report/textobject.h"

#include <array>
#include <cmath>

namespace {

// Looks up the band by its exact name, letter case included, on the given page of the template
// being edited; `page` must be a valid index into t.Pages. A throw here makes change() refuse the
// whole edit with this message.
MasterDataBand *bandNamed(ReportTemplate &t, int page, const QString &name)
{
    for (MasterDataBand &b : t.Pages[static_cast<std::size_t>(page)].Bands)
        if (b.Name == name)
            return &b;
    throw Exception(QStringLiteral("Pasmo „%1” nie istnieje").arg(name));
}

// The name a copy gets: the original's without its trailing number, numbered anew.
QString namePrefix(const QString &name)
{
    // Strips trailing digits: "Memo12" gives "Memo". A name made only of digits, such as "123",
    // leaves nothing, so the stem falls back to "Obiekt".
    qsizetype end = name.size();
    while (end > 0 && name.at(end - 1).isDigit())
        --end;
    return end == 0 ? QStringLiteral("Obiekt") : name.left(end);
}

// Rounds to 1/10000 mm so that results such as a centre minus half a width carry no long
// fractions: 10.123456 becomes 10.1235.
double tidy(double mm) { return std::round(mm * 10000) / 10000; }

} // namespace

DesignEdits::DesignEdits(
    DesignDocument &document, ReportFont defaultFont, double textGapX, QString dataSetName, QStringList aliases)
    : m_document(document), m_defaultFont(std::move(defaultFont)), m_textGapX(textGapX), m_dataSetName(std::move(dataSetName)),
      m_aliases(std::move(aliases))
{ }

QString DesignEdits::targetBand() const
{
    // Only the primary (first) selected object decides. When bandOf finds no band for it, the
    // selected band is tried next.
    if (!m_document.selection().isEmpty())
        if (const MasterDataBand *b = m_document.bandOf(m_document.selection().first()))
            return b->Name;
    if (!m_document.selectedBand().isEmpty())
        return m_document.selectedBand();
    const ReportPage *page = m_document.page();
    // No page, or a page without bands, gives an empty name; every insert command returns on an
    // empty name and does nothing.
    return page && !page->Bands.empty() ? page->Bands.front().Name : QString();
}

QPointF DesignEdits::insertPlace(double height) const
{
    // Below the selected object when there is room, else at the band's top left.
    const MasterDataBand *band = m_document.band(targetBand());
    // An empty target name finds no band and gives the origin.
    if (!band)
        return {};
    const auto selected = m_document.selectedObjects();
    if (!selected.empty()) {
        const ReportObject *o = selected.front();
        // Only the primary object counts, and only its bottom edge is tested. In a 30 mm band,
        // with the object at Top 10 and Height 5, a 5 mm text goes to (Left, 15). With the object
        // at Top 22, the text would end at 32 mm, so it goes to (0, 0) instead.
        if (o->Top + o->Height + height <= band->Height)
            return QPointF(o->Left, o->Top + o->Height);
    }
    return QPointF(0, 0);
}

void DesignEdits::insertText()
{
    const QString band = targetBand();
    if (band.isEmpty())
        return;
    // The name is chosen before change() so that the same name can be passed as the selection
    // after the edit.
    const QString name = m_document.freeName(QStringLiteral("Memo"));
    const double bandWidth = m_document.page()->bandWidth();
    // The width is 50 mm, narrowed to the band width when that width is positive: on a 38 mm band
    // the text is 38 mm wide.
    const double width = bandWidth > 0 ? std::min(50.0, bandWidth) : 50.0;
    const double height = 5;
    const QPointF at = insertPlace(height);
    m_document.change(QStringLiteral("Wstawienie tekstu"),
        [&](ReportTemplate &t) {
            // The lambda captures the locals by reference; change() applies it to its copy of the
            // template before insertText returns.
            auto &text = bandNamed(t, m_document.pageIndex(), band)->add<TextObject>(name);
            text.Left = at.x();
            text.Top = at.y();
            text.Width = width;
            text.Height = height;
            text.Font = m_defaultFont;
            // The program's own texts' inner gap, so that the left edges line up.
            text.GapX = m_textGapX;
            text.Text = QStringLiteral("Tekst");
        },
        {name});
}

void DesignEdits::insertPicture(const QImage &image)
{
    const QString band = targetBand();
    if (band.isEmpty() || image.isNull())
        return;
    const QString name = m_document.freeName(QStringLiteral("Picture"));
    const MasterDataBand *b = m_document.band(band);
    // 20 mm wide with the picture's proportions, no higher than the band.
    double width = 20;
    // The width is 20 mm and the height follows the pixel ratio; max(1, …) keeps a zero dimension
    // from dividing by zero. A 400×300 image gives 20 × 15 mm. In a 10 mm band the height is
    // capped at 10 and the width becomes 13.33 mm.
    double height = width * image.height() / std::max(1, image.width());
    if (b && height > b->Height) {
        height = b->Height;
        width = height * image.width() / std::max(1, image.height());
    }
    const QPointF at = insertPlace(height);
    m_document.change(QStringLiteral("Wstawienie obrazu"),
        [&](ReportTemplate &t) {
            auto &picture = bandNamed(t, m_document.pageIndex(), band)->add<PictureObject>(name);
            picture.Left = at.x();
            picture.Top = at.y();
            // Sizes are rounded to hundredths of a millimetre. The place came from insertPlace,
            // which tested the unrounded height.
            picture.Width = std::round(width * 100) / 100;
            picture.Height = std::round(height * 100) / 100;
            picture.Picture = image;
        },
        {name});
}

void DesignEdits::insertBarCode()
{
    const QString band = targetBand();
    if (band.isEmpty())
        return;
    const QString name = m_document.freeName(QStringLiteral("BarCode"));
    // 12 mm matches the Height given to the bar code below, so the room test fits the object that
    // is made.
    const QPointF at = insertPlace(12);
    QString expression;
    // "Numer" is matched without letter case, and the expression then uses "Numer" as written
    // here. Otherwise the first alias is used; with no aliases the expression stays empty. For
    // data set "dane" and aliases {"Kod"}, the expression is <dane."Kod">.
    if (m_aliases.contains(QStringLiteral("Numer"), Qt::CaseInsensitive))
        expression = QStringLiteral("<%1.\"Numer\">").arg(m_dataSetName);
    else if (!m_aliases.isEmpty())
        expression = QStringLiteral("<%1.\"%2\">").arg(m_dataSetName, m_aliases.first());
    m_document.change(QStringLiteral("Wstawienie kodu kreskowego"),
        [&](ReportTemplate &t) {
            auto &bar = bandNamed(t, m_document.pageIndex(), band)->add<BarCodeObject>(name);
            bar.Left = at.x();
            bar.Top = at.y();
            bar.Width = 40;
            bar.Height = 12;
            bar.Expression = expression;
            bar.Text = QStringLiteral("12345678");
            bar.Font = m_defaultFont;
        },
        {name});
}

void DesignEdits::align(Align how)
{
    const auto selected = m_document.selectedObjects();
    // Fewer than two selected objects leave nothing to align to.
    if (selected.size() < 2)
        return;
    // The reference is the primary object's rectangle taken before the edit. That object also gets
    // the edit, which leaves it where it was, apart from tidy's rounding.
    const QRectF first = selected.front()->rect();
    const QString text = how == Align::Width ? QStringLiteral("Ta sama szerokość")
        : how == Align::Height               ? QStringLiteral("Ta sama wysokość")
                                             : QStringLiteral("Wyrównanie");
    m_document.changeSelected(text, [&](ReportObject &o) {
        switch (how) {
        case Align::Left:
            o.Left = first.left();
            break;
        case Align::Center:
            // Centring example: a reference at Left 10 and Width 30 has its centre at 25, so an
            // object 10 mm wide gets Left 20.
            o.Left = first.center().x() - o.Width / 2;
            break;
        case Align::Right:
            o.Left = first.right() - o.Width;
            break;
        case Align::Top:
            o.Top = first.top();
            break;
        case Align::Middle:
            o.Top = first.center().y() - o.Height / 2;
            break;
        case Align::Bottom:
            o.Top = first.bottom() - o.Height;
            break;
        case Align::Width:
            o.Width = first.width();
            break;
        case Align::Height:
            o.Height = first.height();
            break;
        }
        // Both coordinates are rounded for every kind, including width and height changes, where
        // the position itself does not move.
        o.Left = tidy(o.Left);
        o.Top = tidy(o.Top);
    });
}

void DesignEdits::reorder(bool toFront)
{
    const QStringList names = m_document.selection();
    if (names.isEmpty())
        return;
    m_document.change(
        toFront ? QStringLiteral("Na wierzch") : QStringLiteral("Pod spód"),
        [&](ReportTemplate &t) {
            // Painted in their order: the last lies on top.
            for (MasterDataBand &band : t.Pages[static_cast<std::size_t>(m_document.pageIndex())].Bands) {
                // On every band of the shown page, objects split into selected and others, each
                // group keeping its own order. The list is rebuilt with the selected ones last
                // (front) or first (back).
                std::vector<std::unique_ptr<ReportObject>> moved, kept;
                for (auto &o : band.Objects)
                    (names.contains(o->Name) ? moved : kept).push_back(std::move(o));
                // The moves leave null pointers behind, so the list is emptied before it is
                // refilled.
                band.Objects.clear();
                // An array of two group pointers chooses the order in which the groups are
                // appended, without copying the groups.
                for (auto *part : toFront ? std::array {&kept, &moved} : std::array {&moved, &kept})
                    for (auto &o : *part)
                        band.Objects.push_back(std::move(o));
            }
        },
        names);
}

void DesignEdits::deleteSelection()
{
    const QStringList names = m_document.selection();
    if (names.isEmpty())
        return;
    m_document.change(QStringLiteral("Usunięcie"),
        [&](ReportTemplate &t) {
            for (MasterDataBand &band : t.Pages[static_cast<std::size_t>(m_document.pageIndex())].Bands)
                std::erase_if(band.Objects, [&](const auto &o) { return names.contains(o->Name); });
        },
        {});
}

QByteArray DesignEdits::copySelection() const
{
    const auto selected = m_document.selectedObjects();
    if (selected.empty() || !m_document.page())
        return {};
    // The clip is a one-page, one-band template carrying the shown page's paper size.
    ReportTemplate clip;
    ReportPage &page = clip.addPage(QStringLiteral("Schowek"));
    page.PaperWidth = m_document.page()->PaperWidth;
    page.PaperHeight = m_document.page()->PaperHeight;
    MasterDataBand &band = page.addBand(QStringLiteral("SchowekPasmo"));
    // The band is made 100000 mm high, so that no copied object reaches past it, whatever band it
    // came from.
    band.Height = 100000;
    for (const ReportObject *o : selected)
        band.Objects.push_back(o->clone());
    // The clip is written by the same writer as template files, so paste() reads it back with
    // templatefile::read.
    return templatefile::write(clip);
}

void DesignEdits::paste(const QByteArray &content, int nth)
{
    const QString band = targetBand();
    if (band.isEmpty() || content.isEmpty())
        return;
    ReportTemplate clip;
    // Clipboard data that the template reader rejects is dropped without a message.
    try {
        clip = templatefile::read(content);
    } catch (const Exception &) {
        return; // not ours after all
    }
    // Only the first band of the first page is read; copySelection puts the objects there.
    if (clip.Pages.empty() || clip.Pages.front().Bands.empty())
        return;
    // Copies get names of their own: the original's, or its stem numbered anew.
    QStringList pasted;
    // A name counts as taken when the document already holds it, or when an earlier object of this
    // same paste received it. Comparison with the pasted names ignores letter case.
    const auto taken = [this, &pasted](const QString &name) {
        return m_document.content().findComponent(name) != nullptr || pasted.contains(name, Qt::CaseInsensitive);
    };
    for (auto &o : clip.Pages.front().Bands.front().Objects) {
        QString name = o->Name;
        // Example: pasting "Memo2" while Memo1 and Memo2 exist tries Memo1, then Memo2, then
        // settles on Memo3.
        for (int n = 1; taken(name); ++n)
            name = namePrefix(o->Name) + QString::number(n);
        o->Name = name;
        pasted.append(name);
    }
    // Copies do not hide each other: each paste lands a little further.
    const double offset = 2.0 * nth;
    m_document.change(
        QStringLiteral("Wklejenie"),
        [&](ReportTemplate &t) {
            // The band is looked up again inside the edit, because the pointer must belong to the
            // template being changed, not to the document's current content.
            MasterDataBand *target = bandNamed(t, m_document.pageIndex(), band);
            const ReportPage &page = t.Pages[static_cast<std::size_t>(m_document.pageIndex())];
            for (const auto &o : clip.Pages.front().Bands.front().Objects) {
                // Each object is cloned again, so the clip's objects stay as they were read and
                // the edited template owns its own copies.
                std::unique_ptr<ReportObject> copy = o->clone();
                // Each axis shifts only when the copy still fits. With a band width of 80, a 30 mm
                // wide copy at Left 45 moves to 47 on the first paste (45 + 2 + 30 = 77). One at
                // Left 49 stays where it is (81 > 80). The vertical shift is tested against the
                // target band's height.
                if (copy->Left + offset + copy->Width <= page.bandWidth())
                    copy->Left += offset;
                if (copy->Top + offset + copy->Height <= target->Height)
                    copy->Top += offset;
                target->Objects.push_back(std::move(copy));
            }
        },
        pasted);
}
