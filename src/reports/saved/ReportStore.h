#pragma once

#include "reports/fields/ReportLoading.h"

#include <QString>

namespace Engine {
class Database;
class DataSet;
}
class ReportFieldGrid;

namespace ReportSaved {

// The changes a user asks of a stored report.
enum class ReportChange { Overwrite, Rename, Delete };

// Who may change a report: a user report ("U") only its owner; overwriting a standard or global
// report and renaming or deleting a global one need the report builder right. Standard and form
// reports are never renamed or deleted, form reports never overwritten.
bool MayChangeReport(ReportChange change, const QString &kind, const QString &owner, const QString &user,
                     const QString &rights);

// What a new report is made of: "G" for everybody or "U" for its owner.
struct NewReport
{
    QString name;
    QString type;
    QString user;
    int parentTop = 0;
    int equivKey = 0;
};

// The longest report name Report.DAT keeps.
constexpr int NameLimit = 50;
// Empty when the name may be stored, else the reason it may not.
QString nameProblem(const QString &name);

// The stored listing reports: Report.DAT and ReportFields.DAT. Every change runs as one unit of
// work, so that a failure leaves the report's rows as they were; failures are reported as
// "(PRG) ReportForm.<routine>" and answered false (or 0).
class ReportStore
{
public:
    ReportStore(Engine::DataSet &reports, Engine::DataSet &fields);

    // One more than the highest report number, never below FirstNumber.
    static constexpr int FirstNumber = 20000;
    int GetNextReportNbr();

    // Writes the report-level settings into the report's row and replaces its field rows by the
    // grid's rows in use.
    bool SaveReportDefault(int number, const ReportLoading::ReportSettings &settings, ReportFieldGrid &grid);
    // Adds the report under the next free number (the next again when another session took it)
    // and saves into it; the number, or 0 when nothing was stored.
    int CreateReport(const NewReport &report, const ReportLoading::ReportSettings &settings, ReportFieldGrid &grid);
    bool DeleteReport(int number);
    bool RenameReport(int number, const QString &name);
    // Copies the shipped rows of the report over its own and drops the field rows the shipped
    // ones lack; the number of rows that failed to copy, -1 when the unit failed as a whole.
    int RestoreDefault(int number, Engine::DataSet &reportDefault, Engine::DataSet &fieldsDefault);

    // A grid row is stored when shown, sorted, totalled, grouped or given a first operator or value.
    static bool rowStored(const Engine::DataSet &gridRow);

private:
    Engine::Database *database() const;
    void writeSettings(const ReportLoading::ReportSettings &settings);
    void replaceFieldRows(int number, ReportFieldGrid &grid);
    void deleteFieldRows(int number);
    void locateReport(int number);
    bool numberTaken(int number);

    Engine::DataSet &m_reports;
    Engine::DataSet &m_fields;
};

} // namespace ReportSaved
