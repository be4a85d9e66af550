// New contacts, companies and address and phone set codes.

#include "CommonDataShare.h"

#include "OptionValues.h"
#include "ShareError.h"
#include "ShareState.h"
#include "TextLists.h"

#include "engine/Database.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"

namespace CommonDataShare {

namespace {

const QString commonSession = QStringLiteral("sesDBCommon");
const QString commonDatabase = QStringLiteral("DBCommon");

// The values are the Code keys of the counter rows that GetUniqueKey locates, so they must match
// the stored rows.
enum Counter { ContactCounter = 13, AddressCounter = 14, PhoneCounter = 15, CompanyCounter = 16 };

// The view scope of a user who sees the details of subordinates only.
constexpr int SubordinatesOnly = 2;

// Advances the counter by 1 and skips codes already present in the named table. When silent,
// failures come back as values of 0 or less instead of exceptions, so callers have to check the
// result.
qint64 drawCode(const KeyCursors &keys, int counter, const QString &table, bool silent)
{
    return GetUniqueKey(keys.checkKey, keys.tableCode, counter, table, commonDatabase, commonSession, NextKey, 1,
                        silent);
}

QString messageOf(const std::exception &error)
{
    if (auto *engineError = dynamic_cast<const Engine::EngineError *>(&error))
        return engineError->message();
    return QString::fromUtf8(error.what());
}

[[noreturn]] void raiseFrom(const char *routine, const QString &message)
{
    TovrinCommonShare::RaiseShareError(QStringLiteral("(PRG) CommonDataShare.") + QLatin1String(routine)
                                       + QStringLiteral("\r\r") + message);
}

// A set code drawn for a row; a code of 0 or less means the row cannot be completed.
qint64 requireSetCode(qint64 code, const char *what)
{
    // A silent draw reports failure only by its value; raising here brings it into the same error
    // path as a failed write.
    if (code <= 0)
        TovrinCommonShare::RaiseShareError(QStringLiteral("No code could be drawn for the %1 set").arg(QLatin1String(what)));
    return code;
}

void cancelEdit(Engine::DataSet &dataSet)
{
    if (dataSet.isEditing())
        dataSet.cancel();
}

// Inside a caller's transaction nothing is rolled back here: the posted contact is removed so
// that a silent failure leaves no half-made contact behind.
void removeContact(Engine::Table &contact, qint64 code)
{
    // Any pending edit is dropped first, then the row is found by its code, since the cursor may
    // have moved since the post.
    try {
        cancelEdit(contact);
        if (contact.locate(QStringLiteral("Code"), code))
            contact.deleteRecord();
    } catch (const std::exception &) {
        // The failure being reported is the one that counts.
    }
}

// Fills and posts the contact row only; the set codes must be drawn beforehand. The name is split
// at commas, so "Smith, Ann ,Dr" gives the surname "Smith", first name "Ann" and title "Dr".
void writeContact(const QString &contactType, const QString &name, qint64 companyCode, const ContactCursors &cursors,
                  qint64 code, qint64 addressCode, qint64 phoneCode)
{
    Engine::Table &contact = cursors.contact;
    auto part = [&](int n) { return TovrinCommonShare::ExtractWordN(n, name, QStringLiteral(",")).trimmed(); };
    contact.append();
    contact.fieldByName(QStringLiteral("Code"))->setAsInteger(code);
    contact.fieldByName(QStringLiteral("Type"))->setAsString(contactType);
    contact.fieldByName(QStringLiteral("CompanyCode"))->setAsInteger(companyCode);
    contact.fieldByName(QStringLiteral("AddressCode"))->setAsInteger(addressCode);
    contact.fieldByName(QStringLiteral("PhoneCode"))->setAsInteger(phoneCode);
    contact.fieldByName(QStringLiteral("SetAddress1"))->setAsInteger(HomeAddress);
    // The business types chosen here and for SetPhone2 are the ones copyCompanyAddress writes, so
    // the copied rows are those the contact refers to.
    contact.fieldByName(QStringLiteral("SetAddress2"))->setAsInteger(BusinessAddress);
    contact.fieldByName(QStringLiteral("SetPhone1"))->setAsInteger(HomePhone);
    contact.fieldByName(QStringLiteral("SetPhone2"))->setAsInteger(BusinessPhone);
    contact.fieldByName(QStringLiteral("Surname"))->setAsString(part(1));
    contact.fieldByName(QStringLiteral("FirstName"))->setAsString(part(2));
    contact.fieldByName(QStringLiteral("Title"))->setAsString(part(3));
    contact.post();
}

// The company's street address and switchboard phone become the contact's business ones.
void copyCompanyAddress(qint64 companyCode, const ContactCursors &cursors, qint64 addressCode, qint64 phoneCode)
{
    if (companyCode <= 0 || OptionValues::integer(cursors.options, QStringLiteral("bioAddress")) != 1)
        return;
    const QVariantList sets = cursors.company.lookup(QStringLiteral("Code"), {companyCode},
                                                     QStringLiteral("AddressCode;PhoneCode"));
    if (sets.isEmpty())
        return;
    // The type changes on the way: 110 becomes 100 here, and 115 becomes 105 for the phone. Both
    // copies run non-silent, because a swallowed failure would let the caller commit an incomplete
    // contact.
    DuplicateAddress(cursors.address, sets.value(0).toLongLong(), PhysicalAddress, addressCode, BusinessAddress, false,
                     false);
    DuplicatePhone(cursors.phone, sets.value(1).toLongLong(), SwitchPhone, phoneCode, BusinessPhone, false, false);
}

// Does nothing unless the list exists, is open and the user's view scope is SubordinatesOnly. A
// failed append is cancelled before the error goes on, so the list is not left in edit.
void addVisibleContact(const ContactCursors &cursors, qint64 code)
{
    Engine::DataSet *list = cursors.visibleContacts;
    if (!list || !list->isActive() || ShareState::instance().UserViewWhich != SubordinatesOnly)
        return;
    try {
        list->append();
        list->fieldByName(QStringLiteral("ContactCode"))->setAsInteger(code);
        list->post();
    } catch (...) {
        cancelEdit(*list);
        throw;
    }
}

} // namespace

// Silent, the generator's own negative results pass through, such as -2 after an engine error; the
// -1 below covers only an exception that still gets out of it. Test for 0 or less, not for one
// value.
qint64 AddressNewEntryShare(const KeyCursors &keys, bool silent)
{
    try {
        return drawCode(keys, AddressCounter, QStringLiteral("Address"), silent);
    } catch (const std::exception &error) {
        if (silent)
            return -1;
        raiseFrom("AddressNewEntryShare", messageOf(error));
    }
}

qint64 PhoneNewEntryShare(const KeyCursors &keys, bool silent)
{
    try {
        return drawCode(keys, PhoneCounter, QStringLiteral("Phone"), silent);
    } catch (const std::exception &error) {
        if (silent)
            return -1;
        raiseFrom("PhoneNewEntryShare", messageOf(error));
    }
}

// Works in three stages: draw the codes, write the rows in one unit, then extend the visible list.
// The stages fail differently, and only the second takes the contact back.
qint64 ContactNewEntryShare(const QString &contactType, const QString &name, qint64 companyCode,
                            const ContactCursors &cursors, bool silent, bool visibleList)
{
    qint64 code = 0;
    try {
        code = drawCode(cursors.keys, ContactCounter, QStringLiteral("Contact"), silent);
    } catch (const std::exception &error) {
        raiseFrom("ContactNewEntryShare", messageOf(error));
    }
    // Can be reached without silent too: a missing counter row gives -1 and raises nothing.
    if (code <= 0)
        return code;

    // Tells the handler below whether a contact row has been stored, as opposed to one still being
    // filled.
    bool posted = false;
    try {
        // Both sets are drawn before the unit opens, so a unit started here does not include the
        // counter changes. If the write then fails, the drawn numbers are simply left unused.
        const qint64 addressCode = requireSetCode(AddressNewEntryShare(cursors.keys, silent), "address");
        const qint64 phoneCode = requireSetCode(PhoneNewEntryShare(cursors.keys, silent), "phone");
        // A unit of its own takes everything back by itself; inside a caller's it is the caller's.
        Engine::TransactionScope unit(cursors.contact.database(), {&cursors.contact, &cursors.address, &cursors.phone});
        try {
            writeContact(contactType, name, companyCode, cursors, code, addressCode, phoneCode);
            posted = true;
            copyCompanyAddress(companyCode, cursors, addressCode, phoneCode);
            unit.commit();
        } catch (...) {
            // With a unit of its own the rollback removes the row; only inside a caller's
            // transaction does it have to be deleted by hand.
            if (!unit.owns() && posted)
                removeContact(cursors.contact, code);
            // Runs while the unit still exists, so the cursor is out of edit before the unit ends.
            cancelEdit(cursors.contact);
            throw;
        }
    } catch (const std::exception &error) {
        // Also covers failures outside the inner block, such as a refused set code; it does
        // nothing when no edit is pending.
        cancelEdit(cursors.contact);
        if (silent)
            return -2;
        raiseFrom("ContactNewEntryShare", QStringLiteral("(C32) ") + messageOf(error));
    }

    // The contact is already written here, so a list failure does not undo it. Silent, the valid
    // code is still returned; otherwise the error is raised although the contact exists.
    try {
        if (visibleList)
            addVisibleContact(cursors, code);
    } catch (const std::exception &error) {
        if (!silent)
            raiseFrom("ContactNewEntryShare", QStringLiteral("(C32) ") + messageOf(error));
    }
    return code;
}

// All three codes are drawn before the append, so an error in a draw leaves no row in edit. Only
// the company row is written; no address or phone rows are added here.
qint64 CompanyNewEntryShare(const QString &companyName, Engine::Table &company, const KeyCursors &keys)
{
    const qint64 code = drawCode(keys, CompanyCounter, QStringLiteral("Company"), false);
    if (code <= 0)
        return code;
    const qint64 addressCode = AddressNewEntryShare(keys, false);
    const qint64 phoneCode = PhoneNewEntryShare(keys, false);
    try {
        company.append();
        company.fieldByName(QStringLiteral("Code"))->setAsInteger(code);
        company.fieldByName(QStringLiteral("Name"))->setAsString(companyName);
        // A company drawn as 42 gets ParentCode 42, which makes it its own parent.
        company.fieldByName(QStringLiteral("ParentCode"))->setAsInteger(code);
        company.fieldByName(QStringLiteral("AddressCode"))->setAsInteger(addressCode);
        company.fieldByName(QStringLiteral("PhoneCode"))->setAsInteger(phoneCode);
        // PhysicalAddress and SwitchPhone are also the types copyCompanyAddress looks for in a
        // company's sets; change them in both places or new contacts no longer find them.
        company.fieldByName(QStringLiteral("SetAddress1"))->setAsInteger(PhysicalAddress);
        company.fieldByName(QStringLiteral("SetAddress2"))->setAsInteger(PostalAddress);
        company.fieldByName(QStringLiteral("SetPhone1"))->setAsInteger(SwitchPhone);
        company.fieldByName(QStringLiteral("SetPhone2"))->setAsInteger(FaxPhone);
        company.post();
    } catch (...) {
        // Takes the unfinished row out of edit, then passes the original exception on without
        // adding a routine name.
        cancelEdit(company);
        throw;
    }
    return code;
}

} // namespace CommonDataShare
