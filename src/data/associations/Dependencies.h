#pragma once

// Whether a company or contact is still used by HR or safety records, asked before it is deleted;
// and the entries that belong to a main record being deleted, listed and then deleted with it.
// Both read the whole tables, not what a screen's cursor or the user's filter shows.

#include <QString>

#include <functional>

namespace Engine {
class Database;
class DataSet;
} // namespace Engine

namespace Dependencies {

// Kind "Company" (any scope) or "Contact" with scope "Master" (an employee's contact) or "Other"
// (every link of the safety and HR records); each use found is reported unless silent. Any other
// kind or scope finds nothing. A failure is reported and counts as found, so that nothing in use
// is deleted on a failed look.
bool dependenciesFound(Engine::Database &custom, Engine::DataSet &staffWork, const QString &kind, qint64 code,
                       bool silent, const QString &scope);

// The component of the custom data modules by name ("TStaffEmergency", "TWebLogin"), and the
// table it shows ("Emergency").
using FindDataSet = std::function<Engine::DataSet &(const QString &component, const QString &table)>;

// The entries of the main record (code X of kind "Staff", "Hazard", "Incident", "Equipment",
// "Area" or "Location"), one line each: the count, the label and "\r". Mode "Delete" deletes them
// too, all in one transaction, except the references that are only counted. On failure nothing
// is deleted, the failure is reported, list is left as it was and false returned.
bool associatedList(Engine::Database &custom, const FindDataSet &find, Engine::DataSet &staffWork, qint64 code,
                    const QString &kind, QString &list, const QString &mode);

} // namespace Dependencies
