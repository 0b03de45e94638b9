#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

// An FTP client over libcurl with the operations the template exchange needs: connect
// with log-in, change the working folder, binary or text transfers, store a file,
// disconnect. One connection is kept open between the operations. Failures throw
// TFtpError with the server's or the library's reason.
class TFtpError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class TFtpClient
{
public:
    TFtpClient();
    ~TFtpClient();
    TFtpClient(const TFtpClient &) = delete;
    TFtpClient &operator=(const TFtpClient &) = delete;

    QString Host;
    int Port = 21;
    QString Username;
    QString Password;
    bool Passive = true;
    // Longest wait for the connection and log-in, and for any answer of the server.
    int ConnectTimeoutMs = 10000;
    int ResponseTimeoutMs = 20000;
    // A transfer that moves less than a byte a second for this long is given up.
    int StallTimeoutMs = 30000;

    // Connects and logs in; throws when that fails (the client is then not connected).
    void Connect();
    bool Connected() const { return m_connected; }
    // Changes the working folder, relative to the current one ("a", "a/b", "..").
    // The folder must exist; on failure the working folder stays as it was.
    void ChangeDir(const QString &folder);
    const QStringList &WorkingDir() const { return m_dir; }
    enum class TransferType { Binary, Ascii };
    void SetTransferType(TransferType type) { m_type = type; }
    TransferType Type() const { return m_type; }
    // Stores the local file under `remoteName` in the working folder, replacing a file
    // of that name (never appending).
    void Put(const QString &localFile, const QString &remoteName);
    // Logs out and closes the connection; nothing when not connected.
    void Disconnect();

private:
    struct Handle;
    void perform(const QString &url, bool upload, const QString &localFile);
    QString url(const QStringList &dir, const QString &file) const;

    std::unique_ptr<Handle> m_handle;
    bool m_connected = false;
    QStringList m_dir;
    TransferType m_type = TransferType::Binary;
};
