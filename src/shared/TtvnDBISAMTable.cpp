#include "TtvnDBISAMTable.h"

TtvnDBISAMTable::TtvnDBISAMTable() = default;
TtvnDBISAMTable::~TtvnDBISAMTable() = default;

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

void TtvnDBISAMTable::doAfterDelete()
{
    runEmailHook(EmailAfterDelete);
    Table::doAfterDelete();
}

void TtvnDBISAMTable::doAfterPost()
{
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
