#pragma once

#include "core/exception.h"
#include "report/preparedpage.h"
#include "report/reporttemplate.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PreparedReport;
class PreviewWidget;
class QPainter;
class ReportDataSet;
enum class PaintPurpose;

// A report: its template (replaced by LoadFromFile), the data set it reads, where it
// shows itself, and the pages last prepared. Failures raise Exception with a
// Polish message.
class Report
{
public:
    Report() = default;
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    // --- template --------------------------------------------------------------
    ReportTemplate &Template() { return m_template; }
    const ReportTemplate &Template() const { return m_template; }
    // Replaces the whole content (a stored template); FileName is left as it is.
    void SetTemplate(ReportTemplate content) { m_template = std::move(content); }

    // Loads a template file; its content replaces the report's whole content and
    // FileName becomes `fileName`. Returns whether the file exists: a missing file
    // raises when `exceptionIfNotFound`, else returns false. A file that cannot be
    // read or is no valid template raises, and the report stays as it was.
    bool LoadFromFile(const QString &fileName, bool exceptionIfNotFound = false);
    // Writes the template (replacing the file only once it is fully written).
    void SaveToFile(const QString &fileName) const;

    const QString &FileName() const { return m_fileName; }
    // Names the file without reading it: the content is not taken to be the file's.
    void SetFileName(const QString &fileName)
    {
        m_fileName = fileName;
        m_loaded = {};
    }
    // Whether the file of FileName is no longer as LoadFromFile read it (written since,
    // replaced or gone), or the content never came from it (SetFileName). Whoever
    // wants the file as it is on disk reads it again then.
    bool FileChangedSinceLoad() const;

    ReportPreviewOptions &PreviewOptions() { return m_template.Settings.PreviewOptions; }
    const ReportPreviewOptions &PreviewOptions() const { return m_template.Settings.PreviewOptions; }

    // Page, band or object by name (letter case ignored); null when absent.
    ReportComponent *FindComponent(const QString &name) { return m_template.findComponent(name); }
    template<class T> T *FindComponentAs(const QString &name) { return dynamic_cast<T *>(FindComponent(name)); }

    // --- data ------------------------------------------------------------------
    // The data set templates read (not owned; may be shared by several reports).
    ReportDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(ReportDataSet *dataSet) { m_dataSet = dataSet; }

    // --- preparing and painting ------------------------------------------------
    // Plans the pages over the data set's records and makes the first one; with
    // `clearLastReport` false the new pages are added after those prepared before.
    // Pages are made when they are asked for, from the records the data set holds
    // then (so it must stay bound while they are shown or printed). A report too
    // large for the limits of templatelimits.h, or one the memory cannot hold,
    // raises ReportError and leaves the pages prepared before.
    void PrepareReport(bool clearLastReport = true);
    int PreparedPageCount() const;
    // Prepared page `index`, made when it is asked for; the reference stays valid
    // until kKeptPages other pages have been asked for. Raises ReportError when the
    // page passes a limit or the memory does not suffice.
    const PreparedPage &PreparedPageAt(int index) const;
    static constexpr int kKeptPages = 8;
    // Paper of prepared page `index` in millimetres, known without making the page.
    QSizeF PreparedPageSize(int index) const;
    // Makes pages `from` to `to` one after another and hands each to `take` before
    // making the next: a print of any size holds one page. Raises ReportError as
    // PreparedPageAt does, and when the pages together pass a limit.
    void ForEachPreparedPage(int from, int to, const std::function<void(int index, const PreparedPage &page)> &take) const;
    void ClearPreparedPages();
    // Paints prepared page `index` onto `target` (device coordinates), bar codes in
    // whole dots of a device of `dotsPerInch` (0: not known, see barcodelayout.h);
    // raises ReportError as PreparedPageAt does.
    void PaintPage(int index, QPainter &painter, const QRectF &target, PaintPurpose purpose, int dotsPerInch = 0) const;

    // --- showing ---------------------------------------------------------------
    // The embedded preview that shows the report; null: the kit's modal window.
    PreviewWidget *Preview() const;
    void SetPreview(PreviewWidget *preview);

    // Prepares the report and shows it: in the embedded preview when one is set,
    // else in the kit's modal preview window, returning when it closes.
    void ShowReport(bool clearLastReport = true);

    // Opens the designer on this report (modal when `modal`). The designer is a
    // separate component that registers itself; without one this raises.
    void DesignReport(bool modal = true, bool mdiChild = false);
    using Designer = std::function<void(Report &report, bool modal)>;
    static void SetDesigner(Designer designer);

private:
    [[noreturn]] void fail(const QString &action, const QString &reason) const;
    // Runs `work`, turning a limit passed or memory running out into ReportError.
    void guarded(const QString &action, const std::function<void()> &work) const;

    ReportTemplate m_template;
    // The file's content as it was read (its size and digest); none while nothing is
    // loaded. Times of change would not do: two saves within the file system's
    // time step leave the same time.
    struct FileStamp
    {
        qint64 size = -1;
        QByteArray digest;
        friend bool operator==(const FileStamp &, const FileStamp &) = default;
    };
    static std::optional<FileStamp> stampOf(const QString &fileName);

    QString m_fileName;
    std::optional<FileStamp> m_loaded;
    ReportDataSet *m_dataSet = nullptr;
    QPointer<QObject> m_preview;
    std::vector<std::shared_ptr<const PreparedReport>> m_prepared; // each PrepareReport's pages
    mutable std::deque<std::pair<int, std::shared_ptr<const PreparedPage>>> m_kept; // pages last made
};

// Preparing or painting a report failed: which template (the file last loaded;
// empty for a stored template) and why.
class ReportError : public Exception
{
public:
    ReportError(QString message, QString fileName, QString reason)
        : Exception(std::move(message)), m_fileName(std::move(fileName)), m_reason(std::move(reason))
    { }

    const QString &fileName() const { return m_fileName; }
    const QString &reason() const { return m_reason; }

private:
    QString m_fileName;
    QString m_reason;
};
