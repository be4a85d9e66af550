/*
 * Deletes contacts and companies together with the address and phone rows they point to, and
 * clears a report's field rows before the report itself goes. Both record deletions run a similar
 * course: find the row, refuse where something still depends on it, ask the user unless told to be
 * silent, note the set codes, then delete inside one transaction. The caller supplies the cursors,
 * and their current rows may be different afterwards. A refusal comes back as false, while the
 * report handler throws Abort so that the delete it precedes does not go on.
 */
#include "Deletions.h"

#include "data/associations/DependencyCheck.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "foundation/neighbours/EmailServices.h"
#include "platform/AppState.h"
#include "platform/ScopedValue.h"

#include <QList>
#include <vector>

using TovrinCommon::CallError;

namespace CommonData {

namespace {

constexpr int DeleteBox = 7;
constexpr int OkResult = 1;

const QString CodeField = QStringLiteral("Code");

// Deletes the rows whose field holds the value, through the cursor so that a row another program
// has locked stops the deletion; the cursor's filter is put back afterwards.
void deleteRowsOf(Engine::DataSet &table, const QString &field, qint64 value)
{
    // A code of 0 or less stands for no set at all. Without this test the filter would select
    // whatever rows happen to carry that value.
    if (value <= 0)
        return;
    // With field Code and value 42 the filter reads "Code = 42". Each deleted row leaves the
    // selection, so first() lands on a remaining one until the table looks empty.
    TovrinCommon::ScopedFilter only(table, QStringLiteral("%1 = %2").arg(field).arg(value));
    while (!table.isEmpty()) {
        table.first();
        table.deleteRecord();
    }
}

// One unit on the tables' database around body (joining a transaction already running there): on
// failure nothing of it stays and the cursors read their rows again.
void inOneTransaction(Engine::Database &database, const QList<Engine::DataSet *> &touched,
                      const std::function<void()> &body)
{
    Engine::TransactionScope unit(&database, touched);
    body();
    // An exception from body skips this line, and the scope then ends without a commit.
    unit.commit();
}

// Any result other than OkResult counts as a refusal.
bool deleteBoxConfirms(const QString &name, const QString &tableText)
{
    QVariant value;
    return TovrinCommon::DisplayDialog(DeleteBox, QString(), name, tableText, QString(), false, value) == OkResult;
}

bool hasRow(Engine::DataSet &dataSet, const QString &field, qint64 code)
{
    // The searched field is also the one fetched, because only the presence of a row matters: an
    // empty list means there is none.
    return !dataSet.lookup(field, {code}, field).isEmpty();
}

} // namespace

bool ContactDelete(qint64 code, const QString &mode, bool silent, bool checkDependencies,
                   const DeletionCursors &cursors)
{
    ScopedValue<bool> quiet(AppState::instance().starting, true);
    // Turns true only after the transaction has committed, so each earlier return answers false.
    bool deleted = false;
    TovrinCommon::Guarded(QStringLiteral("CommonData.ContactDelete"), [&] {
        Engine::Table &contact = cursors.contact;
        if (code <= 0 || !contact.locate(CodeField, code)) {
            if (!silent)
                CallError(QStringLiteral("(C3) Cannot find Contact"));
            return;
        }
        if (checkDependencies) {
            // Mode "Common" goes through two checks, "Master" and then "Other"; another mode goes
            // through "Other" alone. The first dependency found ends the deletion.
            if (mode == QLatin1String("Common")
                && CustomData::DependenciesFound(QStringLiteral("Contact"), code, silent, QStringLiteral("Master")))
                return;
            if (CustomData::DependenciesFound(QStringLiteral("Contact"), code, silent, QStringLiteral("Other")))
                return;
            // The check may have moved the cursor.
            if (!contact.locate(CodeField, code))
                return;
        }
        if (!silent && !deleteBoxConfirms(contact.fieldByName(QStringLiteral("FullName"))->asString(),
                                          QStringLiteral("Contact")))
            return;
        // Both codes have to be read before the contact is deleted, since the cursor no longer
        // stands on its row afterwards.
        const qint64 addressCode = contact.fieldByName(QStringLiteral("AddressCode"))->asInteger();
        const qint64 phoneCode = contact.fieldByName(QStringLiteral("PhoneCode"))->asInteger();
        try {
            inOneTransaction(*contact.database(), {&contact, &cursors.address, &cursors.phone}, [&] {
                contact.deleteRecord();
                deleteRowsOf(cursors.address, CodeField, addressCode);
                deleteRowsOf(cursors.phone, CodeField, phoneCode);
            });
        } catch (const Engine::Abort &) {
            // Abort keeps its type and goes on to Guarded, instead of being turned into the C4
            // message below.
            throw;
        } catch (...) {
            if (!silent)
                CallError(QStringLiteral("(C4) Problem trying to delete Contact"));
            return;
        }
        // Set before the e-mails are dealt with: the commit is done, so the contact is gone
        // whatever happens next.
        deleted = true;
        EmailServices::instance().CancelPendingForContact(code, contact.database());
    });
    return deleted;
}

bool CompanyDelete(qint64 code, const DeletionCursors &cursors)
{
    bool deleted = false;
    TovrinCommon::Guarded(QStringLiteral("CommonData.CompanyDelete"), [&] {
        Engine::Table &company = cursors.company;
        // A missing company is raised as an error here, unlike the refusals below, which show
        // their own message and return.
        if (code <= 0 || !hasRow(company, CodeField, code))
            throw Engine::NotFound(QStringLiteral("There is no company with code %1").arg(code));
        if (hasRow(cursors.registration, QStringLiteral("CompanyCode"), code)) {
            CallError(QStringLiteral("(C5) Cannot delete a registered Company!"));
            return;
        }
        if (hasRow(cursors.contactsOfCompanies, QStringLiteral("CompanyCode"), code)) {
            CallError(QStringLiteral("(C6) Cannot delete a Company with linked Contacts!"));
            return;
        }
        if (CustomData::DependenciesFound(QStringLiteral("Company"), code, false, QString()))
            return;
        // The cursor is placed after the checks, so the name in the box and the set codes below
        // come from the company being deleted.
        if (!company.locate(CodeField, code)
            || !deleteBoxConfirms(company.fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Company")))
            return;
        const qint64 addressCode = company.fieldByName(QStringLiteral("AddressCode"))->asInteger();
        const qint64 phoneCode = company.fieldByName(QStringLiteral("PhoneCode"))->asInteger();
        inOneTransaction(*company.database(), {&company, &cursors.address, &cursors.phone}, [&] {
            deleteRowsOf(cursors.address, CodeField, addressCode);
            deleteRowsOf(cursors.phone, CodeField, phoneCode);
            // The row is looked up again because it may have gone while the box was open. The
            // throw leaves the transaction uncommitted, so the sets deleted just above stay as
            // they were.
            if (!company.locate(CodeField, code))
                throw Engine::NotFound(QStringLiteral("Company %1 was deleted meanwhile").arg(code));
            company.deleteRecord();
        });
        deleted = true;
    });
    return deleted;
}

void TcomReportBeforeDelete(Engine::DataSet &report, Engine::Table &reportFields)
{
    const bool done = TovrinCommon::Guarded(QStringLiteral("CommonData.TcomReportBeforeDelete"), [&] {
        const qint64 number = report.fieldByName(QStringLiteral("Number"))->asInteger();
        // The report's own delete may already run in a transaction; the unit joins it then.
        inOneTransaction(*reportFields.database(), {&reportFields},
                         [&] { deleteRowsOf(reportFields, QStringLiteral("Number"), number); });
    });
    // Returning normally would let the report be deleted while its field rows remain.
    if (!done)
        throw Engine::Abort();
}

} // namespace CommonData
