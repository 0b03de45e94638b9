#include "platform/helpviewer.h"

#include "platform/busycursor.h"
#include "platform/messagebox.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QStandardPaths>

#include <locale.h>

namespace {

const QString kPolishLocale = QStringLiteral("pl_PL.UTF-8");

// The locale that decides the language of a program's messages in `env`.
QString messagesLocale(const QProcessEnvironment &env)
{
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = env.value(QLatin1String(name));
        if (!value.isEmpty())
            return value;
    }
    return {};
}

bool systemHasLocale(const QString &name)
{
    const locale_t locale = newlocale(LC_ALL_MASK, name.toLatin1().constData(), locale_t(nullptr));
    if (!locale)
        return false;
    freelocale(locale);
    return true;
}

// The Polish locale compiled (once, into the user's cache) for a system that has
// none: the folder to give the viewer as LOCPATH, or empty when it cannot be made.
QString compiledPolishLocale()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/plombinki/locale");
    const QString target = folder + u'/' + kPolishLocale;
    const auto made = [&] { return QFileInfo::exists(target + QStringLiteral("/LC_MESSAGES")); };
    if (made())
        return folder;
    // The compilation keeps the window waiting for seconds: where it failed, the
    // viewer goes on in the desktop's language rather than every request waiting again.
    static QSet<QString> failed;
    if (failed.contains(folder))
        return {};
    const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
    if (localedef.isEmpty())
        return {};
    // Made aside and moved into place whole, so that no viewer sees half a locale.
    const QString aside = folder + QStringLiteral("/making-%1").arg(QCoreApplication::applicationPid());
    QDir(aside).removeRecursively();
    if (!QDir().mkpath(aside)) {
        failed.insert(folder);
        return {};
    }
    bool compiled = false;
    {
        const BusyCursor busy;
        QProcess compile;
        compile.start(localedef, {QStringLiteral("-i"), QStringLiteral("pl_PL"), QStringLiteral("-f"),
                                     QStringLiteral("UTF-8"), aside + u'/' + kPolishLocale});
        // Exit code 1 means warnings only: the locale is written whole.
        compiled = compile.waitForFinished(60000) && compile.exitStatus() == QProcess::NormalExit
            && (compile.exitCode() == 0 || compile.exitCode() == 1);
        if (compile.state() != QProcess::NotRunning) {
            compile.kill();
            compile.waitForFinished();
        }
    }
    if (compiled)
        QDir().rename(aside + u'/' + kPolishLocale, target);
    QDir(aside).removeRecursively();
    if (!made()) {
        failed.insert(folder);
        return {};
    }
    return folder;
}

// The viewer's menus and buttons in Polish, as the program's own windows are, also on
// a desktop of another language: xchm speaks the language of its locale.
QProcessEnvironment viewerEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A Polish desktop's own locale, when the system has it; one it has not would leave
    // the viewer in English, warning that the locale cannot be set.
    const QString desktop = messagesLocale(env);
    if (desktop.startsWith(QStringLiteral("pl")) && systemHasLocale(desktop))
        return env;
    if (!systemHasLocale(kPolishLocale)) {
        const QString compiled = compiledPolishLocale();
        if (compiled.isEmpty())
            return env;
        env.insert(QStringLiteral("LOCPATH"), compiled);
    }
    env.insert(QStringLiteral("LC_ALL"), kPolishLocale);
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("pl"));
    return env;
}

// The viewer of the last request. xchm takes no command from another program, so a new
// request closes that window and opens the topic asked for in a new one: one help window
// at a time, and the one just asked for comes up in front. It closes with the program.
QProcess *&viewerProcess()
{
    static QProcess *process = nullptr;
    return process;
}

void closeViewer()
{
    QProcess *&process = viewerProcess();
    if (!process)
        return;
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(3000)) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
    delete process;
    process = nullptr;
}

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
    const QProcessEnvironment environment = viewerEnvironment();
    closeViewer();
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(viewer);
    process->setArguments({QStringLiteral("-c"), QString::number(topic), QFileInfo(helpFile).absoluteFilePath()});
    process->setProcessEnvironment(environment);
    // Nothing reads what the viewer writes: no pipe may fill up and stop it.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted(10000)) {
        delete process;
        MessageBox(QStringLiteral("Nie można uruchomić przeglądarki pomocy \"%1\".").arg(viewer), caption,
            MB_OK | MB_ICONERROR);
        return false;
    }
    viewerProcess() = process;
    static const bool closesWithTheProgram
        = QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { closeViewer(); });
    (void)closesWithTheProgram;
    return true;
}

bool ShowHelpContext(int topic, const QString &caption) { return ShowHelpTopic(ApplicationHelpFile(), topic, caption); }
