/*
 * Forwards each call to the INI object held by reference, which must outlive the store; only
 * flush() runs the store routine.
 */
#include "IniSettingsStore.h"

#include "shared/MemIniFile.h"

namespace Toolkit {

IniSettingsStore::IniSettingsStore(MemIniFile &ini, std::function<void()> store)
    : m_ini(ini)
    , m_store(std::move(store))
{
}

bool IniSettingsStore::contains(const QString &section, const QString &key) const
{
    return m_ini.valueExists(section, key);
}

QString IniSettingsStore::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    return m_ini.readString(section, key, defaultValue);
}

void IniSettingsStore::setValue(const QString &section, const QString &key, const QString &value)
{
    m_ini.writeString(section, key, value);
}

void IniSettingsStore::removeSection(const QString &section)
{
    m_ini.eraseSection(section);
}

void IniSettingsStore::flush()
{
    // The constructor's default routine is empty, and calling an empty std::function throws, so
    // flush() then does nothing.
    if (m_store)
        m_store();
}

} // namespace Toolkit
