/*
 * Reads registry-editor text and turns it into calls on a RegistryStore. ImportRegText() decodes
 * the whole stream into a string, and Parser walks it with a single position. A key line sets the
 * current root and path, and the value lines after it apply to that key. Changes reach the store
 * as they are read, so an error ends the import but undoes nothing. Root names are checked against
 * the table from RootKeys().
 */
#include "RegTransfer.h"

#include "RegHash.h"
#include "RegistryStore.h"

#include <QIODevice>

namespace RegTransfer {

namespace {

struct RootName
{
    const char *name;
    quint32 handle;
};

// The registry's predefined handles.
const RootName rootNames[] = {
    {"HKEY_CLASSES_ROOT", 0x80000000u},   {"HKEY_CURRENT_USER", 0x80000001u},
    {"HKEY_LOCAL_MACHINE", 0x80000002u},  {"HKEY_USERS", 0x80000003u},
    {"HKEY_PERFORMANCE_DATA", 0x80000004u}, {"HKEY_CURRENT_CONFIG", 0x80000005u},
    {"HKEY_DYN_DATA", 0x80000006u},
};

constexpr int rootBuckets = 23;

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Valid only for characters that isHexDigit() accepts: '7' gives 7, and 'F' is lowered first and
// gives 5 + 10 = 15.
int hexValue(QChar c)
{
    return c <= u'9' ? c.unicode() - u'0' : (c.toLower().unicode() - u'a' + 10);
}

// One import over the decoded text. Every routine leaves the position where it stopped reading.
class Parser
{
public:
    // The text is held by reference, so it must outlive the parser.
    Parser(const QString &text, RegistryStore &store)
        : m_text(text)
        , m_store(store)
    {
    }

    // Looks at the first character of each line to choose a routine. The routines may stop
    // anywhere in the line, since skipLine() then moves to the start of the next one.
    int run()
    {
        // Whatever precedes the first key (the editor's version line) is not registry data.
        skipLinesToKey();
        while (!atEnd()) {
            int result = RegistryStore::Success;
            switch (current().unicode()) {
            case u'[': {
                bool deleted = false;
                result = keyLine(deleted);
                if (result == RegistryStore::Success && deleted) {
                    // A deleted key's values are not written anywhere.
                    skipLine();
                    skipLinesToKey();
                    // The position is already on the next '[' or at the end; the skipLine() below
                    // would lose that key line.
                    continue;
                }
                break;
            }
            case u'@':
                ++m_pos;
                result = valueLine(QString());
                break;
            case u'"': {
                ++m_pos;
                QString name;
                result = readQuoted(name) ? valueLine(name) : RegistryStore::InvalidFormat;
                break;
            }
            default:
                break; // blank lines, comments, anything else
            }
            if (result != RegistryStore::Success)
                return result;
            skipLine();
        }
        return RegistryStore::Success;
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    // A null character at the end of the text lets callers compare without a bounds check of their
    // own.
    QChar current() const { return atEnd() ? QChar() : m_text.at(m_pos); }
    // A '\r' counts as a line end only before '\n' or as the last character; elsewhere it is
    // ordinary text.
    bool atLineEnd() const
    {
        if (atEnd() || current() == u'\n')
            return true;
        return current() == u'\r' && (m_pos + 1 >= m_text.size() || m_text.at(m_pos + 1) == u'\n');
    }
    // Finds the end of the current line without moving the position, leaving out a '\r' before the
    // '\n'.
    qsizetype lineEnd() const
    {
        qsizetype end = m_pos;
        while (end < m_text.size() && m_text.at(end) != u'\n')
            ++end;
        if (end > m_pos && m_text.at(end - 1) == u'\r')
            --end;
        return end;
    }
    void skipLine()
    {
        while (!atEnd() && current() != u'\n')
            ++m_pos;
        if (!atEnd())
            ++m_pos;
    }
    // Expects to stand at the start of a line, and does not move when that line already begins
    // with '['.
    void skipLinesToKey()
    {
        while (!atEnd() && current() != u'[')
            skipLine();
    }

    // For [HKEY_CURRENT_USER\Software\App] the line after the bracket has rootEnd 17 and close 30,
    // so the path is the 12 characters from 18: Software\App. A '-' after the bracket asks for the
    // key and all below it to be deleted.
    int keyLine(bool &deleted)
    {
        ++m_pos;
        deleted = current() == u'-';
        if (deleted)
            ++m_pos;
        const QString line = m_text.mid(m_pos, lineEnd() - m_pos);
        qsizetype rootEnd = 0;
        while (rootEnd < line.size() && line.at(rootEnd) != u'\\' && line.at(rootEnd) != u']')
            ++rootEnd;
        // The last bracket closes the key, so a path may itself contain ']'. Text after it is
        // ignored.
        const qsizetype close = line.lastIndexOf(u']');
        if (rootEnd >= line.size() || close < 0)
            return RegistryStore::InvalidFormat;
        bool known = false;
        const quint32 handle = RootKeys().Find(line.left(rootEnd), &known);
        if (!known)
            return RegistryStore::InvalidFormat;
        // The lookup ignores case; going back through the handle gives the table's own spelling of
        // the root.
        m_root = RootNameOf(handle);
        m_path = line.at(rootEnd) == u'\\' ? line.mid(rootEnd + 1, close - rootEnd - 1) : QString();
        m_pos += rootEnd;
        if (deleted) {
            // A whole root cannot be deleted, only keys below it.
            if (m_path.isEmpty())
                return RegistryStore::InvalidFormat;
            return successWhenMissing(m_store.DeleteTree(m_root, m_path));
        }
        return m_store.CreateKey(m_root, m_path);
    }

    // A name or string after its opening quote: a backslash takes the next character literally.
    bool readQuoted(QString &text)
    {
        // Line ends are not special here, so a quoted text may run over several lines. Without a
        // closing quote the result is false.
        while (!atEnd()) {
            QChar c = current();
            ++m_pos;
            if (c == u'"')
                return true;
            if (c == u'\\') {
                if (atEnd())
                    return false;
                c = current();
                ++m_pos;
            }
            text += c;
        }
        return false;
    }

    // Handles what follows the name: "text", dword:, hex:, hex(n): or a lone '-', which deletes
    // the value. When data follows the '-', it must still parse before the value is deleted.
    int valueLine(const QString &name)
    {
        while (!atLineEnd() && current() != u'=')
            ++m_pos;
        if (current() != u'=')
            return RegistryStore::InvalidFormat;
        ++m_pos;
        const bool minus = current() == u'-';
        if (minus)
            ++m_pos;
        RegistryStore::Value value{name, RegistryStore::String, {}};
        if (current() == u'"') {
            ++m_pos;
            QString text;
            if (!readQuoted(text))
                return RegistryStore::InvalidFormat;
            value.data = RegistryStore::Value::stringData(text);
        } else {
            const qsizetype colon = m_text.indexOf(u':', m_pos);
            // indexOf() searches the rest of the text, so a colon on a later line must not count.
            // Without one on this line, only a '-' makes sense.
            if (colon < 0 || colon >= lineEnd())
                return minus ? deleteValue(name) : RegistryStore::InvalidFormat;
            const QString word = m_text.mid(m_pos, colon - m_pos);
            m_pos = colon + 1;
            if (const int result = typedValue(word, value); result != RegistryStore::Success)
                return result;
        }
        return minus ? deleteValue(name) : m_store.SetValue(m_root, m_path, value);
    }

    int typedValue(const QString &word, RegistryStore::Value &value)
    {
        if (word.compare(QLatin1String("dword"), Qt::CaseInsensitive) == 0) {
            value.type = RegistryStore::DWord;
            return dword(value.data);
        }
        if (word.compare(QLatin1String("hex"), Qt::CaseInsensitive) == 0) {
            value.type = RegistryStore::Binary;
            return hexBytes(value.data);
        }
        // The shortest valid word is hex(2) with six characters, which shuts out hex(). The number
        // between the brackets is hexadecimal, so hex(b) means type 11.
        if (!word.startsWith(QLatin1String("hex("), Qt::CaseInsensitive) || !word.endsWith(u')') || word.size() < 6)
            return RegistryStore::InvalidFormat;
        bool ok = false;
        value.type = word.mid(4, word.size() - 5).toUInt(&ok, 16);
        if (!ok)
            return RegistryStore::InvalidFormat;
        if (const int result = hexBytes(value.data); result != RegistryStore::Success)
            return result;
        // The store keeps expandable strings as UTF-8 with a closing zero, like plain strings, so
        // that Value::text() can read both. An odd last byte is dropped.
        if (value.type == RegistryStore::ExpandString) {
            // UTF-16LE text up to its first zero character.
            QString text;
            for (qsizetype i = 0; i + 1 < value.data.size(); i += 2) {
                const char16_t unit = char16_t(uchar(value.data.at(i)) | uchar(value.data.at(i + 1)) << 8);
                if (!unit)
                    break;
                text += QChar(unit);
            }
            value.data = RegistryStore::Value::stringData(text);
        }
        return RegistryStore::Success;
    }

    int dword(QByteArray &data)
    {
        if (!isHexDigit(current()))
            return RegistryStore::InvalidFormat;
        quint32 number = 0; // only the low 32 bits are kept
        while (isHexDigit(current())) {
            number = number << 4 | quint32(hexValue(current()));
            ++m_pos;
        }
        // Stored lowest byte first: 0000000a becomes 0a 00 00 00.
        for (int shift = 0; shift < 32; shift += 8)
            data += char((number >> shift) & 0xff);
        return RegistryStore::Success;
    }

    // Two-digit bytes between commas; a backslash after a comma continues the list on the next line.
    int hexBytes(QByteArray &data)
    {
        // Nothing after the colon is valid and gives a value without data.
        if (atLineEnd())
            return RegistryStore::Success;
        for (;;) {
            if (m_pos + 1 >= m_text.size() || !isHexDigit(current()) || !isHexDigit(m_text.at(m_pos + 1)))
                return RegistryStore::InvalidFormat;
            data += char(hexValue(current()) << 4 | hexValue(m_text.at(m_pos + 1)));
            m_pos += 2;
            while (!atLineEnd() && current() != u',')
                ++m_pos;
            if (atLineEnd())
                return RegistryStore::Success;
            ++m_pos;
            // Looks for the next byte after a comma. In "01,\" followed by "  02" the backslash
            // moves to the next line, the spaces are passed over and 02 is read. A line end
            // without a backslash ends the list, so a trailing comma is accepted.
            for (;;) {
                if (current() == u'\\') {
                    skipLine();
                    continue;
                }
                if (atLineEnd())
                    return RegistryStore::Success;
                if (isHexDigit(current()))
                    break;
                ++m_pos;
            }
        }
    }

    int deleteValue(const QString &name) { return successWhenMissing(m_store.DeleteValue(m_root, m_path, name)); }

    // Deleting something that is not there already has the wanted outcome, so it must not stop the
    // import.
    static int successWhenMissing(int result) { return result == RegistryStore::NotFound ? RegistryStore::Success : result; }

    const QString &m_text;
    RegistryStore &m_store;
    qsizetype m_pos = 0;
    QString m_root;
    QString m_path;
};

QString decoded(const QByteArray &bytes)
{
    // The bytes ff fe mark UTF-16LE. They are cut off before conversion, and halving the size
    // ignores an odd last byte.
    if (bytes.startsWith("\xff\xfe")) {
        const QByteArray units = bytes.mid(2);
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(units.constData()), units.size() / 2);
    }
    return QString::fromUtf8(bytes);
}

} // namespace

const TRegHash &RootKeys()
{
    struct Table
    {
        TRegHash hash{rootBuckets};
        Table()
        {
            for (const RootName &root : rootNames)
                hash.Add(QLatin1String(root.name), root.handle);
        }
    };
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // TRegHash cannot be copied, which is why it is filled in place inside Table.
    static const Table table;
    return table.hash;
}

QString RootNameOf(quint32 handle)
{
    for (const RootName &root : rootNames) {
        if (root.handle == handle)
            return QLatin1String(root.name);
    }
    return {};
}

int ImportRegText(QIODevice *stream, RegistryStore &store)
{
    if (!stream || !stream->isReadable())
        return RegistryStore::InvalidParameter;
    const QString text = decoded(stream->readAll());
    return Parser(text, store).run();
}

int ImportRegText(QIODevice *stream)
{
    return ImportRegText(stream, RegistryStore::instance());
}

} // namespace RegTransfer
