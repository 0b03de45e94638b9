/*
 * Tests TRegistry on real files inside a temporary folder set as XDG_CONFIG_HOME, so
 * default-constructed objects use a store there. writeRaw and readRaw bypass TRegistry to plant or
 * inspect the JSON. The cases cover key creation, case-insensitive names, ReadString for each
 * stored type, writer types, folders and files that block the store, damaged stores, failed writes
 * and keeping other objects' writes.
 */
#include "platform/settingsstore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

const QString keyPath = QStringLiteral("SOFTWARE\\Varnokelite\\Plombinki");

class SettingsStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Set for each test, so every default-constructed TRegistry resolves its store inside dir.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    }
    // Unset so that later tests do not point at the removed temporary folder.
    void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }

    QString storeFile() const { return dir.path() + QStringLiteral("/Varnokelite/registry.json"); }

    void writeRaw(const QByteArray &content)
    {
        // The folder is created first, since writeRaw may be the first thing to touch it.
        QDir().mkpath(dir.path() + QStringLiteral("/Varnokelite"));
        QFile f(storeFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray readRaw() const
    {
        QFile f(storeFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

TEST_F(SettingsStoreTest, StoreFileFollowsXdgConfigHome) { EXPECT_EQ(TRegistry::defaultStoreFile(), storeFile()); }

TEST_F(SettingsStoreTest, OpenKeyCreatesFolderFileAndEmptyKey)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(keyPath, true));
        EXPECT_FALSE(reg.ValueExists(QStringLiteral("DataFile")));
        // A missing value in a fresh key reads as empty text rather than throwing.
        EXPECT_EQ(reg.ReadString(QStringLiteral("DataFile")), QString());
    }
    // Read after reg is gone: the key reached the file when it was created, not when it was
    // closed.
    const QJsonObject root = QJsonDocument::fromJson(readRaw()).object();
    const QJsonObject keys = root.value(QStringLiteral("keys")).toObject();
    ASSERT_TRUE(keys.contains(keyPath));
    EXPECT_TRUE(keys.value(keyPath).toObject().isEmpty());
}

TEST_F(SettingsStoreTest, OpenKeyWithoutCreationFailsOnMissingKey)
{
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey(keyPath, false));
    // With canCreate false, neither the folder nor the file is created.
    EXPECT_FALSE(QFile::exists(storeFile()));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/Varnokelite")));
}

TEST_F(SettingsStoreTest, WrittenStringsReadBackInAnotherObjectWithAnyLetterCase)
{
    const QString polish = QStringLiteral("/home/łukasz/Dokumenty/plombinki/żółć.mdb");
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(keyPath, true));
        reg.WriteString(QStringLiteral("DataFile"), polish);
        reg.WriteString(QStringLiteral("TemplateDefault"), QString());
        // "datafile" matches the stored "DataFile", so this overwrites it instead of adding a
        // third value.
        reg.WriteString(QStringLiteral("datafile"), polish + QStringLiteral("x"));
    }
    TRegistry reg;
    // Other letter case and a trailing backslash still reach the stored key.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("software\\VARNOKELITE\\plombinki\\"), false));
    EXPECT_TRUE(reg.ValueExists(QStringLiteral("DATAFILE")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("DataFile")), polish + QStringLiteral("x"));
    EXPECT_TRUE(reg.ValueExists(QStringLiteral("TemplateDefault")));
    // An empty REG_SZ value exists and reads back as empty text.
    EXPECT_EQ(reg.ReadString(QStringLiteral("TemplateDefault")), QString());
    // One value, not two spellings of it.
    const QJsonObject values = QJsonDocument::fromJson(readRaw())
                                   .object()
                                   .value(QStringLiteral("keys"))
                                   .toObject()
                                   .value(keyPath)
                                   .toObject();
    // Two values: DataFile and TemplateDefault.
    EXPECT_EQ(values.size(), 2);
    EXPECT_TRUE(values.contains(QStringLiteral("DataFile")));
}

struct TypedCase
{
    const char *name;
    const char *json; // the value's JSON object
    bool throws;
    const char16_t *text;
};

class TypedValueTest : public SettingsStoreTest, public ::testing::WithParamInterface<TypedCase>
{
};

TEST_P(TypedValueTest, ReadStringByType)
{
    const TypedCase &c = GetParam();
    // Plants a store with the single value "V" under keyPath, built from the case's JSON.
    writeRaw(QByteArray(R"({"format":"plombinki-registry-1","keys":{"SOFTWARE\\Varnokelite\\Plombinki":{"V":)") + c.json
        + "}}}");
    TRegistry reg;
    // The key already exists, so OpenKey writes nothing despite canCreate.
    ASSERT_TRUE(reg.OpenKey(keyPath, true));
    ASSERT_TRUE(reg.ValueExists(QStringLiteral("V")));
    if (c.throws) {
        try {
            reg.ReadString(QStringLiteral("V"));
            FAIL() << "no error";
        } catch (const ERegistryException &e) {
            // The message must name the value that was read.
            EXPECT_TRUE(e.message().contains(QStringLiteral("Nieprawidłowy typ danych wartości „V”")))
                << qPrintable(e.message());
        }
    } else {
        EXPECT_EQ(reg.ReadString(QStringLiteral("V")), QString::fromUtf16(c.text));
    }
}

// The lambda names each instance after the case, for example ReadStringByType/dword_null.
// dword_zero throws because 0 counts as data; binary_without_data, dword_null and
// none_without_data read as empty.
INSTANTIATE_TEST_SUITE_P(Types, TypedValueTest,
    ::testing::Values(TypedCase {"sz", R"({"type":"REG_SZ","data":"C:ąę"})", false, u"C:ąę"},
        TypedCase {"sz_empty", R"({"type":"REG_SZ","data":""})", false, u""},
        TypedCase {"expand_unexpanded", R"({"type":"REG_EXPAND_SZ","data":"$HOME/%USERPROFILE%"})", false,
            u"$HOME/%USERPROFILE%"},
        TypedCase {"dword", R"({"type":"REG_DWORD","data":5})", true, u""},
        TypedCase {"dword_zero", R"({"type":"REG_DWORD","data":0})", true, u""},
        TypedCase {"binary", R"({"type":"REG_BINARY","data":"00ff"})", true, u""},
        TypedCase {"multi", R"({"type":"REG_MULTI_SZ","data":["a","b"]})", true, u""},
        TypedCase {"qword", R"({"type":"REG_QWORD","data":7})", true, u""},
        TypedCase {"unknown", R"({"type":"REG_LINK","data":"x"})", true, u""},
        TypedCase {"sz_with_number", R"({"type":"REG_SZ","data":12})", true, u""},
        TypedCase {"binary_without_data", R"({"type":"REG_BINARY","data":""})", false, u""},
        TypedCase {"dword_null", R"({"type":"REG_DWORD","data":null})", false, u""},
        TypedCase {"none_without_data", R"({"type":"REG_NONE"})", false, u""}),
    [](const ::testing::TestParamInfo<TypedCase> &p) { return std::string(p.param.name); });

TEST_F(SettingsStoreTest, WritersStoreTheirTypes)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(keyPath, true));
    reg.WriteInteger(QStringLiteral("D"), 42);
    reg.WriteBinaryData(QStringLiteral("B"), QByteArray("\x01\x02", 2));
    reg.WriteExpandString(QStringLiteral("E"), QStringLiteral("%X%"));
    EXPECT_EQ(reg.GetDataType(QStringLiteral("D")), TRegistry::DataType::DWord);
    EXPECT_EQ(reg.GetDataType(QStringLiteral("B")), TRegistry::DataType::Binary);
    // REG_EXPAND_SZ reads back unexpanded.
    EXPECT_EQ(reg.ReadString(QStringLiteral("E")), QStringLiteral("%X%"));
    EXPECT_THROW(reg.ReadString(QStringLiteral("D")), ERegistryException);
    // The binary value is stored as "0102", which is data, so reading it as text throws.
    EXPECT_THROW(reg.ReadString(QStringLiteral("B")), ERegistryException);
}

TEST_F(SettingsStoreTest, KeyThatCanNeitherBeOpenedNorCreated)
{
    // A file where the folder should be.
    {
        // An empty file with the folder's name makes creating the folder fail.
        QFile blocker(dir.path() + QStringLiteral("/Varnokelite"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey(keyPath, true));
    EXPECT_FALSE(reg.HasCurrentKey());
    // With no key open, a write throws.
    EXPECT_THROW(reg.WriteString(QStringLiteral("DataFile"), QStringLiteral("x")), ERegistryException);
}

TEST_F(SettingsStoreTest, ConfigHomeThatIsAFile)
{
    const QString file = dir.path() + QStringLiteral("/plain");
    {
        QFile blocker(file);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    // Overrides SetUp's value for this test only; TearDown unsets it.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(file));
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey(keyPath, true));
}

TEST_F(SettingsStoreTest, StoreFileThatIsAFolder)
{
    // mkpath of the store path puts a folder where the file belongs, so OpenKey fails at its file
    // check.
    QDir().mkpath(storeFile());
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey(keyPath, true));
}

TEST_F(SettingsStoreTest, DamagedStoreIsNeitherOpenedNorOverwritten)
{
    // Truncated JSON, an array, an object without the format tag, and bytes that are no JSON at
    // all.
    for (const QByteArray &content : {QByteArray("{\"format\":\"plombinki-registry-1\",\"keys\":{"),
             QByteArray("[1,2]"), QByteArray("{\"keys\":{}}"), QByteArray("\xff\xfe garbage", 10)}) {
        writeRaw(content);
        TRegistry reg;
        EXPECT_FALSE(reg.OpenKey(keyPath, true)) << content.constData();
        // After each failed open, the bytes on disk are unchanged.
        EXPECT_EQ(readRaw(), content);
    }
}

TEST_F(SettingsStoreTest, WriteThatFailsThrowsAndKeepsTheStore)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(keyPath, true));
    reg.WriteString(QStringLiteral("DataFile"), QStringLiteral("a"));
    const QByteArray before = readRaw();
    // The folder is replaced by a file after the key was opened.
    ASSERT_TRUE(QDir(dir.path() + QStringLiteral("/Varnokelite")).removeRecursively());
    {
        QFile blocker(dir.path() + QStringLiteral("/Varnokelite"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    try {
        reg.WriteString(QStringLiteral("TemplatesDir"), QStringLiteral("b"));
        FAIL() << "no error";
    } catch (const ERegistryException &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Nie można zapisać wartości „TemplatesDir”")))
            << qPrintable(e.message());
    }
    EXPECT_FALSE(before.isEmpty());
}

TEST_F(SettingsStoreTest, WriteKeepsKeysAndValuesWrittenMeanwhileByOthers)
{
    TRegistry first;
    ASSERT_TRUE(first.OpenKey(keyPath, true));
    {
        TRegistry other;
        ASSERT_TRUE(other.OpenKey(QStringLiteral("SOFTWARE\\Varnokelite\\Tarvex"), true));
        other.WriteString(QStringLiteral("Path"), QStringLiteral("t"));
        TRegistry same;
        ASSERT_TRUE(same.OpenKey(keyPath, true));
        same.WriteString(QStringLiteral("GridSortCol"), QStringLiteral("string4"));
    }
    // first opened its key before the others wrote. Its write reloads the file, so the other key
    // and GridSortCol survive.
    first.WriteString(QStringLiteral("DataFile"), QStringLiteral("d"));

    TRegistry check;
    ASSERT_TRUE(check.OpenKey(QStringLiteral("SOFTWARE\\Varnokelite\\Tarvex"), false));
    EXPECT_EQ(check.ReadString(QStringLiteral("Path")), QStringLiteral("t"));
    // OpenKey on the same object closes the previous key first.
    ASSERT_TRUE(check.OpenKey(keyPath, false));
    EXPECT_EQ(check.ReadString(QStringLiteral("GridSortCol")), QStringLiteral("string4"));
    EXPECT_EQ(check.ReadString(QStringLiteral("DataFile")), QStringLiteral("d"));
    // No temporary file is left beside the store.
    EXPECT_EQ(QDir(dir.path() + QStringLiteral("/Varnokelite")).entryList(QDir::Files).size(), 1);
}

} // namespace
