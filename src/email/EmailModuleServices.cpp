/*
 * Forwards the program's e-mail calls to the TEmailTables instance that exists when each call is
 * made, so no module pointer is kept between calls. Without an instance, the posting, deleting and
 * sending calls fall back to the base class, and the others do nothing or answer empty, null or
 * false. The status text, the SMTP connection and the settings dialog need no instance. Cancelling
 * a deleted contact's entries waits for the deleting transaction to commit, then runs over the
 * module's history table in a transaction of its own.
 */
#include "EmailModuleServices.h"

#include "HistoryEntries.h"
#include "TEmailTables.h"
#include "send/SmtpClient.h"
#include "settings/TFEmailSettings.h"

#include "engine/Field.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/ErrorReport.h"
#include "foundation/OptionsStore.h"
#include "foundation/SecurityData.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "shared/TtvnDBISAMTable.h"

#include <QApplication>

void EmailModuleServices::install()
{
    // The base class is handed this object's address, so the object must outlive the call. A
    // function-local static does, and a repeated install reuses it.
    static EmailModuleServices services;
    EmailServices::install(&services);
    // Both callbacks look the module up when they run instead of capturing it, so install may come
    // before the module is created.
    services.sendRun = [] {
        if (TEmailTables *module = TEmailTables::instance())
            module->tmEmailSendTimer();
    };
    services.mergeRun = [] {
        if (TEmailTables *module = TEmailTables::instance())
            module->tmEmailProcessTimer();
    };
}

void EmailModuleServices::ProcessEmailBeforePost(TtvnDBISAMTable &table)
{
    if (TEmailTables *module = TEmailTables::instance())
        module->ProcessEmailBeforePost(table);
    else
        EmailServices::ProcessEmailBeforePost(table);
}

void EmailModuleServices::ProcessEmailAfterPost(TtvnDBISAMTable &table)
{
    if (TEmailTables *module = TEmailTables::instance())
        module->ProcessEmailAfterPost(table);
    else
        EmailServices::ProcessEmailAfterPost(table);
}

void EmailModuleServices::ProcessEmailBeforeDelete(TtvnDBISAMTable &table)
{
    if (TEmailTables *module = TEmailTables::instance())
        module->ProcessEmailBeforeDelete(table);
    else
        EmailServices::ProcessEmailBeforeDelete(table);
}

void EmailModuleServices::LoadTriggerDefinitions()
{
    if (TEmailTables *module = TEmailTables::instance())
        TovrinCommon::Guarded(QStringLiteral("EmailData.LoadTriggerDefinitions"), [module] { module->LoadTriggerDefinitions(); });
}

void EmailModuleServices::CancelPendingForContact(qint64 contactCode, Engine::Database *deletedOn)
{
    // A contact whose deletion rolls back keeps its pending e-mails, because the work runs only
    // after the commit. The lambda takes the code by value and looks the module up late, since
    // both the caller's frame and the module may be gone by then.
    Engine::TransactionScope::afterCommit(deletedOn, [contactCode] {
        if (TEmailTables *module = TEmailTables::instance())
            TovrinCommon::Guarded(QStringLiteral("EmailData.CancelPendingForContact"), [module, contactCode] {
                CancelOpenEntriesOfContact(module->table(QStringLiteral("TcomEmailHistory")), contactCode);
            });
    });
}

bool EmailModuleServices::MergeEmailContent(qint64 folder, const QString &reportName, const QString &keyColumn,
                                            qint64 key, bool quiet, bool keepEmpty, Engine::Field &target)
{
    TEmailTables *module = TEmailTables::instance();
    if (!module)
        return false;
    // The module's MergeEmailContent has no key parameters and works from this shared merge state,
    // so both values must be set before the call. They stay set afterwards; the alert queue
    // overwrites the same two fields before its own merges.
    module->merge.keyField = keyColumn;
    module->merge.keyValue = key;
    return module->MergeEmailContent(folder, reportName, quiet, keepEmpty, target);
}

void EmailModuleServices::UpdateEmailStatus(qint64 emailCode)
{
    if (TEmailTables *module = TEmailTables::instance())
        module->UpdateEmailStatus(emailCode);
}

QString EmailModuleServices::defaultMergeName()
{
    TEmailTables *module = TEmailTables::instance();
    if (!module)
        return QString();
    // The name comes from the row the definition cursor stands on at this moment, so the caller's
    // result depends on which definition was located last.
    const Engine::DataSet &definition = module->dataSet(QStringLiteral("TcomEmailDefault"));
    if (!definition.isActive() || definition.isEmpty())
        return QString();
    return definition.fieldByName(QStringLiteral("DefaultMerge"))->asString();
}

QString EmailModuleServices::GetStatusText(Engine::DataSet &history, qint64 emailCode)
{
    return TEmailTables::GetStatusText(history, emailCode);
}

// Hands out the module's own display cursor, not a copy: moving or filtering it affects everything
// else that uses it. Callers must handle null.
Engine::DataSet *EmailModuleServices::historyCursor()
{
    TEmailTables *module = TEmailTables::instance();
    return module ? &module->dataSet(QStringLiteral("TcomEmailHistoryDisplay")) : nullptr;
}

bool EmailModuleServices::SendHistoryEntry(qint64 historyCode, QString &error)
{
    TEmailTables *module = TEmailTables::instance();
    if (!module)
        return EmailServices::SendHistoryEntry(historyCode, error);
    return module->SendHistoryEntry(error, historyCode);
}

bool EmailModuleServices::SmtpConnect(const SmtpSendSettings &settings, QString &error)
{
    // The client is a temporary that ends with this statement, so the call answers whether a
    // connection can be made and leaves none open for later use.
    return SmtpClient(settings).connect(error);
}

namespace {

// The dialog on the user rows of the security module, for the logged-in user.
bool runSettingsDialog(bool optionsAllowed, const QString &userCode, MemIniFile &options, bool saveOptions)
{
    TSecurityTables *security = TSecurityTables::instance();
    // The user rows are optional: without the security module the dialog is loaded with a null
    // data set.
    Engine::DataSet *users = security ? &security->table(QStringLiteral("QUserList")) : nullptr;
    TFEmailSettings dialog(QApplication::activeWindow());
    dialog.LoadSettings(optionsAllowed, userCode, users, &OptionsStore::UserIni(), options, AppState::instance().userCode);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Options are written back only after the dialog is accepted and only for the options window;
    // the settings window passes false and leaves this step out.
    if (saveOptions)
        dialog.SaveOptions(options);
    return true;
}

} // namespace

void EmailModuleServices::EmailSettingsWindow(const QString &userCode)
{
    runSettingsDialog(false, userCode, OptionsStore::OptionsIni(), false);
}

bool EmailModuleServices::EmailOptionsWindow(MemIniFile &options)
{
    return runSettingsDialog(true, QString(), options, true);
}

void CancelOpenEntriesOfContact(Engine::Table &history, qint64 contactCode)
{
    TovrinCommon::OpenOrRefresh(history);
    // For contact 42 the filter reads (ContactCode = 42) and (EmailCode > 0), so entries that
    // belong to no e-mail are left alone.
    TovrinCommon::ScopedFilter scoped(history, QStringLiteral("(ContactCode = %1) and (EmailCode > 0)").arg(contactCode));
    // Read once, so that all entries cancelled in this run carry the same time.
    const QDateTime now = Clock::now();
    Engine::TransactionScope unit(history.database(), {&history});
    // The states and bookmarks are collected before the first edit, so posting a row cannot
    // disturb the walk. An exception on one row skips the commit for all of them.
    for (const HistoryEntries::Row &row : HistoryEntries::states(history)) {
        if (row.state.finished())
            continue;
        history.gotoBookmark(row.bookmark);
        history.edit();
        HistoryEntries::stampCancelled(history, now);
        history.post();
    }
    unit.commit();
}
