/*
 * Reads one employee from the HR database into memory and turns the payroll template's mappings
 * into column and value pairs for the rostering tables. read() gathers the rows first;
 * copyMaster() and copyDetail() then work from those rows without querying HR again. Both walk the
 * mappings through forEachMapped() and store through setValue(), so a later mapping to the same
 * column replaces an earlier one. Field and column names are matched without regard to case
 * throughout.
 */
#include "RuvasterEmployee.h"

#include "payroll/templates/MapFields.h"

#include "engine/Field.h"
#include "shared/DBFunctions.h"

namespace RuvasterEmployee {

namespace {

// Runs the statement with its :Code parameter bound to staffCode and copies the whole result into
// memory; no row gives an empty list.
QList<Row> rows(TDBFunctions &hr, const QString &statement, qint64 staffCode)
{
    auto query = hr.CreateQuery(statement, false, {{QStringLiteral("Code"), staffCode}});
    query->open();
    QList<Row> read;
    for (query->first(); !query->eof(); query->next()) {
        Row row;
        // A QVariantMap looks keys up case-sensitively, so names are lowered here and lookups must
        // use lower case, as in "skillcode".
        for (int i = 0; i < query->fieldCount(); ++i)
            row.insert(query->field(i)->fieldName().toLower(), query->field(i)->value());
        read << row;
    }
    return read;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Each HR field of the table under the dataset's active payroll fields, with its payroll field.
template<typename Visit>
void forEachMapped(const MapFields::TTemplate &mapping, const QString &dataset, Visit visit)
{
    for (const MapFields::TPayrollField &payrollField : mapping.PayrollFields) {
        if (!payrollField.IsActive || !sameName(payrollField.DatasetName, dataset))
            continue;
        for (const MapFields::THRField &hrField : payrollField.HRFields)
            visit(payrollField, hrField);
    }
}

} // namespace

// Expects records with an empty skills list, because skills are appended while the other parts are
// assigned. Without a staff row it returns before changing records.
bool read(TDBFunctions &hr, qint64 staffCode, Records &records)
{
    const QList<Row> staff = rows(hr, QStringLiteral("SELECT * FROM Staff WHERE Code = :Code"), staffCode);
    if (staff.isEmpty())
        return false;
    records.staff = staff.first();
    // The address is reached from staff to contact to address. Several rows may come back; the
    // order by Key decides which one is first and therefore used.
    const QList<Row> addresses = rows(hr,
                                      QStringLiteral("SELECT A.* FROM Address A, Contact C, Staff S "
                                                     "WHERE A.Code = C.AddressCode AND C.Code = S.ContactCode "
                                                     "AND S.Code = :Code ORDER BY A.\"Key\""),
                                      staffCode);
    records.hasAddress = !addresses.isEmpty();
    if (records.hasAddress)
        records.address = addresses.first();
    records.education = rows(hr, QStringLiteral("SELECT * FROM Education WHERE StaffCode = :Code ORDER BY Code"),
                             staffCode);
    for (const Row &row : rows(hr, QStringLiteral("SELECT * FROM Skill WHERE StaffCode = :Code ORDER BY Code"),
                               staffCode)) {
        Skill skill{row, {}};
        // A skill row without a "skillcode" field yields a null variant here, which codeEntry()
        // refuses, so the row is dropped like one with an unknown code.
        if (codeEntry(hr, row.value(QStringLiteral("skillcode")), skill.entry))
            records.skills << skill;
    }
    return true;
}

bool codeEntry(TDBFunctions &hr, const QVariant &code, CodeEntry &entry)
{
    // Text that is not a number converts to 0 and is refused as well, without a query. On each
    // false return entry keeps what it held.
    if (code.isNull() || code.toLongLong() <= 0)
        return false;
    auto query = hr.CreateQuery(
        QStringLiteral("SELECT DescriptionShort, DescriptionLong FROM TableCode WHERE Code = :Code"), false,
        {{QStringLiteral("Code"), code.toLongLong()}});
    query->open();
    if (query->isEmpty())
        return false;
    entry = {query->fieldByName(QStringLiteral("DescriptionShort"))->asString(),
             query->fieldByName(QStringLiteral("DescriptionLong"))->asString()};
    return true;
}

// A replaced pair keeps its place and its first spelling: setting "SURNAME" over "Surname" changes
// the value but not the name. This keeps a column from appearing twice in one insert.
void setValue(RuvasterDatabase::Values &values, const QString &column, const QVariant &value)
{
    for (auto &pair : values) {
        if (sameName(pair.first, column)) {
            pair.second = value;
            return;
        }
    }
    values.append({column, value});
}

// An absent column gives an invalid variant, which reads as null, so callers can't tell it from a
// column that holds null.
QVariant valueOf(const RuvasterDatabase::Values &values, const QString &column)
{
    for (const auto &pair : values) {
        if (sameName(pair.first, column))
            return pair.second;
    }
    return {};
}

void copyMaster(const MapFields::TTemplate &mapping, const Records &records, RuvasterDatabase &database,
                RuvasterDatabase::Values &values, QVariant &photo)
{
    const QString nurse = QStringLiteral("NURSE");
    forEachMapped(mapping, MasterDataset, [&](const MapFields::TPayrollField &payrollField,
                                              const MapFields::THRField &hrField) {
        const QString field = hrField.Name.toLower();
        if (sameName(hrField.TableName, QStringLiteral("ADDRESS.DAT"))) {
            if (records.hasAddress && records.address.contains(field)) {
                // Called for its check, not its result: a mapped column missing from NURSE raises
                // before the value is stored. HR fields absent from the row are passed over
                // without this check.
                database.column(nurse, payrollField.Name);
                setValue(values, payrollField.Name, records.address.value(field));
            }
            return;
        }
        if (!sameName(hrField.TableName, QStringLiteral("STAFF.DAT")) || !records.staff.contains(field))
            return;
        const QVariant value = records.staff.value(field);
        // The photo is kept out of values because it goes to a table of its own, and so it has no
        // NURSE column to check. An empty one leaves the caller's variant as it was.
        if (sameName(payrollField.Name, QStringLiteral("Photo"))) {
            if (!value.isNull() && !value.toByteArray().isEmpty())
                photo = value;
            return;
        }
        database.column(nurse, payrollField.Name);
        if (!sameName(payrollField.Name, QStringLiteral("Sex"))) {
            setValue(values, payrollField.Name, value);
            return;
        }
        const QString sex = value.toString();
        // The comparison is exact, so "male" or an empty text sets nothing and a value already in
        // the list stays.
        if (sex == QLatin1String("Male") || sex == QLatin1String("Female"))
            setValue(values, payrollField.Name, sex == QLatin1String("Male"));
    });
}

void copyDetail(const MapFields::TTemplate &mapping, const QString &dataset, const QString &hrTable,
                const Row &row, const QString &rosteringTable, RuvasterDatabase &database,
                RuvasterDatabase::Values &values)
{
    // Values already in the list act as defaults that a mapped field overwrites, even with null
    // when the HR field is null. Mappings to HR tables other than hrTable are skipped, since row
    // holds fields of that one table.
    forEachMapped(mapping, dataset, [&](const MapFields::TPayrollField &payrollField,
                                        const MapFields::THRField &hrField) {
        const QString field = hrField.Name.toLower();
        if (!sameName(hrField.TableName, hrTable) || !row.contains(field))
            return;
        database.column(rosteringTable, payrollField.Name);
        setValue(values, payrollField.Name, row.value(field));
    });
}

} // namespace RuvasterEmployee
