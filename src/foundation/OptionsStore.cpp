/*
 * Keeps INI text in a memo field of a database row and loads the installation's options from it at
 * start-up. MemoIniStore moves the text between row and object, and merges on the way back so that
 * parallel changes survive. OptionsStore::load runs the start-up order: import an older file,
 * reopen the registration, load the memo, check the version, and save again if something was
 * imported or upgraded. The two stores and the remembered log-in date are shared by the whole
 * program.
 */
#include "OptionsStore.h"

#include "shared/OptionValues.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

// Keeps references to ini and row, so both must outlive the store.
MemoIniStore::MemoIniStore(MemIniFile &ini, Engine::DataSet &row, const QString &memoFieldName)
    : m_ini(ini)
    , m_row(row)
    , m_memoFieldName(memoFieldName)
{
}

QString MemoIniStore::storedText() const
{
    return m_row.fieldByName(m_memoFieldName)->asString();
}

void MemoIniStore::load()
{
    m_ini.setText(storedText());
}

void MemoIniStore::writeBack()
{
    // Outside the try block: if the edit cannot start, there is nothing to cancel.
    m_row.edit(); // takes the row's lock and reads what is stored now
    try {
        // With A=1 and B=1 loaded, A=2 written here and B=5 saved elsewhere meanwhile, the stored
        // text becomes A=2 and B=5.
        MemIniFile merged;
        merged.setText(storedText());
        merged.apply(m_ini.changes());
        m_row.fieldByName(m_memoFieldName)->setAsString(merged.text());
        m_row.post();
        // Only after the post; if that fails, m_ini still holds its own changes for another
        // attempt.
        m_ini.setText(merged.text());
    } catch (...) {
        // Ends an edit left open by the failure before the error goes on to the caller.
        if (m_row.isEditing())
            m_row.cancel();
        throw;
    }
}

// No merge here: whatever the memo held is overwritten, including other workstations' changes.
void MemoIniStore::replaceStoredText(const QString &text)
{
    m_row.edit();
    try {
        m_row.fieldByName(m_memoFieldName)->setAsString(text);
        m_row.post();
    } catch (...) {
        if (m_row.isEditing())
            m_row.cancel();
        throw;
    }
}

namespace OptionsStore {

namespace {

QString readLegacyText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    // UTF-8 is tried first. One invalid sequence, such as a lone E4 byte, makes the whole file be
    // read as Latin-1 instead.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// The older file is kept under its name with "_old" appended, replacing an earlier copy.
void retireLegacyFile(const QString &path)
{
    const QString retired = path + QStringLiteral("_old");
    // QFile::rename does not overwrite, so an earlier copy has to go first.
    QFile::remove(retired);
    if (!QFile::rename(path, retired))
        qWarning("The options file %s could not be renamed to %s", qPrintable(path), qPrintable(retired));
}

// Step 1: the older installation's options, when there are any, checked for their version.
bool importLegacyOptions(const LoadSteps &steps, MemIniFile &legacy)
{
    const QString path = QDir(steps.commonDir).filePath(fileName(steps.productCode));
    if (steps.commonDir.isEmpty() || !QFile::exists(path))
        return false;
    bool imported = true;
    legacy.setText(readLegacyText(path));
    try {
        if (steps.versionCheck)
            steps.versionCheck(legacy);
    } catch (...) {
        // A failed check drops the imported options, but the file is still retired below. Loading
        // then goes on with what the memo holds.
        imported = false;
        legacy.clear();
    }
    retireLegacyFile(path);
    return imported;
}

} // namespace

MemIniFile &OptionsIni()
{
    return OptionValues::store();
}

MemIniFile &UserIni()
{
    static MemIniFile ini;
    return ini;
}

bool locatePrimaryRow(Engine::DataSet &registration, const QString &productCode)
{
    return registration.locate(QStringLiteral("Product;Primary"), QVariantList{productCode, true});
}

QDate LastAccessed(const MemIniFile &options)
{
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QString text = options.readString(QStringLiteral("Options"), QStringLiteral("LastAccessed"));
    if (text.isEmpty())
        return QDate();
    // Both tests are needed: 2023-02-30 fits the pattern but is no date, and the pattern insists
    // on the exact count of digits.
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!form.match(text).hasMatch() || !date.isValid())
        throw Engine::ConversionError(QStringLiteral("'%1' is not a valid date").arg(text));
    return date;
}

void setLastAccessed(MemIniFile &options, const QDate &date)
{
    options.writeString(QStringLiteral("Options"), QStringLiteral("LastAccessed"), date.toString(QStringLiteral("yyyy-MM-dd")));
}

namespace {
QDate &lastAccessedAtLoad()
{
    static QDate date;
    return date;
}
} // namespace

QDate LastAccessedAtLoad()
{
    return lastAccessedAtLoad();
}

void setLastAccessedAtLoad(const QDate &date)
{
    lastAccessedAtLoad() = date;
}

QString fileName(const QString &productCode)
{
    return productCode + QStringLiteral(".ini");
}

void load(MemoIniStore &store, const LoadSteps &steps)
{
    MemIniFile legacy;
    // The import runs before the registration is reopened because its version check may leave the
    // database disconnected; the row is needed only from replaceStoredText on.
    const bool imported = importLegacyOptions(steps, legacy);
    if (steps.reopenRegistration)
        steps.reopenRegistration();
    if (imported)
        store.replaceStoredText(legacy.text());

    store.load();
    try {
        setLastAccessedAtLoad(LastAccessed(store.ini()));
    } catch (const std::exception &) {
        setLastAccessedAtLoad(QDate()); // a damaged value: the pass runs rather than never
    }
    // Imported options were already checked during the import, so the check does not run a second
    // time. An exception from this one reaches the caller.
    const bool upgraded = !imported && steps.versionCheck && steps.versionCheck(store.ini());
    if (!imported && !upgraded)
        return;

    // Upgrade steps may have rewritten the memo; the version the check wrote is kept.
    if (steps.reopenRegistration)
        steps.reopenRegistration();
    // Read before load() replaces the object's content. If the check wrote 12 while the memo still
    // says 11, loading brings back 11; writing 12 again records it as a change that writeBack
    // merges into the memo.
    const QString version = store.ini().readString(QStringLiteral("Options"), QStringLiteral("Version"));
    store.load();
    store.ini().writeString(QStringLiteral("Options"), QStringLiteral("Version"), version);
    store.writeBack();
}

} // namespace OptionsStore
