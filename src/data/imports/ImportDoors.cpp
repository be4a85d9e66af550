/*
 * Stores the rows posted on the import doors, which are joined queries, in the real tables behind
 * them. Each BeforePost routine reads the door's row, finds the contact or employee it belongs to,
 * looks up list entries by name where needed, and edits or appends the target row through a work
 * cursor. cursorsOf gathers these cursors from the modules; they are shared, so a routine may
 * leave them on other rows than before. Target rows are written inside writeRow, which cancels a
 * failed edit and passes the error on.
 */
#include "ImportDoors.h"

#include "ListEntries.h"

#include "data/modules/CustomTables.h"
#include "data/staff/WorkRowDefaults.h"
#include "foundation/ErrorReport.h"
#include "shared/DataSetShare.h"
#include "shared/ShareError.h"
#include "shared/TtvnDBISAMTable.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/Table.h"

#include <functional>

namespace ImportDoors {

namespace {

// The type an address row gets when the door's row carries none.
constexpr int HomeAddress = 101;
constexpr int HomePhone = 106;
// The list that new membership types are added to; it has to equal the :List number of the
// qryMembership door, or added types would not show there. SkillTypeList and qryEmpSkills are tied
// in the same way.
constexpr int MembershipTypeList = 381;
constexpr int SkillTypeList = 391;
// The counters from which drawKey takes the keys of new rows, one for each target table.
constexpr int MembershipCounter = 305;
constexpr int EducationCounter = 302;
constexpr int SkillCounter = 306;

// Follows the door's tag in the message; the two carriage returns set it apart from the tag.
const QString Missing = QStringLiteral("\r\rEmployee Doesnot Exist");

// A field the door lacks reads as empty text, so callers cannot tell it from a blank one.
QString textOf(Engine::DataSet &row, const char *name)
{
    const Engine::Field *field = row.findField(QLatin1String(name));
    return field ? field->asString().trimmed() : QString();
}

// A missing field reads as 0, which the callers treat as no record.
qint64 numberOf(Engine::DataSet &row, const char *name)
{
    const Engine::Field *field = row.findField(QLatin1String(name));
    return field ? field->asInteger() : 0;
}

bool excluded(const QString &name, std::initializer_list<const char *> names)
{
    for (const char *other : names)
        if (name.compare(QLatin1String(other), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Every stored field of the door that the target has too, but the excluded ones.
void copyFields(Engine::DataSet &door, Engine::DataSet &target, std::initializer_list<const char *> except)
{
    for (int i = 0; i < door.fieldCount(); ++i) {
        const Engine::Field *from = door.field(i);
        // Calculated fields hold no stored value, so they are skipped here on the door's side and
        // below on the target's.
        if (from->isCalculated() || excluded(from->fieldName(), except))
            continue;
        // The join brings columns of other tables too; those without a counterpart in the target
        // are dropped.
        Engine::Field *to = target.findField(from->fieldName());
        if (to && !to->isCalculated())
            to->setValue(from->value());
    }
}

// Runs the writes of one row of the target; a failure leaves nothing pending on it.
void writeRow(Engine::DataSet &target, const std::function<void()> &write)
{
    try {
        write();
    } catch (...) {
        // The failure may come before the row is in edit state or after it was posted, and then
        // there is nothing to cancel.
        if (target.isEditing())
            target.cancel();
        throw;
    }
}

// Moves the staff work cursor to the employee; a missing one is reported under the door's tag.
bool employeeLocated(const Cursors &cursors, qint64 staffCode, const QString &tag)
{
    // Opened or refreshed first, so that an employee added a moment ago is found.
    TovrinCommonShare::OpenOrRefresh(cursors.staffWork);
    // Code 0 is never searched for and counts as missing.
    if (staffCode != 0 && cursors.staffWork.locate(QStringLiteral("Code"), staffCode))
        return true;
    TovrinCommon::CallError(tag + Missing);
    // Callers stop on false and write nothing.
    return false;
}

// Draws the key of a new row and raises an error when none is had, so a row never gets a key of 0
// or less.
qint64 drawKey(const Cursors &cursors, int counter, Engine::DataSet &target)
{
    const qint64 key = StaffWork::DrawKey(cursors.keys, counter, static_cast<Engine::Table &>(target));
    if (key <= 0)
        TovrinCommonShare::RaiseShareError(
            QStringLiteral("(PRG) CustomData.ImportDoors\r\rNo key could be drawn for %1").arg(target.name()));
    return key;
}

// The entry of the list with the name; an empty name is the entry stored without one.
qint64 codeOfEntry(Engine::DataSet &list, const char *byField, const QString &value)
{
    TovrinCommonShare::OpenOrRefresh(list);
    // An entry stored without a name holds null and not an empty text, so the search value has to
    // be null as well.
    const QVariant name = value.isEmpty() ? QVariant() : QVariant(value);
    const QVariantList found = list.lookup(QLatin1String(byField), {name}, QStringLiteral("Code"));
    // An answer of 0 means no entry; the callers then add one or raise an error.
    return found.isEmpty() ? 0 : found.first().toLongLong();
}

// The set row of the code and type, appended (as the owner's own, ParentFlag true) when missing,
// then written and posted.
void writeSetRow(Engine::DataSet &rows, qint64 code, qint64 type, const std::function<void()> &fill)
{
    TovrinCommonShare::OpenOrRefresh(rows);
    writeRow(rows, [&] {
        // Code and type together identify the row, so a second import of the same address type
        // changes the row and adds no duplicate.
        if (rows.locate(QStringLiteral("Code;Type"), {code, type})) {
            rows.edit();
        } else {
            rows.append();
            rows.fieldByName(QStringLiteral("Code"))->setAsInteger(code);
            rows.fieldByName(QStringLiteral("Type"))->setAsInteger(type);
            rows.fieldByName(QStringLiteral("ParentFlag"))->setAsBoolean(true);
        }
        // Runs while the row is in edit or append state and must only set fields; the post follows
        // here, and an error thrown inside still reaches writeRow.
        fill();
        rows.post();
    });
}

// The staff work cursor's current row, where the payroll link stands it on the employee it
// imports, gets the one-line text. The cursor is not moved (the link goes on from its row), and a
// row of another contact is left alone.
void writeStaffColumn(const Cursors &cursors, qint64 contactCode, const char *column, const QString &value)
{
    Engine::DataSet &staff = cursors.staffWork;
    TovrinCommonShare::OpenOrRefresh(staff);
    // The contact is compared because the cursor stays where others left it; without the test the
    // text could land on another employee.
    if (staff.isEmpty() || staff.fieldByName(QStringLiteral("ContactCode"))->asInteger() != contactCode)
        return;
    writeRow(staff, [&] {
        staff.edit();
        staff.fieldByName(QLatin1String(column))->setAsString(value);
        staff.post();
    });
}

// The contact's set code in the named column; 0 without a contact or a set.
qint64 setOf(const Cursors &cursors, qint64 contactCode, const char *column)
{
    TovrinCommonShare::OpenOrRefresh(cursors.contacts);
    // Looks the value up without needing the contact cursor to stand on that contact.
    const QVariantList found = cursors.contacts.lookup(QStringLiteral("Code"), {contactCode}, QLatin1String(column));
    return found.isEmpty() ? 0 : found.first().toLongLong();
}

// A door row of type 0 or without a type takes the fallback, while a type of 102 is kept.
qint64 typeOr(Engine::DataSet &door, qint64 fallback)
{
    const qint64 type = numberOf(door, "Type");
    return type != 0 ? type : fallback;
}

// One more than the employee's highest number: 1, 2 and 5 give 6, so gaps are not filled again.
qint64 nextInoculationNumber(const Cursors &cursors, qint64 staffCode)
{
    // A query of its own, which borrows only the database from the shared work query and leaves
    // that query's statement and rows alone.
    Engine::Query highest;
    highest.setDatabase(cursors.work.database());
    highest.setSql(QStringLiteral("SELECT MAX(Number) AS Highest FROM Inoculation WHERE StaffCode = :Staff"));
    highest.setParam(QStringLiteral("Staff"), staffCode);
    highest.open();
    return (highest.isEmpty() ? 0 : highest.fieldByName(QStringLiteral("Highest"))->asInteger()) + 1;
}

} // namespace

// Resolves the data sets by name on each call and keeps nothing between calls.
Cursors cursorsOf(TCustomTables &module)
{
    DataModule *second = module.secondModule();
    // Tested here because the lines below use the pointer without a check.
    if (!second)
        throw Engine::NotFound(QStringLiteral("The second custom data module is not there"));
    DataModule &common = DataModule::existing(QStringLiteral("TCommonTables"));
    // The values are matched to the members of Cursors by position. Many share one type, so two
    // swapped lines would still compile and send rows to the wrong table.
    return {second->dataSet(QStringLiteral("FStaffWork")),
            common.dataSet(QStringLiteral("FcomContactWork")),
            common.dataSet(QStringLiteral("FcomAddressWork")),
            common.dataSet(QStringLiteral("FcomPhoneWork")),
            second->dataSet(QStringLiteral("FInoculationWork")),
            second->dataSet(QStringLiteral("FMembershipWork")),
            second->dataSet(QStringLiteral("FStaffEducationWork")),
            second->dataSet(QStringLiteral("FStaffSkillWork")),
            module.dataSet(QStringLiteral("QInoculatn")),
            module.dataSet(QStringLiteral("QMembType")),
            module.dataSet(QStringLiteral("QCourseSub")),
            module.dataSet(QStringLiteral("QSkillType")),
            static_cast<Engine::Query &>(module.dataSet(QStringLiteral("qWork"))),
            {common.table(QStringLiteral("TcomCheckKey")), common.dataSet(QStringLiteral("TcomTableCode"))}};
}

// Joins two parts without a stray separator: an empty value leaves the text as it is, and an empty
// text gives the value alone. Only the value is trimmed, so the text keeps its own blanks.
QString AppendWithSeparator(const QString &text, const QString &separator, const QString &value)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return text;
    if (text.isEmpty())
        return trimmed;
    return text + separator + trimmed;
}

void ContactNewRecord(Engine::DataSet &door, Engine::DataSet &staffWork)
{
    // A closed or empty staff cursor has no contact to offer, and the new row then keeps its blank
    // ContactCode.
    if (staffWork.isActive() && !staffWork.isEmpty())
        door.fieldByName(QStringLiteral("ContactCode"))->setValue(staffWork.fieldByName(QStringLiteral("ContactCode"))->value());
}

// Writes the address to the contact's address set and, as one line, to the employee's own column.
// The door names only the contact; the set's code is looked up from it.
void AddressBeforePost(Engine::DataSet &door, const Cursors &cursors)
{
    // Brings the staff rows up to date before writeStaffColumn edits one of them.
    if (cursors.staffWork.isActive())
        cursors.staffWork.refresh();
    const qint64 contact = numberOf(door, "ContactCode");
    if (contact == 0)
        return;
    // Rows of set 0 would belong to every owner without a set.
    const qint64 set = setOf(cursors, contact, "AddressCode");
    if (set <= 0)
        return;
    // Street "1 High St", suburb "Newtown", state "WA" and postcode "6000" give "1 High St", a
    // carriage return and "Newtown WA 6000"; the empty second street line and country leave no
    // blank line.
    QString block = textOf(door, "Street1");
    block = AppendWithSeparator(block, QStringLiteral("\r"), textOf(door, "Street2"));
    block = AppendWithSeparator(block, QStringLiteral("\r"), textOf(door, "Suburb"));
    block = AppendWithSeparator(block, QStringLiteral(" "), textOf(door, "State"));
    block = AppendWithSeparator(block, QStringLiteral(" "), textOf(door, "PostCode"));
    block = AppendWithSeparator(block, QStringLiteral("\r"), textOf(door, "Country"));
    Engine::DataSet &addresses = cursors.addresses;
    writeSetRow(addresses, set, typeOr(door, HomeAddress), [&] {
        // The single columns and the memo block are filled from the same trimmed texts, so they
        // agree with each other.
        for (const char *column : {"Street1", "Street2", "Suburb", "State", "PostCode", "Country"})
            addresses.fieldByName(QLatin1String(column))->setAsString(textOf(door, column));
        addresses.fieldByName(QStringLiteral("AddressMemo"))->setAsString(block);
    });
    // The staff column takes one line, so each carriage return becomes a comma and a blank: "1
    // High St, Newtown WA 6000". The replacement works on a copy.
    writeStaffColumn(cursors, contact, "AddressHome", QString(block).replace(u'\r', QStringLiteral(", ")));
}

// Does for phones what AddressBeforePost does for addresses, with the phone set of the contact.
void PhoneBeforePost(Engine::DataSet &door, const Cursors &cursors)
{
    if (cursors.staffWork.isActive())
        cursors.staffWork.refresh();
    const qint64 contact = numberOf(door, "ContactCode");
    if (contact == 0)
        return;
    const qint64 set = setOf(cursors, contact, "PhoneCode");
    if (set <= 0)
        return;
    QString country = textOf(door, "CountryCode");
    QString area = textOf(door, "AreaCode");
    QString number = textOf(door, "Number");
    const Engine::Field *memo = door.findField(QStringLiteral("PhoneMemo"));
    // When only the free text was changed, it serves as the number; an unchanged memo is not
    // taken, since it may be the joined text of an earlier post.
    if (number.isEmpty() && memo && memo->value() != memo->oldValue())
        number = memo->asString().trimmed();
    if (!country.isEmpty())
        country = QStringLiteral("+ ") + country;
    if (!area.isEmpty())
        area = QLatin1Char('(') + area + QLatin1Char(')');
    // Country "61", area "08" and number "12345" join to "+ 61 (08) 12345"; a missing part leaves
    // no double blank.
    const QString joined = AppendWithSeparator(AppendWithSeparator(country, QStringLiteral(" "), area),
                                               QStringLiteral(" "), number);
    Engine::DataSet &phones = cursors.phones;
    writeSetRow(phones, set, typeOr(door, HomePhone), [&] {
        phones.fieldByName(QStringLiteral("CountryCode"))->setAsString(country);
        phones.fieldByName(QStringLiteral("AreaCode"))->setAsString(area);
        phones.fieldByName(QStringLiteral("Number"))->setAsString(number);
        phones.fieldByName(QStringLiteral("PhoneMemo"))->setAsString(joined);
    });
    // Comes after the set row, so a failure there leaves the staff column as it was.
    writeStaffColumn(cursors, contact, "PhoneHome", joined);
}

// Files the door's row under the employee's next free number; the number the door's row carries is
// not used.
void InoculationBeforePost(Engine::DataSet &door, const Cursors &cursors)
{
    const qint64 staff = numberOf(door, "StaffCode");
    if (!employeeLocated(cursors, staff, QStringLiteral("(PRG) CustomData.InnoculationNewRecord")))
        return;
    // Taken from the stored rows at each post, so several rows imported in turn count upwards.
    const qint64 next = nextInoculationNumber(cursors, staff);
    TovrinCommonShare::OpenOrRefresh(cursors.inoculationTypes);
    Engine::DataSet &rows = cursors.inoculations;
    TovrinCommonShare::OpenOrRefresh(rows);
    writeRow(rows, [&] {
        if (rows.locate(QStringLiteral("StaffCode;Number"), {staff, next}))
            rows.edit();
        else
            rows.append();
        // StaffCode arrives through this copy, while Number and Code are left out because they are
        // set below.
        copyFields(door, rows, {"DescriptionLong", "Number", "Code"});
        rows.fieldByName(QStringLiteral("Number"))->setAsInteger(next);
        rows.fieldByName(QStringLiteral("Code"))->setAsInteger(staff);
        rows.post();
    });
}

// Finds the membership type by its long description, adding it to the type list when it is
// missing, then updates or appends the employee's membership.
void MembershipBeforePost(Engine::DataSet &door, const Cursors &cursors)
{
    const qint64 staff = numberOf(door, "StaffCode");
    const QString description = textOf(door, "DescriptionLong");
    // The employee first: a row of nobody adds no type either.
    if (!employeeLocated(cursors, staff, QStringLiteral("(PRG) CustomData.MembershipNewRecord")))
        return;
    qint64 type = codeOfEntry(cursors.membershipTypes, "DescriptionLong", description);
    if (type <= 0)
        type = ListEntries::AddEntry(static_cast<Engine::Table &>(cursors.membershipTypes), MembershipTypeList,
                                     description, QString(), cursors.keys);
    Engine::DataSet &rows = cursors.memberships;
    TovrinCommonShare::OpenOrRefresh(rows);
    const qint64 code = numberOf(door, "Code");
    writeRow(rows, [&] {
        // A row counts as the same membership only when employee, code and type all agree; a door
        // row without a code is always appended.
        if (code > 0 && rows.locate(QStringLiteral("StaffCode;Code;MemberCode"), {staff, code, type})) {
            rows.edit();
        } else {
            // Drawn before the append, so a failure to get a key leaves no half-filled row.
            const qint64 key = drawKey(cursors, MembershipCounter, rows);
            rows.append();
            rows.fieldByName(QStringLiteral("Code"))->setAsInteger(key);
            rows.fieldByName(QStringLiteral("MemberCode"))->setAsInteger(type);
        }
        // Code and MemberCode are left out, or the door's values would overwrite the drawn key and
        // the type found by name.
        copyFields(door, rows, {"DescriptionLong", "Code", "MemberCode"});
        rows.post();
    });
}

// Unlike memberships and skills, an unknown course is an error and is not added to the list.
void EducationBeforePost(Engine::DataSet &door, const Cursors &cursors)
{
    if (cursors.staffWork.isActive())
        cursors.staffWork.refresh();
    const QString description = textOf(door, "DescriptionLong");
    const qint64 course = codeOfEntry(cursors.courses, "DescriptionLong", description);
    // Raised before the employee is looked at, so an unknown course is reported even for a row
    // without one.
    if (course <= 0)
        TovrinCommonShare::RaiseShareError(QStringLiteral("(PRG) CustomData.qryEducationBeforePost\r\r"
                                                          "Course \"%1\" is not found")
                                               .arg(description));
    const qint64 staff = numberOf(door, "StaffCode");
    // Code 0 ends quietly here, before employeeLocated could report it as a missing employee.
    if (staff == 0 || !employeeLocated(cursors, staff, QStringLiteral("(PRG) CustomData.EducationNewRecord")))
        return;
    Engine::DataSet &rows = cursors.educations;
    TovrinCommonShare::OpenOrRefresh(rows);
    writeRow(rows, [&] {
        qint64 code = numberOf(door, "Code");
        // A match leaves code at the door's value; otherwise the drawn key replaces it, and both
        // cases share the assignments below.
        if (rows.locate(QStringLiteral("StaffCode;Code;CourseCode"), {staff, code, course})) {
            rows.edit();
        } else {
            code = drawKey(cursors, EducationCounter, rows);
            rows.append();
        }
        copyFields(door, rows, {"DescriptionLong", "Code", "CourseCode"});
        rows.fieldByName(QStringLiteral("Code"))->setAsInteger(code);
        rows.fieldByName(QStringLiteral("CourseCode"))->setAsInteger(course);
        rows.post();
    });
}

// Serves as the door's new-record handler too, so it must cope with a row that has nothing filled
// in yet.
void SkillBeforePost(Engine::DataSet &door, const Cursors &cursors)
{
    const qint64 staff = numberOf(door, "StaffCode");
    if (staff == 0)
        return;
    if (!employeeLocated(cursors, staff, QStringLiteral("(PRG) CustomData.EmpSkillNewRecord")))
        return;
    const QString name = textOf(door, "DescriptionShort");
    // Skills are matched by their short description, whereas memberships and courses go by the
    // long one.
    qint64 type = codeOfEntry(cursors.skillTypes, "DescriptionShort", name);
    // Both descriptions go to the new entry, so a later row with the same short name finds it and
    // adds no second one.
    if (type <= 0)
        type = ListEntries::AddEntry(static_cast<Engine::Table &>(cursors.skillTypes), SkillTypeList,
                                     textOf(door, "DescriptionLong"), name, cursors.keys);
    Engine::DataSet &rows = cursors.skills;
    TovrinCommonShare::OpenOrRefresh(rows);
    if (rows.locate(QStringLiteral("StaffCode;SkillCode"), {staff, type}))
        return; // the employee has the skill already
    writeRow(rows, [&] {
        const qint64 key = drawKey(cursors, SkillCounter, rows);
        rows.append();
        copyFields(door, rows, {"DescriptionShort", "DescriptionLong", "Code", "SkillCode"});
        // The key fields are set after the copy, so the located employee, the drawn key and the
        // type found by name are what gets posted.
        rows.fieldByName(QStringLiteral("StaffCode"))->setAsInteger(staff);
        rows.fieldByName(QStringLiteral("Code"))->setAsInteger(key);
        rows.fieldByName(QStringLiteral("SkillCode"))->setAsInteger(type);
        rows.post();
    });
}

} // namespace ImportDoors
