#include "platform/helpviewer.h"
#include "platform/messagebox.h"
#include "platform/webpage.h"

#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

struct Shown
{
    QString text;
    unsigned flags;
};

// Answers boxes, records them, and points PATH at a folder of the test's own.
class HelpViewerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_savedPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_dir.path()));
        m_previous = SetMessageBoxHandler([this](const QString &t, const QString &, unsigned f) {
            boxes.push_back({t, f});
            return IDOK;
        });
        m_helpFile = m_dir.filePath(QStringLiteral("plombinki.chm"));
    }
    void TearDown() override
    {
        qputenv("PATH", m_savedPath);
        SetMessageBoxHandler(std::move(m_previous));
    }
    void writeFile(const QString &name, const QByteArray &content, bool executable = false)
    {
        QFile f(m_dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }

    QTemporaryDir m_dir;
    QByteArray m_savedPath;
    MessageBoxHandler m_previous;
    QString m_helpFile;
    std::vector<Shown> boxes;
};

} // namespace

TEST_F(HelpViewerTest, OpensTheTopicWithXchm)
{
    writeFile(QStringLiteral("plombinki.chm"), "ITSF");
    const QString argsFile = m_dir.filePath(QStringLiteral("args.txt"));
    writeFile(QStringLiteral("xchm"),
        "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(argsFile) + ".tmp'\n/bin/mv '"
            + QFile::encodeName(argsFile) + ".tmp' '" + QFile::encodeName(argsFile) + "'\n",
        true);
    SetApplicationHelpFile(m_helpFile);
    EXPECT_TRUE(ShowHelpContext(1001, QStringLiteral("Plombinki Elektryczne")));
    EXPECT_TRUE(boxes.empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(argsFile); }, 20000));
    QFile args(argsFile);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()), QStringLiteral("-c\n1001\n") + m_helpFile + u'\n');
}

TEST_F(HelpViewerTest, TheViewerSpeaksPolishOnAMachineOfAnotherLanguage)
{
    // An English desktop without a Polish locale of its own; the tools of the system
    // (localedef, locale) stay reachable.
    const QByteArray saved[] = {qgetenv("LANG"), qgetenv("LC_ALL"), qgetenv("LC_MESSAGES"), qgetenv("LANGUAGE"),
        qgetenv("XDG_CACHE_HOME")};
    const char *const names[] = {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE", "XDG_CACHE_HOME"};
    qputenv("LANG", "C.UTF-8");
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    qunsetenv("LANGUAGE");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
    qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_savedPath);

    writeFile(QStringLiteral("plombinki.chm"), "ITSF");
    const QByteArray seen = QFile::encodeName(m_dir.filePath(QStringLiteral("seen.txt")));
    // The stand-in notes its language and whether the system can switch to it.
    writeFile(QStringLiteral("xchm"),
        "#!/bin/sh\n{ printf '%s\\n' \"$LC_ALL\" \"$LANGUAGE\"; locale 2>&1 >/dev/null; } > '" + seen
            + ".tmp'\n/bin/mv '" + seen + ".tmp' '" + seen + "'\n",
        true);
    const bool started = ShowHelpTopic(m_helpFile, 1030, QStringLiteral("Plombinki Elektryczne"));
    for (int i = 0; i < 5; ++i) {
        if (saved[i].isNull())
            qunsetenv(names[i]);
        else
            qputenv(names[i], saved[i]);
    }
    ASSERT_TRUE(started);
    EXPECT_TRUE(boxes.empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(QFile::decodeName(seen)); }, 20000));
    QFile f(QFile::decodeName(seen));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).trimmed().split(u'\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("pl_PL.UTF-8"));
    EXPECT_EQ(lines[1], QStringLiteral("pl"));
    EXPECT_EQ(lines.size(), 2) << "the locale could not be set: " << lines.join(u' ').toStdString();
}

TEST_F(HelpViewerTest, ReportsAMissingFileOrViewer)
{
    EXPECT_FALSE(ShowHelpTopic(m_helpFile, 1001, QStringLiteral("Plombinki Elektryczne")));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(m_helpFile)) << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("brak pliku pomocy")));
    EXPECT_EQ(boxes[0].flags, MB_OK | MB_ICONERROR);

    writeFile(QStringLiteral("plombinki.chm"), "ITSF");
    EXPECT_FALSE(ShowHelpTopic(m_helpFile, 1001, QStringLiteral("Plombinki Elektryczne")));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[1].text.contains(QStringLiteral("xchm")));
    EXPECT_EQ(boxes[1].flags, MB_OK | MB_ICONERROR);
}

namespace {

class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

} // namespace

TEST(WebPage, HandsTheAddressToTheBrowser)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    EXPECT_TRUE(OpenWebPage(QStringLiteral("https://plombinki.pl"), QStringLiteral("T")));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0], QUrl(QStringLiteral("https://plombinki.pl")));
}

#include "helpviewer_test.moc"
