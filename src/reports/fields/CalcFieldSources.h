#pragma once

#include <QString>
#include <QStringList>

// What a data set's query must select beyond the chosen fields: the source columns of its '@'
// fields and its link column. Entries of the table-and-field list are "TABLE.DAT^Field".
namespace ReportCustom {

// Adds the source entries the calculated field needs in the data set, for the table given (upper
// case); an entry already in the list (any case) is not added again. An unknown data set adds
// nothing.
void CalcFieldSourcesAdd(int dataSet, const QString &tableName, const QString &calcField, QStringList &tableFields);

// The data set's link entry ("LEAVE.DAT^StaffCode"), appended when missing; its 1-based
// position, 0 for a data set without one.
int BaseTableIndex(int dataSet, QStringList &tableFields);

// Appends an entry unless the list holds it (any case).
void addTableField(QStringList &tableFields, const QString &entry);

} // namespace ReportCustom
