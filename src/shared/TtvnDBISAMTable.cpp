/*
 * Adds e-mail and audit hooks, plus process-wide write observers, to the table events of the
 * engine. The Email and Audit switches decide whether a hook runs; observers are told of each post
 * and delete whatever the switches say. In each event this class acts first and the base class
 * handler follows, so an exception from a hook or observer keeps the later steps from running.
 */
#include "TtvnDBISAMTable.h"

#include <vector>

#include "shared/catalogue/Catalogue.h"

#include "engine/Schema.h"

TtvnDBISAMTable::TtvnDBISAMTable() = default;
TtvnDBISAMTable::~TtvnDBISAMTable() = default;

bool TtvnDBISAMTable::auditByDefault(const QString &tableName)
{
    const QString base = Engine::tableBaseName(tableName);
    return base.compare(QLatin1String("Staff"), Qt::CaseInsensitive) == 0
        || base.compare(QLatin1String("LeaveExport"), Qt::CaseInsensitive) == 0;
}

bool TtvnDBISAMTable::emailByDefault(const QString &tableName, const QString &databaseName)
{
    // The database declared in the catalogue wins over the one passed in, which counts only for
    // tables the catalogue does not know.
    const Engine::TableDef *declared = Catalogue::findTable(tableName);
    const QString home = declared ? declared->database : databaseName;
    return home.compare(QLatin1String("DBSecurity"), Qt::CaseInsensitive) != 0;
}

// Needs the table and database names to be set already, and overwrites switches set by hand before
// it.
void TtvnDBISAMTable::applyDefaultSwitches()
{
    Audit = auditByDefault(tableName());
    Email = emailByDefault(tableName(), databaseName());
}

void TtvnDBISAMTable::runEmailHook(const NotifyEvent &hook)
{
    if (Email && hook)
        hook(*this);
}

void TtvnDBISAMTable::runAuditHook(const NotifyEvent &hook)
{
    if (Audit && hook)
        hook(*this);
}

namespace {
std::vector<TtvnDBISAMTable::WriteObserver> &writeObservers()
{
    // One list for all tables of the process, created at first use so that observers can register
    // early.
    static std::vector<TtvnDBISAMTable::WriteObserver> observers;
    return observers;
}
} // namespace

void TtvnDBISAMTable::addWriteObserver(WriteObserver observer)
{
    writeObservers().push_back(std::move(observer));
}

void TtvnDBISAMTable::tellWritten(const QString &tableName)
{
    // An observer must not add another from inside its call, as growing the vector would
    // invalidate this loop.
    for (const WriteObserver &observer : writeObservers())
        observer(tableName);
}

void TtvnDBISAMTable::tellWriteObservers()
{
    tellWritten(tableName());
}

void TtvnDBISAMTable::doAfterDelete()
{
    tellWriteObservers();
    runEmailHook(EmailAfterDelete);
    Table::doAfterDelete();
}

void TtvnDBISAMTable::doAfterPost()
{
    tellWriteObservers();
    runEmailHook(EmailAfterPost);
    runAuditHook(AuditAfterPost);
    Table::doAfterPost();
}

void TtvnDBISAMTable::doBeforeDelete()
{
    runEmailHook(EmailBeforeDelete);
    Table::doBeforeDelete();
}

void TtvnDBISAMTable::doBeforeEdit()
{
    // Counted before the base handler runs, so an edit that is refused there has still raised the
    // number.
    ++m_editOperation;
    Table::doBeforeEdit();
}

void TtvnDBISAMTable::doBeforePost()
{
    runEmailHook(EmailBeforePost);
    runAuditHook(AuditBeforePost);
    Table::doBeforePost();
}

void TtvnDBISAMTable::doOnNewRecord()
{
    if (NewRecordHook)
        NewRecordHook(*this);
    Table::doOnNewRecord();
}
