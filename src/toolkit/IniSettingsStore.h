#pragma once

#include "SettingsStore.h"

#include <functional>

class MemIniFile;

namespace Toolkit {

// The lists' settings in the program's INI object (the user's settings). flush() runs the
// owner's store routine, which writes the whole text back into the user's row.
class IniSettingsStore : public SettingsStore
{
public:
    explicit IniSettingsStore(MemIniFile &ini, std::function<void()> store = {});

    bool contains(const QString &section, const QString &key) const override;
    QString value(const QString &section, const QString &key, const QString &defaultValue = {}) const override;
    void setValue(const QString &section, const QString &key, const QString &value) override;
    void removeSection(const QString &section) override;
    void flush() override;

private:
    MemIniFile &m_ini;
    std::function<void()> m_store;
};

} // namespace Toolkit
