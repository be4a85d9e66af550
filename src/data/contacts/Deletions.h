#pragma once

#include <QString>

namespace Engine {
class DataSet;
class Table;
}

namespace CommonData {

// The cursors a contact or company deletion works on: contact (FcomContact), company
// (FcomCompanyWork), address and phone set tables, and the contacts and registrations read to
// refuse a company's deletion (unfiltered cursors).
struct DeletionCursors
{
    Engine::Table &contact;
    Engine::Table &company;
    Engine::Table &address;
    Engine::Table &phone;
    Engine::DataSet &contactsOfCompanies;
    Engine::DataSet &registration;
};

// Deletes a contact and every row of its address and phone sets in one transaction; pending
// e-mails to it are cancelled after the commit. Mode "Common" (the contact window) also asks the
// master dependencies; silent shows nothing (an employee's contact deleted with the employee).
// Runs with Starting set, so that the modules' scroll and post handlers stay quiet. True when
// the contact was deleted.
bool ContactDelete(qint64 code, const QString &mode, bool silent, bool checkDependencies,
                   const DeletionCursors &cursors);

// Deletes a company with its sets, in one transaction, after the registration and contact
// refusals, the dependency check and the delete box. True when the company was deleted.
bool CompanyDelete(qint64 code, const DeletionCursors &cursors);

// BeforeDelete of a listing report: deletes the report's own field rows (by its Number) in one
// transaction; a failure is reported and refuses the report's deletion (the silent abort).
void TcomReportBeforeDelete(Engine::DataSet &report, Engine::Table &reportFields);

} // namespace CommonData
