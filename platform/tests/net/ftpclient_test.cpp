/*
 * Exercises TFtpClient against a real FTP server process from FtpTestServer. The fixture starts
 * the server, creates plombinki/szablony under its root and points the client at it. The tests
 * then check the bytes stored on the server side and the command log the server writes. A separate
 * test covers a host that refuses log-in, a port where nothing listens and a host that never
 * answers.
 */
#include "platform/ftpclient.h"

#include "ftptestserver.h"

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString &file)
{
    QFile f(file);
    // The marker makes a missing file differ from any expected content, including empty content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &file, const QByteArray &content)
{
    QFile f(file);
    // An ASSERT inside a void helper returns only from the helper; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

class FtpClient : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A server that did not start stops the fixture and prints its standard error output.
        ASSERT_TRUE(server.Started()) << server.Error().toStdString();
        ASSERT_TRUE(QDir(server.Root()).mkpath(QStringLiteral("plombinki/szablony")));
        client.Host = QStringLiteral("127.0.0.1");
        client.Port = server.Port();
        client.Username = QStringLiteral("anonymous");
        client.Password = QStringLiteral("zubrowaty");
    }

    FtpTestServer server;
    TFtpClient client;
    QTemporaryDir local;
};

} // namespace

TEST_F(FtpClient, StoresAFileByteForByteReplacingAnOlderOne)
{
    // Both kinds of line ending, a NUL and non-ASCII bytes: any text-mode translation or
    // truncation would change what is stored.
    QByteArray content("line one\r\nline two\n");
    content.append('\0').append("\x80\xff\x1a", 3);
    const QString file = local.filePath(QStringLiteral("etykieta A4.tpl"));
    // The older file is longer, so an append, or a replace that does not truncate, would leave old
    // bytes at the end.
    writeFile(file, "old content that is longer than the new one, so an append would show");

    client.Connect();
    ASSERT_TRUE(client.Connected());
    // Each ChangeDir adds one part to WorkingDir.
    client.ChangeDir(QStringLiteral("plombinki"));
    client.ChangeDir(QStringLiteral("szablony"));
    EXPECT_EQ(client.WorkingDir(), (QStringList {QStringLiteral("plombinki"), QStringLiteral("szablony")}));
    client.Put(file, QStringLiteral("etykieta A4.tpl"));
    writeFile(file, content);
    client.Put(file, QStringLiteral("etykieta A4.tpl"));
    client.Disconnect();
    EXPECT_FALSE(client.Connected());

    // Only the second Put's bytes may remain on the server.
    EXPECT_EQ(readAll(QDir(server.Root()).filePath(QStringLiteral("plombinki/szablony/etykieta A4.tpl"))), content);
    // Waiting for DISCONNECT makes sure the log already holds every command, QUIT included.
    ASSERT_TRUE(server.WaitForDisconnect());
    const QStringList log = server.Log();
    EXPECT_TRUE(log.contains(QStringLiteral("USER anonymous")));
    EXPECT_TRUE(log.contains(QStringLiteral("PASS zubrowaty")));
    EXPECT_TRUE(log.contains(QStringLiteral("TYPE I")));
    EXPECT_TRUE(log.contains(QStringLiteral("STOR etykieta A4.tpl")));
    EXPECT_TRUE(log.contains(QStringLiteral("QUIT")));
    // No APPE means the file was replaced through STOR; no PORT or EPRT means only passive mode
    // was used.
    for (const QString &line : log) {
        EXPECT_FALSE(line.startsWith(QStringLiteral("APPE"))) << line.toStdString();
        EXPECT_FALSE(line.startsWith(QStringLiteral("PORT")) || line.startsWith(QStringLiteral("EPRT")))
            << "active mode: " << line.toStdString();
    }
}

TEST_F(FtpClient, AMissingFolderKeepsTheConnectionAndTheWorkingFolder)
{
    client.Connect();
    client.ChangeDir(QStringLiteral("plombinki"));
    // A failed ChangeDir leaves both the connection and the working folder as they were.
    EXPECT_THROW(client.ChangeDir(QStringLiteral("brak")), TFtpError);
    EXPECT_TRUE(client.Connected());
    EXPECT_EQ(client.WorkingDir(), QStringList {QStringLiteral("plombinki")});
    // Resolved against the working folder: {plombinki} plus "../plombinki/szablony" gives
    // {plombinki, szablony}.
    client.ChangeDir(QStringLiteral("../plombinki/szablony"));
    EXPECT_EQ(client.WorkingDir(), (QStringList {QStringLiteral("plombinki"), QStringLiteral("szablony")}));
}

TEST_F(FtpClient, AFileThatCannotBeReadIsAnErrorAndStoresNothing)
{
    client.Connect();
    // The local file does not exist, so Put throws and nothing is created on the server.
    EXPECT_THROW(client.Put(local.filePath(QStringLiteral("brak.tpl")), QStringLiteral("brak.tpl")), TFtpError);
    EXPECT_TRUE(client.Connected());
    EXPECT_FALSE(QFile::exists(QDir(server.Root()).filePath(QStringLiteral("brak.tpl"))));
}

TEST(FtpClientConnection, RefusedLogInUnreachableAndSilentHostsLeaveNoConnection)
{
    FtpTestServer refusing(true);
    ASSERT_TRUE(refusing.Started()) << refusing.Error().toStdString();
    FtpTestServer::SilentListener silent;
    ASSERT_GT(silent.Port(), 0);

    // Three failures: refused log-in, connection refused, and no answer until the time-out.
    const int ports[] = {refusing.Port(), FtpTestServer::ClosedPort(), silent.Port()};
    for (int port : ports) {
        TFtpClient client;
        client.Host = QStringLiteral("127.0.0.1");
        client.Port = port;
        client.Username = QStringLiteral("anonymous");
        client.Password = QStringLiteral("zubrowaty");
        // A host that never answers is given up after the time-out.
        client.ConnectTimeoutMs = 1500;
        client.ResponseTimeoutMs = 1500;
        EXPECT_THROW(client.Connect(), TFtpError) << "port " << port;
        EXPECT_FALSE(client.Connected()) << "port " << port;
        // After a failed Connect, any further command throws because there is no connection.
        EXPECT_THROW(client.ChangeDir(QStringLiteral("plombinki")), TFtpError);
    }
}
