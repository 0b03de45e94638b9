/*
 * Checks that platform::documentsFolder reads XDG_DOCUMENTS_DIR from user-dirs.dirs in
 * XDG_CONFIG_HOME. The path, written with a trailing slash, a space and non-ASCII letters, must
 * come back without the slash.
 */
#include "platform/documentsfolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(DocumentsFolder, FollowsTheUsersXdgDocumentsDir)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString docs = dir.path() + QStringLiteral("/Dokumenty użytkownika");
    {
        QFile dirs(dir.path() + QStringLiteral("/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOCUMENTS_DIR=\"" + docs.toUtf8() + "/\"\n");
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    EXPECT_EQ(platform::documentsFolder(), docs);
    qunsetenv("XDG_CONFIG_HOME");
}

} // namespace
