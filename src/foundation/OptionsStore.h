#pragma once

#include "shared/MemIniFile.h"

#include <QDate>
#include <QString>
#include <functional>

namespace Engine {
class DataSet;
}

// An INI store kept in a memo field of one row: the installation's options in the primary
// registration row, each user's settings in the user's row.
//
// Writing back merges: under the row's lock the stored text is read again and only the keys
// this program wrote, deleted or erased since it loaded are applied to it, so that options
// another workstation saved meanwhile survive.
class MemoIniStore
{
public:
    // row: a dataset positioned on the row that holds the store (callers keep it there).
    MemoIniStore(MemIniFile &ini, Engine::DataSet &row, const QString &memoFieldName);

    MemIniFile &ini() { return m_ini; }
    Engine::DataSet &row() { return m_row; }

    // The memo's text replaces the object's content.
    void load();
    // Merges this program's changes into the stored text and posts the row; afterwards the
    // object holds the merged text. A lock conflict reaches the caller with the changes kept.
    void writeBack();
    // Replaces the stored text as a whole (the one-time import of an older options file).
    void replaceStoredText(const QString &text);

private:
    QString storedText() const;

    MemIniFile &m_ini;
    Engine::DataSet &m_row;
    QString m_memoFieldName;
};

namespace OptionsStore {

// The program-wide stores: the installation's options and the logged-in user's settings.
MemIniFile &OptionsIni();
MemIniFile &UserIni();

// Positions the registration cursor on the product's primary row (Product = code, Primary true).
bool locatePrimaryRow(Engine::DataSet &registration, const QString &productCode);

// "HR.ini": the name of the options store, and of an older installation's options file in the
// common folder.
QString fileName(const QString &productCode);

// "Options"/"LastAccessed": the last date a user logged in, as "yyyy-mm-dd". Reading a value of
// another form throws Engine::ConversionError "'<value>' is not a valid date"; a missing value
// reads as an invalid date.
QDate LastAccessed(const MemIniFile &options);
void setLastAccessed(MemIniFile &options, const QDate &date);
// "LastAccessed" as the last load() found it, before the log-in wrote today over it: what the
// daily pass compares with. An invalid date when missing or not a date.
QDate LastAccessedAtLoad();
void setLastAccessedAtLoad(const QDate &date);

// What loading needs of the start-up around it.
struct LoadSteps
{
    QString productCode;
    QString commonDir;
    // The version check and upgrade, run on the options it is given; true when an upgrade was
    // carried out.
    std::function<bool(MemIniFile &options)> versionCheck;
    // Connects the security database again when the version check left it disconnected, and
    // positions the registration cursor on the primary row again.
    std::function<void()> reopenRegistration;
};

// Loads the options into store: imports an older installation's options file once (it is
// then renamed with "_old" appended), runs the version check once, and after an upgrade keeps
// the version the upgrade wrote while taking the rest from the memo that upgrade steps may
// have changed.
void load(MemoIniStore &store, const LoadSteps &steps);

} // namespace OptionsStore
