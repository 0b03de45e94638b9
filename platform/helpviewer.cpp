#include "platform/helpviewer.h"

#include "platform/messagebox.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

QString &helpFileSetting()
{
    static QString file;
    return file;
}

} // namespace

void SetApplicationHelpFile(const QString &fileName) { helpFileSetting() = fileName; }

QString ApplicationHelpFile() { return helpFileSetting(); }

bool ShowHelpTopic(const QString &helpFile, int topic, const QString &caption)
{
    if (helpFile.isEmpty() || !QFileInfo(helpFile).isFile()) {
        MessageBox(QStringLiteral("Nie można otworzyć pomocy: brak pliku pomocy \"%1\".")
                       .arg(QDir::toNativeSeparators(helpFile)),
            caption, MB_OK | MB_ICONERROR);
        return false;
    }
    const QString viewer = QStandardPaths::findExecutable(QStringLiteral("xchm"));
    if (viewer.isEmpty()) {
        MessageBox(QStringLiteral("Nie można otworzyć pomocy: brak przeglądarki plików pomocy xchm. "
                                  "Zainstaluj pakiet xchm."),
            caption, MB_OK | MB_ICONERROR);
        return false;
    }
    const QStringList arguments {QStringLiteral("-c"), QString::number(topic), QFileInfo(helpFile).absoluteFilePath()};
    if (!QProcess::startDetached(viewer, arguments)) {
        MessageBox(QStringLiteral("Nie można uruchomić przeglądarki pomocy \"%1\".").arg(viewer), caption,
            MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

bool ShowHelpContext(int topic, const QString &caption) { return ShowHelpTopic(ApplicationHelpFile(), topic, caption); }
