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

namespace {

Report::Designer &designerSlot()
{
    static Report::Designer designer;
    return designer;
}

} // namespace

bool Report::LoadFromFile(const QString &fileName, bool exceptionIfNotFound)
{
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.exists() || info.isDir()) {
        if (exceptionIfNotFound)
            throw Exception(QStringLiteral("Nie znaleziono pliku szablonu wydruku „%1”").arg(fileName));
        return false;
    }
    // Taken before reading: a file written while it is read counts as changed.
    const std::optional<FileStamp> stamp = stampOf(fileName);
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

void Report::PrepareReport(bool clearLastReport)
{
    const QString action = QStringLiteral("przygotować wydruku");
    try {
        std::vector<PreparedPage> pages = ReportEngine::prepare(m_template, m_dataSet);
        if (clearLastReport) {
            m_pages = std::move(pages);
        } else {
            m_pages.reserve(m_pages.size() + pages.size());
            for (PreparedPage &page : pages)
                m_pages.push_back(std::move(page));
        }
    } catch (const ReportTooLargeError &e) {
        fail(action, e.message());
    } catch (const std::bad_alloc &) {
        fail(action, QStringLiteral("zabrakło pamięci"));
    }
}

void Report::PaintPage(int index, QPainter &painter, const QRectF &target, PaintPurpose purpose, int dotsPerInch) const
{
    try {
        paintPreparedPage(painter, PreparedPageAt(index), target, purpose, dotsPerInch);
    } catch (const std::bad_alloc &) {
        fail(QStringLiteral("narysować strony %1 wydruku").arg(index + 1), QStringLiteral("zabrakło pamięci"));
    }
}

void Report::DesignReport(bool modal, bool mdiChild)
{
    Q_UNUSED(mdiChild);
    if (!designerSlot())
        throw Exception(QStringLiteral("Edycja szablonów wydruku jest niedostępna"));
    designerSlot()(*this, modal);
}

void Report::SetDesigner(Designer designer) { designerSlot() = std::move(designer); }
