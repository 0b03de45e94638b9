/*
 * Splits an OLE DB connection string into the four parts the layer uses and tells from the mode
 * whether to open read-only. parseConnectionString walks the string once, left to right: a key up
 * to "=", then a quoted value or everything up to the next ";". Unknown keys are skipped, and a
 * key given twice keeps its later value. A provider other than Jet or ACE makes it throw.
 */
#include "db/connectionstring.h"

#include "db/error.h"

using namespace Qt::StringLiterals;

namespace db {

bool ConnectionInfo::readOnly() const
{
    // "Read" and "Share Deny Write"-style read modes; ReadWrite and the share modes
    // that allow writing open for writing.
    const QString m = mode.simplified().toLower();
    // " Read " becomes "read" and matches; "ReadWrite" or an empty mode gives false, so the file
    // opens for writing.
    return m == u"read"_s || m == u"1"_s;
}

ConnectionInfo parseConnectionString(const QString &connectionString)
{
    ConnectionInfo info;
    const QString &s = connectionString;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        // key
        const qsizetype eq = s.indexOf(u'=', i);
        const qsizetype semi = s.indexOf(u';', i);
        // For "a;b=c" the ";" comes before "=", so the part "a" is skipped and parsing resumes at
        // "b".
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // A part without "=": ignored, as OLE DB ignores empty parts.
            if (semi < 0)
                break;
            i = semi + 1;
            continue;
        }
        const QString key = s.mid(i, eq - i).simplified().toLower();
        i = eq + 1;
        // Blanks after "=" are skipped so that a quote behind them still starts a quoted value.
        while (i < n && s.at(i).isSpace() && s.at(i) != u';')
            ++i;
        QString value;
        if (i < n && (s.at(i) == u'"' || s.at(i) == u'\'')) {
            const QChar quote = s.at(i++);
            while (i < n) {
                if (s.at(i) == quote) {
                    // A doubled quote stands for one: 'it''s' gives it's.
                    if (i + 1 < n && s.at(i + 1) == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += s.at(i++);
            }
            // Text between the closing quote and the next ";" is dropped.
            const qsizetype next = s.indexOf(u';', i);
            i = next < 0 ? n : next + 1;
        } else {
            const qsizetype next = s.indexOf(u';', i);
            value = s.mid(i, (next < 0 ? n : next) - i).trimmed();
            i = next < 0 ? n : next + 1;
        }
        if (key == u"provider"_s)
            info.provider = value;
        else if (key == u"data source"_s)
            info.dataSource = value;
        else if (key == u"mode"_s)
            info.mode = value;
        else if (key == u"jet oledb:database password"_s)
            info.password = value;
    }
    // With no provider given, nothing is checked.
    if (!info.provider.isEmpty()) {
        const QString p = info.provider.toLower();
        if (!p.startsWith(u"microsoft.jet.oledb"_s) && !p.startsWith(u"microsoft.ace.oledb"_s))
            throw EDatabaseError(u"Nieobsługiwany dostawca bazy danych „%1”."_s.arg(info.provider));
    }
    return info;
}

} // namespace db
