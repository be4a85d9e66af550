#pragma once

#include <QString>

#include <functional>

namespace Engine {
class DataSet;
class Table;
}

namespace CommonData {

class LookupControl;

// What adding a code-list entry needs: a key from counter 12 (0 or less when none could be
// drawn, already reported), the code-list table new entries are written into (TcomTableCode),
// and the leave-accrual rule a new leave type triggers.
struct CodeListEntryServices
{
    std::function<qint64()> nextKey;
    Engine::DataSet &tableCode;
    std::function<void(qint64 leaveCode)> addLeaveAccrual;
};

// The user may add typed entries to drop-down lists.
bool mayAddToLists();

// Code-list lookups of the contact, company and new-contact windows: asks whether to add the
// typed text and accepts it whatever the answer. Without the right, or with a blank text,
// nothing is asked and the text is refused.
void NotInList(LookupControl &lookup, const QString &text, bool &accept, const CodeListEntryServices &services);
// Code-list lookups of the record forms and wizards: as NotInList, but a refusal puts the
// lookup's text back to its list's current entry.
void NotInListChoice(LookupControl &lookup, const QString &text, bool &accept, const CodeListEntryServices &services);
// The common step: with answer Yes (6) the entry is added to the lookup's list (its Tag), the
// list reopened and the bound field (or the lookup) given the text or the new code.
void NotInListProcess(LookupControl &lookup, const QString &text, bool &accept, int answer,
                      const CodeListEntryServices &services);

// Company lookups: creates the company (companyNewEntry gives its code, 0 or less for none) on
// request and selects it.
void CompanyNotInList(LookupControl &lookup, const QString &text, bool &accept,
                      const std::function<qint64(const QString &name)> &companyNewEntry);

// What creating a contact from a lookup needs of the common data module.
struct ContactEntryServices
{
    std::function<QString(qint64 excludeCode, const QString &surname, const QString &firstName)> checkDuplication;
    std::function<qint64(const QString &contactType, const QString &name, qint64 companyCode)> contactNewEntry;
    Engine::DataSet &contact; // TcomContact: the new contact is completed through it
};

// Contact lookups: the typed "Surname, First name, Title" opens the new-contact dialog; after OK
// and the duplicate question the contact is created, selected and completed from the dialog.
void ContactNotInList(qint64 companyCode, LookupControl &lookup, const QString &text, bool &accept,
                      const ContactEntryServices &services);

} // namespace CommonData
