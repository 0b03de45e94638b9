// Every hostile template ends in the kit's error naming the file, or prints; the
// program goes on either way.
#include "report/fuzz/hostiletemplates.h"
#include "report/fuzz/templateexercise.h"
#include "report/tests/testsupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Empty fixture: INSTANTIATE_TEST_SUITE_P turns each table entry into one parameterised test.
class HostileTemplates : public ::testing::TestWithParam<HostileTemplate>
{
};

TEST_P(HostileTemplates, EndInAClearErrorNamingTheFileOrPrint)
{
    const HostileTemplate &c = GetParam();
    // Each case writes into a fresh temporary directory that is removed when dir goes out of
    // scope, so even the largest files leave nothing behind.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wrogi.tpl"));
    // content() generates the bytes only here, so one large file at a time is held in memory.
    ASSERT_GT(writeFile(path, c.content()), 0);
    const QString error = exerciseTemplateFile(path);
    if (c.reason.isEmpty()) {
        EXPECT_EQ(error, QString()) << error.toStdString();
        return;
    }
    // The error must contain the full path of the file as well as the expected fragment.
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
}

// Each test is named after its entry, so entry names must be valid gtest name characters.
INSTANTIATE_TEST_SUITE_P(Table, HostileTemplates, ::testing::ValuesIn(hostileTemplates()),
    [](const ::testing::TestParamInfo<HostileTemplate> &param) { return std::string(param.param.name); });

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Created after gtest has taken its own flags and before any test needs fonts or painting.
    ensureGuiApplication();
    return RUN_ALL_TESTS();
}
