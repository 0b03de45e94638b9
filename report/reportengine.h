#pragma once

#include "core/exception.h"
#include "report/preparedpage.h"

#include <QImage>
#include <QSizeF>

#include <functional>
#include <memory>
#include <vector>

class ReportDataSet;
class ReportTemplate;

// Lays a template out over the records of the data set. Every template page gives
// at least one prepared page. A master-data band bound to the data set (by its user
// name) prints once per record; the bands fill the first column from top to
// bottom, then the next column, then a new page. A band bound to nothing prints
// RowCount times. Texts that stretch grow within their band and move the objects
// below them down; what would pass the band's foot is cut off there.
//
// Bands keep their height, so where every band falls is known from the number of
// records alone: the plan of the pages is made by counting the records, reading no
// field, and each page is made when it is asked for, from its own records. A print
// of any size thus takes the memory of one page.
//
// What passes a limit of templatelimits.h raises ReportTooLargeError saying which:
// the pages and objects of the whole print and of each page when planning; the
// length of texts when the page holding them is made, and the characters of the
// whole print while pages are made one after another.
class PreparedReport
{
public:
    // Keeps a copy of the template; reads the data set's records when pages are
    // made (the data set must stay, and its cursor be moved by no one else).
    PreparedReport(const ReportTemplate &report, ReportDataSet *dataSet);
    ~PreparedReport();
    PreparedReport(const PreparedReport &) = delete;
    PreparedReport &operator=(const PreparedReport &) = delete;

    int pageCount() const { return static_cast<int>(m_starts.size()); }
    // Paper of page `index` (mm), known without making it.
    QSizeF pageSize(int index) const;
    // Makes page `index` (0 <= index < pageCount()).
    PreparedPage page(int index) const;
    // Makes pages `from` to `to` one after another, handing each to `take` before
    // the next is made.
    void makePages(int from, int to, const std::function<void(int index, const PreparedPage &page)> &take) const;

    struct Start
    {
        int page = 0; // template page
        int band = 0; // first band placed on the page
        qint64 row = 0; // its record or row
    };

private:
    std::unique_ptr<const ReportTemplate> m_template;
    ReportDataSet *m_dataSet;
    qint64 m_records = 0;
    std::vector<Start> m_starts;
    std::vector<std::vector<QImage>> m_pictures; // of each template page, made once
    mutable qint64 m_cursorRow = -1; // where making pages left the cursor
};

class ReportEngine
{
public:
    // Every page made at once: for small reports (the designer's view).
    static std::vector<PreparedPage> prepare(const ReportTemplate &report, ReportDataSet *dataSet);
};

class ReportTooLargeError : public Exception
{
public:
    using Exception::Exception;
};
