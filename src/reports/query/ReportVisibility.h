#pragma once

#include "data/panels/SecurityFilters.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>

namespace Engine {
class DataSet;
}

// What a restricted user may see of a data set's rows, as the record windows hold him: every
// limit of his view applies, an unlinked user limited by subordinates or level sees nothing, and
// a staff row without a security level is not seen.
namespace ReportQuery {

struct VisibilityInput
{
    QString keyField;       // the base table's column the lists hold
    QString selectionTable; // memStaff, memPosition, memArea or memLocation; empty: no limit
    bool hasAreaField = false;
    CustomData::ViewScope scope;
    bool linked = false;    // the login is linked to an employee
    std::function<Engine::DataSet *(const QString &)> listOf;
    // Code and SecurityLevel of every staff row, read when the view is limited by level.
    std::function<QList<QPair<qint64, QVariant>>()> staffLevels;
};

struct Visibility
{
    bool restricted = false;
    QString sql;    // on the base table's alias A
    QString filter; // the same in the filter language, for the report table
};

Visibility RecordVisibility(const VisibilityInput &input);

} // namespace ReportQuery
