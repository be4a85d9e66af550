#pragma once

#include "RuvasterDatabase.h"

#include <QList>
#include <QString>
#include <QVariantMap>

class TDBFunctions;
namespace MapFields {
class TTemplate;
}

// What a transfer reads of the employee and writes of the template's mappings.
namespace RuvasterEmployee {

// One row of the system's tables, its fields by lower-case name.
using Row = QVariantMap;

struct CodeEntry
{
    QString shortText; // DescriptionShort
    QString longText;  // DescriptionLong
};

struct Skill
{
    Row row;
    CodeEntry entry;
};

// The employee's staff row, first address row, education rows and the skill rows that name a
// code-list entry (a skill without one has no classification and is left out).
struct Records
{
    Row staff;
    bool hasAddress = false;
    Row address;
    QList<Row> education;
    QList<Skill> skills;
};

// False when there is no staff row of that code.
bool read(TDBFunctions &hr, qint64 staffCode, Records &records);
// The code-list entry of the code, false when there is none.
bool codeEntry(TDBFunctions &hr, const QVariant &code, CodeEntry &entry);

// Sets the column's value, replacing an earlier one of that name.
void setValue(RuvasterDatabase::Values &values, const QString &column, const QVariant &value);
QVariant valueOf(const RuvasterDatabase::Values &values, const QString &column);

// The template's dataset names.
inline const QString MasterDataset = QStringLiteral("Employee Master Details");
inline const QString TrainingDataset = QStringLiteral("Employee Training Items");
inline const QString SkillsDataset = QStringLiteral("Employee Skills");

// The master's mapped columns into the NURSE values: "Sex" as a flag ("Male" true, "Female"
// false, else left), "Photo" into `photo` (null without one), others by the payroll field's
// name, from the staff row or the address row. A column the rostering table lacks raises.
void copyMaster(const MapFields::TTemplate &mapping, const Records &records, RuvasterDatabase &database,
                RuvasterDatabase::Values &values, QVariant &photo);
// A detail dataset's mapped columns from one row of the HR table ("EDUCATION.DAT", "SKILL.DAT").
void copyDetail(const MapFields::TTemplate &mapping, const QString &dataset, const QString &hrTable,
                const Row &row, const QString &rosteringTable, RuvasterDatabase &database,
                RuvasterDatabase::Values &values);

} // namespace RuvasterEmployee
