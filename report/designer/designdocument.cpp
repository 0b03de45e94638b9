/*
 * Holds the template being edited, which of its pages is shown, and a selection that is either
 * some objects of that page or one band, never both. Every edit runs through change(): the edit is
 * applied to a copy of the content, check() validates the copy, and the before and after copies go
 * to m_undo as a SnapshotCommand. That command's undo and redo both call restore(), which replaces
 * the content, drops selected names that no longer exist, and emits contentChanged and
 * selectionChanged. Free helpers find objects by case-insensitive name and shrink loaded pictures
 * to a pixel budget.
 */
#include "report/designer/designdocument.h"

#include "core/exception.h"
#include "report/barcodeobject.h"
#include "report/pictureobject.h"
#include "report/templatelimits.h"
#include "report/textobject.h"

#include <QImageReader>
#include <QLocale>
#include <QSet>

#include <cmath>

// One undo step: the content and selection before and after a change. Templates are
// values and their pictures are shared, so a whole copy is cheap and makes every
// change undoable the same way.
class SnapshotCommand : public QUndoCommand
{
public:
    SnapshotCommand(DesignDocument &document, const QString &text, ReportTemplate before, ReportTemplate after,
        QStringList selectionBefore, QStringList selectionAfter, QString bandBefore, QString bandAfter)
        : QUndoCommand(text), m_document(document), m_before(std::move(before)), m_after(std::move(after)),
          m_selectionBefore(std::move(selectionBefore)), m_selectionAfter(std::move(selectionAfter)),
          m_bandBefore(std::move(bandBefore)), m_bandAfter(std::move(bandAfter))
    { }

    // Undo and redo put back the selected objects and the selected band along with the content, so
    // the selection follows the step.
    void undo() override { m_document.restore(m_before, m_selectionBefore, m_bandBefore); }
    void redo() override { m_document.restore(m_after, m_selectionAfter, m_bandAfter); }

private:
    // Held by reference, so the document must outlive every command on its undo stack.
    DesignDocument &m_document;
    ReportTemplate m_before;
    ReportTemplate m_after;
    QStringList m_selectionBefore;
    QStringList m_selectionAfter;
    QString m_bandBefore;
    QString m_bandAfter;
};

namespace {

// Every name lookup here uses this comparison, so "Text1" and "text1" refer to the same object.
bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Two decimals with a decimal comma for the error messages, e.g. 12.5 gives "12,50".
QString mm(double value) { return QLocale(QLocale::Polish).toString(value, 'f', 2); }

} // namespace

ReportObject *findObject(ReportPage &page, const QString &name)
{
    // Casting away const is sound because the page passed in is itself non-const.
    return const_cast<ReportObject *>(findObject(std::as_const(page), name));
}

// Scans the bands in page order and returns the first match, or null when no object has that name.
const ReportObject *findObject(const ReportPage &page, const QString &name)
{
    for (const MasterDataBand &band : page.Bands)
        for (const auto &object : band.Objects)
            if (sameName(object->Name, name))
                return object.get();
    return nullptr;
}

QString objectKindName(const ReportObject &object)
{
    if (dynamic_cast<const TextObject *>(&object))
        return QStringLiteral("Tekst");
    if (dynamic_cast<const PictureObject *>(&object))
        return QStringLiteral("Obraz");
    // Any object that is neither text nor picture is reported under this third name.
    return QStringLiteral("Kod kreskowy");
}

DesignDocument::DesignDocument(ReportTemplate content, QObject *parent) : QObject(parent), m_content(std::move(content))
{ }

void DesignDocument::setPageIndex(int index)
{
    // Out-of-range indexes and the page already shown are ignored, so no signals fire.
    if (index < 0 || index >= static_cast<int>(m_content.Pages.size()) || index == m_page)
        return;
    // The selection is cleared because its names belong to the previous page.
    m_page = index;
    m_selection.clear();
    m_band.clear();
    emit contentChanged();
    emit selectionChanged();
}

const ReportPage *DesignDocument::page() const
{
    // Null when m_page is out of range, e.g. for a template with no pages; callers below all check
    // for it.
    if (m_page < 0 || m_page >= static_cast<int>(m_content.Pages.size()))
        return nullptr;
    return &m_content.Pages[static_cast<std::size_t>(m_page)];
}

void DesignDocument::setSelection(QStringList names)
{
    // Drops names with no object on the shown page and case-insensitive repeats, and stores each
    // name as the template spells it: ["text1", "Text1", "gone"] with an object Text1 gives
    // ["Text1"].
    QStringList kept;
    for (const QString &name : names)
        if (object(name) && !kept.contains(name, Qt::CaseInsensitive))
            kept.append(object(name)->Name);
    // Emits nothing when the objects are unchanged and no band was selected; otherwise the band
    // selection is cleared in favour of the objects.
    if (kept == m_selection && m_band.isEmpty())
        return;
    m_selection = kept;
    m_band.clear();
    emit selectionChanged();
}

void DesignDocument::selectBand(const QString &name)
{
    const MasterDataBand *b = band(name);
    // An unknown or empty name leaves no band selected while still clearing the objects.
    const QString bandName = b ? b->Name : QString();
    if (m_selection.isEmpty() && bandName == m_band)
        return;
    m_selection.clear();
    m_band = bandName;
    emit selectionChanged();
}

const ReportObject *DesignDocument::object(const QString &name) const
{
    const ReportPage *p = page();
    return p ? findObject(*p, name) : nullptr;
}

const MasterDataBand *DesignDocument::bandOf(const QString &objectName) const
{
    const ReportPage *p = page();
    if (!p)
        return nullptr;
    for (const MasterDataBand &b : p->Bands)
        for (const auto &o : b.Objects)
            if (sameName(o->Name, objectName))
                return &b;
    return nullptr;
}

const MasterDataBand *DesignDocument::band(const QString &name) const
{
    const ReportPage *p = page();
    if (!p || name.isEmpty())
        return nullptr;
    for (const MasterDataBand &b : p->Bands)
        if (sameName(b.Name, name))
            return &b;
    return nullptr;
}

std::vector<const ReportObject *> DesignDocument::selectedObjects() const
{
    std::vector<const ReportObject *> objects;
    for (const QString &name : m_selection)
        if (const ReportObject *o = object(name))
            objects.push_back(o);
    return objects;
}

// Bands stack from the top margin: with a top margin of 10 mm and bands of 20 and 15 mm, the third
// band starts at 45 mm. The match is by address, so b must be a band of the shown page; any other
// band gets the sum of all band heights.
QPointF DesignDocument::bandOrigin(const MasterDataBand &b) const
{
    const ReportPage *p = page();
    if (!p)
        return {};
    double y = p->TopMargin;
    for (const MasterDataBand &other : p->Bands) {
        if (&other == &b)
            break;
        y += other.Height;
    }
    return QPointF(p->LeftMargin + p->columnLeft(0), y);
}

QStringList DesignDocument::objectsOutsideTheirBand() const
{
    QStringList outside;
    const ReportPage *p = page();
    if (!p)
        return outside;
    // Below a hundredth of a millimetre is the rounding of stored positions, not a fault.
    constexpr double kTolerance = 0.01;
    // Objects are checked against the band width and their own band's height, in band coordinates.
    const double width = p->bandWidth();
    for (const MasterDataBand &band : p->Bands)
        for (const auto &o : band.Objects)
            if (o->Left < -kTolerance || o->Top < -kTolerance || o->Left + o->Width > width + kTolerance
                || o->Top + o->Height > band.Height + kTolerance)
                outside.append(o->Name);
    return outside;
}

MasterDataBand *DesignDocument::mutableBandOf(ReportTemplate &content, const QString &objectName) const
{
    // Indexes content with m_page unchecked, so content must contain the shown page.
    for (MasterDataBand &b : content.Pages[static_cast<std::size_t>(m_page)].Bands)
        for (const auto &o : b.Objects)
            if (sameName(o->Name, objectName))
                return &b;
    return nullptr;
}

void DesignDocument::change(const QString &text, const std::function<void(ReportTemplate &)> &edit)
{
    change(text, edit, m_selection);
}

void DesignDocument::change(
    const QString &text, const std::function<void(ReportTemplate &)> &edit, QStringList selectionAfter)
{
    // The edit works on a copy: if it or check() throws, m_content and the undo stack stay as they
    // were.
    ReportTemplate after = m_content;
    edit(after);
    // Passing the current content lets objects whose position and size are unchanged keep an
    // off-page position.
    check(after, &m_content);
    // Keep only names that still exist, spelt as they are now.
    QStringList kept;
    // Guards against an edit that removed the shown page; then nothing stays selected.
    if (m_page < static_cast<int>(after.Pages.size()))
        for (const QString &name : selectionAfter)
            if (const ReportObject *o = findObject(after.Pages[static_cast<std::size_t>(m_page)], name))
                kept.append(o->Name);
    // The band stays selected only when the step leaves no objects selected, keeping the two kinds
    // of selection apart.
    const QString bandAfter = kept.isEmpty() ? m_band : QString();
    m_undo.push(new SnapshotCommand(*this, text, m_content, std::move(after), m_selection, kept, m_band, bandAfter));
}

void DesignDocument::changeSelected(const QString &text, const std::function<void(ReportObject &)> &edit)
{
    const QStringList names = m_selection;
    // With nothing selected no undo step is made.
    if (names.isEmpty())
        return;
    change(text, [&](ReportTemplate &content) {
        ReportPage &p = content.Pages[static_cast<std::size_t>(m_page)];
        // Names are looked up again in the copy; a selected name not found there is skipped.
        for (const QString &name : names)
            if (ReportObject *o = findObject(p, name))
                edit(*o);
    });
}

QString DesignDocument::freeName(const QString &prefix) const
{
    // Tries numbers from 1 upwards against every component of the whole template: with Tekst1 and
    // Tekst2 taken, prefix "Tekst" gives Tekst3.
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!m_content.findComponent(name))
            return name;
    }
}

void DesignDocument::restore(const ReportTemplate &content, const QStringList &selection, const QString &band)
{
    m_content = content;
    // The page shown may have changed since the step was made.
    m_selection.clear();
    for (const QString &name : selection)
        if (object(name))
            m_selection.append(name);
    // The band is kept only if the page now shown has a band of that name.
    m_band = this->band(band) ? band : QString();
    emit contentChanged();
    emit selectionChanged();
}

QImage pictureForTemplate(const QImage &image)
{
    // A label's picture is a few centimetres wide: 2 million pixels print it sharp at
    // any printer's resolution, keep the file small, and leave room in the template's
    // pixel limit for several pictures.
    constexpr qint64 kPicturePixels = 2 * 1024 * 1024;
    const qint64 pixels = qint64(image.width()) * image.height();
    if (pixels <= kPicturePixels)
        return image;
    // Scaling both sides by the square root brings the area just under the budget: 4000×3000 (12
    // million) gives a scale of about 0.418 and 1672×1254, about 2.1 million. The max with 1 keeps
    // a very thin image from losing a side entirely.
    const double scale = std::sqrt(static_cast<double>(kPicturePixels) / static_cast<double>(pixels));
    return image.scaled(std::max(1, static_cast<int>(image.width() * scale)),
        std::max(1, static_cast<int>(image.height() * scale)), Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

TemplatePicture readPictureForTemplate(const QString &file)
{
    QImageReader reader(file);
    // Applies the orientation stored in the file, so a photo taken sideways is turned upright
    // before it is measured.
    reader.setAutoTransform(true);
    TemplatePicture picture {pictureForTemplate(reader.read()), QString()};
    // A failed read yields a null image, which pictureForTemplate returns unchanged, so the
    // reader's own message explains the failure.
    if (picture.image.isNull())
        picture.error = reader.errorString();
    return picture;
}

// Throws an Exception at the first breach: overlong texts while counting, then the component
// count, then the total pixels, then names, band heights, object sizes and positions.
void DesignDocument::check(const ReportTemplate &content, const ReportTemplate *before)
{
    using namespace templatelimits;
    const auto length = [](const QString &text, const QString &owner) {
        if (text.size() > kMaxTextLength)
            throw Exception(QStringLiteral("Tekst obiektu „%1” jest za długi: %2 znaków, najwyżej %3")
                                .arg(owner.left(40))
                                .arg(text.size())
                                .arg(kMaxTextLength));
    };
    qint64 pixels = qint64(content.Settings.Picture.width()) * content.Settings.Picture.height();
    int components = 0;
    for (const ReportPage &p : content.Pages) {
        pixels += qint64(p.BackPicture.width()) * p.BackPicture.height();
        // Each page counts once, plus its bands and, below, their objects.
        components += 1 + static_cast<int>(p.Bands.size());
        for (const MasterDataBand &b : p.Bands) {
            components += static_cast<int>(b.Objects.size());
            for (const auto &o : b.Objects) {
                length(o->Name, o->Name);
                if (const auto *t = dynamic_cast<const TextObject *>(o.get())) {
                    length(t->Text, o->Name);
                    length(t->Font.Name, o->Name);
                } else if (const auto *bar = dynamic_cast<const BarCodeObject *>(o.get())) {
                    length(bar->Expression, o->Name);
                    length(bar->Text, o->Name);
                    length(bar->Font.Name, o->Name);
                } else if (const auto *pic = dynamic_cast<const PictureObject *>(o.get())) {
                    pixels += qint64(pic->Picture.width()) * pic->Picture.height();
                }
            }
        }
    }
    if (components > kMaxComponents)
        throw Exception(
            QStringLiteral("Szablon może mieć najwyżej %1 stron, pasm i obiektów razem").arg(kMaxComponents));
    if (pixels > kMaxPicturePixels)
        throw Exception(
            QStringLiteral("Obrazy szablonu mają razem za dużo pikseli (%1 mln, najwyżej %2 mln); "
                           "usuń któryś obraz albo wczytaj mniejszy")
                .arg(QLocale(QLocale::Polish).toString(static_cast<double>(pixels) / 1e6, 'f', 1))
                .arg(QLocale(QLocale::Polish).toString(static_cast<double>(kMaxPicturePixels) / 1e6, 'f', 1)));
    // Names are unique across pages, bands and objects of all pages, compared case-folded, so
    // "Pasek" and "PASEK" clash.
    QSet<QString> names;
    const auto unique = [&names](const QString &name) {
        if (name.trimmed().isEmpty())
            throw Exception(QStringLiteral("Nazwa obiektu nie może być pusta"));
        const QString key = name.toCaseFolded();
        if (names.contains(key))
            throw Exception(QStringLiteral("Nazwa „%1” jest już używana przez inny element szablonu; "
                                           "każdy obiekt musi mieć własną nazwę")
                                .arg(name));
        names.insert(key);
    };
    for (const ReportPage &p : content.Pages) {
        unique(p.Name);
        double y = p.TopMargin;
        const double x = p.LeftMargin + p.columnLeft(0);
        for (const MasterDataBand &b : p.Bands) {
            unique(b.Name);
            // Written as !(Height > 0) so a NaN height is rejected too.
            if (!(b.Height > 0) || b.Height > 100000)
                throw Exception(QStringLiteral("Wysokość pasma „%1” musi być większa od zera (podano %2 mm)")
                                    .arg(b.Name, mm(b.Height)));
            for (const auto &o : b.Objects) {
                unique(o->Name);
                // isfinite rejects NaN and infinity, which the comparisons with zero alone would
                // let through.
                if (!std::isfinite(o->Width) || !std::isfinite(o->Height) || o->Width < 0 || o->Height < 0)
                    throw Exception(QStringLiteral("Obiekt „%1” nie może mieć ujemnej szerokości ani wysokości "
                                                   "(podano %2 × %3 mm)")
                                        .arg(o->Name, mm(o->Width), mm(o->Height)));
                if (o->Width > 100000 || o->Height > 100000)
                    throw Exception(QStringLiteral("Obiekt „%1” jest za duży (podano %2 × %3 mm)")
                                        .arg(o->Name, mm(o->Width), mm(o->Height)));
                // A template may come with an object off its page; only what is moved
                // or added now has to lie on it.
                if (before) {
                    // Matched by name, so a renamed object counts as new and has to lie on the
                    // page.
                    const auto *old = dynamic_cast<const ReportObject *>(before->findComponent(o->Name));
                    if (old && old->Left == o->Left && old->Top == o->Top && old->Width == o->Width
                        && old->Height == o->Height)
                        continue;
                }
                // The object's top-left corner on the paper, built as bandOrigin builds it:
                // margins, the first column's left and the heights of the bands above. Only that
                // corner is checked against the paper size.
                const double left = x + o->Left;
                const double top = y + o->Top;
                const double tolerance = 1e-6;
                if (!std::isfinite(left) || !std::isfinite(top) || left < -tolerance || top < -tolerance
                    || left > p.PaperWidth + tolerance || top > p.PaperHeight + tolerance)
                    throw Exception(QStringLiteral("Obiekt „%1” znalazłby się poza stroną (lewa krawędź %2 mm, "
                                                   "górna %3 mm od brzegu pasma); strona ma %4 × %5 mm")
                                        .arg(o->Name, mm(o->Left), mm(o->Top), mm(p.PaperWidth), mm(p.PaperHeight)));
            }
            // Advances to the next band's top whether or not its objects were skipped.
            y += b.Height;
        }
    }
}
