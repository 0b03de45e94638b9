#include "platform/helpviewer.h"
#include "platform/messagebox.h"
#include "platform/webpage.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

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

namespace {

// A desktop whose language is set by LANG alone, a cache folder of the test's own, and
// stand-ins on PATH before the system's tools (localedef, locale stay reachable). The
// xchm stand-in notes its messages locale, the LOCPATH it was given and whatever
// `locale` says when that locale cannot be set.
class HelpViewerLocaleTest : public HelpViewerTest
{
protected:
    void SetUp() override
    {
        HelpViewerTest::SetUp();
        for (const char *name : kNames)
            m_saved.push_back(qgetenv(name));
        qunsetenv("LC_ALL");
        qunsetenv("LC_MESSAGES");
        qunsetenv("LANGUAGE");
        qputenv("LANG", "C.UTF-8");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_savedPath);
        writeFile(QStringLiteral("plombinki.chm"), "ITSF");
        const QByteArray seen = QFile::encodeName(seenFile());
        writeFile(QStringLiteral("xchm"),
            "#!/bin/sh\n{ locale 2>/dev/null | grep '^LC_MESSAGES='; printf '%s\\n' \"$LANGUAGE\" \"$LOCPATH\"; "
            "locale 2>&1 >/dev/null; } > '"
                + seen + ".tmp'\n/bin/mv '" + seen + ".tmp' '" + seen + "'\n",
            true);
    }
    void TearDown() override
    {
        for (size_t i = 0; i < std::size(kNames); ++i) {
            if (m_saved[i].isNull())
                qunsetenv(kNames[i]);
            else
                qputenv(kNames[i], m_saved[i]);
        }
        HelpViewerTest::TearDown();
    }
    QString seenFile() const { return m_dir.filePath(QStringLiteral("seen.txt")); }
    // What the viewer started by one help request noted, one line a fact.
    QStringList startViewer()
    {
        QFile::remove(seenFile());
        if (!ShowHelpTopic(m_helpFile, 1030, QStringLiteral("Plombinki Elektryczne")))
            return {QStringLiteral("not started")};
        if (!QTest::qWaitFor([&] { return QFile::exists(seenFile()); }, 20000))
            return {QStringLiteral("no viewer")};
        QFile f(seenFile());
        if (!f.open(QIODevice::ReadOnly))
            return {QStringLiteral("unreadable")};
        return QString::fromUtf8(f.readAll()).split(u'\n');
    }

    static constexpr const char *kNames[] = {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE", "XDG_CACHE_HOME"};
    std::vector<QByteArray> m_saved;
};

} // namespace

TEST_F(HelpViewerLocaleTest, TheViewerSpeaksPolishOnADesktopOfAnyLanguage)
{
    // On a system without a Polish locale of its own, a desktop set to Polish that the
    // system cannot switch to is as foreign to the viewer as an English one.
    const struct
    {
        const char *lang;
        bool languageSet;
    } cases[] = {{"C.UTF-8", true}, {"pl_PL.UTF-8", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lang);
        qputenv("LANG", c.lang);
        const QStringList lines = startViewer();
        ASSERT_GE(lines.size(), 3) << lines.join(u' ').toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("LC_MESSAGES=\"pl_PL.UTF-8\""));
        if (c.languageSet) {
            EXPECT_EQ(lines[1], QStringLiteral("pl"));
        }
        EXPECT_TRUE(lines.mid(3).join(QString()).isEmpty())
            << "the locale could not be set: " << lines.join(u' ').toStdString();
        EXPECT_TRUE(boxes.empty());
    }
}

TEST_F(HelpViewerLocaleTest, ALocaleThatCannotBeMadeIsNotTriedAtEveryRequest)
{
    // localedef takes seconds, with the window waiting: a cache it cannot write into,
    // or a compilation that fails, costs that once, and what a failed compilation left
    // is never given to the viewer as a locale.
    const QByteArray runs = QFile::encodeName(m_dir.filePath(QStringLiteral("runs.txt")));
    const struct
    {
        const char *name;
        bool cacheIsAFile;
        QByteArray localedef;
    } cases[] = {
        {"a cache folder that cannot be made", true, "exit 4\n"},
        {"a compilation that fails half done", false, "/bin/mkdir -p \"$5/LC_MESSAGES\"\nexit 4\n"},
    };
    int caseNo = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString cache = m_dir.filePath(QStringLiteral("cache%1").arg(++caseNo));
        if (c.cacheIsAFile)
            writeFile(QFileInfo(cache).fileName(), "not a folder");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
        QFile::remove(QFile::decodeName(runs));
        writeFile(QStringLiteral("localedef"), "#!/bin/sh\necho run >> '" + runs + "'\n" + c.localedef, true);
        for (int request = 0; request < 2; ++request) {
            const QStringList lines = startViewer();
            ASSERT_GE(lines.size(), 3) << lines.join(u' ').toStdString();
            EXPECT_EQ(lines[2].toStdString(), "") << "LOCPATH given";
        }
        QFile f(QFile::decodeName(runs));
        const int runCount = f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
        EXPECT_LE(runCount, 1);
        EXPECT_TRUE(boxes.empty());
    }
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

// Each request used to start another viewer window beside the earlier ones: one window
// at a time, the newest request's, in front.
TEST_F(HelpViewerTest, ANewRequestReplacesTheViewerWindowOfTheLastOne)
{
    writeFile(QStringLiteral("plombinki.chm"), "ITSF");
    const QString pids = m_dir.filePath(QStringLiteral("pids.txt"));
    // The viewer stays open, as a window does, until it is closed.
    writeFile(QStringLiteral("xchm"),
        "#!/bin/sh\necho \"$$ $2\" >> '" + QFile::encodeName(pids) + "'\nexec /bin/sleep 60\n", true);
    const auto started = [&](int count) {
        std::vector<std::pair<pid_t, QString>> lines;
        (void)QTest::qWaitFor(
            [&] {
                lines.clear();
                QFile f(pids);
                if (f.open(QIODevice::ReadOnly))
                    for (const QByteArray &line : f.readAll().split('\n'))
                        if (const QList<QByteArray> parts = line.split(' '); parts.size() == 2)
                            lines.emplace_back(parts[0].toInt(), QString::fromUtf8(parts[1]));
                return static_cast<int>(lines.size()) >= count;
            },
            20000);
        return lines;
    };
    const auto alive = [](pid_t pid) { return ::kill(pid, 0) == 0; };
    const int topics[] = {1001, 1030, 1030};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(ShowHelpTopic(m_helpFile, topics[i], QStringLiteral("Plombinki Elektryczne")));
        const auto lines = started(i + 1);
        ASSERT_EQ(static_cast<int>(lines.size()), i + 1);
        EXPECT_EQ(lines.back().second, QString::number(topics[i]));
        // Only the newest viewer is open.
        for (int j = 0; j < i; ++j)
            EXPECT_FALSE(alive(lines[j].first)) << "viewer " << j << " after request " << i;
        EXPECT_TRUE(alive(lines.back().first));
    }
    EXPECT_TRUE(boxes.empty());
    ::kill(started(3).back().first, SIGTERM);
}
