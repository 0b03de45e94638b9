#pragma once

#include "core/exception.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// A failure of the settings store: a value of an unexpected type, a write the store
// refuses. The message is Polish and names the value.
class ERegistryException : public Exception
{
public:
    using Exception::Exception;
};

// The per-user settings store that stands where the Windows registry stood: keys
// named by backslash paths below the current user's root, each holding typed values.
//
// The store is one file, by default
//     $XDG_CONFIG_HOME/Varnokelite/registry.json   (~/.config/... when unset)
// in UTF-8 JSON:
//     { "format": "plombinki-registry-1",
//       "keys": { "SOFTWARE\\Varnokelite\\Plombinki": {
//                     "DataFile": { "type": "REG_SZ", "data": "/home/..." },
//                     "Width":    { "type": "REG_DWORD", "data": 640 },
//                     "Blob":     { "type": "REG_BINARY", "data": "00ff10" } } } }
// Key paths and value names match regardless of ASCII letter case, as in the
// registry. A value whose "data" is missing or null, or an empty REG_BINARY, is a
// value without data.
//
// Every write reads the file anew, changes the one value and replaces the file
// atomically (QSaveFile), so a crash never leaves half a file and keys that another
// process wrote meanwhile are kept.
//
// A key that can be neither opened nor created makes OpenKey yield false: the folder
// cannot be created (a file stands in its place, no permission), the file cannot be
// written, or the file is not a store of this kind (a damaged file is never
// overwritten, so nothing in it is lost).
class TRegistry
{
public:
    enum class DataType { None, String, ExpandString, Binary, DWord, MultiString, QWord, Unknown };

    // The store of the current user (defaultStoreFile()).
    TRegistry();
    // A store in the given file (tests, tools).
    explicit TRegistry(QString storeFile);
    // Closes the key.
    ~TRegistry();
    TRegistry(const TRegistry &) = delete;
    TRegistry &operator=(const TRegistry &) = delete;

    // $XDG_CONFIG_HOME/Varnokelite/registry.json.
    static QString defaultStoreFile();
    const QString &storeFile() const { return m_file; }

    // Opens the key (path parts separated by backslashes), creating it when canCreate
    // is set and it is missing. Yields false when it can neither open nor create it.
    bool OpenKey(const QString &key, bool canCreate);
    void CloseKey();
    bool HasCurrentKey() const { return !m_currentKey.isEmpty(); }
    const QString &CurrentPath() const { return m_currentKey; }

    bool ValueExists(const QString &name) const;
    DataType GetDataType(const QString &name) const;

    // The text of a REG_SZ value or the unexpanded text of a REG_EXPAND_SZ value; a
    // value without data reads as empty text. A missing value, or one of another type
    // that holds data, throws ERegistryException.
    QString ReadString(const QString &name) const;

    // Each writes the value at once; a failure throws ERegistryException.
    void WriteString(const QString &name, const QString &value);
    void WriteExpandString(const QString &name, const QString &value);
    void WriteInteger(const QString &name, qint32 value);
    void WriteBinaryData(const QString &name, const QByteArray &value);

private:
    void writeValue(const QString &name, const QJsonObject &value);
    std::optional<QJsonObject> findValue(const QString &name) const;

    QString m_file;
    QString m_currentKey; // the key's path as stored; empty when no key is open
    QJsonObject m_values; // the open key's values as last read or written
};
