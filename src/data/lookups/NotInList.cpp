/*
 * Turns text that was typed into a lookup but is missing from its list into a new record, once the
 * user agrees, and then selects that record in the lookup. The code-list entry points check the
 * right and the text, ask the question and leave the adding to NotInListProcess; companies and
 * contacts are created through functions the caller supplies. The accept flag carries the verdict
 * on the typed text back to the control. A new code of 0 or less means that nothing was created,
 * and the steps after it are skipped.
 */
#include "NotInList.h"

#include "ContactDialog.h"
#include "LookupControl.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "shared/TextLists.h"

using TovrinCommon::Guarded;

namespace CommonData {

namespace {

// The dialog answers compared below; NotInListProcess takes its answer from the caller as one of
// these numbers.
constexpr int YesResult = 6;
constexpr int NoResult = 7;
constexpr int OkResult = 1;
constexpr int ShortDescriptionLength = 10;

const QString CodeField = QStringLiteral("Code");

bool blank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// The typed text goes into the bound field, or becomes the unbound lookup's value.
void giveValue(LookupControl &lookup, const QVariant &value)
{
    // A record already being edited keeps its pending changes, as edit() is called only when
    // needed. Nothing is posted here, so the value is saved or dropped with the rest of the bound
    // record. An unbound lookup takes text: code 57 becomes "57".
    if (Engine::DataSet *bound = lookup.dataSet()) {
        if (!bound->isEditing())
            bound->edit();
        bound->fieldByName(lookup.dataField())->setValue(value);
    } else {
        lookup.setValue(value.toString());
    }
}

} // namespace

bool mayAddToLists()
{
    return Rights::user(Rights::AddToDropdownLists);
}

void NotInList(LookupControl &lookup, const QString &text, bool &accept, const CodeListEntryServices &services)
{
    // Refused until the guarded steps have run, so a failure while asking leaves the text refused.
    accept = false;
    if (!mayAddToLists() || blank(text))
        return;
    Guarded(QStringLiteral("CommonData.NotInList"), [&] {
        // NotInListProcess refuses the text for an answer other than Yes; the assignment after it
        // overrides that verdict.
        const int answer = TovrinCommon::NotInListDialog(text);
        NotInListProcess(lookup, text, accept, answer, services);
        // The typed text stays in the lookup even when no entry was added.
        accept = true;
    });
}

void NotInListChoice(LookupControl &lookup, const QString &text, bool &accept, const CodeListEntryServices &services)
{
    accept = false;
    if (!mayAddToLists() || blank(text))
        return;
    Guarded(QStringLiteral("CommonData.NotInListChoice"), [&] {
        NotInListProcess(lookup, text, accept, TovrinCommon::NotInListDialog(text), services);
        // The list still stands on its current row, because nothing was added and it was not
        // reopened. That row's long description replaces the typed text.
        if (!accept)
            lookup.setText(lookup.lookupDataSet().fieldByName(QStringLiteral("DescriptionLong"))->asString());
    });
}

// Does not check the right to add to lists, so a caller must do that before asking, as NotInList
// and NotInListChoice do.
void NotInListProcess(LookupControl &lookup, const QString &text, bool &accept, int answer,
                      const CodeListEntryServices &services)
{
    if (answer != YesResult || blank(text)) {
        accept = false;
        return;
    }
    // Set before the work starts: once the user has said Yes the text stays accepted, even when no
    // key could be drawn or the post fails.
    accept = true;
    Guarded(QStringLiteral("CommonData.NotInListProcess"), [&] {
        // The key is drawn before the append, so a missing key leaves no half-made record in the
        // table.
        const qint64 code = services.nextKey();
        if (code <= 0)
            return;
        Engine::DataSet &list = lookup.lookupDataSet();
        Engine::DataSet &entries = services.tableCode;
        entries.append();
        try {
            entries.fieldByName(CodeField)->setValue(code);
            // The Tag of the lookup's list is its list number, and it files the new entry under
            // that list. A wrong Tag would put the entry into another list.
            entries.fieldByName(QStringLiteral("ParentCode"))->setValue(list.tag());
            entries.fieldByName(QStringLiteral("Protected"))->setValue(QStringLiteral("DMN"));
            // Keeps the first ten characters: "Casual labour" is stored as "Casual lab", while the
            // long description holds the whole text.
            entries.fieldByName(QStringLiteral("DescriptionShort"))->setValue(text.left(ShortDescriptionLength));
            entries.fieldByName(QStringLiteral("DescriptionLong"))->setValue(text);
            entries.post();
        } catch (...) {
            // Takes the shared table out of its insert before the error goes on to Guarded, so the
            // next user of the cursor does not find a pending record.
            entries.cancel();
            throw;
        }
        // The entry was written through another cursor. The list is reopened to read it before the
        // lookup is given a value that must be found there.
        list.close();
        list.open();
        // A lookup that stores something other than the code gets the typed text itself; "code"
        // and "CODE" count as the code field too.
        if (lookup.lookupField().compare(CodeField, Qt::CaseInsensitive) != 0) {
            giveValue(lookup, text);
            return;
        }
        Engine::DataSet *bound = lookup.dataSet();
        if (!bound) {
            lookup.setValue(QString::number(code));
            return;
        }
        giveValue(lookup, code);
        // Only a new leave type chosen in a staff leave record needs the accrual rule. It runs
        // after the field holds the code, and an empty function skips it.
        if (bound->name() == QLatin1String("TStaffLeave") && services.addLeaveAccrual)
            services.addLeaveAccrual(code);
    });
}

void CompanyNotInList(LookupControl &lookup, const QString &text, bool &accept,
                      const std::function<qint64(const QString &name)> &companyNewEntry)
{
    if (!mayAddToLists() || blank(text)) {
        accept = false;
        return;
    }
    Guarded(QStringLiteral("CommonData.CompanyNotInList"), [&] {
        // From here on accept keeps the value the caller gave it, whether or not a company is
        // created.
        if (TovrinCommon::NotInListDialog(text) != YesResult)
            return;
        const qint64 code = companyNewEntry(text);
        if (code > 0)
            giveValue(lookup, code);
    });
}

void ContactNotInList(qint64 companyCode, LookupControl &lookup, const QString &text, bool &accept,
                      const ContactEntryServices &services)
{
    accept = true;
    if (!mayAddToLists() || blank(text)) {
        accept = false;
        return;
    }
    Guarded(QStringLiteral("CommonData.ContactNotInList"), [&] {
        const std::unique_ptr<ContactDialog> dialog = ContactDialog::create();
        const QString comma = QStringLiteral(",");
        // "Smith, Ann, Dr" is split at the commas into surname, first name and title; the dialog
        // trims the parts.
        if (dialog->Execute(TovrinCommonShare::ExtractWordN(1, text, comma), TovrinCommonShare::ExtractWordN(2, text, comma),
                            TovrinCommonShare::ExtractWordN(3, text, comma))
            != OkResult) {
            accept = false;
            return;
        }
        const ContactDialogValues entered = dialog->values();
        // The new contact has no code yet, so 0 is passed as the one to leave out of the search.
        // An empty answer means no duplicates.
        const QString duplicates = services.checkDuplication(0, entered.surname, entered.firstName);
        if (!duplicates.isEmpty()) {
            QVariant value;
            // Only the answer No stops the creation; another result lets it go on.
            if (TovrinCommon::DisplayDialog(0, QStringLiteral("Confirmation"), duplicates,
                                            QStringLiteral("Are you sure you want to add contact?"), QString(), false,
                                            value)
                == NoResult) {
                accept = false;
                return;
            }
        }
        const qint64 code = services.contactNewEntry(MainWindowServices::values().NewContactType,
                                                     dialog->GetDisplayName(comma), companyCode);
        if (code <= 0)
            return;
        // Unlike giveValue, this posts the bound record at once, so the link to the new contact is
        // saved before the contact's details are filled in.
        if (Engine::DataSet *bound = lookup.dataSet()) {
            if (!bound->isEditing())
                bound->edit();
            bound->fieldByName(lookup.dataField())->setValue(code);
            bound->post();
        }
        lookup.setText(dialog->GetDisplayName(QStringLiteral(" ")));
        Engine::DataSet &contact = services.contact;
        // If the row cannot be found, the contact stays created and selected, only without the
        // details below.
        if (!contact.locate(CodeField, code))
            return;
        contact.edit();
        try {
            const auto set = [&contact](const char *field, const QVariant &value) {
                contact.fieldByName(QLatin1String(field))->setValue(value);
            };
            set("OtherNames", entered.otherNames);
            set("PreferredName", entered.preferredName);
            set("Sex", entered.sex);
            set("BirthDate", entered.birthDate.trimmed().isEmpty() ? QVariant() : QVariant(entered.birthDate));
            set("CompanyCode", entered.companyCode);
            set("JobPosition", entered.jobPosition);
            set("EmailAddress", entered.emailAddress);
            set("EmailAddress2", entered.emailAddress2);
            set("Category", entered.category);
            set("LinkingKey", entered.linkingKey);
            contact.post();
        } catch (...) {
            // Drops the half-filled edit; the contact created above remains, since it was stored
            // earlier.
            contact.cancel();
            throw;
        }
    });
}

} // namespace CommonData
