// The demo maker as the run script starts it, in a home folder of the test's own.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct MakerRun
{
    int exitCode = -1;
    QString errors;
};

MakerRun runDemoMaker(const QTemporaryDir &home)
{
    QProcess maker;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
    maker.setProcessEnvironment(env);
    maker.start(QStringLiteral(DEMODB_PATH), {});
    if (!maker.waitForFinished(120000) || maker.exitStatus() != QProcess::NormalExit)
        return {};
    return {maker.exitCode(), QString::fromUtf8(maker.readAllStandardError())};
}

TEST(DemoMaker, MakesTheDatabaseAndATemplateAndATemplatesFolderItCannotMakeStopsNothing)
{
    // The run script stops at a failure of the demo maker and never starts the
    // program: a templates folder that cannot be made (a path that is a file here,
    // a folder on a drive not mounted elsewhere) is only mentioned.
    for (const bool templatesFolderIsAFile : {false, true}) {
        SCOPED_TRACE(templatesFolderIsAFile ? "templates folder cannot be made" : "fresh home");
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString plombinki = home.filePath(QStringLiteral("Documents/plombinki"));
        ASSERT_TRUE(QDir().mkpath(plombinki));
        const QString templates = plombinki + QStringLiteral("/szablony");
        if (templatesFolderIsAFile) {
            QFile file(templates);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }

        const MakerRun run = runDemoMaker(home);
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_TRUE(QFileInfo::exists(plombinki + QStringLiteral("/plombinki.mdb")));
        if (templatesFolderIsAFile) {
            EXPECT_TRUE(run.errors.contains(templates)) << run.errors.toStdString();
        } else {
            EXPECT_EQ(QDir(templates).entryList({QStringLiteral("*.tpl")}, QDir::Files).size(), 1);
        }
    }
}

} // namespace
