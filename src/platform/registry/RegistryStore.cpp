/*
 * Holds the registry in memory as a map of roots, each a map from case-folded path to key. The
 * changing methods first refuse a read-only root, then edit the maps, and finally return the
 * result of changed(), where a derived store can save the root. Lookups use the same folding, so
 * spelling differences in case never create a second key. ExportText() writes the contents in the
 * form that RegTransfer reads.
 */
#include "RegistryStore.h"

#include "FileRegistryStore.h"

namespace {

RegistryStore *g_installed = nullptr;

// Both m_roots and m_readOnly hold names in this form, so each access to them has to go through
// here.
QString rootName(const QString &root)
{
    return root.toUpper();
}

QString hexBytes(const QByteArray &data)
{
    QStringList bytes;
    for (char byte : data)
        bytes << QStringLiteral("%1").arg(uchar(byte), 2, 16, QLatin1Char('0'));
    return bytes.join(QLatin1Char(','));
}

QString valueText(const RegistryStore::Value &value)
{
    const QString name = value.name.isEmpty() ? QStringLiteral("@") : RegistryStore::QuotedText(value.name);
    QString data;
    if (value.type == RegistryStore::String) {
        data = RegistryStore::QuotedText(value.text());
    } else if (value.type == RegistryStore::DWord && value.data.size() == 4) {
        const auto *bytes = reinterpret_cast<const uchar *>(value.data.constData());
        // The lowest byte comes first: 0a 00 00 00 gives dword:0000000a. The top byte is widened
        // to unsigned before the shift, so a value of 80 or more does not run into a sign bit.
        const quint32 number = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | quint32(bytes[3]) << 24;
        data = QStringLiteral("dword:%1").arg(number, 8, 16, QLatin1Char('0'));
    } else if (value.type == RegistryStore::ExpandString) {
        // The stored UTF-8 goes back to UTF-16 with its closing zero: "A" becomes
        // hex(2):41,00,00,00.
        const QString text = value.text() + QChar(0);
        const QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        data = QStringLiteral("hex(2):") + hexBytes(utf16);
    } else if (value.type == RegistryStore::Binary) {
        data = QStringLiteral("hex:") + hexBytes(value.data);
    } else {
        data = QStringLiteral("hex(%1):").arg(value.type, 0, 16) + hexBytes(value.data);
    }
    return name + QLatin1Char('=') + data;
}

} // namespace

QString RegistryStore::QuotedText(const QString &text)
{
    QString quoted = text;
    // Backslashes have to be doubled first; the other way round, those added before the quotes
    // would be doubled too.
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString RegistryStore::Value::text() const
{
    QByteArray bytes = data;
    // Data without a zero is taken whole.
    if (const qsizetype zero = bytes.indexOf('\0'); zero >= 0)
        bytes.truncate(zero);
    return QString::fromUtf8(bytes);
}

QByteArray RegistryStore::Value::stringData(const QString &text)
{
    return text.toUtf8() + QByteArray(1, '\0');
}

// The pointer leads into the values list and holds only until that list changes.
const RegistryStore::Value *RegistryStore::Key::value(const QString &name) const
{
    for (const Value &candidate : values) {
        if (candidate.name.compare(name, Qt::CaseInsensitive) == 0)
            return &candidate;
    }
    return nullptr;
}

// Returns the key, creating what is missing. For Software\App the map gets the root's own key
// under the empty path, then "software" and "software\app". Empty parts are dropped, so doubled or
// trailing backslashes make no keys.
RegistryStore::Key &RegistryStore::keyAt(const QString &root, const QString &path)
{
    QMap<QString, Key> &keys = m_roots[rootName(root)];
    // Like the registry, a key brings every key above it into being.
    const QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    QString walked;
    Key *key = &keys[QString()];
    for (const QString &part : parts) {
        walked += (walked.isEmpty() ? QString() : QStringLiteral("\\")) + part;
        key = &keys[folded(walked)];
        // Only a new key has an empty path here, so the first spelling is kept when the key is
        // opened again.
        if (key->path.isEmpty())
            key->path = walked;
    }
    return *key;
}

int RegistryStore::CreateKey(const QString &root, const QString &path)
{
    if (m_readOnly.contains(rootName(root)))
        return AccessDenied;
    keyAt(root, path);
    return changed(rootName(root));
}

int RegistryStore::SetValue(const QString &root, const QString &path, const Value &value)
{
    if (m_readOnly.contains(rootName(root)))
        return AccessDenied;
    Key &key = keyAt(root, path);
    for (Value &existing : key.values) {
        if (existing.name.compare(value.name, Qt::CaseInsensitive) == 0) {
            // The whole value is replaced, including its type and the spelling of its name.
            existing = value;
            return changed(rootName(root));
        }
    }
    key.values.append(value);
    return changed(rootName(root));
}

int RegistryStore::DeleteValue(const QString &root, const QString &path, const QString &name)
{
    if (m_readOnly.contains(rootName(root)))
        return AccessDenied;
    // find() is used instead of [] so that a failed delete does not create the root.
    auto rootKeys = m_roots.find(rootName(root));
    if (rootKeys == m_roots.end())
        return NotFound;
    auto key = rootKeys->find(folded(path));
    if (key == rootKeys->end())
        return NotFound;
    const qsizetype removed = key->values.removeIf(
        [&name](const Value &value) { return value.name.compare(name, Qt::CaseInsensitive) == 0; });
    if (!removed)
        return NotFound;
    return changed(rootName(root));
}

int RegistryStore::DeleteTree(const QString &root, const QString &path)
{
    if (m_readOnly.contains(rootName(root)))
        return AccessDenied;
    auto rootKeys = m_roots.find(rootName(root));
    const QString top = folded(path);
    if (rootKeys == m_roots.end() || !rootKeys->contains(top))
        return NotFound;
    // The added backslash keeps siblings apart: deleting "soft" removes "soft\app" but not
    // "software".
    const QString below = top + QLatin1Char('\\');
    // The whole map is walked because a tree need not be contiguous: "a b" sorts between "a" and
    // "a\c", since a space comes before a backslash.
    for (auto key = rootKeys->begin(); key != rootKeys->end();) {
        if (key.key() == top || key.key().startsWith(below))
            key = rootKeys->erase(key);
        else
            ++key;
    }
    return changed(rootName(root));
}

// The result points into the store, so it must not be kept across a change to it.
const RegistryStore::Key *RegistryStore::FindKey(const QString &root, const QString &path) const
{
    const auto rootKeys = m_roots.constFind(rootName(root));
    if (rootKeys == m_roots.constEnd())
        return nullptr;
    const auto key = rootKeys->constFind(folded(path));
    return key == rootKeys->constEnd() ? nullptr : &*key;
}

QList<RegistryStore::Key> RegistryStore::Keys(const QString &root) const
{
    return m_roots.value(rootName(root)).values();
}

QStringList RegistryStore::Roots() const
{
    return m_roots.keys();
}

void RegistryStore::SetReadOnly(const QString &root, bool readOnly)
{
    // Removing the name first keeps it in the list at most once, however often the root is set.
    m_readOnly.removeAll(rootName(root));
    if (readOnly)
        m_readOnly.append(rootName(root));
}

// Swaps in a whole root without calling changed() or checking for read-only, which suits loading.
// The map must be keyed by folded paths.
void RegistryStore::replaceRoot(const QString &root, const QMap<QString, Key> &keys)
{
    m_roots.insert(rootName(root), keys);
}

QString RegistryStore::ExportText() const
{
    QStringList lines{QStringLiteral("Windows Registry Editor Version 5.00"), QString()};
    for (auto root = m_roots.cbegin(); root != m_roots.cend(); ++root) {
        for (const Key &key : *root) {
            lines << QLatin1Char('[') + root.key() + (key.path.isEmpty() ? QString() : QLatin1Char('\\') + key.path)
                         + QLatin1Char(']');
            for (const Value &value : key.values)
                lines << valueText(value);
            // The empty entry puts a blank line between keys and ends the text with a line break.
            lines << QString();
        }
    }
    return lines.join(QLatin1String("\r\n"));
}

RegistryStore &RegistryStore::instance()
{
    if (g_installed)
        return *g_installed;
    // The default store is made, and its folder read, only when first needed with no store
    // installed.
    static FileRegistryStore userStore(FileRegistryStore::defaultFolder());
    return userStore;
}

void RegistryStore::install(RegistryStore *store)
{
    // The caller must keep the store alive while it is installed. References already taken from
    // instance() stay with the earlier store.
    g_installed = store;
}
