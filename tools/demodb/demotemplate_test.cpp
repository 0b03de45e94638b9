/*
 * Tests demotemplate::ensure, each against a new temporary directory from the fixture. A missing
 * folder and an empty folder each end up holding just the built-in template, and the written file
 * loads back with its page, data band and barcode components. A folder that already holds a .tpl
 * file, even one under the demo's own file name, keeps that file unchanged. An empty folder path
 * writes nothing.
 */
#include "tools/demodb/demotemplate.h"

#include "report/templatefile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

class DemoTemplateTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Two levels below the temporary directory and not made by SetUp, so the first test also
    // checks that ensure makes the missing intermediate folder.
    QString folder() const { return dir.filePath(QStringLiteral("plombinki/szablony")); }
    static QByteArray content(const QString &file)
    {
        QFile f(file);
        // A file that cannot be opened reads as empty, so a missing file fails the comparison
        // instead of throwing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

TEST_F(DemoTemplateTest, MissingFolderGetsTheBuiltInTemplateThatTheProgramCanLoad)
{
    const QString made = demotemplate::ensure(folder());

    EXPECT_EQ(QDir(folder()).filePath(demotemplate::fileName()), made);
    // Loading the written file back checks that it is a template templatefile can read, not just
    // some file under the right name.
    const ReportTemplate loaded = templatefile::load(made);
    EXPECT_NE(nullptr, loaded.findComponent(QStringLiteral("Page1")));
    EXPECT_NE(nullptr, loaded.findComponent(QStringLiteral("MasterData1")));
    EXPECT_NE(nullptr, loaded.findComponent(QStringLiteral("BarCode1")));
}

TEST_F(DemoTemplateTest, EmptyFolderGetsTheTemplate)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    EXPECT_FALSE(demotemplate::ensure(folder()).isEmpty());
    EXPECT_EQ(QStringList {demotemplate::fileName()}, QDir(folder()).entryList(QDir::Files));
}

TEST_F(DemoTemplateTest, FolderWithTemplatesOfTheUserIsLeftAlone)
{
    // Any template of the user's, also one under the demo's own name.
    for (const QString &name : {QStringLiteral("moj.tpl"), demotemplate::fileName()}) {
        SCOPED_TRACE(name.toStdString());
        // Each round starts from a folder without the previous round's file, so only `name` can be
        // the reason ensure writes nothing.
        QDir(folder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder()));
        const QString own = QDir(folder()).filePath(name);
        QFile file(own);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("user's own");
        file.close();

        EXPECT_TRUE(demotemplate::ensure(folder()).isEmpty());
        EXPECT_EQ(QStringList {name}, QDir(folder()).entryList(QDir::Files));
        EXPECT_EQ(QByteArray("user's own"), content(own));
    }
}

TEST_F(DemoTemplateTest, NoFolderSetMakesNothing) { EXPECT_TRUE(demotemplate::ensure(QString()).isEmpty()); }

} // namespace
