#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

namespace Toolkit {

// Sections of keys and values, as an INI text holds them: the user's settings, where the lists
// keep their column layouts. The program hands its INI object in through an adapter; the tests
// use MemorySettingsStore.
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;
    virtual bool contains(const QString &section, const QString &key) const = 0;
    virtual QString value(const QString &section, const QString &key, const QString &defaultValue = {}) const = 0;
    virtual void setValue(const QString &section, const QString &key, const QString &value) = 0;
    virtual void removeSection(const QString &section) = 0;
    // Called when a list has written a whole layout (the INI is then stored away).
    virtual void flush() {}

    bool boolValue(const QString &section, const QString &key, bool defaultValue) const;
    void setBoolValue(const QString &section, const QString &key, bool value);
};

// Settings held in memory; sections and keys match without regard to case, as INI files do.
class MemorySettingsStore : public SettingsStore
{
public:
    bool contains(const QString &section, const QString &key) const override;
    QString value(const QString &section, const QString &key, const QString &defaultValue = {}) const override;
    void setValue(const QString &section, const QString &key, const QString &value) override;
    void removeSection(const QString &section) override;
    void flush() override { ++flushes; }

    int flushes = 0;

private:
    QMap<QString, QMap<QString, QString>> m_sections; // upper-cased names
};

} // namespace Toolkit
