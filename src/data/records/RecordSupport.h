#pragma once

// Helpers the record rules share: the datasets by name, the key cursors and draws, the guard
// that keeps controls disabled, the after-scroll rule and the one-unit write.

#include "data/posting/RuleContext.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class DataModule;
class TCommonTables;
class TCustomTables;

namespace CommonDataShare {
struct KeyCursors;
}
namespace Engine {
class DataSet;
class Database;
}

namespace RecordRules {

// Datasets of the custom module, its second module and the common module, by component name.
Posting::RuleContext contextOf(TCustomTables &module);
TCommonTables &commonOf();
CommonDataShare::KeyCursors keysOf();

// The next key of the counter against the table, on the custom module's session and database;
// the generator reports a failure itself and gives a value below 1.
qint64 drawKey(TCustomTables &module, int counter, const QString &table);

// Keeps a dataset's controls disabled for the scope.
class ControlsDisabled
{
public:
    explicit ControlsDisabled(Engine::DataSet &dataSet);
    ~ControlsDisabled();
    ControlsDisabled(const ControlsDisabled &) = delete;
    ControlsDisabled &operator=(const ControlsDisabled &) = delete;

private:
    Engine::DataSet &m_dataSet;
};
// The same for several datasets (those missing from the context are passed over).
class AllControlsDisabled
{
public:
    AllControlsDisabled(const Posting::RuleContext &context, const QStringList &names);
    ~AllControlsDisabled();
    AllControlsDisabled(const AllControlsDisabled &) = delete;
    AllControlsDisabled &operator=(const AllControlsDisabled &) = delete;

private:
    QList<Engine::DataSet *> m_dataSets;
};

// The main tables' after-scroll rule, as a move would run it.
void runAfterScroll(Engine::DataSet &dataSet);

// Runs body as one unit on the product database: a failure cancels the touched datasets, rolls
// back and reaches the caller. The common database has a connection of its own, and key draws
// write the counters there, so neither may happen inside: draw first, and write the common rows
// in a unit of their own.
void runAsOneUnit(TCustomTables &module, const QList<Engine::DataSet *> &touched, const std::function<void()> &body);
// A statement with bound parameters.
void execSql(Engine::Database &database, const QString &sql, const QVariantMap &parameters);

// The rows of a new employee as one unit, or a part of the caller's: the contact with its sets
// and the accrual rows, and the staff row left in insert. False when no contact could be made;
// a failure takes the unit back and reaches the caller. Nothing is left behind in either case.
bool newEmployeeRows(TCustomTables &module, const QString &name, qint64 staffCode, qint64 companyCode,
                     Engine::DataSet &staff);

// The entries of a main record (TCustomTables::AssociatedList's kinds) removed inside the caller's
// unit; a failure reaches the caller.
void removeAssociatedEntries(TCustomTables &module, qint64 code, const QString &kind);

// The employee kind's deletion (its checks, questions and the one unit).
void deleteStaff(TCustomTables &module, Engine::DataSet &staff);

// A row's value, 0, empty or invalid when the dataset is empty or the field null.
qint64 codeOf(const Engine::DataSet &dataSet, const QString &field);
QDate dateOf(const Engine::DataSet &dataSet, const QString &field);
// A Created date that counts as 1 January 1990 when it is empty.
QDate createdOr1990(const QDate &created);

} // namespace RecordRules
