/*
 * Carries a change on a position or assignment row into the rows that hold copies of it. A handler
 * gets the changed field, reaches its row through the field, refreshes the work cursors it needs
 * and then edits the employment entry whose PositionStaffCode is the assignment's code. The
 * location and ASCO rules instead fill columns of the field's own row and leave posting to the
 * caller. Work outside these tables goes through the Neighbours callbacks, which are optional and
 * tested before use. Where dates change, the Active check comes before the skills, because its
 * answer selects the skill mode.
 */
#include "Positions.h"

#include "StaffEntries.h"
#include "WorkRows.h"

#include "data/contacts/ContactAssociations.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "platform/AppState.h"
#include "shared/OptionValues.h"
#include "shared/ShareDates.h"
#include "shared/custom/RuleSupport.h"

#include <algorithm>

namespace StaffPay {

namespace {

const QString Code = QStringLiteral("Code");
constexpr int Levels = 10;

// The employment column each position text goes to.
struct TextColumn
{
    const char *position;
    const char *employment;
};
// A position column missing from this table is not copied to employment. TPositionChange also
// recognises the description by its employment name, so that name has to stay the same in both
// places.
const TextColumn TextColumns[] = {
    {"Description", "PositionDescription"},
    {"FamilyDescription", "PositionFamily"},
    {"Identifier", "PositionIdentifier"},
};

// A null result tells the caller that the changed field has no copy in employment and that there
// is nothing to do.
const char *employmentColumnOf(const Engine::Field &field)
{
    for (const TextColumn &column : TextColumns)
        if (field.fieldName().compare(QLatin1String(column.position), Qt::CaseInsensitive) == 0)
            return column.employment;
    return nullptr;
}

QString linkedEntry(qint64 assignment)
{
    return QStringLiteral("PositionStaffCode = %1").arg(assignment);
}

qint64 integerOf(const Engine::DataSet &row, const QString &field)
{
    return row.fieldByName(field)->asInteger();
}

// Empty text is stored as null, so a column never holds an empty string written from here.
void setText(Engine::Field &field, const QString &text)
{
    if (text.isEmpty())
        field.clear();
    else
        field.setAsString(text);
}

} // namespace

void TPositionChange(const WorkCursors &cursors, const Neighbours &neighbours, Engine::Field &changed)
{
    const char *column = employmentColumnOf(changed);
    if (!column)
        return;
    Engine::DataSet &position = *changed.dataSet();
    const qint64 positionCode = integerOf(position, Code);
    RuleSupport::openOrRefresh(cursors.positionStaff);
    RuleSupport::openOrRefresh(cursors.employment);
    const QString text = changed.asString();
    // The position's assignments are the link: employment entries carry the assignment's code, not
    // one this rule could match to the position directly.
    for (const qint64 assignment : keysUnder(cursors.positionStaff, QStringLiteral("PositionCode = %1").arg(positionCode)))
        changeRowWhere(cursors.employment, linkedEntry(assignment), [&](Engine::DataSet &entry) {
            setText(*entry.fieldByName(QLatin1String(column)), text);
        });
    if (qstrcmp(column, "PositionDescription") == 0 && neighbours.treeNameChange)
        neighbours.treeNameChange(changed);
}

void TPositionDateChange(const WorkCursors &cursors, Engine::Field &changed)
{
    if (AppState::instance().newPositionRunning)
        return;
    Engine::DataSet &position = *changed.dataSet();
    const bool created = changed.fieldName().compare(QLatin1String("Created"), Qt::CaseInsensitive) == 0;
    const bool ceased = changed.fieldName().compare(QLatin1String("Ceased"), Qt::CaseInsensitive) == 0;
    if (!created && !ceased)
        return;
    const QDate date = dateOf(changed);
    // The value before the change shows which assignments finished because of the old cease date.
    // After a change of Created it holds the old Created, but only the ceased branch reads it.
    const QDate oldCeased = dateOf(changed.oldValue());
    RuleSupport::openOrRefresh(cursors.assignments);
    // The rows are copied out as values first, since the loop edits assignments through the same
    // cursor.
    const QList<QVariantList> rows =
        rowsUnder(cursors.assignments, QStringLiteral("PositionCode = %1").arg(integerOf(position, Code)),
                  {Code, QStringLiteral("Start"), QStringLiteral("Finish")});
    for (const QVariantList &row : rows) {
        const QDate start = dateOf(row.at(1));
        const QDate finish = dateOf(row.at(2));
        const char *field = nullptr;
        // Stays without a date in the reopening case, so setDate then receives an invalid date.
        QDate value;
        // The start only moves later or is filled in. With Created on 10 March, a start of 1 March
        // becomes 10 March, an empty start becomes 10 March and 20 March stays.
        if (created && date.isValid() && (!start.isValid() || date > start)) {
            field = "Start";
            value = date;
        } else if (ceased && date.isValid() && (!finish.isValid() || date < finish)) {
            // The finish only moves earlier or is filled in. With Ceased on 30 June, a finish of
            // 31 July becomes 30 June and 31 May stays.
            field = "Finish";
            value = date;
        } else if (ceased && !date.isValid() && finish.isValid() && finish == oldCeased) {
            field = "Finish"; // reopened: it finished because the position ceased
        }
        if (field)
            changeRow(cursors.assignments, row.at(0).toLongLong(),
                      [&](Engine::DataSet &assignment) { setDate(*assignment.fieldByName(QLatin1String(field)), value); });
    }
    TovrinCommonShare::ShareDateActiveCheck(QStringLiteral("Created"), QStringLiteral("Ceased"), QStringLiteral("Active"),
                                            changed);
}

void TPositionAscoCodeChange(Engine::DataSet &ascoList, Engine::Field &changed)
{
    if (changed.isNull() || changed.asString().trimmed().isEmpty())
        return;
    QVariantList found;
    try {
        RuleSupport::openOrRefresh(ascoList);
        found = ascoList.lookup(Code, {changed.value()}, QStringLiteral("Description"));
    } catch (...) {
        // A failure to open or search the list is swallowed, so the user can still enter the code.
        return; // the description stays as it was
    }
    if (found.isEmpty())
        return;
    Engine::DataSet &position = *changed.dataSet();
    // The row goes into edit only once a description was found; an unknown code leaves its state
    // untouched.
    RuleSupport::beginEdit(position);
    setText(*position.fieldByName(QStringLiteral("AscoDescription")), found.at(0).toString());
}

qint64 companyOfLocation(Engine::DataSet &locations, qint64 locationCode)
{
    const QVariantList location = locations.lookup(Code, {locationCode}, QStringLiteral("Level1"));
    if (location.isEmpty())
        return 0;
    // A location without a Level1 above 0 is taken as its own top. Location 57 with Level1 12
    // gives the company of 12; with Level1 0 it gives the company of 57.
    const qint64 top = location.at(0).toLongLong() > 0 ? location.at(0).toLongLong() : locationCode;
    const QVariantList company = locations.lookup(Code, {top}, QStringLiteral("CompanyCode"));
    // A missing, null or negative company code comes back as 0, so callers need to test for one
    // value only.
    return company.isEmpty() ? 0 : std::max<qint64>(0, company.at(0).toLongLong());
}

qint64 SetLocationDescriptions(Engine::DataSet &locations, Engine::Field &locationField)
{
    RuleSupport::openOrRefresh(locations);
    Engine::DataSet &row = *locationField.dataSet();
    // NameWithParents comes first so that LevelDescription n sits at index n of the result, which
    // the loop below relies on.
    QString fields = QStringLiteral("NameWithParents");
    for (int n = 1; n <= Levels; ++n)
        fields += QStringLiteral(";LevelDescription%1").arg(n);
    const QVariantList found = locations.lookup(Code, {locationField.value()}, fields);
    RuleSupport::beginEdit(row);
    for (int n = 1; n <= Levels; ++n)
        setText(*row.fieldByName(QStringLiteral("LocLevelDescription%1").arg(n)),
                found.isEmpty() ? QString() : found.at(n).toString());
    setText(*row.fieldByName(QStringLiteral("LocNameWithParents")), found.isEmpty() ? QString() : found.at(0).toString());
    return found.isEmpty() ? 0 : companyOfLocation(locations, locationField.asInteger());
}

void TPositionStaffContactCodeChange(const WorkCursors &cursors, const Neighbours &neighbours, Engine::Field &changed,
                                     Engine::DataSet *shownPosition)
{
    Engine::DataSet &assignment = *changed.dataSet();
    for (Engine::DataSet *dataSet : {&cursors.employment, &cursors.locations, &cursors.staff, &cursors.positionStaff,
                                     &cursors.positions})
        RuleSupport::openOrRefresh(*dataSet);
    const qint64 assignmentCode = integerOf(assignment, Code);
    Engine::DataSet *position = shownPosition;
    if (!position) {
        // Without a position there is nothing to copy from, so the rule ends before employment is
        // touched.
        if (!cursors.positions.locate(Code, integerOf(assignment, QStringLiteral("PositionCode"))))
            return;
        position = &cursors.positions;
    }
    const qint64 staffCode = ContactAssociations::findStaffFromContact(cursors.staff, changed.asInteger());

    // Filled inside the edit below, before StaffCode is overwritten. It stays 0 when the
    // assignment had no entry, and then no former employee is handled further down.
    qint64 previousStaff = 0;
    // An existing entry is moved even when the new contact is no employee; it then takes the code
    // the search returned. The result tells whether there was an entry at all.
    const bool moved = changeRowWhere(cursors.employment, linkedEntry(assignmentCode), [&](Engine::DataSet &entry) {
        previousStaff = integerOf(entry, QStringLiteral("StaffCode"));
        entry.fieldByName(QStringLiteral("StaffCode"))->setAsInteger(staffCode);
    });
    if (!moved && staffCode > 0) // a contact who is no employee gets no employment entry
        Custom::CreateEmployment(cursors.keys, cursors.employment, staffCode,
                                 companyOfLocation(cursors.locations, integerOf(*position, QStringLiteral("LocationCode"))),
                                 assignmentCode, position->fieldByName(QStringLiteral("Identifier"))->asString(),
                                 position->fieldByName(QStringLiteral("FamilyDescription"))->asString(),
                                 position->fieldByName(QStringLiteral("Description"))->asString());

    const QVariantList employee = cursors.staff.lookup(Code, {staffCode}, QStringLiteral("FullName"));
    if (staffCode > 0 && !employee.isEmpty() && neighbours.updateIncumbent) {
        neighbours.updateIncumbent(QStringLiteral("M"), *position, employee.at(0).toString(), assignmentCode);
        // Only the work cursor's row is posted here. A position row passed in stays in its edit
        // for its owner to post.
        if (position == &cursors.positions && position->isEditing())
            position->post();
    }

    // The employment entry and the incumbent are settled by now; what follows concerns only
    // default addresses and phones.
    if (OptionValues::integer(QStringLiteral("bioAddress")) != 2 || !neighbours.assignEmpDefaultCompany)
        return;
    const qint64 positionCode = integerOf(*position, Code);
    // Applies only when the entry really changed hands. The former employee is dealt with first,
    // then the new one.
    if (previousStaff > 0 && previousStaff != staffCode) {
        const QVariantList held =
            cursors.staff.lookup(Code, {previousStaff}, QStringLiteral("PositionCount;PositionCurrentCodes"));
        if (!held.isEmpty()) {
            // The employee keeps the address and phone of the first position it still holds.
            const QString first = held.at(1).toString().section(u';', 0, 0).trimmed();
            // PositionCurrentCodes is a list separated by semicolons: "14;22" makes 14 the source.
            // With a count of 0 or no usable first code, the defaults are cleared instead.
            if (held.at(0).toLongLong() != 0 && first.toLongLong() > 0) {
                neighbours.assignEmpDefaultCompany(QStringLiteral("Address"), previousStaff, first.toLongLong());
                neighbours.assignEmpDefaultCompany(QStringLiteral("Phone"), previousStaff, first.toLongLong());
            } else if (neighbours.assignEmpDefaultClear) {
                neighbours.assignEmpDefaultClear(previousStaff);
            }
        }
    }
    if (staffCode > 0) {
        neighbours.assignEmpDefaultCompany(QStringLiteral("Address"), staffCode, positionCode);
        neighbours.assignEmpDefaultCompany(QStringLiteral("Phone"), staffCode, positionCode);
    }
}

void TPositionStaffStartFinishChange(const WorkCursors &cursors, const Neighbours &neighbours, Engine::Field &changed)
{
    Engine::DataSet &assignment = *changed.dataSet();
    // Anything other than Start is treated as the finish, so the caller must pass one of these two
    // fields.
    const bool start = changed.fieldName().compare(QLatin1String("Start"), Qt::CaseInsensitive) == 0;
    const QDate date = dateOf(changed);
    RuleSupport::openOrRefresh(cursors.employment);
    changeRowWhere(cursors.employment, linkedEntry(integerOf(assignment, Code)), [&](Engine::DataSet &entry) {
        setDate(*entry.fieldByName(start ? QStringLiteral("FromDate") : QStringLiteral("ToDate")), date);
    });
    // The check also answers whether the assignment is active now, and the skill mode depends on
    // that.
    const bool active =
        TovrinCommonShare::ShareDateActiveCheck(QStringLiteral("Start"), QStringLiteral("Finish"), QStringLiteral("Active"),
                                                changed);
    AssignmentSkillsChange(cursors, neighbours, assignment, active ? QStringLiteral("Edit") : QStringLiteral("Other"));
}

void AssignmentSkillsChange(const WorkCursors &cursors, const Neighbours &neighbours, Engine::DataSet &assignment,
                            const QString &mode)
{
    QString skills;
    if (neighbours.positionGetSkills)
        neighbours.positionGetSkills(skills, integerOf(assignment, QStringLiteral("PositionCode")));
    // An empty list ends the rule, which is also the outcome when no callback supplies skills.
    // Neither the position's holders nor the employee are then recomputed.
    if (skills.isEmpty())
        return;
    if (neighbours.positionAssignSkills)
        neighbours.positionAssignSkills(skills, mode);
    // The assignment stores a contact, so the staff row is looked up before the employee's own
    // skills can be recomputed.
    if (neighbours.recalculateEmployeeSkills) {
        RuleSupport::openOrRefresh(cursors.staff);
        neighbours.recalculateEmployeeSkills(
            ContactAssociations::findStaffFromContact(cursors.staff, integerOf(assignment, QStringLiteral("ContactCode"))),
            skills);
    }
}

} // namespace StaffPay
