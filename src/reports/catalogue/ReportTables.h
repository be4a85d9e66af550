#pragma once

#include "shared/TtvnDBISAMTable.h"

#include <QString>

#include <functional>

// The report screen's own cursors: the report table over the current data set's base table, the
// three spare tables some data sets read beside it, and what the record filter needs.
struct ReportTables
{
    using ComponentOf = std::function<Engine::DataSet *(const QString &name)>;

    TtvnDBISAMTable repTable;
    TtvnDBISAMTable repTableOther;
    TtvnDBISAMTable repTableOther2;
    TtvnDBISAMTable repTableOther3;
    QString baseFile;           // the base table's file ("Staff.DAT")
    QString keyField;           // empty: no record filter
    QString selectionTable;     // memStaff, memPosition or memArea
    QString ownerTable;         // where fields the base table lacks are looked for
    QString selectedKeyField;   // the Selected grid's key ("@CodeCalc")
    // Adds the data set's calculated fields to the closed report table (AddNewCalcFields).
    std::function<void(Engine::DataSet &repTable)> addCalcFields;

    ReportTables();
};

namespace ReportCustom {

// TableSetAll: makes the data set's tables current. A number outside the table binds no base
// table (the report table stays closed and without fields). Components are found by name.
void TableSetAll(ReportTables &tables, int dataSet, const ReportTables::ComponentOf &componentOf);

// repTableAssign: the report table over the source's table and index, with a copy of each of
// its fields, opened.
void repTableAssign(ReportTables &tables, Engine::DataSet &source, const QString &keyField);

// LookupTablesOpen: the look-up tables of a data set that opens no record kind's tables (460,
// 740 and 750), opened or refreshed.
void LookupTablesOpen(int dataSet, const ReportTables::ComponentOf &componentOf);

} // namespace ReportCustom
