#pragma once

#include "ImportDefinitions.h"

#include <QString>
#include <QStringList>

namespace Engine {
class DataSet;
class MemTable;
}

// Reading a file into the work table as the smart import panel's View does, without widgets.
namespace SmartImportRead {

struct Result
{
    QString error;            // what stopped the read, for the user; empty when rows were read
    QStringList unknownNames; // "@" names of the definition that get no column
    int rows = 0;
};

// The registered company of exactly that name: its CompanyCode, or -1.
qint64 registeredCompany(Engine::DataSet &registrations, const QString &companyName);

// Rebuilds the table from the definition and reads the file into it; "Update" rows are those
// whose key an employee of the company holds (the staff cursor is read, not moved).
Result read(const ImportDefinitions::Definition &definition, const QString &fileName, qint64 companyCode,
            Engine::DataSet &staff, Engine::MemTable &table);

} // namespace SmartImportRead
