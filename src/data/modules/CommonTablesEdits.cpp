// Edits that hold: the common module's entries to the lookup, pending-edit and deletion rules.
#include "CommonTables.h"
#include "CustomTables.h"

#include "data/contacts/Deletions.h"
#include "data/edits/EditHandlers.h"
#include "data/edits/TransactionProcess.h"
#include "data/lookups/NotInList.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "shared/CommonDataShare.h"
#include "shared/TtvnDBISAMTable.h"

namespace {

// The counter that codeListEntryServices() passes to GetUniqueKey when a new TableCode key is
// wanted.
constexpr qint64 CodeListCounter = 12;

} // namespace

// The CommonData qualifier is needed: inside the class the plain name finds this method, not the
// free function. The same holds for the other methods here that share a name with their rule.
void TCommonTables::NotInList(CommonData::LookupControl &lookup, const QString &text, bool &accept)
{
    CommonData::NotInList(lookup, text, accept, codeListEntryServices());
}

void TCommonTables::NotInListChoice(CommonData::LookupControl &lookup, const QString &text, bool &accept)
{
    CommonData::NotInListChoice(lookup, text, accept, codeListEntryServices());
}

void TCommonTables::CompanyNotInList(CommonData::LookupControl &lookup, const QString &text, bool &accept)
{
    // The rule gets a callback for creating the company, so it needs no knowledge of this module;
    // CompanyNewEntry's result goes straight back to it.
    CommonData::CompanyNotInList(lookup, text, accept,
                                 [this](const QString &name) { return CompanyNewEntry(name); });
}

void TCommonTables::ContactNotInList(qint64 companyCode, CommonData::LookupControl &lookup, const QString &text,
                                     bool &accept)
{
    // Fetched once and used twice: the new-entry callback captures it by reference and the
    // services carry it as well, so both work on the same TcomContact cursor.
    Engine::Table &contact = table(QStringLiteral("TcomContact"));
    const CommonData::ContactEntryServices services{
        [this](qint64 exclude, const QString &surname, const QString &firstName) {
            return CheckContactDuplication(exclude, surname, firstName);
        },
        [this, &contact](const QString &type, const QString &name, qint64 company) {
            // company is the value the rule passes in at the time of the call, not the companyCode
            // given to the outer method.
            return ContactNewEntry(type, name, company, contact);
        },
        contact};
    CommonData::ContactNotInList(companyCode, lookup, text, accept, services);
}

// Runs a posting step with two helpers: one finds datasets by name among this module's own
// components, the other passes custom steps on to the custom module.
DataRules::PostOutcome TCommonTables::TransactionProcess(const QString &step)
{
    const DataRules::DataSetFinder own = [this](const QString &name) { return component(name); };
    return DataRules::TransactionProcess(step, own, [](const QString &customStep, bool &errorFlag, QString &errorText) {
        TCustomTables *custom = TCustomTables::instance();
        // The custom module is looked up when the step runs. If it is not live, the error flag and
        // text stay untouched and a default PostOutcome goes back.
        return custom ? custom->TransactionProcess(customStep, errorFlag, errorText) : DataRules::PostOutcome();
    });
}

bool TCommonTables::ContactDelete(qint64 code, const QString &mode, bool silent, bool checkDependencies)
{
    const auto cursors = deletionCursors(QStringLiteral("ContactDelete"));
    // The && keeps the deletion rule from running, and the empty optional from being dereferenced,
    // when the cursors could not be gathered; the method then returns false. CompanyDelete relies
    // on the same order.
    return cursors && CommonData::ContactDelete(code, mode, silent, checkDependencies, *cursors);
}

bool TCommonTables::CompanyDelete(qint64 code)
{
    const auto cursors = deletionCursors(QStringLiteral("CompanyDelete"));
    return cursors && CommonData::CompanyDelete(code, *cursors);
}

// Bundles what the not-in-list rules need to add a code: a key maker, the TcomTableCode dataset
// and a step to run for a new leave type.
CommonData::CodeListEntryServices TCommonTables::codeListEntryServices()
{
    Engine::DataSet &tableCode = dataSet(QStringLiteral("TcomTableCode"));
    return {[this, &tableCode] {
                // The key is drawn when the callback runs, not when the services are built, and
                // uses this module's own database and session names.
                return CommonDataShare::GetUniqueKey(table(QStringLiteral("TcomCheckKey")), tableCode, CodeListCounter,
                                                     QStringLiteral("TableCode"), databaseName(), sessionName(),
                                                     CommonDataShare::NextKey, 1, false);
            },
            tableCode,
            // A new leave type gets its accrual row for every employee; its unit is not known yet.
            [](qint64 leaveCode) {
                // Without a live custom module the step does nothing and reports nothing.
                if (TCustomTables *custom = TCustomTables::instance())
                    custom->AddLeaveAccrual(leaveCode, 0);
            }};
}

// The registered companies are the security module's; without it nothing can be checked, so
// nothing is deleted.
std::optional<CommonData::DeletionCursors> TCommonTables::deletionCursors(const QString &routine)
{
    // The registration dataset supplied through m_security comes first; FcomRegistration is
    // searched for among the live components when that is null.
    Engine::DataSet *registration = m_security.registration;
    if (!registration)
        registration = CustomData::liveComponents()(QStringLiteral("FcomRegistration"));
    if (!registration) {
        TovrinCommon::CallError(TovrinCommon::routineErrorText(QStringLiteral("CommonData.") + routine,
                                                               QStringLiteral("The security data module is not there")));
        // Tells ContactDelete and CompanyDelete to stop; the error has been reported by then, with
        // a routine name such as CommonData.ContactDelete.
        return std::nullopt;
    }
    // The members are filled by position, so this order must match DeletionCursors. The F cursors
    // are components separate from TcomContact, TcomAddress and TcomPhone, which are not passed on
    // here.
    return CommonData::DeletionCursors{table(QStringLiteral("FcomContact")),     table(QStringLiteral("FcomCompanyWork")),
                                       table(QStringLiteral("FcomAddressWork")), table(QStringLiteral("FcomPhoneWork")),
                                       dataSet(QStringLiteral("FcomContactWork")), *registration};
}
