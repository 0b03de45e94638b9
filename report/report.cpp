#include "report/report.h"

#include "core/exception.h"
#include "report/pagerenderer.h"
#include "report/reportengine.h"
#include "report/templatefile.h"

#include <QFileInfo>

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
    ReportTemplate loaded = templatefile::load(fileName);
    m_template = std::move(loaded);
    m_fileName = fileName;
    return true;
}

void Report::SaveToFile(const QString &fileName) const { templatefile::save(m_template, fileName); }

void Report::PrepareReport(bool clearLastReport)
{
    std::vector<PreparedPage> pages = ReportEngine::prepare(m_template, m_dataSet);
    if (clearLastReport) {
        m_pages = std::move(pages);
    } else {
        for (PreparedPage &page : pages)
            m_pages.push_back(std::move(page));
    }
}

void Report::PaintPage(int index, QPainter &painter, const QRectF &target, PaintPurpose purpose) const
{
    paintPreparedPage(painter, PreparedPageAt(index), target, purpose);
}

void Report::DesignReport(bool modal, bool mdiChild)
{
    Q_UNUSED(mdiChild);
    if (!designerSlot())
        throw Exception(QStringLiteral("Edycja szablonów wydruku jest niedostępna"));
    designerSlot()(*this, modal);
}

void Report::SetDesigner(Designer designer) { designerSlot() = std::move(designer); }
