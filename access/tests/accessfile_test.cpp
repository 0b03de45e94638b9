/*
 * Checks that databaseFileKind tells a file's format from its first bytes alone. Each case writes
 * its bytes to one reused file in a temporary folder and compares the kind returned. A missing
 * path and a folder must both come out as Unknown.
 */
#include "access/accessfile.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Builds a 64-byte zero header with byte 1 set to 1, sixteen bytes of engine text at offset 4 and
// the version at offset 20. The engine literals carry their own zero, filling all sixteen.
QByteArray header(const char *engine, int version)
{
    QByteArray bytes(64, '\0');
    bytes[1] = 1;
    bytes.replace(4, 16, QByteArray(engine, 16));
    bytes[20] = char(version);
    return bytes;
}

struct HeaderCase
{
    const char *what;
    QByteArray bytes;
    DatabaseFileKind kind;
};

TEST(DatabaseFileKind, TellsTheFormatByTheHeader)
{
    // The cut case keeps bytes 0 to 19, so offset 20, the version, is just past its end.
    const HeaderCase cases[] = {
        {"SQLite", QByteArray("SQLite format 3\0 and more bytes of the first page", 48), DatabaseFileKind::Own},
        {"Jet 3", header("Standard Jet DB\0", 0), DatabaseFileKind::Jet3},
        {"Jet 4", header("Standard Jet DB\0", 1), DatabaseFileKind::Jet4},
        {"Jet header of a later version", header("Standard Jet DB\0", 2), DatabaseFileKind::Ace},
        {"ACE", header("Standard ACE DB\0", 3), DatabaseFileKind::Ace},
        {"empty", QByteArray(), DatabaseFileKind::Unknown},
        {"Jet header cut before its version", header("Standard Jet DB\0", 1).left(20), DatabaseFileKind::Unknown},
        {"text", QByteArray("Standard Jet DB is what this text says"), DatabaseFileKind::Unknown},
        {"zeros", QByteArray(4096, '\0'), DatabaseFileKind::Unknown},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const HeaderCase &c : cases) {
        const QString name = folder.filePath(QStringLiteral("file.mdb"));
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        EXPECT_EQ(databaseFileKind(name), c.kind) << c.what;
    }
    EXPECT_EQ(databaseFileKind(folder.filePath(QStringLiteral("missing.mdb"))), DatabaseFileKind::Unknown);
    EXPECT_EQ(databaseFileKind(folder.path()), DatabaseFileKind::Unknown) << "a folder";
}

} // namespace
