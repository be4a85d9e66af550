/*
 * Fills a row's company from its facilitator: the change handler opens or refreshes the contacts
 * first, because the copy then looks the facilitator's code up in them.
 */
#include "EducationFacilitator.h"

#include "shared/DataSetShare.h"

#include "engine/DataSet.h"

namespace StaffWork {

void CopyCompanyCode(qint64 code, const QString &fieldName, Engine::DataSet &source, Engine::DataSet &target)
{
    if (code <= 0)
        return;
    const QVariantList found = source.lookup(QStringLiteral("Code"), {code}, QStringLiteral("CompanyCode"));
    // A row without a company leaves the target as it was.
    if (found.isEmpty() || found.first().toLongLong() <= 0)
        return;
    if (!target.isEditing())
        target.edit();
    // Nothing is posted here, so the caller's edit stays open with the new value in it.
    target.fieldByName(fieldName)->setValue(found.first());
}

void FacilitatorCodeChange(Engine::Field &facilitator, Engine::DataSet &contacts)
{
    TovrinCommonShare::OpenOrRefresh(contacts);
    CopyCompanyCode(facilitator.asInteger(), QStringLiteral("CompanyCode"), contacts, *facilitator.dataSet());
}

} // namespace StaffWork
