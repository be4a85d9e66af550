#pragma once

#include <QString>

// Per record kind the files the record window works on: the main table, its data source, the
// name field shown in captions and the work table (the staff work cursor for the employee kinds).
namespace Custom {

struct KindFiles
{
    QString mainTable;  // "TStaff"
    QString dataSource; // "SStaff"
    QString nameField;  // "FullName"
    QString workTable;  // "FStaffWork", empty for the other kinds
};

// Empty names for kinds without a record window (0, 1, 13 and above).
KindFiles kindFiles(int kind);

// Sets CurrentKeyField, CurrentMainTable, CurrentNameField and CurrentWorkTable for the kind.
void AssignCurrentFiles(int kind);
extern QString CurrentKeyField;
extern QString CurrentNameField;

} // namespace Custom
