#pragma once

#include <QList>
#include <QString>

namespace Engine {
class DataSet;
}

// An entry of the accrual-type table: a leave type and the duration unit it is counted in.
struct TLeaveTypes
{
    qint64 Code = 0;
    QString Description;
    qint64 UnitCode = 0;
    QString Spare; // always empty
};

// An entry of the duration-unit table: a unit and the hours in one of it.
struct TUnitTypes
{
    qint64 Code = 0;
    QString Description;
    double HoursFactor = 0;
};

// Program-wide values that both deliverables share: which deliverable runs, the product, the
// current registered company, the logged-in user's view scope and the lookup tables of leave
// types and duration units. They start empty or 0.
struct ShareState
{
    static ShareState &instance();

    // Set once at start by the web library. The few shared routines that behave differently
    // there branch on this one switch; everything else is the same code in both deliverables.
    bool WebLibrary = false;

    QString ProductCode; // "HR"; locates the primary registration row and names the location file
    QString ProductName; // "Dunsvale"; the location file's key of the product's database folder

    QString RegisteredCompanyName;
    QString RegisteredCompanyId;  // registration Code, up to 6 characters
    QString RegisteredCompanyACN; // up to 15 characters
    qint64 RegisteredCompanyCode = 0;

    // View scope bits: 1 all, 2 subordinates, 4 own details, 8 security level, 16 chosen locations.
    int UserViewWhich = 0;

    // Filled from code lists 365 and 352 in the lists' order; every entry of the list is kept.
    QList<TLeaveTypes> LeaveTypes;
    QList<TUnitTypes> UnitTypes;

    void reset() { *this = ShareState(); }
};

namespace TovrinCommonShare {

// True when the flag and the user's view scope share a bit.
bool SecurityFlagSet(int flag);

// Copies CompanyName, Code, CompanyACN and CompanyCode of the registration row into the current
// company. Errors reach the caller.
void ShareAssignCurrentCompanyVariables(Engine::DataSet &registration);

} // namespace TovrinCommonShare
