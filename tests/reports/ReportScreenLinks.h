#pragma once

#include "HrFixture.h"

#include "reports/catalogue/ReportCatalogue.h"
#include "reports/viewer/TFReport.h"

// The report screen on the fixture's cursors: its report tables and, as the data sets' base
// tables, the fixture's cursors on their files.
inline Reports::ReportLinks fixtureReportLinks(HrFixture &fixture)
{
    Reports::ReportLinks links;
    links.reports = &fixture.table(QStringLiteral("Report"));
    links.reportFields = &fixture.table(QStringLiteral("ReportFields"));
    links.reportDefaults = &fixture.table(QStringLiteral("ReportDefault"));
    links.reportFieldDefaults = &fixture.table(QStringLiteral("ReportFieldsDefault"));
    links.registration = &fixture.table(QStringLiteral("Registration"));
    links.componentOf = [&fixture](const QString &name) -> Engine::DataSet * {
        for (const ReportCustom::DataSetInfo &info : ReportCustom::dataSets())
            if (name == QLatin1String(info.baseTable))
                return &fixture.table(QString::fromLatin1(info.file).chopped(4));
        return nullptr;
    };
    return links;
}
