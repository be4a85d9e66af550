/*
 * Carries a change to a position, assignment or employment row over to the rows tied to it by
 * PositionStaffCode, which holds an assignment's Code. The two BeforeDelete rules mirror each
 * other: deleting an assignment deletes or ends its employment entry, and deleting an entry
 * deletes its assignment. The caller's deletingAssignment flag, raised by the first and read by
 * the second, stops that from running in a circle.
 */
#include "PositionLinks.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/ErrorReport.h"
#include "platform/Clock.h"
#include "shared/OptionValues.h"
#include "shared/custom/CustomDataShare.h"

namespace PositionLinks {

void updateIncumbentFld(const QString &mode, Engine::DataSet &positions, const QString &holderName,
                        qint64 positionStaffCode)
{
    TovrinCommon::Guarded(QStringLiteral("CustomData.UpdateIncumbentFld"), [&] {
        CustomDataShare::UpdateIncumbents(mode, positions, positionStaffCode, holderName);
    });
}

void setEmploymentCompanies(Engine::DataSet &assignments, Engine::DataSet &employment, qint64 positionCode,
                            qint64 companyCode)
{
    // The codes are gathered before any employment row is touched, so that the caller's filter is
    // back on the assignments by the time the writes below run.
    QList<qint64> holdings;
    {
        TovrinCommon::OpenOrRefresh(assignments);
        TovrinCommon::ScopedFilter scope(assignments, QStringLiteral("PositionCode = %1").arg(positionCode));
        for (assignments.first(); !assignments.eof(); assignments.next())
            holdings.append(assignments.fieldByName(QStringLiteral("Code"))->asInteger());
    }
    if (holdings.isEmpty())
        return;
    TovrinCommon::OpenOrRefresh(employment);
    for (qint64 holding : holdings) {
        if (!employment.locate(QStringLiteral("PositionStaffCode"), holding))
            continue;
        Engine::Field *company = employment.fieldByName(QStringLiteral("CompanyCode"));
        const QVariant wanted = companyCode != 0 ? QVariant(companyCode) : QVariant();
        // Unchanged entries are not posted. A stored 5 with companyCode 5 is skipped, as is an
        // empty field with 0; a stored 5 with 0 differs in isNull and is cleared.
        if (company->isNull() == wanted.isNull() && (wanted.isNull() || company->asInteger() == companyCode))
            continue;
        employment.edit();
        try {
            company->setValue(wanted);
            employment.post();
        } catch (...) {
            // Takes the cursor out of edit before the error travels on to the caller.
            employment.cancel();
            throw;
        }
    }
}

void staffEmploymentCompanyUpdate(Engine::DataSet &assignments, Engine::DataSet &employment, qint64 locationCode,
                                  qint64 positionCode, qint64 companyCode)
{
    Q_UNUSED(locationCode)
    TovrinCommon::Guarded(QStringLiteral("CustomData.StaffEmploymentCompanyUpdate"),
                          [&] { setEmploymentCompanies(assignments, employment, positionCode, companyCode); });
}

void positionStaffBeforeDelete(Engine::DataSet &assignment, Engine::DataSet &employmentWork,
                               Engine::DataSet *positions, bool &deletingAssignment,
                               const std::function<void(Engine::DataSet &assignment)> &skills)
{
    // Raised before anything is deleted, since deleting the entry below can run
    // employmentBeforeDelete, which must then not delete this same assignment a second time.
    deletingAssignment = true;
    TovrinCommon::Guarded(QStringLiteral("CustomData.TPositionStaffBeforeDelete"), [&] {
        const qint64 holding = assignment.fieldByName(QStringLiteral("Code"))->asInteger();
        TovrinCommon::OpenOrRefresh(employmentWork);
        if (holding > 0 && employmentWork.locate(QStringLiteral("PositionStaffCode"), holding)) {
            if (OptionValues::boolean(QStringLiteral("posDeleteEmployment"))) {
                employmentWork.deleteRecord();
            } else {
                employmentWork.edit();
                try {
                    Engine::Field *until = employmentWork.fieldByName(QStringLiteral("ToDate"));
                    if (until->isNull())
                        until->setAsDate(Clock::today());
                    // The entry outlives the assignment, so it must not keep a code that no row
                    // will have.
                    employmentWork.fieldByName(QStringLiteral("PositionStaffCode"))->clear();
                    employmentWork.post();
                } catch (...) {
                    employmentWork.cancel();
                    throw;
                }
            }
        }
        // An error above skips both the skills and the incumbent lists, as all steps share one
        // Guarded run.
        if (skills)
            skills(assignment);
        if (positions && positions->isActive() && !positions->isEmpty())
            updateIncumbentFld(QStringLiteral("D"), *positions, QString(), holding);
    });
    deletingAssignment = false;
}

void employmentBeforeDelete(Engine::DataSet &employment, Engine::DataSet &assignmentsWork, bool deletingAssignment,
                            qint64 &deletedStaffCode, const QString &where)
{
    TovrinCommon::Guarded(where, [&] {
        TovrinCommon::OpenOrRefresh(assignmentsWork);
        // Noted before the flag is looked at, so that the after-delete rule has the code also when
        // the assignment's own deletion led here.
        deletedStaffCode = employment.fieldByName(QStringLiteral("StaffCode"))->asInteger();
        if (deletingAssignment)
            return;
        Engine::Field *holding = employment.fieldByName(QStringLiteral("PositionStaffCode"));
        if (!holding->isNull() && holding->asInteger() > 0
            && assignmentsWork.locate(QStringLiteral("Code"), holding->asInteger()))
            assignmentsWork.deleteRecord();
    });
}

} // namespace PositionLinks
