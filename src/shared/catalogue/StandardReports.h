#pragma once

#include <QList>
#include <QStringList>

// The standard listing reports every database is delivered with: their Report rows and the
// fields they show at first, in display order. The first-time set-up writes them into Report,
// ReportDefault and the two field tables; restoring a report's defaults reads them back.
namespace Catalogue {

struct StandardReport
{
    int number;
    int parentNumber; // the group (or, for the issue and remuneration reports, the category)
    int parentTop;    // the category
    int equivKey;     // the data set
    const char *name;
    const char *title;
};

const QList<StandardReport> &standardReports();
// The fields a report of the data set shows at first, in display order.
QStringList standardReportFields(int dataSet);

} // namespace Catalogue
