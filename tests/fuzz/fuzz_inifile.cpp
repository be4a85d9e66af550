// The INI object: any text loads, reads and writes back, and what it writes loads to itself.
#include "shared/MemIniFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MemIniFile ini;
    ini.setText(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QString written = ini.text();
    MemIniFile again;
    again.setText(written);
    if (again.text() != written)
        abort();

    const QStringList sections = ini.sections();
    for (const QString &section : sections) {
        const QStringList keys = ini.readSection(section);
        ini.readSectionValues(section);
        for (const QString &key : keys) {
            ini.readString(section, key);
            ini.readInteger(section, key);
            ini.readBool(section, key);
            ini.readFloat(section, key);
        }
        if (!keys.isEmpty()) {
            ini.writeString(section.toUpper(), keys.first().toLower(), QStringLiteral("changed"));
            ini.deleteKey(section, keys.last());
        }
    }
    if (!sections.isEmpty())
        ini.eraseSection(sections.first());
    // The changes replay onto the text as loaded, as the options store merges them.
    again.apply(ini.changes());
    if (again.text() != ini.text())
        abort();
    return 0;
}
