#pragma once

#include <QString>
#include <QVariant>

class MemIniFile;

// Every option key the rules read, with its section, type and default, in one table
// (OptionValues.cpp). Rules read an option by key through the typed readers below, so that a
// key is spelt, placed and defaulted in one place only. A key that is not in the table is a
// programming error (std::invalid_argument naming the key).
namespace OptionValues {

enum class Type { Boolean, Integer, Float, Text };

struct Definition
{
    const char *section;
    const char *key;
    Type type;
    const char *defaultValue; // as the store would hold it: "1"/"0" for Booleans
};

// The definition of a key (any case); nullptr when the table lacks it.
const Definition *find(const QString &key);

// The installation's options store that the readers use by default: the program's OptionsIni,
// or the web library's copy of the stored options.
MemIniFile &store();

bool boolean(const QString &key);
qint64 integer(const QString &key);
double real(const QString &key);
QString text(const QString &key);

bool boolean(const MemIniFile &ini, const QString &key);
qint64 integer(const MemIniFile &ini, const QString &key);
double real(const MemIniFile &ini, const QString &key);
QString text(const MemIniFile &ini, const QString &key);
// The key read in the form its type declares; text for a key the table does not declare.
QVariant value(const MemIniFile &ini, const QString &key);

void setBoolean(MemIniFile &ini, const QString &key, bool value);
void setInteger(MemIniFile &ini, const QString &key, qint64 value);
void setText(MemIniFile &ini, const QString &key, const QString &value);

} // namespace OptionValues
