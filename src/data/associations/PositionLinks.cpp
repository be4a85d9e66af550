#include "PositionLinks.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/ErrorReport.h"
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
        if (company->isNull() == wanted.isNull() && (wanted.isNull() || company->asInteger() == companyCode))
            continue;
        employment.edit();
        try {
            company->setValue(wanted);
            employment.post();
        } catch (...) {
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

} // namespace PositionLinks
