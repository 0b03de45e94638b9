/*
 * Drives a single libcurl easy handle as an FTP session, and libcurl keeps the connection open
 * between requests on that handle. Connect makes the handle and runs a request with no body
 * against the root, which only logs in. ChangeDir probes the new folder the same way, and Put
 * uploads into the working folder. All three go through perform, which sets every option afresh on
 * the shared handle. On a failure of the connection itself, perform drops the handle and the
 * working folder, which is kept only in m_dir and written as a full path into each URL.
 */
#include "platform/ftpclient.h"

#include <QFile>
#include <QUrl>

#include <curl/curl.h>

namespace {

void initialiseOnce()
{
    // The function-local static runs the global init at most once, even across threads. If it
    // failed, every later call throws again without retrying.
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    if (!done)
        throw TFtpError("the network library cannot be initialised");
}

size_t readFile(char *buffer, size_t size, size_t count, void *file)
{
    const qint64 read = static_cast<QFile *>(file)->read(buffer, static_cast<qint64>(size * count));
    // Returning CURL_READFUNC_ABORT on a read error stops the upload; a return of 0 tells libcurl
    // the file has ended.
    return read < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(read);
}

// Swallows any body the server sends, so nothing reaches libcurl's default writer, which is
// standard output.
size_t discard(char *, size_t size, size_t count, void *) { return size * count; }

} // namespace

struct TFtpClient::Handle
{
    CURL *curl = nullptr;
    // The error buffer lives beside the handle it is registered with, so it is valid for as long
    // as libcurl can write into it.
    char error[CURL_ERROR_SIZE] = {};
    ~Handle()
    {
        if (curl)
            curl_easy_cleanup(curl); // says QUIT on a connection still open
    }
};

TFtpClient::TFtpClient() = default;

TFtpClient::~TFtpClient() = default;

QString TFtpClient::url(const QStringList &dir, const QString &file) const
{
    QString path = QStringLiteral("/");
    for (const QString &part : dir)
        path += QString::fromLatin1(QUrl::toPercentEncoding(part)) + u'/';
    path += QString::fromLatin1(QUrl::toPercentEncoding(file));
    return QStringLiteral("ftp://%1:%2%3").arg(Host).arg(Port).arg(path);
}

void TFtpClient::perform(const QString &address, bool upload, const QString &localFile)
{
    CURL *curl = m_handle->curl;
    const QByteArray urlText = address.toUtf8();
    const QByteArray user = Username.toUtf8(), password = Password.toUtf8();
    // The handle is reused, so every option is set on each call, and options from an earlier
    // upload cannot linger. libcurl copies string options, so the local byte arrays may die at
    // return.
    curl_easy_setopt(curl, CURLOPT_URL, urlText.constData());
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(ConnectTimeoutMs));
    // Milliseconds are rounded up to whole seconds: 20000 gives 20, and 1500 gives 2.
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>((ResponseTimeoutMs + 999) / 1000));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>((StallTimeoutMs + 999) / 1000));
    // Passive: the client opens the data connection; active: the server does.
    curl_easy_setopt(curl, CURLOPT_FTPPORT, Passive ? nullptr : "-");
    curl_easy_setopt(curl, CURLOPT_FTP_USE_EPSV, 1L);
    // MULTICWD sends one CWD per folder part, and with no folder creation a missing folder fails
    // at its own CWD.
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_MULTICWD));
    curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_NONE));
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, m_type == TransferType::Ascii ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_handle->error);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    // Cleared so that a message left from an earlier request is never reported for this one.
    m_handle->error[0] = '\0';

    QFile file(localFile);
    if (upload) {
        if (!file.open(QIODevice::ReadOnly))
            throw TFtpError("cannot read " + localFile.toStdString() + ": " + file.errorString().toStdString());
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_APPEND, 0L);
        curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, readFile);
        curl_easy_setopt(curl, CURLOPT_READDATA, &file);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(file.size()));
    } else {
        // Only the log-in and the folder changes: no listing, no transfer.
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(curl, CURLOPT_READDATA, nullptr);
    }
    const CURLcode result = curl_easy_perform(curl);
    // READDATA pointed at the local QFile, which is destroyed when this function returns.
    curl_easy_setopt(curl, CURLOPT_READDATA, nullptr);
    if (result != CURLE_OK) {
        // The error buffer's text is more specific than the generic text for the code, so it is
        // preferred when libcurl filled it.
        std::string reason = m_handle->error[0] ? m_handle->error : curl_easy_strerror(result);
        // Failures of the connection itself leave no connection behind.
        switch (result) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_LOGIN_DENIED:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
            // After this, Put and ChangeDir throw "not connected" until Connect runs again.
            m_connected = false;
            m_handle.reset();
            m_dir.clear();
            break;
        default:
            break;
        }
        throw TFtpError(reason);
    }
}

void TFtpClient::Connect()
{
    initialiseOnce();
    // Closes any earlier session first, so its handle and working folder do not outlive the new
    // login.
    Disconnect();
    m_handle = std::make_unique<Handle>();
    m_handle->curl = curl_easy_init();
    if (!m_handle->curl) {
        m_handle.reset();
        throw TFtpError("the network library cannot make a connection");
    }
    m_dir.clear();
    m_connected = true;
    try {
        // A request with no body against the root only logs in; failure leaves the client not
        // connected.
        perform(url({}, QString()), false, {});
    } catch (...) {
        m_connected = false;
        m_handle.reset();
        throw;
    }
}

void TFtpClient::ChangeDir(const QString &folder)
{
    if (!m_connected)
        throw TFtpError("not connected");
    // Works on a copy, so m_dir changes only after the server accepts the folder. Empty parts are
    // skipped, so "/x" is still relative, and ".." at the root stays at the root; m_dir {"a","b"}
    // with "../c/" gives {"a","c"}.
    QStringList dir = m_dir;
    for (const QString &part : folder.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QStringLiteral("..")) {
            if (!dir.isEmpty())
                dir.removeLast();
        } else if (part != QStringLiteral(".")) {
            dir.append(part);
        }
    }
    perform(url(dir, QString()), false, {});
    m_dir = dir;
}

void TFtpClient::Put(const QString &localFile, const QString &remoteName)
{
    if (!m_connected)
        throw TFtpError("not connected");
    // The transfer uses the type set last, and the file goes into the working folder.
    perform(url(m_dir, remoteName), true, localFile);
}

void TFtpClient::Disconnect()
{
    // Destroying the handle runs curl_easy_cleanup, which closes any open connection.
    m_handle.reset();
    m_connected = false;
    m_dir.clear();
}
