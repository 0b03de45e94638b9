/*
 * Implements TRegistry over one JSON file. OpenKey checks that the folder and the file can be
 * written, loads the store, finds the key by an ASCII case-insensitive name and caches its values
 * in m_values; it creates and saves an empty key only when asked to. Readers look only at that
 * cache. Every writer goes through writeValue, which reloads the whole file, changes one value,
 * saves through QSaveFile and only then refreshes the cache. loadStore and saveStore are the only
 * file access. findName and sameName give the same case folding to both key paths and value names.
 */
#include "platform/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace {

// A file whose "format" differs from this tag fails to load, and so it is never overwritten.
const QString formatTag = QStringLiteral("plombinki-registry-1");

struct TypeName
{
    TRegistry::DataType type;
    const char16_t *name;
};

// Unknown has no entry. nameOf therefore falls back to its own text for it, and typeOf yields
// Unknown for any name not listed.
constexpr TypeName typeNames[] = {
    {TRegistry::DataType::None, u"REG_NONE"},
    {TRegistry::DataType::String, u"REG_SZ"},
    {TRegistry::DataType::ExpandString, u"REG_EXPAND_SZ"},
    {TRegistry::DataType::Binary, u"REG_BINARY"},
    {TRegistry::DataType::DWord, u"REG_DWORD"},
    {TRegistry::DataType::MultiString, u"REG_MULTI_SZ"},
    {TRegistry::DataType::QWord, u"REG_QWORD"},
};

TRegistry::DataType typeOf(const QJsonObject &value)
{
    // A missing or non-string "type" reads as empty text, which matches no entry and gives
    // Unknown; "REG_LINK" also gives Unknown.
    const QString name = value.value(QStringLiteral("type")).toString();
    for (const TypeName &t : typeNames)
        if (name == QString::fromUtf16(t.name))
            return t.type;
    return TRegistry::DataType::Unknown;
}

QString nameOf(TRegistry::DataType type)
{
    for (const TypeName &t : typeNames)
        if (t.type == type)
            return QString::fromUtf16(t.name);
    return QStringLiteral("nieznany");
}

// Only REG_BINARY treats an empty string as having no data. REG_SZ "" and REG_DWORD 0 both have
// data, while a null or absent "data" has none for every type.
bool hasData(const QJsonObject &value)
{
    const QJsonValue data = value.value(QStringLiteral("data"));
    if (data.isUndefined() || data.isNull())
        return false;
    if (typeOf(value) == TRegistry::DataType::Binary && data.isString())
        return !data.toString().isEmpty();
    return true;
}

// Backslash-separated path without empty parts.
QString normalizedKey(const QString &key)
{
    // Leading, doubled and trailing separators drop out, so a path of only separators becomes
    // empty text.
    return key.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\'));
}

bool sameName(const QString &a, const QString &b)
{
    // Only A–Z are folded, so two non-ASCII letters that differ only in case do not match.
    if (a.size() != b.size())
        return false;
    // ASCII-only folding, as names are compared in the registry of the original.
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
        if (x >= u'A' && x <= u'Z')
            x = static_cast<char16_t>(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z')
            y = static_cast<char16_t>(y - u'A' + u'a');
        if (x != y)
            return false;
    }
    return true;
}

QString findName(const QJsonObject &object, const QString &name)
{
    // Returns the first stored spelling in the object's key order, or empty text when nothing
    // matches.
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        if (sameName(it.key(), name))
            return it.key();
    return {};
}

enum class LoadResult { Ok, Missing, Failed };

// Reads the store file. A file that is unreadable or no store of this kind fails.
LoadResult loadStore(const QString &fileName, QJsonObject &root, QString *error = nullptr)
{
    const QFileInfo info(fileName);
    // A missing file is not an error: root becomes an empty store, and Missing lets the caller
    // decide whether to create it.
    if (!info.exists()) {
        root = QJsonObject {{QStringLiteral("format"), formatTag}, {QStringLiteral("keys"), QJsonObject()}};
        return LoadResult::Missing;
    }
    QFile file(fileName);
    // A folder standing where the file should be fails here, as does a file that cannot be read.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("nie można odczytać pliku");
        return LoadResult::Failed;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    // Fails on bad JSON, a non-object root, a wrong format tag or a "keys" entry that is not an
    // object; the file is left as it was.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()
        || doc.object().value(QStringLiteral("format")).toString() != formatTag
        || !doc.object().value(QStringLiteral("keys")).isObject()) {
        if (error)
            *error = QStringLiteral("plik jest uszkodzony");
        return LoadResult::Failed;
    }
    root = doc.object();
    return LoadResult::Ok;
}

bool saveStore(const QString &fileName, const QJsonObject &root, QString *error = nullptr)
{
    const QString folder = QFileInfo(fileName).absolutePath();
    // mkpath fails, for example, when a plain file has the folder's name.
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("nie można utworzyć folderu %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The bytes go to QSaveFile's temporary file; the store itself is untouched until commit.
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    // A failed commit leaves the earlier store file in place.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool folderUsable(const QString &fileName, bool canCreate)
{
    const QString folder = QFileInfo(fileName).absolutePath();
    // With canCreate false, a missing folder fails without anything being created, so an open that
    // may not create leaves the disk unchanged.
    if (canCreate ? !QDir().mkpath(folder) : !QFileInfo::exists(folder))
        return false;
    const QFileInfo folderInfo(folder);
    return folderInfo.isDir() && folderInfo.isWritable();
}

} // namespace

TRegistry::TRegistry() : TRegistry(defaultStoreFile()) { }

TRegistry::TRegistry(QString storeFile) : m_file(std::move(storeFile)) { }

// Only clears the in-memory state; nothing is written.
TRegistry::~TRegistry() { CloseKey(); }

QString TRegistry::defaultStoreFile()
{
    QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // writableLocation can return empty text; in that case the path is built under the home
    // folder.
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/Varnokelite/registry.json");
}

bool TRegistry::OpenKey(const QString &key, bool canCreate)
{
    // Closing first means a failed open always leaves no key open.
    CloseKey();
    const QString path = normalizedKey(key);
    if (path.isEmpty() || m_file.isEmpty())
        return false;
    // All access is asked for, as the settings are written back: a store that cannot
    // be written cannot be opened.
    if (!folderUsable(m_file, canCreate))
        return false;
    const QFileInfo fileInfo(m_file);
    // A folder in the file's place, or a read-only file, fails before anything is read.
    if (fileInfo.exists() && (!fileInfo.isFile() || !fileInfo.isWritable()))
        return false;

    QJsonObject root;
    // Missing is accepted here: root is then a fresh store, which key creation below saves.
    if (loadStore(m_file, root) == LoadResult::Failed)
        return false;
    QJsonObject keys = root.value(QStringLiteral("keys")).toObject();
    const QString stored = findName(keys, path);
    // The stored spelling becomes m_currentKey, so opening "software\\varnokelite" uses the entry
    // stored as "SOFTWARE\\Varnokelite" and later writes go to it.
    if (!stored.isEmpty() && keys.value(stored).isObject()) {
        m_currentKey = stored;
        m_values = keys.value(stored).toObject();
        return true;
    }
    // A matching name whose entry is not an object is neither opened nor replaced.
    if (!stored.isEmpty() || !canCreate)
        return false;
    keys.insert(path, QJsonObject());
    root.insert(QStringLiteral("keys"), keys);
    // The new key is saved at once, so it exists in the file even if nothing is written to it.
    if (!saveStore(m_file, root))
        return false;
    m_currentKey = path;
    m_values = QJsonObject();
    return true;
}

void TRegistry::CloseKey()
{
    m_currentKey.clear();
    m_values = QJsonObject();
}

std::optional<QJsonObject> TRegistry::findValue(const QString &name) const
{
    // Looks only in the cache; with no key open the cache is empty, and entries that are not
    // objects count as missing.
    const QString stored = findName(m_values, name);
    if (stored.isEmpty() || !m_values.value(stored).isObject())
        return std::nullopt;
    return m_values.value(stored).toObject();
}

bool TRegistry::ValueExists(const QString &name) const { return HasCurrentKey() && findValue(name).has_value(); }

TRegistry::DataType TRegistry::GetDataType(const QString &name) const
{
    const std::optional<QJsonObject> value = findValue(name);
    // A missing value reads as None, just like a stored REG_NONE value.
    return value ? typeOf(*value) : DataType::None;
}

QString TRegistry::ReadString(const QString &name) const
{
    const std::optional<QJsonObject> value = findValue(name);
    // A missing value, or one without data, returns empty text before any type check; REG_DWORD
    // with null data reads as "".
    if (!value || !hasData(*value))
        return {};
    const DataType type = typeOf(*value);
    const QJsonValue data = value->value(QStringLiteral("data"));
    // REG_SZ holding the number 12 throws, and so does REG_DWORD 5, whose message names
    // "REG_DWORD".
    if ((type != DataType::String && type != DataType::ExpandString) || !data.isString())
        throw ERegistryException(
            QStringLiteral("Nieprawidłowy typ danych wartości „%1” w ustawieniach programu (%2 zamiast tekstu)")
                .arg(name, nameOf(type)));
    return data.toString();
}

void TRegistry::writeValue(const QString &name, const QJsonObject &value)
{
    if (!HasCurrentKey())
        throw ERegistryException(
            QStringLiteral("Nie można zapisać wartości „%1”: klucz ustawień nie jest otwarty").arg(name));
    QString error;
    QJsonObject root;
    // Reloading at each write keeps keys and values that other objects or processes wrote since
    // OpenKey; a file deleted meanwhile loads as a fresh store.
    if (loadStore(m_file, root, &error) == LoadResult::Failed)
        throw ERegistryException(QStringLiteral("Nie można zapisać wartości „%1” w pliku ustawień %2: %3")
                                     .arg(name, QDir::toNativeSeparators(m_file), error));
    QJsonObject keys = root.value(QStringLiteral("keys")).toObject();
    // If the key has vanished from the file meanwhile, it is written back under the open key's
    // path.
    QString keyName = findName(keys, m_currentKey);
    if (keyName.isEmpty())
        keyName = m_currentKey;
    QJsonObject values = keys.value(keyName).toObject();
    // An existing spelling is kept: writing "datafile" replaces the stored "DataFile", and the
    // name stays "DataFile".
    QString valueName = findName(values, name);
    if (valueName.isEmpty())
        valueName = name;
    values.insert(valueName, value);
    keys.insert(keyName, values);
    root.insert(QStringLiteral("keys"), keys);
    if (!saveStore(m_file, root, &error))
        throw ERegistryException(QStringLiteral("Nie można zapisać wartości „%1” w pliku ustawień %2: %3")
                                     .arg(name, QDir::toNativeSeparators(m_file), error));
    // The cache changes only after a successful save, so after a throw it still holds the earlier
    // values.
    m_values = values;
}

void TRegistry::WriteString(const QString &name, const QString &value)
{
    writeValue(name, QJsonObject {{QStringLiteral("type"), nameOf(DataType::String)}, {QStringLiteral("data"), value}});
}

void TRegistry::WriteExpandString(const QString &name, const QString &value)
{
    writeValue(
        name, QJsonObject {{QStringLiteral("type"), nameOf(DataType::ExpandString)}, {QStringLiteral("data"), value}});
}

void TRegistry::WriteInteger(const QString &name, qint32 value)
{
    writeValue(name, QJsonObject {{QStringLiteral("type"), nameOf(DataType::DWord)}, {QStringLiteral("data"), value}});
}

void TRegistry::WriteBinaryData(const QString &name, const QByteArray &value)
{
    // Bytes are stored as lowercase hex, so {0x01, 0x02} becomes "0102". An empty array becomes
    // "", which hasData counts as no data.
    writeValue(name,
        QJsonObject {{QStringLiteral("type"), nameOf(DataType::Binary)},
            {QStringLiteral("data"), QString::fromLatin1(value.toHex())}});
}
