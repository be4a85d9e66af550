#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// An INI text held in memory: the options store and each user's settings. Sections and keys
// match without regard to case and keep the order in which they were first written. Values are
// text; the typed readers fall back to the caller's default when a key is missing or does not
// read as the type.
//
// The object also remembers what was written, deleted or erased since it was loaded, so that
// the change can be merged into a stored text that another program changed meanwhile.
class MemIniFile
{
public:
    // One change made since the last load, in the order made.
    struct Change
    {
        enum Kind { Write, DeleteKey, EraseSection };
        Kind kind;
        QString section;
        QString key;
        QString value;
    };

    MemIniFile() = default;
    explicit MemIniFile(const QStringList &lines) { setStrings(lines); }

    // Whole content as lines: "[Section]", "key=value" ..., an empty line after each section.
    QStringList strings() const;
    // Replaces the whole content by the lines (a load: the change list starts empty again).
    // Lines before the first section and comment lines (';') are ignored.
    void setStrings(const QStringList &lines);
    QString text() const;            // the lines joined with "\r\n"
    void setText(const QString &text); // any line ending
    void clear();

    QString readString(const QString &section, const QString &key, const QString &defaultValue = QString()) const;
    qint64 readInteger(const QString &section, const QString &key, qint64 defaultValue = 0) const;
    // Integers: 0 is false, anything else true.
    bool readBool(const QString &section, const QString &key, bool defaultValue = false) const;
    double readFloat(const QString &section, const QString &key, double defaultValue = 0.0) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, qint64 value);
    void writeBool(const QString &section, const QString &key, bool value); // "1" or "0"
    void writeFloat(const QString &section, const QString &key, double value);

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QStringList sections() const;
    // Key names of a section in order; readSectionValues gives "key=value" lines.
    QStringList readSection(const QString &section) const;
    QStringList readSectionValues(const QString &section) const;
    void deleteKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);

    const QList<Change> &changes() const { return m_changes; }
    bool isModified() const { return !m_changes.isEmpty(); }
    void clearChanges() { m_changes.clear(); }
    // Replays changes onto this object (they are recorded here as well).
    void apply(const QList<Change> &changes);

private:
    struct Entry
    {
        QString key;
        QString value;
    };
    struct Section
    {
        QString name;
        QList<Entry> entries;
        QHash<QString, qsizetype> index; // case-folded key -> its first entry

        qsizetype indexOf(const QString &key) const; // -1 when missing
        const Entry *find(const QString &key) const;
        void append(const QString &key, const QString &value);
        void remove(const QString &key);
    };

    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);
    Section &sectionForWrite(const QString &name);

    void reindexSections();

    QList<Section> m_sections;
    QHash<QString, qsizetype> m_sectionIndex; // case-folded name -> its place in m_sections
    QList<Change> m_changes;
};
