/*
 * Compares the payroll rows held in memory tables with the HR records, and writes them into HR.
 * Both paths take the first dataset as master and read the others as its details through the
 * shared pay key. For each row and HR dataset, BuildKeyValues turns memory columns into a search
 * key, and a list of handled keys stops the same record being taken twice. The comparison walks
 * the whole master table and deletes or marks its rows; the import works on the master's current
 * row, so the caller must position it first. Code lists are cached in m_codes until an entry is
 * added to them.
 */
#include "TemplateDatasets.h"

#include "HRWorkTables.h"

#include "payroll/link/PaylinkTables.h"

#include "data/imports/ImportDoors.h"
#include "data/imports/ListEntries.h"
#include "data/modules/CustomTables.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/Progress.h"
#include "foundation/neighbours/PayrollServices.h"
#include "platform/ScopedValue.h"
#include "shared/custom/LeaveAccrualRows.h"

#include <limits>

namespace PayrollData {

namespace {

// Links detail rows to their master row; forEachRow ranges on it, so both memory tables must have
// it.
const QString payrollKeyColumn = QStringLiteral("staff_PayrollKey");
// A new code in this list also brings accrual rows for staff; see AddCodeTableEntry.
constexpr int leaveTypeList = 365;
// A key that differs only in case still finds its HR record, while compareRow compares the field
// texts case-sensitively.
constexpr Engine::LocateOptions anyCase = Engine::LocateOption::CaseInsensitive;

// The table part and the field part of a memory column's name ("staff" and "PayrollKey").
QString tablePart(const QString &column)
{
    // Upper case, to match the tags tableTag gives, such as "PHONE". A name without "_" comes back
    // whole.
    return column.section(u'_', 0, 0).toUpper();
}

QString fieldPart(const QString &column)
{
    // Only the first "_" splits, so "staff_Pay_Key" gives "Pay_Key"; a name without one gives an
    // empty field part.
    const qsizetype at = column.indexOf(u'_');
    return at < 0 ? QString() : column.mid(at + 1);
}

// These columns belong to the memory table itself and have no HR field behind them, so comparing
// and copying pass over them.
bool isWorkColumn(const QString &name)
{
    return name == QLatin1String("AutoInc") || name == QLatin1String("Action") || name == QLatin1String("Mismatches");
}

// Throws instead of returning null, so callers can use the reference without a test.
TCustomTables &customTables()
{
    TCustomTables *custom = TCustomTables::instance();
    if (!custom)
        throw Engine::NotFound(QStringLiteral("The custom data module is not there"));
    return *custom;
}

// The HR rows a key is searched in: the memory copies of the addresses and phones, ranged on the
// key's first three values, or the HR dataset itself.
Engine::DataSet &searchedRows(Engine::DataSet &hr, const KeyValues &key)
{
    Engine::Table *copy = nullptr;
    if (hr.name() == QLatin1String("qryAddressImport"))
        copy = HRWorkTables::AddressTable();
    else if (hr.name() == QLatin1String("qryPhoneImport"))
        copy = HRWorkTables::PhoneTable();
    if (!copy || !copy->isActive())
        return hr;
    // The range takes no more values than the key or the copy's index has: a key of four values on
    // an index of two fields is ranged on two.
    const QVariantList range = key.values.mid(0, qMin<qsizetype>(3, qMin(key.values.size(), copy->indexFields().size())));
    // Equal bounds keep just the rows with exactly these leading values. The range stays set on
    // return, because the caller goes on to locate inside it.
    copy->setRange(range, range);
    return *copy;
}

bool locateKey(Engine::DataSet &rows, const KeyValues &key)
{
    // An unknown code left a null in the values, so no search is made and the record counts as not
    // found.
    if (!key.unknownCodes.isEmpty() || key.values.isEmpty())
        return false;
    return rows.locate(key.keyList, key.values, anyCase);
}

// A usable key not handled yet in this master row, now marked as handled: one HR record is
// compared or written once however many payroll rows lead to it.
bool claimKey(const Engine::DataSet &hr, const KeyValues &key, QStringList &handled)
{
    // BuildKeyValues leaves the table empty when a key item could not be resolved; such a row is
    // passed over.
    if (key.table.isEmpty() || key.keyList.isEmpty())
        return false;
    // The text begins with the HR dataset's name, so equal values in two datasets are separate
    // claims.
    const QString handledKey = TemplateDatasets::KeyValuesText(hr, key);
    if (handled.contains(handledKey))
        return false;
    handled << handledKey;
    return true;
}

} // namespace

// Gives null for a missing field and also for one that is not of kind Data, so callers test once
// for both before writing.
Engine::Field *TemplateDatasets::StoredField(const Engine::DataSet &record, const QString &name)
{
    Engine::Field *field = record.findField(name);
    return field && field->fieldKind() == Engine::FieldKind::Data ? field : nullptr;
}

// Dataset qryPhoneImport with the values 12 and A gives "qryPhoneImport:12;A,". A null value
// leaves an empty place between the separators.
QString TemplateDatasets::KeyValuesText(const Engine::DataSet &hrDataset, const KeyValues &key)
{
    QStringList values;
    for (const QVariant &value : key.values)
        values << value.toString();
    return hrDataset.name() + u':' + values.join(u';') + u',';
}

// Builds the key of one HR dataset from the memory table's current row. Values and field names are
// added in step, so position n in one belongs to position n in the other, even where a value is
// null. An item that cannot be resolved empties key.table but leaves the rest filled, as importRow
// still uses it to start a new record.
KeyValues TemplateDatasets::BuildKeyValues(TemplateDataset &dataset, int importIndex, const QString &companyId)
{
    Engine::DataSet &hr = *dataset.imports.at(importIndex);
    Engine::Table &memory = *dataset.table;
    KeyValues key;
    const QString table = tableTag(hr);
    QStringList items = dataset.keyFields.value(table).split(u';');
    QStringList used;
    bool usable = true;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString item = items.at(i);
        // Splitting an empty item list gives one empty string, so a table without key items stops
        // here and can only get the company code below.
        if (item.isEmpty())
            break;
        // A pair from buildKeyFields: the staff field, a comma, and this table's own field. With
        // "Code,StaffCode" the staff record is found by pay key and company, its Code becomes the
        // value and StaffCode the key field.
        if (item.contains(u',')) {
            Engine::DataSet &staff = staffWork();
            const QString payrollKey = memory.fieldByName(payrollKeyColumn)->asString();
            if (staff.locate(QStringLiteral("PayrollKey;CompanyRegCode"), {payrollKey, companyId})) {
                key.values << staff.fieldByName(item.section(u',', 0, 0))->asString();
                const QString own = item.section(u',', 1);
                // An equal item further on becomes the plain own field and is then read from the
                // memory row. The item variable is a copy, so it keeps its text while the list
                // changes.
                for (QString &other : items) {
                    if (other == item)
                        other = own;
                }
                used << own;
            } else {
                // The null holds the place, so values and field names stay in step.
                key.values << QVariant();
                used << item.section(u',', 1);
                usable = false;
            }
            continue;
        }
        // The pay key is read from the staff column whatever the table. A linking key comes from
        // the table's own column if the memory table has one, else from the staff column.
        QString column;
        if (item == QLatin1String("PayrollKey"))
            column = payrollKeyColumn;
        else if (item == QLatin1String("LinkingKey"))
            column = table == QLatin1String("STAFF") || !memory.findField(table + QStringLiteral("_LinkingKey"))
                         ? QStringLiteral("staff_LinkingKey")
                         : table + QStringLiteral("_LinkingKey");
        else
            column = table + u'_' + item;
        used << item;
        const MemoryColumn *described = dataset.column(column);
        if (!described) {
            key.values << QVariant();
            usable = false;
            continue;
        }
        const QString text = memory.fieldByName(column)->asString();
        // The memory column holds a description while the HR key needs its code. A text that is
        // not in the list does not make the key unusable: its position is noted before the null is
        // added, so for the second value that is 1, and importRow may still find the code created
        // by then.
        if (described->tableCode != 0) {
            const QVariant code = codeOf(described->tableCode, text);
            if (code.isNull()) {
                key.unknownCodes << int(key.values.size());
                key.unknownDescriptions << text;
            }
            key.values << code;
        } else {
            key.values << text;
        }
    }
    // Confines the key to one company, but only where the HR dataset stores the company code.
    if (StoredField(hr, QStringLiteral("CompanyRegCode"))) {
        key.values << companyId;
        used << QStringLiteral("CompanyRegCode");
    }
    key.keyList = used.join(u';');
    // An empty table marks the key as unusable: claimKey refuses it, and copyIntoRecord then
    // copies nothing but the pay key.
    key.table = usable ? table : QString();
    return key;
}

// Each master row, from the first: rows that agree with HR go, the others are marked.
void TemplateDatasets::CompareTemplateDatasets(const QString &companyId)
{
    if (m_datasets.empty())
        return;
    // The destructor ends the progress display on every way out, an exception included.
    const struct Finish {
        ~Finish() { TovrinCommon::ProgressBarDo(TovrinCommon::ProgressFinish, 0, 0, 0, QString(), false); }
    } finish;
    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressStart, 1, 0, 0, QStringLiteral("Matching info"), false);
    Engine::Table &master = *m_datasets.front()->table;
    // Taken before rows are deleted; position counts visited rows, so it still runs up to this
    // total.
    const int total = master.recordCount();
    int position = 0;
    master.first();
    while (!master.eof()) {
        if (++position % 10 == 0)
            TovrinCommon::ProgressBarDo(TovrinCommon::ProgressPosition, 0, position, total,
                                        QStringLiteral("Matching info"), false);
        bool employeeFound = false;
        const QString mismatches = compareMasterRow(companyId, employeeFound);
        // Three outcomes: differences mark the row "Upd", a found employee without differences
        // removes it, and an employee not found makes it "New". The last case has no mismatches to
        // report, since compareMasterRow stops after the first dataset.
        if (!mismatches.isEmpty()) {
            master.edit();
            master.fieldByName(QStringLiteral("Mismatches"))->setAsString(mismatches);
            master.fieldByName(QStringLiteral("Action"))->setAsString(QStringLiteral("Upd"));
            master.post();
            master.next();
        } else if (employeeFound) {
            // No next() here: the row after the deleted one becomes current, and a further step
            // would skip it.
            master.deleteRecord();
        } else {
            master.edit();
            master.fieldByName(QStringLiteral("Action"))->setAsString(QStringLiteral("New"));
            master.post();
            master.next();
        }
    }
}

// Runs the action once on the master's current row for dataset 0, or on each detail row with the
// master's pay key. The action works on the row the detail stands on, so it must not move that
// cursor.
template<typename Action>
void TemplateDatasets::forEachRow(int datasetIndex, Action action)
{
    if (datasetIndex == 0) {
        action();
        return;
    }
    Engine::Table &master = *m_datasets.front()->table;
    Engine::Table &detail = *m_datasets.at(size_t(datasetIndex))->table;
    const Engine::Field *masterKey = master.findField(payrollKeyColumn);
    // Without the pay key on both sides nothing ties the detail to the master, so its rows are
    // left alone.
    if (!masterKey || !detail.findField(payrollKeyColumn))
        return;
    const QVariantList key{masterKey->asString()};
    // Works on the table's active index, which createMemoryTable sets to the pay key column.
    detail.setRange(key, key);
    try {
        for (detail.first(); !detail.eof(); detail.next())
            action();
    } catch (...) {
        // The range must go before the exception travels on, or later readers would see one
        // employee's rows only.
        detail.cancelRange();
        throw;
    }
    detail.cancelRange();
}

QString TemplateDatasets::compareMasterRow(const QString &companyId, bool &employeeFound)
{
    QStringList handled, mismatches;
    for (int i = 0; i < Count(); ++i) {
        // The first dataset decides whether the employee exists in HR; if not, there is nothing to
        // compare the details with.
        if (i > 0 && !employeeFound)
            break;
        TemplateDataset &dataset = Dataset(i);
        forEachRow(i, [&] { compareRow(dataset, i, companyId, handled, mismatches, employeeFound); });
    }
    // A differing Surname and a missing record in a dataset named Phones give "Surname;Phones".
    return mismatches.join(u';');
}

void TemplateDatasets::compareRow(TemplateDataset &dataset, int datasetIndex, const QString &companyId,
                                  QStringList &handled, QStringList &mismatches, bool &employeeFound)
{
    // Keeps each name once, however many rows or tables differ in it, and drops blank ones.
    const auto note = [&mismatches](const QString &name) {
        if (!name.trimmed().isEmpty() && !mismatches.contains(name))
            mismatches << name;
    };
    for (int j = 0; j < dataset.imports.size(); ++j) {
        Engine::DataSet &hr = *dataset.imports.at(j);
        const KeyValues key = BuildKeyValues(dataset, j, companyId);
        if (!claimKey(hr, key, handled))
            continue;
        Engine::DataSet &rows = searchedRows(hr, key);
        // In the first dataset a missing record only leaves employeeFound as it was; in a detail
        // dataset it is a difference, noted under the dataset's name because there is no field to
        // name.
        if (!locateKey(rows, key)) {
            if (datasetIndex > 0)
                note(dataset.name);
            continue;
        }
        if (datasetIndex == 0)
            employeeFound = true;
        for (const MemoryColumn &column : std::as_const(dataset.columns)) {
            // One memory row can hold columns of several tables; only those of the table this key
            // belongs to are compared here.
            if (isWorkColumn(column.name) || tablePart(column.name) != key.table)
                continue;
            const Engine::Field *field = rows.findField(fieldPart(column.name));
            if (!field)
                continue;
            // The memory side holds descriptions, so a code in a non-text HR field is translated
            // first: 3 is compared as the description of entry 3. A text field is compared as
            // stored.
            const QString hrText = column.tableCode != 0 && !Engine::isTextType(field->dataType())
                                       ? codeDescription(column.tableCode, field->value())
                                       : field->asString();
            if (hrText != dataset.table->fieldByName(column.name)->asString().trimmed())
                note(field->fieldName());
        }
    }
}

// Writes the master's current row and its detail rows to HR as one unit. The commit comes after
// the last dataset, so an exception anywhere before it leaves the transaction uncommitted.
void TemplateDatasets::ImportTemplateDatasets(bool employeeMode, bool useLinkingKeys, const QString &companyId)
{
    if (m_datasets.empty())
        return;
    Engine::Table &master = *m_datasets.front()->table;
    const Engine::Field *masterKey = master.findField(payrollKeyColumn);
    const QString payrollKey = masterKey ? masterKey->asString() : QString();
    // Outside employee mode the rows belong to an employee who must already be in HR, so this is
    // checked before anything is written. In employee mode the import may itself create the
    // employee.
    if (!employeeMode && masterKey) {
        Engine::DataSet &staff = staffWork();
        TovrinCommon::OpenOrRefresh(staff);
        if (!staff.locate(QStringLiteral("PayrollKey;CompanyRegCode"), {payrollKey, companyId}))
            throw Engine::EngineError(QStringLiteral("No employee with Pay Id of ") + payrollKey
                                      + QStringLiteral(" can be found. Entry has not been added or updated."));
    }
    ScopedValue importing(PayrollServices::instance().PayrollImporting, true);
    QList<Engine::DataSet *> touched;
    for (const auto &dataset : m_datasets)
        touched << dataset->imports;
    try {
        Engine::TransactionScope unit(customTables().database(), touched);
        // Shared by all datasets of this run, so a record that two datasets lead to is written
        // once when linking keys are used.
        QStringList handled;
        for (int i = 0; i < Count(); ++i) {
            TemplateDataset &dataset = Dataset(i);
            forEachRow(i, [&] { importRow(dataset, useLinkingKeys, companyId, handled); });
        }
        unit.commit();
    } catch (const Engine::EngineError &error) {
        // Puts the pay key in front of the message, as in "Pay Id 12: ...", so the user can tell
        // which entry failed. Exceptions of other types pass unchanged.
        throw Engine::EngineError(QStringLiteral("Pay Id %1: %2").arg(payrollKey, error.message()));
    }
}

void TemplateDatasets::importRow(TemplateDataset &dataset, bool useLinkingKeys, const QString &companyId,
                                 QStringList &handled)
{
    for (int j = 0; j < dataset.imports.size(); ++j) {
        Engine::DataSet &hr = *dataset.imports.at(j);
        const KeyValues key = BuildKeyValues(dataset, j, companyId);
        bool editing = false;
        // With linking keys, an existing record is edited and unusable or repeated keys are
        // skipped. Without them every row is appended, whatever state its key is in.
        if (useLinkingKeys) {
            if (!claimKey(hr, key, handled))
                continue;
            // Searches the HR dataset itself and not the memory copy used for comparing, because
            // the record found is edited.
            if (locateKey(hr, key)) {
                hr.edit();
                editing = true;
            }
        }
        try {
            if (!editing) {
                hr.append();
                // A new record gets its key fields first, so it is tied to its employee and
                // company even when no memory column carries those values. Null values are left
                // out.
                const QStringList fields = key.keyList.split(u';', Qt::SkipEmptyParts);
                for (qsizetype k = 0; k < fields.size() && k < key.values.size(); ++k) {
                    if (!key.values.at(k).isNull())
                        hr.fieldByName(fields.at(k))->setValue(key.values.at(k));
                }
            }
            copyIntoRecord(dataset, hr, key.table);
            // Runs after the copy, which may have added the missing code to its list and filled
            // the field. A key field that is still empty stops the import with the unknown
            // description. An edited record needs no check, since locateKey finds nothing for a
            // key with unknown codes.
            if (!editing) {
                const QStringList fields = key.keyList.split(u';', Qt::SkipEmptyParts);
                for (qsizetype n = 0; n < key.unknownCodes.size(); ++n) {
                    const int at = key.unknownCodes.at(n);
                    if (at < fields.size() && hr.fieldByName(fields.at(at))->isNull())
                        throw Engine::EngineError(QStringLiteral("Dataset %1: \"%2\" is not in the code list of %3")
                                                      .arg(dataset.name, key.unknownDescriptions.at(n), fields.at(at)));
                }
            }
            hr.post();
        } catch (...) {
            // Drops the half-filled record so the dataset is not left in edit state, then lets the
            // caller's transaction handling see the error.
            if (hr.isEditing())
                hr.cancel();
            throw;
        }
    }
}

void TemplateDatasets::copyIntoRecord(TemplateDataset &dataset, Engine::DataSet &record, const QString &table)
{
    Engine::Table &memory = *dataset.table;
    for (const MemoryColumn &column : std::as_const(dataset.columns)) {
        if (isWorkColumn(column.name))
            continue;
        const QString text = memory.fieldByName(column.name)->asString();
        const QString name = fieldPart(column.name);
        Engine::Field *field = StoredField(record, name);
        if (!table.isEmpty() && tablePart(column.name) == table && field) {
            if (column.tableCode != 0 && !Engine::isTextType(field->dataType())) {
                const QVariant code = codeOf(column.tableCode, text);
                // An unknown description is added to the list only if the column's rule allows it.
                // Otherwise, and for an empty text, the field keeps its value.
                if (!code.isNull())
                    field->setValue(code);
                else if (column.addNew && !text.isEmpty())
                    field->setAsInteger(AddCodeTableEntry(column.tableCode, text));
            } else {
                // Unlike a coded column, an empty text is written here too.
                field->setAsString(text);
            }
        } else if (name == QLatin1String("PayrollKey")) {
            // Reached by pay key columns of other tables, and by each pay key column when the key
            // was unusable, so the record still gets its own pay key.
            if (Engine::Field *key = StoredField(record, QStringLiteral("PayrollKey")))
                key->setAsString(text);
        }
    }
}

// The codes of a list with their long descriptions, read once per list.
QVariant TemplateDatasets::codeOf(int list, const QString &description)
{
    // Called for its side effect: a null code loads the list into the cache and returns an empty
    // text.
    codeDescription(list, QVariant());
    // The text must match exactly. If two entries share a description, the lower code wins, as the
    // list was read in code order.
    for (const auto &[code, text] : std::as_const(m_codes[list])) {
        if (text == description)
            return code;
    }
    return QVariant();
}

QString TemplateDatasets::codeDescription(int list, const QVariant &code)
{
    // An empty list is stored as well, so it is not queried again for each row.
    if (!m_codes.contains(list)) {
        Engine::Query codes;
        codes.setDatabase(customTables().database());
        codes.setSql(QStringLiteral("select Code, DescriptionLong from TableCode where ParentCode = :List order by Code"));
        codes.setParam(QStringLiteral("List"), list);
        codes.open();
        QList<QPair<QVariant, QString>> entries;
        for (const Engine::RowValues &row : codes.rowsAt(1, std::numeric_limits<int>::max()))
            entries.append({row.values.value(0), row.values.value(1).toString()});
        m_codes.insert(list, entries);
    }
    // Tested after loading, because codeOf relies on a null code to fill the cache.
    if (code.isNull())
        return QString();
    for (const auto &[entry, text] : std::as_const(m_codes[list])) {
        // Compared as whole numbers, so 3 and "3" match whatever type each variant holds.
        if (entry.toLongLong() == code.toLongLong())
            return text;
    }
    return QString();
}

// Adds the description to a code list and returns its new code. For the leave type list, it also
// adds accrual rows for the staff already in HR.
qint64 TemplateDatasets::AddCodeTableEntry(int list, const QString &description)
{
    TCustomTables &custom = customTables();
    const ImportDoors::Cursors cursors = ImportDoors::cursorsOf(custom);
    DataModule &common = DataModule::existing(QStringLiteral("TCommonTables"));
    Engine::Table codes;
    codes.setSessionName(common.sessionName());
    codes.setDatabaseName(common.databaseName());
    codes.setTableName(QStringLiteral("TableCode"));
    codes.open();
    const qint64 code = ListEntries::AddEntry(codes, list, description, description, cursors.keys);
    // The cached list lacks the new entry; dropping it makes the next lookup read the list again.
    m_codes.remove(list);
    if (list != leaveTypeList)
        return code;

    // The employee of the current master row is left out of the staff chosen below; without a pay
    // key column an empty key is compared instead.
    const Engine::Field *masterKey = m_datasets.empty() ? nullptr : m_datasets.front()->table->findField(payrollKeyColumn);
    Engine::Query staff;
    staff.setDatabase(cursors.work.database());
    // The null test is needed because in SQL a null key is not "different" from a value, and staff
    // without a pay key would be missed.
    staff.setSql(QStringLiteral("select Code from Staff where PayrollKey is null or PayrollKey <> :PayrollKey order by Code"));
    staff.setParam(QStringLiteral("PayrollKey"), masterKey ? masterKey->asString() : QString());
    staff.open();
    QList<qint64> others;
    for (const Engine::RowValues &row : staff.rowsAt(1, std::numeric_limits<int>::max()))
        others << row.values.value(0).toLongLong();
    CustomDataShare::LeaveAccrualKeys keys(cursors.keys, cursors.work);
    CustomDataShare::AddAccrualRows(cursors.work, keys, others, {CustomDataShare::AccrualType{code, 0}});
    TovrinCommon::OpenOrRefresh(cursors.staffWork);
    return code;
}

} // namespace PayrollData
