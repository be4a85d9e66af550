#pragma once

#include "engine/MemTable.h"
#include "reportengine/Report.h"

#include <QDate>
#include <QString>

// The fixed staff data and the small templates the report tests print.
namespace ReportFixture {

struct StaffRow
{
    int code;
    const char *branch;
    const char *department;
    const char *surname;
    const char *firstName;
    double salary;
    QDate start;
    bool active;
};

// Sixteen employees in branch, department and surname order; one surname holds a comma, one a
// double quote, one salary is zero. FullName is a calculated field (first name, blank, surname).
const QList<StaffRow> &staffRows();
void fillStaff(Engine::MemTable &table, int rows = -1);
// The same fields, no rows.
void makeEmptyStaff(Engine::MemTable &table);

// A listing on a small page that takes several pages: page header with "Page N of M", groups on
// Branch and Department with sums reset per group, shaded even rows, a grand total.
void buildListing(ReportEngine::Report &report);

// The print date every test uses.
QDateTime printDate();

} // namespace ReportFixture
