/*
 * Fills a target row with the positions a contact held on a given date, together with details from
 * the staff row. A contact with a staff row gets the descriptions and codes of the holdings valid
 * that day; one without gets the job position of the contact record and no codes. All lookups are
 * done before the target is put into edit, so a failing read leaves it untouched.
 */
#include "CustomDataShare.h"

#include "RuleSupport.h"

#include "shared/ShareDates.h"
#include "shared/ShareState.h"

#include "platform/Clock.h"

#include "engine/DataSet.h"

#include <cmath>

namespace CustomDataShare {

namespace {

// The staff details a target row takes over, in the order they are read.
const QStringList staffDetails{QStringLiteral("BirthDate"),     QStringLiteral("Sex"),
                               QStringLiteral("EmploymentType"), QStringLiteral("Class"),
                               QStringLiteral("RemHoursWorked"), QStringLiteral("RemHrsWorkedType"),
                               QStringLiteral("RemHourlyRate"),  QStringLiteral("RemAvgEarn")};

// Converts a day number counted from 30 December 1899, dropping the time of day: 45000.75 becomes
// 15 March 2023. The empty date stands for today.
QDate dateOf(double dayNumber)
{
    if (dayNumber == TovrinCommonShare::EmptyDate())
        return Clock::today();
    return QDate(1899, 12, 30).addDays(qint64(std::floor(dayNumber)));
}

struct Holdings
{
    QString positions; // the positions' descriptions, ';' between them
    QString codes;     // the holdings' codes, in the same order
};

Holdings holdingsAt(qint64 contactCode, const QDate &date, Engine::DataSet &positionStaff,
                    Engine::DataSet &positions)
{
    RuleSupport::requireFields(positions, {QStringLiteral("Code"), QStringLiteral("Description")});
    QList<QVariantList> rows;
    {
        const QString day = u'\'' + date.toString(QStringLiteral("yyyy-MM-dd")) + u'\'';
        // An empty Start or Finish counts as open-ended, and both end days are included. The
        // filter is in force only within this block, until the rows have been read.
        RuleSupport::ScopedFilter atDate(
            positionStaff, QStringLiteral("((Start <= %1) OR (Start = null)) and ((Finish >= %1) OR (Finish = null)) "
                                          "and (ContactCode = %2)")
                               .arg(day)
                               .arg(contactCode));
        rows = RuleSupport::readRows(positionStaff, {QStringLiteral("Code"), QStringLiteral("PositionCode")});
    }
    Holdings holdings;
    for (const QVariantList &row : rows) {
        const QVariantList position =
            positions.lookup(QStringLiteral("Code"), {row.at(1)}, QStringLiteral("Description"));
        // A holding whose position is not found is left out of both texts, so the nth description
        // still belongs to the nth code, as in "Manager;Clerk" and "12;15".
        if (position.isEmpty())
            continue;
        if (!holdings.positions.isEmpty()) {
            holdings.positions += u';';
            holdings.codes += u';';
        }
        holdings.positions += position.at(0).toString();
        holdings.codes += RuleSupport::codeText(row.at(0));
    }
    return holdings;
}

// Target tables differ in their columns; one that is missing is passed over without an error.
void setWhenPresent(Engine::DataSet &target, const QString &fieldName, const QVariant &value)
{
    if (Engine::Field *field = target.findField(fieldName))
        field->setValue(value);
}

} // namespace

void PositionAtTime(qint64 contactCode, Engine::DataSet &target, Engine::DataSet &positionStaff, double date,
                    Engine::DataSet &staff, Engine::DataSet &contacts, Engine::DataSet &positions)
{
    const bool webLibrary = ShareState::instance().WebLibrary;
    Holdings holdings;
    // An older store (the upgrade's) may lack some of the details; those stay empty.
    QStringList present;
    for (const QString &detail : staffDetails)
        if (staff.findField(detail))
            present << detail;
    // Has one place per entry of staffDetails, so a detail the staff table lacks stays empty at
    // its own index.
    QVariantList details(staffDetails.size());
    const QVariantList staffRow = staff.lookup(QStringLiteral("ContactCode"), {contactCode},
                                               QStringLiteral("Code;") + present.join(u';'));
    if (!staffRow.isEmpty()) {
        // Code comes first in the lookup, so values are shifted by one. If Sex is missing,
        // EmploymentType is present entry 1, is read from value 2 and goes to details index 2.
        for (qsizetype i = 0; i < present.size(); ++i)
            details[staffDetails.indexOf(present.at(i))] = staffRow.value(i + 1);
        holdings = holdingsAt(contactCode, dateOf(date), positionStaff, positions);
    } else {
        const QVariantList contact =
            contacts.lookup(QStringLiteral("Code"), {contactCode}, QStringLiteral("JobPosition"));
        if (!contact.isEmpty())
            holdings.positions = contact.at(0).toString();
    }

    RuleSupport::beginEdit(target);
    setWhenPresent(target, QStringLiteral("PositionAtTime"), holdings.positions);
    setWhenPresent(target, QStringLiteral("PositionStaffCodes"), holdings.codes);
    // With the web library only the two position fields are written.
    if (webLibrary)
        return;
    // For a contact without a staff row these values are all empty, so details left from an
    // earlier contact are overwritten as well.
    for (qsizetype i = 0; i < staffDetails.size(); ++i)
        setWhenPresent(target, staffDetails.at(i), details.at(i));
}

} // namespace CustomDataShare
