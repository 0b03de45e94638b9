/*
 * Loads template files and keeps a size-and-SHA-256 stamp of them to detect later changes. It
 * prepares pages through PreparedReport and hands them out when asked. Each PrepareReport appends
 * one PreparedReport to m_prepared, and page indices run across all of them in order. m_kept holds
 * the pages made last, up to kKeptPages of them. guarded turns limit and memory failures into
 * ReportError, and the designer is one callable shared by all reports.
 */
#include "report/report.h"

#include "core/exception.h"
#include "report/pagerenderer.h"
#include "report/reportengine.h"
#include "report/templatefile.h"
#include "report/templatelimits.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <new>
#include <stdexcept>

namespace {

// A function-local static exists on first use, so SetDesigner works whenever it is called.
Report::Designer &designerSlot()
{
    static Report::Designer designer;
    return designer;
}

} // namespace

bool Report::LoadFromFile(const QString &fileName, bool exceptionIfNotFound)
{
    const QFileInfo info(fileName);
    // An empty name, a missing path and a directory all count as not found.
    if (fileName.isEmpty() || !info.exists() || info.isDir()) {
        if (exceptionIfNotFound)
            throw Exception(QStringLiteral("Nie znaleziono pliku szablonu wydruku „%1”").arg(fileName));
        return false;
    }
    // Taken before reading: a file written while it is read counts as changed.
    const std::optional<FileStamp> stamp = stampOf(fileName);
    // The template is read into a local and moved in only after success, so a throwing load leaves
    // the report unchanged.
    ReportTemplate loaded;
    try {
        loaded = templatefile::load(fileName);
    } catch (const std::bad_alloc &) {
        throw TemplateFileError(fileName, 0, 0, QStringLiteral("zabrakło pamięci na odczytanie szablonu"));
    }
    m_template = std::move(loaded);
    m_fileName = fileName;
    m_loaded = stamp;
    return true;
}

// Returns none when the path is not a regular file or cannot be opened or read. An oversized file
// gets its size with an empty digest, so only its size is compared later.
std::optional<Report::FileStamp> Report::stampOf(const QString &fileName)
{
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A file longer than a template may be is refused when it is read: not read here.
    if (file.size() > templatelimits::kMaxFileBytes)
        return FileStamp {file.size(), {}};
    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (!digest.addData(&file))
        return std::nullopt;
    return FileStamp {file.size(), digest.result()};
}

bool Report::FileChangedSinceLoad() const
{
    // Nothing loaded, or the stamp cleared by SetFileName, counts as changed.
    if (!m_loaded)
        return true;
    // Another size tells without reading the file.
    const QFileInfo info(m_fileName);
    if (!info.isFile() || info.size() != m_loaded->size)
        return true;
    return stampOf(m_fileName) != m_loaded;
}

void Report::SaveToFile(const QString &fileName) const { templatefile::save(m_template, fileName); }

void Report::fail(const QString &action, const QString &reason) const
{
    const QString message = m_fileName.isEmpty()
        ? QStringLiteral("Nie można %1 z wbudowanego szablonu: %2").arg(action, reason)
        : QStringLiteral("Nie można %1 z szablonu „%2”: %3").arg(action, m_fileName, reason);
    throw ReportError(message, m_fileName, reason);
}

// Only limit and memory failures are turned into ReportError; other exceptions pass through
// unchanged.
void Report::guarded(const QString &action, const std::function<void()> &work) const
{
    try {
        work();
    } catch (const ReportTooLargeError &e) {
        fail(action, e.message());
    } catch (const std::bad_alloc &) {
        fail(action, QStringLiteral("zabrakło pamięci"));
    }
}

// The new part is built before old pages are cleared, so a failure inside guarded throws and
// leaves the earlier pages in place.
void Report::PrepareReport(bool clearLastReport)
{
    std::shared_ptr<const PreparedReport> prepared;
    std::shared_ptr<const PreparedPage> first;
    guarded(QStringLiteral("przygotować wydruku"), [&] {
        prepared = std::make_shared<const PreparedReport>(m_template, m_dataSet);
        // The first page at once: what most templates get wrong shows on it, before
        // anything is shown.
        if (prepared->pageCount() > 0)
            first = std::make_shared<const PreparedPage>(prepared->page(0));
    });
    if (clearLastReport)
        ClearPreparedPages();
    // This is 0 after clearing. If 3 pages were prepared before, the new first page gets index 3.
    const int firstIndex = PreparedPageCount();
    m_prepared.push_back(std::move(prepared));
    if (first)
        m_kept.emplace_back(firstIndex, std::move(first));
}

int Report::PreparedPageCount() const
{
    int count = 0;
    for (const auto &prepared : m_prepared)
        count += prepared->pageCount();
    return count;
}

// Example: with parts of 3 and 5 pages, index 4 walks past the first part (4−3=1) and becomes page
// 1 of the second part.
QSizeF Report::PreparedPageSize(int index) const
{
    for (const auto &prepared : m_prepared) {
        if (index < prepared->pageCount())
            return prepared->pageSize(index);
        index -= prepared->pageCount();
    }
    throw std::out_of_range("prepared page index");
}

void Report::ClearPreparedPages()
{
    m_kept.clear();
    m_prepared.clear();
}

const PreparedPage &Report::PreparedPageAt(int index) const
{
    for (const auto &[kept, page] : m_kept)
        if (kept == index)
            return *page;
    if (index < 0 || index >= PreparedPageCount())
        throw std::out_of_range("prepared page index");
    std::shared_ptr<const PreparedPage> made;
    ForEachPreparedPage(index, index,
        [&made](int, const PreparedPage &page) { made = std::make_shared<const PreparedPage>(page); });
    // The cache holds at most kKeptPages entries, and the oldest is dropped first. The first page
    // kept by PrepareReport counts toward this too.
    if (int(m_kept.size()) >= kKeptPages)
        m_kept.pop_front();
    m_kept.emplace_back(index, made);
    return *made;
}

void Report::ForEachPreparedPage(
    int from, int to, const std::function<void(int index, const PreparedPage &page)> &take) const
{
    guarded(QStringLiteral("przygotować wydruku"), [&] {
        int offset = 0;
        for (const auto &prepared : m_prepared) {
            const int count = prepared->pageCount();
            // Each part makes only the overlap of its pages with from–to, in local indices.
            // Example: with parts of 3 and 5 pages and a range of 2–4, part one makes page 2 and
            // part two makes its pages 0–1, handed on as 3–4.
            if (from < offset + count && to >= offset)
                prepared->makePages(std::max(from - offset, 0), std::min(to - offset, count - 1),
                    [&take, offset](int index, const PreparedPage &page) { take(offset + index, page); });
            offset += count;
        }
    });
}

void Report::PaintPage(int index, QPainter &painter, const QRectF &target, PaintPurpose purpose, int dotsPerInch) const
{
    const PreparedPage &page = PreparedPageAt(index);
    guarded(QStringLiteral("narysować strony %1 wydruku").arg(index + 1),
        [&] { paintPreparedPage(painter, page, target, purpose, dotsPerInch); });
}

void Report::DesignReport(bool modal, bool mdiChild)
{
    Q_UNUSED(mdiChild);
    // With no designer registered, an Exception is raised.
    if (!designerSlot())
        throw Exception(QStringLiteral("Edycja szablonów wydruku jest niedostępna"));
    designerSlot()(*this, modal);
}

void Report::SetDesigner(Designer designer) { designerSlot() = std::move(designer); }
