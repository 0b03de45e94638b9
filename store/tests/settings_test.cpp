/*
 * Tests TSettings against the settings store kept under a temporary configuration folder. It
 * covers the constructor's fixed texts, the defaults built from the documents folder when nothing
 * is stored, and values kept exactly as stored, empty ones included. It also covers the mapping of
 * the stored sort column, the error on a value of another type, and the quiet skip when the store
 * cannot be opened. Each test gets fresh XDG folders, so the store starts empty.
 */
#include "store/settings.h"

#include "platform/settingsstore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The key TSettings loads from and saves to; tests open it directly with TRegistry to plant or
// inspect values.
const QString keyPath = QStringLiteral("SOFTWARE\\Varnokelite\\Plombinki");

// A user with a configuration folder and a documents folder of their own.
class SettingsTest : public ::testing::Test
{
protected:
    // Makes a config folder and a documents folder per test. XDG_CONFIG_HOME is then pointed at
    // the config folder, so the store and the user-dirs.dirs entry both live there.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        config = dir.path() + QStringLiteral("/config");
        docs = dir.path() + QStringLiteral("/Dokumenty");
        ASSERT_TRUE(QDir().mkpath(config));
        setDocuments(docs);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    }
    // Unset so that later tests in the process do not see a folder the QTemporaryDir deletes.
    void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }

    // Writes the XDG_DOCUMENTS_DIR line that names the documents folder; a test calls it again to
    // move that folder.
    void setDocuments(const QString &folder)
    {
        QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
        dirs.write("XDG_DOCUMENTS_DIR=\"" + folder.toUtf8() + "\"\n");
    }
    // The store's file, removed between cases to start again with nothing stored.
    QString storeFile() const { return config + QStringLiteral("/Varnokelite/registry.json"); }

    QTemporaryDir dir;
    QString config;
    QString docs;
};

// Turns a UTF-16 literal with non-ASCII letters into the AnsiString form the settings hold.
AnsiString A(const char16_t *text) { return toAnsi(QString::fromUtf16(text)); }

TEST(SettingsConstruction, FixedTextsAndEmptyStoredFields)
{
    // Nothing is loaded, so only the constructor's values are present.
    const TSettings s;
    EXPECT_EQ(s.RegistryKeyPath, AnsiString("SOFTWARE\\Varnokelite\\Plombinki"));
    EXPECT_EQ(s.LabelDefaultTitle, A(u"PLOMBINKA Z POMIARÓW"));
    EXPECT_EQ(s.LabelDefaultDescription, A(u"Badanie samoczynnego wyłączenia."));
    EXPECT_TRUE(s.DataFile.isEmpty());
    EXPECT_TRUE(s.TemplatesDir.isEmpty());
    EXPECT_TRUE(s.TemplateDefault.isEmpty());
    EXPECT_TRUE(s.GridSortCol.isEmpty());
}

TEST_F(SettingsTest, FirstRunTakesDefaultsAndTheFirstSaveStoresThem)
{
    TSettings s;
    // Nothing is stored yet, so the paths default to a plombinki folder inside the documents
    // folder and the sort column defaults to "id".
    s.LoadFromRegistry();
    EXPECT_EQ(fromAnsi(s.DataFile), docs + QStringLiteral("/plombinki/plombinki.mdb"));
    EXPECT_EQ(fromAnsi(s.TemplatesDir), docs + QStringLiteral("/plombinki/szablony"));
    EXPECT_TRUE(s.TemplateDefault.isEmpty());
    EXPECT_EQ(s.GridSortCol, AnsiString("id"));
    // The settings only name the folders.
    EXPECT_FALSE(QFileInfo::exists(docs + QStringLiteral("/plombinki")));
    {
        // The key now exists, still without values: loading writes nothing.
        TRegistry reg;
        // OpenKey with false does not create the key, so success shows that the load created it.
        ASSERT_TRUE(reg.OpenKey(keyPath, false));
        EXPECT_FALSE(reg.ValueExists(QStringLiteral("DataFile")));
        EXPECT_FALSE(reg.ValueExists(QStringLiteral("GridSortCol")));
    }

    // The first save writes all four values as strings, the empty TemplateDefault included.
    s.SaveToRegistry();
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(keyPath, false));
        for (const char *name : {"DataFile", "TemplatesDir", "TemplateDefault", "GridSortCol"}) {
            EXPECT_TRUE(reg.ValueExists(QLatin1String(name))) << name;
            EXPECT_EQ(reg.GetDataType(QLatin1String(name)), TRegistry::DataType::String) << name;
        }
        EXPECT_EQ(reg.ReadString(QStringLiteral("TemplateDefault")), QString());
    }

    // From now on the stored paths no longer follow the documents folder.
    setDocuments(dir.path() + QStringLiteral("/Inne"));
    // Once the paths are stored, moving the documents folder no longer changes what is loaded.
    TSettings next;
    next.LoadFromRegistry();
    EXPECT_EQ(fromAnsi(next.DataFile), docs + QStringLiteral("/plombinki/plombinki.mdb"));
    EXPECT_EQ(fromAnsi(next.TemplatesDir), docs + QStringLiteral("/plombinki/szablony"));
}

TEST_F(SettingsTest, StoredValuesEmptyOnesIncludedAreKept)
{
    {
        TRegistry reg;
        // true creates the key when it is missing.
        ASSERT_TRUE(reg.OpenKey(keyPath, true));
        reg.WriteString(QStringLiteral("DataFile"), QString());
        reg.WriteString(QStringLiteral("TemplatesDir"), QStringLiteral("/srv/szablony żółte"));
        reg.WriteString(QStringLiteral("TemplateDefault"), QStringLiteral("/srv/szablony żółte/a.tpl"));
        reg.WriteString(QStringLiteral("GridSortCol"), QString());
    }
    TSettings s;
    // Stored empty strings are kept; only a missing value gets a default.
    s.LoadFromRegistry();
    EXPECT_TRUE(s.DataFile.isEmpty());
    EXPECT_EQ(s.TemplatesDir, A(u"/srv/szablony żółte"));
    EXPECT_EQ(s.TemplateDefault, A(u"/srv/szablony żółte/a.tpl"));
    EXPECT_TRUE(s.GridSortCol.isEmpty());
}

TEST_F(SettingsTest, GridSortColumnOnLoad)
{
    struct Case
    {
        const char *stored; // nullptr: the value is missing
        const char *loaded;
    };
    // Only the exact text "string1" becomes "control_no". A different case or a trailing space is
    // kept as stored, and only a missing value gets "id".
    const Case cases[] = {
        {"string1", "control_no"},
        {"String1", "String1"},
        {"STRING1", "STRING1"},
        {"string1 ", "string1 "},
        {"string4", "string4"},
        {"control_no", "control_no"},
        {nullptr, "id"},
    };
    for (const Case &c : cases) {
        // Starts each case with nothing stored, so the previous case's value cannot carry over.
        QFile::remove(storeFile());
        if (c.stored) {
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey(keyPath, true));
            reg.WriteString(QStringLiteral("GridSortCol"), QLatin1String(c.stored));
        }
        TSettings s;
        s.LoadFromRegistry();
        EXPECT_EQ(s.GridSortCol, AnsiString(c.loaded)) << (c.stored ? c.stored : "(missing)");
    }
}

TEST_F(SettingsTest, SortByNumberSurvivesARestartAsTheSortKey)
{
    TSettings s;
    s.LoadFromRegistry();
    s.GridSortCol = "string1"; // the register's title click stores the field name
    s.SaveToRegistry();
    TSettings restarted;
    restarted.LoadFromRegistry();
    // The load maps the stored "string1", and the next save writes the mapped name back.
    EXPECT_EQ(restarted.GridSortCol, AnsiString("control_no"));
    restarted.SaveToRegistry();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(keyPath, false));
    EXPECT_EQ(reg.ReadString(QStringLiteral("GridSortCol")), QStringLiteral("control_no"));
}

TEST_F(SettingsTest, ValueOfAnotherTypeStopsTheLoadAtThatValue)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(keyPath, true));
        reg.WriteString(QStringLiteral("DataFile"), QStringLiteral("/d/baza.mdb"));
        // An integer where a string is expected.
        reg.WriteInteger(QStringLiteral("TemplatesDir"), 7);
        reg.WriteString(QStringLiteral("TemplateDefault"), QStringLiteral("/d/t.tpl"));
        reg.WriteString(QStringLiteral("GridSortCol"), QStringLiteral("string4"));
    }
    TSettings s;
    // The load stops at TemplatesDir. DataFile, read before it, is set. TemplateDefault and
    // GridSortCol stay empty, and GridSortCol does not get its "id" default.
    try {
        s.LoadFromRegistry();
        FAIL() << "no error";
    } catch (const ERegistryException &e) {
        // The message names the value inside „ ” quotes.
        EXPECT_TRUE(e.message().contains(QStringLiteral("„TemplatesDir”"))) << qPrintable(e.message());
    }
    EXPECT_EQ(s.DataFile, AnsiString("/d/baza.mdb"));
    EXPECT_TRUE(s.TemplatesDir.isEmpty());
    EXPECT_TRUE(s.TemplateDefault.isEmpty());
    EXPECT_TRUE(s.GridSortCol.isEmpty());
}

TEST_F(SettingsTest, ValueOfAnotherTypeWithoutDataReadsAsEmptyText)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(keyPath, true));
        // A binary value with no bytes reads as empty text instead of throwing, unlike the integer
        // above.
        reg.WriteBinaryData(QStringLiteral("DataFile"), QByteArray());
    }
    TSettings s;
    s.LoadFromRegistry();
    EXPECT_TRUE(s.DataFile.isEmpty());
    // The missing sort column still gets its default.
    EXPECT_EQ(s.GridSortCol, AnsiString("id"));
}

TEST_F(SettingsTest, KeyThatCannotBeOpenedNeitherLoadsNorSaves)
{
    // A file where the store's folder should be.
    {
        // A plain file where the store's folder should be, so the folder cannot be created.
        QFile blocker(config + QStringLiteral("/Varnokelite"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    TSettings s;
    // The store cannot be opened, so the load neither throws nor sets defaults: every field stays
    // empty.
    s.LoadFromRegistry();
    EXPECT_TRUE(s.DataFile.isEmpty());
    EXPECT_TRUE(s.TemplatesDir.isEmpty());
    EXPECT_TRUE(s.TemplateDefault.isEmpty());
    EXPECT_TRUE(s.GridSortCol.isEmpty());
    s.DataFile = "/x.mdb";
    // The save also gives up quietly; the blocking file is still empty afterwards.
    EXPECT_NO_THROW(s.SaveToRegistry());
    EXPECT_EQ(QFileInfo(config + QStringLiteral("/Varnokelite")).size(), 0);
}

TEST_F(SettingsTest, SaveWritesEveryFieldEveryTime)
{
    TSettings s;
    s.DataFile = A(u"/home/ala/Bazy/protokoły.mdb");
    s.TemplatesDir = "";
    s.TemplateDefault = "";
    s.GridSortCol = "string6";
    s.SaveToRegistry();
    // The second save rewrites DataFile as empty, and the load keeps it empty instead of taking
    // the default.
    s.DataFile = "";
    s.SaveToRegistry();
    TSettings loaded;
    loaded.LoadFromRegistry();
    EXPECT_TRUE(loaded.DataFile.isEmpty());
    EXPECT_TRUE(loaded.TemplatesDir.isEmpty());
    EXPECT_EQ(loaded.GridSortCol, AnsiString("string6"));
}

} // namespace
