#pragma once

#include "core/exception.h"
#include "report/reporttemplate.h"

#include <QByteArray>
#include <QString>

// Template files (.tpl): XML, format described in report/README.md.
namespace templatefile {

constexpr int kVersion = 1;

// The template as file content. Raises Exception when a text holds a character that
// XML cannot carry (a control character), naming the object.
QByteArray write(const ReportTemplate &report);
// Reads file content; raises TemplateFileError (without a file name) when it is no
// valid template.
ReportTemplate read(const QByteArray &data);

// Reads a template file. Raises TemplateFileError naming the file when it cannot
// be read or is no valid template.
ReportTemplate load(const QString &fileName);
// Writes a template file; the old file is replaced only once the new one is
// complete. Raises Exception naming the file on failure.
void save(const ReportTemplate &report, const QString &fileName);
// The same for file content made by write().
void saveContent(const QByteArray &data, const QString &fileName);

} // namespace templatefile

// A template file that cannot be read or is malformed: what is wrong, and where
// (line and column from 1; 0 when it concerns the whole file).
class TemplateFileError : public Exception
{
public:
    TemplateFileError(QString fileName, qint64 line, qint64 column, QString reason);

    const QString &fileName() const { return m_fileName; }
    qint64 line() const { return m_line; }
    qint64 column() const { return m_column; }
    const QString &reason() const { return m_reason; }

private:
    QString m_fileName;
    qint64 m_line;
    qint64 m_column;
    QString m_reason;
};
