#pragma once

// Set-ups that the report kit's tests, its fuzz tests and the designer's tests share.

#include "report/reporttemplate.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <csignal>
#include <sys/resource.h>

// 100 x 100 mm with margins of 10 mm: bands 80 mm wide keep the figures round.
inline ReportPage &addSquarePage(ReportTemplate &t)
{
    ReportPage &page = t.addPage(QStringLiteral("Page1"));
    page.PaperWidth = 100;
    page.PaperHeight = 100;
    page.LeftMargin = page.TopMargin = page.RightMargin = page.BottomMargin = 10;
    return page;
}

// The bytes written, or -1 when the file cannot be opened or written; the file is closed
// on return so that the code under test reads all of it.
inline qint64 writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    return file.write(content);
}

// While it lives, no file of this process may grow past the given size, as on a full
// disk. SIGXFSZ is ignored meanwhile: otherwise writing past the limit ends the process
// instead of failing the write.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        struct sigaction ignore
        {
        };
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &m_previousAction);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        const rlimit small {bytes, m_previous.rlim_max};
        m_set = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        sigaction(SIGXFSZ, &m_previousAction, nullptr);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isSet() const { return m_set; }

private:
    struct sigaction m_previousAction
    {
    };
    rlimit m_previous {};
    bool m_set = false;
};
