// The address and phone sets of TCommonTables: the module's tables handed to the set routines.

#include "CommonTables.h"

#include "data/contacts/AddressPhoneSets.h"
#include "data/contacts/SetEditWindows.h"
#include "data/contacts/SlotEditing.h"
#include "engine/DataSet.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/ErrorReport.h"
#include "shared/CommonDataShare.h"
#include "shared/TtvnDBISAMTable.h"

using TovrinCommon::CallError;
using TovrinCommon::Guarded;

namespace {

// The owner's set code: a contact's from its row, a company's (or location's) is the number itself.
qint64 setCodeOf(Engine::DataSet &contacts, const char *setField, const QString &ownerKind, qint64 ownerNumber)
{
    // Zero or a negative number means no owner, and the answer is 0 without a lookup.
    if (ownerNumber <= 0)
        return 0;
    if (ownerKind == QLatin1String("Contact")) {
        // Reads setField from the row whose Code is the owner's number. If contact 57 has 812 in
        // AddressCode, the set code is 812, whereas for company 57 it is 57 itself.
        const QVariantList found = contacts.lookup(QStringLiteral("Code"), {ownerNumber}, QLatin1String(setField));
        // A missing contact gives 0, and so does an empty field, since a null QVariant converts to
        // 0.
        return found.isEmpty() ? 0 : found.first().toLongLong();
    }
    // The comparison is case-sensitive, and a kind other than Contact or Company gives 0.
    return ownerKind == QLatin1String("Company") ? ownerNumber : 0;
}

// Reports an exception with its message alone.
void reportPlainly(const std::function<void()> &body)
{
    try {
        body();
    } catch (...) {
        // current_exception() yields the exception only while it is being handled, so the message
        // has to be taken inside this block. Nothing is thrown on to the caller.
        CallError(TovrinCommon::exceptionMessage(std::current_exception()));
    }
}

} // namespace

// Shared by SetAddress and SetPhone in two steps: the owner is turned into a set code, then the
// memo field is read from the set table's row for that code and type. Contacts are looked up
// through FcomContactWork rather than TcomContact. The text stays empty if a step throws.
QString TCommonTables::setText(const QString &routine, const char *setTable, const char *setField,
                               const char *memoField, const QString &ownerKind, qint64 ownerNumber, qint64 type)
{
    QString text;
    Guarded(QStringLiteral("CommonData.") + routine, [&] {
        const qint64 setCode = setCodeOf(dataSet(QStringLiteral("FcomContactWork")), setField, ownerKind, ownerNumber);
        text = CommonData::setRowText(dataSet(QLatin1String(setTable)), setCode, type, QLatin1String(memoField));
    });
    return text;
}

// Returns the address text for an owner. For a contact the path runs from its AddressCode to
// AddressMemo in TcomAddress; for a company its own number serves as the set code.
QString TCommonTables::SetAddress(const QString &ownerKind, qint64 ownerNumber, qint64 type)
{
    return setText(QStringLiteral("SetAddress"), "TcomAddress", "AddressCode", "AddressMemo", ownerKind, ownerNumber,
                   type);
}

QString TCommonTables::SetPhone(const QString &ownerKind, qint64 ownerNumber, qint64 type)
{
    return setText(QStringLiteral("SetPhone"), "TcomPhone", "PhoneCode", "PhoneMemo", ownerKind, ownerNumber, type);
}

// Common frame for the two edit windows. The order matters: the table is checked for being open,
// the row for setCode and type is ensured, and then the window is shown. The result is true when
// the window returns ModalOk, and false if it returns something else or an earlier step throws.
bool TCommonTables::showEdit(const QString &routine, const char *setTable, qint64 setCode, qint64 type,
                             const std::function<int()> &show)
{
    bool confirmed = false;
    Guarded(QStringLiteral("CommonData.") + routine, [&] {
        Engine::DataSet &set = dataSet(QLatin1String(setTable));
        TovrinCommon::CheckTableOpen(&set);
        CommonData::ensureSetRow(set, setCode, type);
        confirmed = show() == CommonData::ModalOk;
    });
    return confirmed;
}

bool TCommonTables::ShowAddressEdit(int left, int top, qint64 setCode, qint64 type)
{
    // The window gets its screen position but neither set code nor type, so the row must be
    // settled by showEdit before this callback runs.
    return showEdit(QStringLiteral("ShowAddressEdit"), "TcomAddress", setCode, type,
                    [=] { return CommonData::SetEditWindows::instance().showAddress(left, top); });
}

bool TCommonTables::ShowPhoneEdit(int left, int top, qint64 setCode, qint64 type)
{
    return showEdit(QStringLiteral("ShowPhoneEdit"), "TcomPhone", setCode, type,
                    [=] { return CommonData::SetEditWindows::instance().showPhone(left, top); });
}

// Works on TcomAddress with the caller's controls; confirmed is passed by reference, so updateSlot
// can both read and change it. UpdatePhone does the same for TcomPhone.
void TCommonTables::UpdateAddress(CommonData::SlotControls &controls, const QString &memoControl, bool &confirmed)
{
    Guarded(QStringLiteral("CommonData.UpdateAddress"), [&] {
        CommonData::updateSlot(CommonData::SlotKind::Address, dataSet(QStringLiteral("TcomAddress")), controls,
                               memoControl, confirmed);
    });
}

void TCommonTables::UpdatePhone(CommonData::SlotControls &controls, const QString &editControl, bool &confirmed)
{
    Guarded(QStringLiteral("CommonData.UpdatePhone"), [&] {
        CommonData::updateSlot(CommonData::SlotKind::Phone, dataSet(QStringLiteral("TcomPhone")), controls,
                               editControl, confirmed);
    });
}

qint64 TCommonTables::FindApplicablePhoneAddress(qint64 startCode, qint64 type, const QString &setField,
                                                 Engine::DataSet &tree, qint64 &setCode)
{
    // -1 stands for no owner found and is also what the caller gets if the search throws.
    qint64 owner = -1;
    Guarded(QStringLiteral("CommonData.FindApplicablePhoneAddress"), [&] {
        // PhoneCode in upper or lower case selects the phone table; other text, an empty string
        // included, falls to TcomAddress.
        Engine::DataSet &set = dataSet(setField.compare(QLatin1String("PhoneCode"), Qt::CaseInsensitive) == 0
                                           ? QStringLiteral("TcomPhone")
                                           : QStringLiteral("TcomAddress"));
        const CommonData::ApplicableSet found = CommonData::findApplicableSet(tree, set, startCode, type, setField);
        owner = found.ownerCode;
        // setCode is written when an owner was found; otherwise the caller's value stays, so test
        // the returned owner before using it.
        if (owner != -1)
            setCode = found.setCode;
    });
    return owner;
}

// The caller supplies the set table here, so it must match the kind of set that setCode belongs
// to.
void TCommonTables::SetAddressPhoneParent(qint64 setCode, qint64 type, Engine::DataSet &setTable, bool flag)
{
    Guarded(QStringLiteral("CommonData.SetAddressPhoneParent"),
            [&] { CommonData::setParentFlag(setTable, setCode, type, flag); });
}

void TCommonTables::AddressPhoneEnableDisable(const QString &typeLookupName, CommonData::SlotControls &controls)
{
    Guarded(QStringLiteral("CommonData.AddressPhoneEnableDisable"),
            [&] { CommonData::enableSlotControls(controls, typeLookupName); });
}

// Copies through FcomAddressWork, a component separate from the TcomAddress that the edit window
// uses. A failure ends in the report, so a normal return does not prove that the copy was made.
void TCommonTables::DuplicateAddress(qint64 sourceCode, int sourceType, qint64 targetCode, int targetType,
                                     bool copyNotes)
{
    reportPlainly([&] {
        CommonDataShare::DuplicateAddress(table(QStringLiteral("FcomAddressWork")), sourceCode, sourceType, targetCode,
                                          targetType, copyNotes, false);
    });
}

void TCommonTables::DuplicatePhone(qint64 sourceCode, int sourceType, qint64 targetCode, int targetType, bool copyNotes)
{
    reportPlainly([&] {
        CommonDataShare::DuplicatePhone(table(QStringLiteral("FcomPhoneWork")), sourceCode, sourceType, targetCode,
                                        targetType, copyNotes, false);
    });
}

// Returns the new address code, or -1 when the shared routine throws and the error has been
// reported. Callers must check for -1 before storing the code.
qint64 TCommonTables::AddressNewEntry()
{
    qint64 code = -1;
    reportPlainly([&] {
        code = CommonDataShare::AddressNewEntryShare(
            {table(QStringLiteral("TcomCheckKey")), dataSet(QStringLiteral("TcomTableCode"))}, false);
    });
    return code;
}

qint64 TCommonTables::PhoneNewEntry()
{
    qint64 code = -1;
    reportPlainly([&] {
        // Takes the same key table and code table as AddressNewEntry; the shared routine called is
        // what makes this a phone entry.
        code = CommonDataShare::PhoneNewEntryShare(
            {table(QStringLiteral("TcomCheckKey")), dataSet(QStringLiteral("TcomTableCode"))}, false);
    });
    return code;
}
