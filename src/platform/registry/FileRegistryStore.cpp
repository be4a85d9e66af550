/*
 * Keeps registry roots on disk as JSON, one file each. The constructor passes every .json file in
 * the folder to load(), which rebuilds the keys and hands them to replaceRoot() of the base class,
 * so loading writes nothing back. After that the base class works in memory and calls changed(),
 * which writes the affected root out again. keyObject() and keyOf() are inverses and must agree on
 * the field names.
 */
#include "FileRegistryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

QJsonObject keyObject(const RegistryStore::Key &key)
{
    QJsonArray values;
    for (const RegistryStore::Value &value : key.values) {
        // The bytes become hex text because a JSON string cannot hold arbitrary binary: the bytes
        // 41 00 are stored as "4100". qint64 holds the whole unsigned 32-bit range of the type.
        values.append(QJsonObject{{QStringLiteral("name"), value.name},
                                  {QStringLiteral("type"), qint64(value.type)},
                                  {QStringLiteral("data"), QString::fromLatin1(value.data.toHex())}});
    }
    return QJsonObject{{QStringLiteral("path"), key.path}, {QStringLiteral("values"), values}};
}

RegistryStore::Key keyOf(const QJsonObject &object)
{
    RegistryStore::Key key;
    key.path = object.value(QStringLiteral("path")).toString();
    for (const QJsonValue &item : object.value(QStringLiteral("values")).toArray()) {
        const QJsonObject value = item.toObject();
        key.values.append({value.value(QStringLiteral("name")).toString(),
                           quint32(value.value(QStringLiteral("type")).toInteger()),
                           QByteArray::fromHex(value.value(QStringLiteral("data")).toString().toLatin1())});
    }
    return key;
}

} // namespace

FileRegistryStore::FileRegistryStore(const QString &folder)
    : m_folder(folder)
{
    const QDir dir(folder);
    for (const QFileInfo &file : dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files))
        load(file.absoluteFilePath());
}

QString FileRegistryStore::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/registry");
}

QString FileRegistryStore::fileOf(const QString &root) const
{
    return m_folder + QLatin1Char('/') + root + QStringLiteral(".json");
}

void FileRegistryStore::load(const QString &file)
{
    QFile input(file);
    QJsonParseError error{};
    const QJsonDocument document = input.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(input.readAll(), &error)
                                                                    : QJsonDocument();
    if (!document.isObject()) {
        m_loadErrors << QStringLiteral("%1: %2").arg(file, error.error ? error.errorString() : input.errorString());
        return;
    }
    QMap<QString, Key> keys;
    for (const QJsonValue &item : document.object().value(QStringLiteral("keys")).toArray()) {
        const Key key = keyOf(item.toObject());
        // The map key must be folded as RegistryStore::folded() does it, or lookups would miss. Of
        // two paths that differ only in case, the later one wins.
        keys.insert(key.path.toCaseFolded(), key);
    }
    replaceRoot(QFileInfo(file).completeBaseName(), keys);
}

int FileRegistryStore::changed(const QString &root)
{
    QJsonArray keys;
    for (const Key &key : Keys(root))
        keys.append(keyObject(key));
    QDir().mkpath(m_folder);
    QSaveFile output(fileOf(root));
    if (!output.open(QIODevice::WriteOnly))
        return AccessDenied;
    output.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    output.write(QJsonDocument(QJsonObject{{QStringLiteral("keys"), keys}}).toJson());
    // QSaveFile collects the data in a temporary file and commit() moves it into place. A failed
    // write makes commit() fail as well, which is why write() is not checked.
    return output.commit() ? Success : AccessDenied;
}
