#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A real FTP server (pyftpdlib) on 127.0.0.1 at a free port, serving a temporary
// folder, started by the test and stopped with the object. Log() lists the commands
// the server received.
class FtpTestServer
{
public:
    explicit FtpTestServer(bool refuseLogin = false)
    {
        QStringList arguments {QStringLiteral(PLOMBINKI_FTPSERVER_SCRIPT), Root(), logFile()};
        if (refuseLogin)
            arguments.append(QStringLiteral("refuse"));
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QStringLiteral(PLOMBINKI_PYTHON), arguments);
        if (!m_process.waitForStarted(20000))
            return;
        QDeadlineTimer deadline(20000);
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running && !deadline.hasExpired())
            m_process.waitForReadyRead(200);
        m_port = m_process.readLine().trimmed().toInt();
    }
    ~FtpTestServer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    bool Started() const { return m_port > 0; }
    int Port() const { return m_port; }
    QString Root() const { return m_root.path(); }
    QString Error() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

    QStringList Log() const
    {
        QFile f(logFile());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // Waits until the server has seen the client go (the log ends with DISCONNECT).
    bool WaitForDisconnect() const
    {
        QDeadlineTimer deadline(20000);
        while (!Log().contains(QStringLiteral("DISCONNECT"))) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(20);
        }
        return true;
    }

    // A port on 127.0.0.1 where nothing listens.
    static int ClosedPort()
    {
        SilentListener probe;
        return probe.Port();
    }

    // A socket on 127.0.0.1 that takes connections and never answers, as a host that
    // hangs would.
    class SilentListener
    {
    public:
        SilentListener()
        {
            m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof address;
            auto *generic = reinterpret_cast<sockaddr *>(&address);
            if (m_socket >= 0 && ::bind(m_socket, generic, length) == 0 && ::listen(m_socket, 4) == 0
                && ::getsockname(m_socket, generic, &length) == 0)
                m_port = ntohs(address.sin_port);
        }
        ~SilentListener()
        {
            if (m_socket >= 0)
                ::close(m_socket);
        }
        SilentListener(const SilentListener &) = delete;
        SilentListener &operator=(const SilentListener &) = delete;
        int Port() const { return m_port; }

    private:
        int m_socket = -1;
        int m_port = 0;
    };

private:
    QString logFile() const { return m_logDir.filePath(QStringLiteral("ftp.log")); }

    QTemporaryDir m_root;
    QTemporaryDir m_logDir;
    QProcess m_process;
    int m_port = 0;
};
