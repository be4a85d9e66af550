#pragma once

#include <QString>

namespace Engine {
class DataSet;
}

// Program-wide values that both deliverables share: the product, the current registered
// company and the logged-in user's view scope. They start empty or 0.
struct ShareState
{
    static ShareState &instance();

    QString ProductCode; // "HR"; locates the primary registration row and names the location file
    QString ProductName; // "Dunsvale"; the location file's key of the product's database folder

    QString RegisteredCompanyName;
    QString RegisteredCompanyId;  // registration Code, up to 6 characters
    QString RegisteredCompanyACN; // up to 15 characters
    qint64 RegisteredCompanyCode = 0;

    // View scope bits: 1 all, 2 subordinates, 4 own details, 8 security level, 16 chosen locations.
    int UserViewWhich = 0;

    void reset() { *this = ShareState(); }
};

namespace TovrinCommonShare {

// True when the flag and the user's view scope share a bit.
bool SecurityFlagSet(int flag);

// Copies CompanyName, Code, CompanyACN and CompanyCode of the registration row into the current
// company. Errors reach the caller.
void ShareAssignCurrentCompanyVariables(Engine::DataSet &registration);

} // namespace TovrinCommonShare
