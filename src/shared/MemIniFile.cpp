/*
 * Holds an INI text in memory as ordered sections of ordered entries, with hash indexes from
 * case-folded names to positions for quick look-up. Loading fills the sections directly and starts
 * with an empty change list; the write, delete and erase methods edit the sections and also record
 * each step. apply replays such a list, so the same edits can be made over other contents. The
 * typed readers and writers all go through readString and writeString. The indexes hold positions,
 * so code that removes an entry or a section must rebuild them.
 */
#include "MemIniFile.h"

#include <QRegularExpression>

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

qsizetype MemIniFile::Section::indexOf(const QString &key) const
{
    // Gives -1 for an unknown key, which the callers test before they use the position.
    return index.value(key.toCaseFolded(), -1);
}

const MemIniFile::Entry *MemIniFile::Section::find(const QString &key) const
{
    const qsizetype at = indexOf(key);
    return at < 0 ? nullptr : &entries.at(at);
}

void MemIniFile::Section::append(const QString &key, const QString &value)
{
    const QString folded = key.toCaseFolded();
    if (!index.contains(folded)) // reads find a duplicate key's first entry
        index.insert(folded, entries.size());
    entries.append({key, value});
}

void MemIniFile::Section::remove(const QString &key)
{
    // Removes every entry of that name, duplicates included. Later entries move up, so the index
    // is rebuilt, going backwards so that the first of several equal keys is inserted last and
    // wins, as in append.
    entries.removeIf([&key](const Entry &entry) { return sameName(entry.key, key); });
    index.clear();
    for (qsizetype i = entries.size() - 1; i >= 0; --i)
        index.insert(entries.at(i).key.toCaseFolded(), i);
}

// Rebuilds the text from what was kept: comments and original blank lines are gone, each section
// is followed by one empty line, and an entry loaded without "=" comes back with one.
QStringList MemIniFile::strings() const
{
    QStringList lines;
    for (const Section &section : m_sections) {
        lines << QLatin1Char('[') + section.name + QLatin1Char(']');
        for (const Entry &entry : section.entries)
            lines << entry.key + QLatin1Char('=') + entry.value;
        lines << QString();
    }
    return lines;
}

void MemIniFile::setStrings(const QStringList &lines)
{
    m_sections.clear();
    m_sectionIndex.clear();
    Section *current = nullptr;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A section name that occurs twice leads back to the first section, so its entries are
            // joined there. The pointer is fetched anew at each header because adding a section
            // may move the others in memory.
            current = &sectionForWrite(line.mid(1, line.size() - 2));
            continue;
        }
        // Entries before the first section header belong nowhere and are dropped.
        if (!current)
            continue;
        // Only the first "=" separates: "a=b=c" gives key "a" and value "b=c". A line without one
        // becomes a key with an empty value.
        const int equals = line.indexOf(QLatin1Char('='));
        const QString key = equals < 0 ? line : line.left(equals).trimmed();
        const QString value = equals < 0 ? QString() : line.mid(equals + 1).trimmed();
        current->append(key, value);
    }
    // Loaded contents are the starting point, not edits, so no earlier change may remain to be
    // replayed.
    m_changes.clear();
}

QString MemIniFile::text() const
{
    return strings().join(QStringLiteral("\r\n"));
}

void MemIniFile::setText(const QString &text)
{
    // "\r\n" stands first so that a Windows line end counts as one break, not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    setStrings(text.split(lineBreak));
}

void MemIniFile::clear()
{
    m_sections.clear();
    m_sectionIndex.clear();
    m_changes.clear();
}

const MemIniFile::Section *MemIniFile::findSection(const QString &name) const
{
    const qsizetype at = m_sectionIndex.value(name.toCaseFolded(), -1);
    return at < 0 ? nullptr : &m_sections.at(at);
}

// Needed after sections are removed, since the positions behind them have shifted.
void MemIniFile::reindexSections()
{
    m_sectionIndex.clear();
    for (qsizetype i = 0; i < m_sections.size(); ++i)
        m_sectionIndex.insert(m_sections.at(i).name.toCaseFolded(), i);
}

MemIniFile::Section *MemIniFile::findSection(const QString &name)
{
    const qsizetype at = m_sectionIndex.value(name.toCaseFolded(), -1);
    return at < 0 ? nullptr : &m_sections[at]; // detaches a shared copy before it is written
}

// Returns the section, adding it at the end if it is new. The reference holds only until sections
// are next added or removed.
MemIniFile::Section &MemIniFile::sectionForWrite(const QString &name)
{
    if (Section *section = findSection(name))
        return *section;
    Section section;
    section.name = name;
    m_sectionIndex.insert(name.toCaseFolded(), m_sections.size());
    m_sections.append(section);
    return m_sections.last();
}

QString MemIniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    if (const Section *found = findSection(section))
        if (const Entry *entry = found->find(key))
            return entry->value;
    return defaultValue;
}

qint64 MemIniFile::readInteger(const QString &section, const QString &key, qint64 defaultValue) const
{
    const QString text = readString(section, key).trimmed();
    bool ok = false;
    // A leading "$" marks hexadecimal, so "$FF" reads as 255. Text that is not wholly a number, or
    // does not fit 64 bits, gives the default.
    const qint64 value = text.startsWith(QLatin1Char('$')) ? text.mid(1).toLongLong(&ok, 16) : text.toLongLong(&ok);
    return ok ? value : defaultValue;
}

bool MemIniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    // Any number other than 0 is true. Words such as "True" are not numbers and give the default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double MemIniFile::readFloat(const QString &section, const QString &key, double defaultValue) const
{
    bool ok = false;
    const double value = readString(section, key).trimmed().toDouble(&ok);
    return ok ? value : defaultValue;
}

void MemIniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    Section &target = sectionForWrite(section);
    // Recorded even if the value is the same as before, so a replay sets it over contents that may
    // differ.
    m_changes.append({Change::Write, section, key, value});
    // With duplicate keys the first entry is changed, the same one that reads find.
    const qsizetype at = target.indexOf(key);
    if (at >= 0)
        target.entries[at].value = value;
    else
        target.append(key, value);
}

void MemIniFile::writeInteger(const QString &section, const QString &key, qint64 value)
{
    writeString(section, key, QString::number(value));
}

void MemIniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void MemIniFile::writeFloat(const QString &section, const QString &key, double value)
{
    // Fifteen significant digits keep 0.1 as "0.1"; a value that needs more digits is rounded.
    writeString(section, key, QString::number(value, 'g', 15));
}

bool MemIniFile::sectionExists(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool MemIniFile::valueExists(const QString &section, const QString &key) const
{
    const Section *found = findSection(section);
    return found && found->find(key);
}

QStringList MemIniFile::sections() const
{
    QStringList names;
    for (const Section &section : m_sections)
        names << section.name;
    return names;
}

// Lists keys in file order; a key stored twice appears twice, though readString sees only its
// first value.
QStringList MemIniFile::readSection(const QString &section) const
{
    QStringList keys;
    if (const Section *found = findSection(section))
        for (const Entry &entry : found->entries)
            keys << entry.key;
    return keys;
}

QStringList MemIniFile::readSectionValues(const QString &section) const
{
    QStringList lines;
    if (const Section *found = findSection(section))
        for (const Entry &entry : found->entries)
            lines << entry.key + QLatin1Char('=') + entry.value;
    return lines;
}

void MemIniFile::deleteKey(const QString &section, const QString &key)
{
    // Recorded even when the section or key is not here, so that a replay still removes it where
    // it does exist. Erasing a section works the same way.
    m_changes.append({Change::DeleteKey, section, key, QString()});
    if (Section *found = findSection(section))
        found->remove(key);
}

void MemIniFile::eraseSection(const QString &section)
{
    m_changes.append({Change::EraseSection, section, QString(), QString()});
    if (m_sections.removeIf([&section](const Section &candidate) { return sameName(candidate.name, section); }) > 0)
        reindexSections();
}

// Order matters: a write after an erase brings the section back, while the reverse leaves it gone.
// Each step goes through the public methods and is recorded again here, so the list passed in must
// not be this object's own m_changes, which grows during the loop.
void MemIniFile::apply(const QList<Change> &changes)
{
    for (const Change &change : changes) {
        switch (change.kind) {
        case Change::Write:
            writeString(change.section, change.key, change.value);
            break;
        case Change::DeleteKey:
            deleteKey(change.section, change.key);
            break;
        case Change::EraseSection:
            eraseSection(change.section);
            break;
        }
    }
}
