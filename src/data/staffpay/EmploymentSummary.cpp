/*
 * Keeps a summary of each employee's current positions on the staff row and a short job title on
 * the employee's contact. A change to an employment entry names the employees it touches, and each
 * gets a full rebuild: the current entries are read, the old summary is optionally saved, and the
 * new one is written in a form for none, one or several positions. The rebuild moves and posts the
 * shared staff and contact cursors, so callers can't count on their place afterwards. The edit
 * handler must run before an entry changes, because the rebuild after posting relies on the
 * employee it remembers.
 */
#include "EmploymentSummary.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "shared/ShareDates.h"
#include "shared/custom/RuleSupport.h"

#include <QDate>

#include <utility>

namespace StaffPay {

namespace {

const QString Code = QStringLiteral("Code");
const QString Multi = QStringLiteral("*** Multi");
constexpr int Levels = 10;

// Columns are numbered from 1 to Levels while the lists of names start at 0, which is why callers
// pass n + 1 when they walk a list.
QString level(int n)
{
    return QStringLiteral("LocLevelDescription%1").arg(n);
}

// One current assignment of the employee, as its employment entry holds it.
struct Current
{
    // Holds PositionStaffCode, the key by which the position is later found through positionStaff.
    qint64 assignment;
    QString description;
    QString identifier;
    QString family;
    QVariant from;
};

// Returns plain copies, so the summary can be written after the filter is gone and whatever the
// employment cursor does next.
QList<Current> currentAssignments(Engine::DataSet &employment, qint64 staffCode)
{
    const QString today = QLatin1Char('\'') + Clock::today().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
    // Both date bounds are inclusive and a null bound is open: an entry whose ToDate is today is
    // still current. The second arg call puts the date in both places marked %2.
    const QString filter = QStringLiteral("(((PositionStaffCode <> NULL) and (PositionStaffCode <> 0)) and "
                                          "(StaffCode = %1) and (Active = True) and "
                                          "(((FromDate <= %2) or (FromDate = NULL)) and "
                                          "((ToDate >= %2) or (ToDate = NULL))))")
                               .arg(staffCode)
                               .arg(today);
    if (employment.fieldCount() == 0)
        employment.addFieldsForStoredColumns(); // before the record window's employment list gives it its fields
    QList<QVariantList> rows;
    {
        // The filter lives only for this block, so the cursor is unfiltered again once the rows
        // are read.
        const RuleSupport::ScopedFilter current(employment, filter);
        rows = RuleSupport::readRows(employment, {QStringLiteral("PositionStaffCode"),
                                                  QStringLiteral("PositionDescription"),
                                                  QStringLiteral("PositionIdentifier"),
                                                  QStringLiteral("PositionFamily"), QStringLiteral("FromDate")});
    }
    QList<Current> result;
    // Values are taken by place, so the column list above and the members of Current must keep the
    // same order.
    for (const QVariantList &row : rows)
        result.append({row.at(0).toLongLong(), row.at(1).toString(), row.at(2).toString(), row.at(3).toString(),
                       row.at(4)});
    return result;
}

// An empty text is stored as null rather than as an empty string.
void setText(Engine::DataSet &row, const QString &field, const QString &text)
{
    Engine::Field *target = row.fieldByName(field);
    if (text.isEmpty())
        target->clear();
    else
        target->setAsString(text);
}

// The position of an assignment, 0 when the assignment is gone.
qint64 positionOf(Engine::DataSet &positionStaff, qint64 assignment)
{
    const QVariantList found = positionStaff.lookup(Code, {assignment}, QStringLiteral("PositionCode"));
    return found.isEmpty() ? -1 : found.at(0).toLongLong();
}

QStringList locationNamesOf(Engine::DataSet &positions, qint64 position, bool *found = nullptr)
{
    QString fields;
    // Builds the lookup's column list, "LocLevelDescription1;LocLevelDescription2" and so on, so
    // that result n belongs to level n + 1.
    for (int n = 1; n <= Levels; ++n)
        fields += (n > 1 ? QStringLiteral(";") : QString()) + level(n);
    const QVariantList names = positions.lookup(Code, {position}, fields);
    if (found)
        *found = !names.isEmpty();
    // The list has Levels entries even when the position is missing, so callers may index it
    // without a check.
    QStringList result;
    for (int n = 0; n < Levels; ++n)
        result << (names.isEmpty() ? QString() : names.at(n).toString());
    return result;
}

// When the assignment can't be found, the texts and the start date are emptied, but the count
// stays 1 because it counts employment entries, not positions found.
void writeSingle(const WorkCursors &cursors, Engine::DataSet &staff, const Current &entry)
{
    const qint64 position = positionOf(cursors.positionStaff, entry.assignment);
    const bool exists = position >= 0;
    setText(staff, QStringLiteral("Position"), exists ? entry.description : QString());
    setText(staff, QStringLiteral("PositionIdentifier"), exists ? entry.identifier : QString());
    setText(staff, QStringLiteral("PositionFamily"), exists ? entry.family : QString());
    staff.fieldByName(QStringLiteral("PositionCommenced"))->setValue(exists ? entry.from : QVariant());
    staff.fieldByName(QStringLiteral("PositionCount"))->setAsInteger(1);
    setText(staff, QStringLiteral("PositionCurrentCodes"), exists ? QString::number(position) : QString());
    const QStringList names = exists ? locationNamesOf(cursors.positions, position) : QStringList(Levels, QString());
    QString withParents;
    for (int n = 0; n < Levels; ++n) {
        setText(staff, level(n + 1), names.at(n));
        // Blank levels are left out of the path: "North", "" and "Ward" give "North/Ward".
        if (!names.at(n).trimmed().isEmpty())
            withParents += (n > 0 ? QStringLiteral("/") : QString()) + names.at(n);
    }
    setText(staff, QStringLiteral("LocNameWithParents"), withParents);
}

// Joins the details of all entries with semicolons. Descriptions, identifiers and families may
// repeat, one for each position found, but a location name appears once per level: two positions
// under "North" in "East" and "West" give "North" for level 1 and "East;West" for level 2.
void writeSeveral(const WorkCursors &cursors, Engine::DataSet &staff, const QList<Current> &entries)
{
    QStringList codes, descriptions, identifiers, families;
    QList<QStringList> levels(Levels);
    for (const Current &entry : entries) {
        const qint64 position = positionOf(cursors.positionStaff, entry.assignment);
        if (position < 0)
            continue;
        // The code is kept even when the position's own row is missing; only the descriptive texts
        // need that row.
        codes << QString::number(position);
        bool found = false;
        const QStringList names = locationNamesOf(cursors.positions, position, &found);
        if (!found)
            continue;
        descriptions << entry.description;
        identifiers << entry.identifier;
        families << entry.family;
        for (int n = 0; n < Levels; ++n)
            if (!names.at(n).isEmpty() && !levels[n].contains(names.at(n)))
                levels[n] << names.at(n);
    }
    // Several positions have no single start date, so the field is emptied.
    staff.fieldByName(QStringLiteral("PositionCommenced"))->clear();
    staff.fieldByName(QStringLiteral("PositionCount"))->setAsInteger(entries.size());
    Engine::Field *currentCodes = staff.fieldByName(QStringLiteral("PositionCurrentCodes"));
    // The list of codes is cut to the field's size at a whole code, since half a code would read
    // as a different position.
    setText(staff, currentCodes->fieldName(), joinWhole(codes, currentCodes->size()));
    setText(staff, QStringLiteral("Position"), descriptions.join(u';'));
    setText(staff, QStringLiteral("PositionIdentifier"), identifiers.join(u';'));
    setText(staff, QStringLiteral("PositionFamily"), families.join(u';'));
    for (int n = 0; n < Levels; ++n)
        setText(staff, level(n + 1), levels.at(n).join(u';'));
    setText(staff, QStringLiteral("LocNameWithParents"), Multi);
}

void writeNone(Engine::DataSet &staff)
{
    for (const char *name : {"Position", "PositionIdentifier", "PositionFamily", "PositionCommenced",
                             "PositionCurrentCodes", "LocNameWithParents"})
        staff.fieldByName(QLatin1String(name))->clear();
    staff.fieldByName(QStringLiteral("PositionCount"))->setAsInteger(0);
    for (int n = 1; n <= Levels; ++n)
        staff.fieldByName(level(n))->clear();
}

// Does nothing when the contact is missing or already shows this title, which spares a needless
// post.
void storeJobPosition(Engine::DataSet &contacts, qint64 contactCode, const QString &job)
{
    if (contactCode <= 0 || !contacts.locate(Code, contactCode))
        return;
    Engine::Field *field = contacts.fieldByName(QStringLiteral("JobPosition"));
    if (field->asString() == job)
        return;
    RuleSupport::beginEdit(contacts);
    setText(contacts, field->fieldName(), job);
    contacts.post();
}

void writeJobPosition(const WorkCursors &cursors, qint64 contactCode, const QList<Current> &entries)
{
    // One entry gives its description, none gives an empty title, and two or more give the Multi
    // text.
    const QString job = entries.size() == 1 ? entries.first().description : entries.isEmpty() ? QString() : Multi;
    storeJobPosition(cursors.contacts, contactCode, job);
}

} // namespace

// Adds codes until the next would pass the width, then stops, even if a later, shorter one would
// fit. With width 7, the codes 12, 345 and 67 give "12;345", because the third would make 9
// characters. A width of 0 or less means no limit.
QString joinWhole(const QStringList &codes, int width)
{
    QString joined;
    for (const QString &code : codes) {
        const QString next = joined.isEmpty() ? code : joined + u';' + code;
        if (width > 0 && next.size() > width)
            break;
        joined = next;
    }
    return joined;
}

void AssignPosLocPrevious(Engine::DataSet &staff)
{
    // An employee without current codes keeps the previous values, so the last position held
    // survives a time without one.
    if (staff.fieldByName(QStringLiteral("PositionCurrentCodes"))->asString().trimmed().isEmpty())
        return;
    RuleSupport::beginEdit(staff);
    static const char *const Pairs[][2] = {
        {"Position", "PositionPrevious"},
        {"PositionIdentifier", "PositionIdentifierPrevious"},
        {"PositionCommenced", "PositionCommencedPrevious"},
        {"PositionFamily", "PositionFamilyPrevious"},
        {"PositionCount", "PositionCountPrevious"},
        {"PositionCurrentCodes", "PositionCurrentCodesPrevious"},
        {"LocNameWithParents", "LocNameWithParentsPrevious"},
    };
    // Raw values are copied, so a null stays null and dates and counts keep their type.
    for (const auto &pair : Pairs)
        staff.fieldByName(QLatin1String(pair[1]))->setValue(staff.fieldByName(QLatin1String(pair[0]))->value());
    for (int n = 1; n <= Levels; ++n)
        staff.fieldByName(QStringLiteral("LocLevelDescriptionPrevious%1").arg(n))->setValue(
            staff.fieldByName(level(n))->value());
}

void RebuildPositionSummary(const WorkCursors &cursors, qint64 staffCode)
{
    const QList<Current> entries = currentAssignments(cursors.currentEmployment, staffCode);
    if (!cursors.staff.locate(Code, staffCode))
        return;
    RuleSupport::beginEdit(cursors.staff);
    // This must come before the writers below, which overwrite the very columns it copies. It
    // leaves the post to this routine, so old and new values are stored together.
    if (AppState::instance().savePreviousPosition)
        AssignPosLocPrevious(cursors.staff);
    if (entries.size() == 1)
        writeSingle(cursors, cursors.staff, entries.first());
    else if (entries.size() > 1)
        writeSeveral(cursors, cursors.staff, entries);
    else
        writeNone(cursors.staff);
    // Read before the post, while the cursor is known to be on this employee's row.
    const qint64 contactCode = cursors.staff.fieldByName(QStringLiteral("ContactCode"))->asInteger();
    cursors.staff.post();
    writeJobPosition(cursors, contactCode, entries);
}

void EmploymentChange(const WorkCursors &cursors, Engine::DataSet &entry, const QString &event,
                      const EmploymentMarks &marks)
{
    // The rebuild looks up and locates rows in these cursors, so all five are brought up to date
    // once, before the first employee.
    for (Engine::DataSet *dataSet : {&cursors.positionStaff, &cursors.staff, &cursors.positions, &cursors.contacts,
                                     &cursors.currentEmployment})
        RuleSupport::openOrRefresh(*dataSet);
    QList<qint64> employees;
    if (event.compare(QLatin1String("AfterDelete"), Qt::CaseInsensitive) == 0) {
        // The deleted entry can no longer be read, so its employee must have been put in the marks
        // beforehand.
        employees << marks.deletedStaffCode;
    } else {
        const qint64 own = entry.fieldByName(QStringLiteral("StaffCode"))->asInteger();
        // An entry moved from employee 7 to employee 9 changes both summaries, so 7 is rebuilt
        // first and then 9. If the entry now has no employee, the test in the loop below skips the
        // 0 and only the former one is rebuilt.
        if (event.compare(QLatin1String("AfterPost"), Qt::CaseInsensitive) == 0 && marks.previousStaffCode > 0
            && marks.previousStaffCode != own)
            employees << marks.previousStaffCode;
        employees << own;
    }
    for (const qint64 employee : employees)
        if (employee > 0)
            RebuildPositionSummary(cursors, employee);
}

// Must run while the entry still holds its stored employee; once the edit changes StaffCode, the
// former one can't be read from the row.
void EmploymentBeforeEdit(Engine::DataSet &entry, EmploymentMarks &marks)
{
    marks.previousStaffCode = entry.fieldByName(QStringLiteral("StaffCode"))->asInteger();
}

void EmploymentActiveFromDates(Engine::DataSet &entry)
{
    TovrinCommonShare::ShareDateActiveCheck(QStringLiteral("FromDate"), QStringLiteral("ToDate"),
                                            QStringLiteral("Active"), *entry.fieldByName(QStringLiteral("FromDate")));
}

} // namespace StaffPay
