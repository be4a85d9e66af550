#pragma once

#include <QList>
#include <QString>

namespace Engine {
class Database;
}

// The payroll data sets the import can show: one row per data set of the template of every
// registered company whose payroll setting is active (the rostering export excepted), kept to
// the companies whose payroll connection is active. The employee sub-datasets, which the link
// reads and imports together, make one "Masterfile" row.
namespace PayrollDatasets {

struct Row
{
    QString code;        // the registration's code
    QString companyName;
    bool isEmployeeSub = false;
    int useLinkingKeys = 0;
    QString dataset;     // the display text
    QString programId;
    QString dataSource;
    QString templateId;
    QString datasetName; // "Masterfile" for the employee master
    QString storedName;  // the template's own name of the data set (the master: its first sub-dataset's)
};

inline constexpr const char *MasterDatasetName = "Masterfile";

// QCompanyDatasetnames: the employee master first, then by company name, then by display text.
QList<Row> CompanyDatasetnames(Engine::Database &database);
// QCompanyAutoDatasetnames: the rows marked for automatic import (the master's mark is named
// "Masterfile"), by company code, the employee master first.
QList<Row> CompanyAutoDatasetnames(Engine::Database &database);

} // namespace PayrollDatasets
