/*
 * Adds yes/no settings on top of the string store, and implements that store in memory.
 * boolValue() and setBoolValue() use only the virtual calls, so they work over each
 * implementation.
 */
#include "SettingsStore.h"

namespace Toolkit {

// Ignores outer spaces and the case of the words. Text that is neither true, false, 1 nor 0, such
// as "yes", gives the default, as a missing key does.
bool SettingsStore::boolValue(const QString &section, const QString &key, bool defaultValue) const
{
    if (!contains(section, key))
        return defaultValue;
    const QString text = value(section, key).trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
        return false;
    return defaultValue;
}

void SettingsStore::setBoolValue(const QString &section, const QString &key, bool value)
{
    setValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool MemorySettingsStore::contains(const QString &section, const QString &key) const
{
    // Names are upper-cased here as in setValue(); a lookup that skipped this would miss them.
    const auto found = m_sections.constFind(section.toUpper());
    return found != m_sections.constEnd() && found->contains(key.toUpper());
}

QString MemorySettingsStore::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    const auto found = m_sections.constFind(section.toUpper());
    if (found == m_sections.constEnd())
        return defaultValue;
    return found->value(key.toUpper(), defaultValue);
}

void MemorySettingsStore::setValue(const QString &section, const QString &key, const QString &value)
{
    // Creates the section and the key when they are new, and overwrites an old value.
    m_sections[section.toUpper()][key.toUpper()] = value;
}

void MemorySettingsStore::removeSection(const QString &section)
{
    m_sections.remove(section.toUpper());
}

} // namespace Toolkit
