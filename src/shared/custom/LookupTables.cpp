#include "CustomDataShare.h"

#include "RuleSupport.h"

#include "shared/ShareState.h"

#include "engine/DataSet.h"

namespace CustomDataShare {

namespace {

// Reads the list once, in the cursor's order, leaving the cursor as open or closed as it was.
// The table is replaced only once every row has been read.
QList<QVariantList> readList(Engine::DataSet &cursor, const QStringList &columns)
{
    const bool wasActive = cursor.isActive();
    RuleSupport::openOrRefresh(cursor);
    QList<QVariantList> rows;
    try {
        rows = RuleSupport::readRows(cursor, columns);
    } catch (...) {
        if (!wasActive)
            cursor.close();
        throw;
    }
    if (!wasActive)
        cursor.close();
    return rows;
}

} // namespace

void LoadCodeTable(Engine::DataSet &accrualTypes)
{
    QList<TLeaveTypes> table;
    const QStringList columns{QStringLiteral("Code"), QStringLiteral("DescriptionLong"),
                              QStringLiteral("ParameterNumber1")};
    for (const QVariantList &row : readList(accrualTypes, columns))
        table << TLeaveTypes{row.at(0).toLongLong(), row.at(1).toString(), row.at(2).toLongLong(), QString()};
    ShareState::instance().LeaveTypes = table;
}

void LoadCodeTableFloat(Engine::DataSet &durationUnits)
{
    QList<TUnitTypes> table;
    const QStringList columns{QStringLiteral("Code"), QStringLiteral("DescriptionLong"),
                              QStringLiteral("ParameterNumber2")};
    for (const QVariantList &row : readList(durationUnits, columns))
        table << TUnitTypes{row.at(0).toLongLong(), row.at(1).toString(), row.at(2).toDouble()};
    ShareState::instance().UnitTypes = table;
}

} // namespace CustomDataShare
