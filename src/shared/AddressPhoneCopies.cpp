// Copies between address and phone sets, the flat display fields and the state abbreviations.

#include "CommonDataShare.h"

#include "NameFormat.h"
#include "ShareError.h"

#include "engine/Table.h"

namespace CommonDataShare {

namespace {

// A set code alone does not identify a row: one set holds a row for each type, so lookups need
// both values.
const QString setKey = QStringLiteral("Code;Type");

// What differs between the address copy and the phone copy; the copying itself is shared. The
// routine name only completes the error text.
struct CopyKind
{
    const char *routine;
    QStringList values; // always copied
};

const CopyKind addressCopy{"DuplicateAddress",
                           {QStringLiteral("Street1"), QStringLiteral("Street2"), QStringLiteral("Suburb"),
                            QStringLiteral("State"), QStringLiteral("PostCode"), QStringLiteral("Country"),
                            QStringLiteral("AddressMemo")}};
const CopyKind phoneCopy{"DuplicatePhone",
                         {QStringLiteral("CountryCode"), QStringLiteral("AreaCode"), QStringLiteral("Number"),
                          QStringLiteral("PhoneMemo")}};

// Source and destination are rows of the same table, so the source values are read out in full
// before the cursor is placed on the destination. An existing destination row is overwritten,
// otherwise one is appended.
void copyWithin(Engine::Table &table, const CopyKind &kind, qint64 sourceCode, int sourceType, qint64 destinationCode,
                int destinationType, bool copyNotes)
{
    QStringList fields = kind.values;
    if (copyNotes)
        fields << QStringLiteral("Notes");
    // The values come back in the order of the joined field names; the loop below pairs them by
    // index, so both must use this same list.
    const QVariantList values = table.lookup(setKey, {sourceCode, sourceType}, fields.join(QLatin1Char(';')));
    if (values.isEmpty())
        return; // nothing to copy: the destination keeps what it has

    if (table.locate(setKey, {destinationCode, destinationType})) {
        if (!table.isEditing())
            table.edit();
    } else {
        table.append();
        table.fieldByName(QStringLiteral("Code"))->setAsInteger(destinationCode);
        table.fieldByName(QStringLiteral("Type"))->setAsInteger(destinationType);
        // Set on added rows only; an existing destination row keeps its flag.
        table.fieldByName(QStringLiteral("ParentFlag"))->setAsBoolean(true);
    }
    // Blank source values are written too, a null one as an empty string, so the copy is not a
    // merge with the destination's earlier values.
    for (int i = 0; i < fields.size(); ++i)
        table.fieldByName(fields.at(i))->setAsString(values.at(i).toString());
    table.post();
}

// Wraps copyWithin with the error handling of both public copies. The edit is cancelled before
// silent is looked at, so neither outcome leaves a half-filled row pending in the table.
void duplicate(Engine::Table &table, const CopyKind &kind, qint64 sourceCode, int sourceType, qint64 destinationCode,
               int destinationType, bool copyNotes, bool silent)
{
    try {
        copyWithin(table, kind, sourceCode, sourceType, destinationCode, destinationType, copyNotes);
    } catch (const std::exception &error) {
        if (table.isEditing())
            table.cancel();
        if (silent)
            return;
        const auto *engineError = dynamic_cast<const Engine::EngineError *>(&error);
        // For a phone copy the text is "(PRG) CommonDataShare.DuplicatePhone", two carriage
        // returns and then the cause.
        TovrinCommonShare::RaiseShareError(QStringLiteral("(PRG) CommonDataShare.") + QLatin1String(kind.routine)
                                           + QStringLiteral("\r\r")
                                           + (engineError ? engineError->message() : QString::fromUtf8(error.what())));
    }
}

struct FlatField
{
    int type;
    const char *field;
};

const FlatField addressFields[] = {
    {BusinessAddress, "AddressBusiness"},
    {HomeAddress, "AddressHome"},
    {PhysicalAddress, "AddressPhysical"},
    {PostalAddress, "AddressPostal"},
};

const FlatField phoneFields[] = {
    {BusinessPhone, "PhoneBusiness"},
    {HomePhone, "PhoneHome"},
    {MobilePhone, "PhoneMobile"},
    {SwitchPhone, "PhoneSwitch"},
    {FaxPhone, "PhoneFax"},
};

// Searches one of the two tables above by type: 107 in phoneFields gives "PhoneMobile", while 100,
// an address type, gives nullptr there. Callers must test for nullptr before using the name.
template<size_t N>
const char *flatFieldOf(const FlatField (&table)[N], int type)
{
    for (const FlatField &entry : table)
        if (entry.type == type)
            return entry.field;
    return nullptr;
}

// An edit already under way is continued, so the address and phone assignments can fill several
// flat fields before the caller posts once.
void assignFlat(Engine::DataSet &record, const char *field, const QString &text)
{
    if (!record.isEditing())
        record.edit();
    record.fieldByName(QLatin1String(field))->setAsString(text);
}

struct StateName
{
    const char *name;
    const char *abbreviation;
};

const StateName states[] = {
    {"Victoria", "VIC"},
    {"New South Wales", "NSW"},
    {"Queensland", "QLD"},
    {"Tasmania", "TAS"},
    {"Western Australia", "WA"},
    {"South Australia", "SA"},
    {"Northern Territory", "NT"},
    {"Australian Capital Territory", "ACT"},
};

} // namespace

void DuplicateAddress(Engine::Table &address, qint64 sourceCode, int sourceType, qint64 destinationCode,
                      int destinationType, bool copyNotes, bool silent)
{
    duplicate(address, addressCopy, sourceCode, sourceType, destinationCode, destinationType, copyNotes, silent);
}

void DuplicatePhone(Engine::Table &phone, qint64 sourceCode, int sourceType, qint64 destinationCode,
                    int destinationType, bool copyNotes, bool silent)
{
    duplicate(phone, phoneCopy, sourceCode, sourceType, destinationCode, destinationType, copyNotes, silent);
}

const QStringList &AddressCopyFields()
{
    return addressCopy.values;
}

const QStringList &PhoneCopyFields()
{
    return phoneCopy.values;
}

// The current row supplies only the type; the values come from the set passed in. With the cursor
// on a row of type 101 and addressCode 57, the row (57, 101) is read and AddressHome is written.
void AssignAddressFields(Engine::DataSet &record, Engine::DataSet &address, qint64 addressCode)
{
    const int type = int(address.fieldByName(QStringLiteral("Type"))->asInteger());
    const char *field = flatFieldOf(addressFields, type);
    if (!field)
        return;
    const QVariantList values =
        address.lookup(setKey, {addressCode, type}, QStringLiteral("Street1;Street2;Suburb;State;PostCode;Country"));
    // An empty lookup still writes, so text from a former address does not stay in the record.
    assignFlat(record, field,
               values.isEmpty() ? QString() : TovrinCommonShare::ShareAddressArrayToString(QStringLiteral("Single"), values));
}

void AssignPhoneFields(Engine::DataSet &record, Engine::DataSet &phone, qint64 phoneCode)
{
    const int type = int(phone.fieldByName(QStringLiteral("Type"))->asInteger());
    const char *field = flatFieldOf(phoneFields, type);
    if (!field)
        return;
    // The formatter gets the values by position, so this field order is part of the call.
    const QVariantList values = phone.lookup(setKey, {phoneCode, type}, QStringLiteral("CountryCode;AreaCode;Number"));
    assignFlat(record, field, values.isEmpty() ? QString() : TovrinCommonShare::SharePhoneArrayToString(values));
}

// An abbreviation passed in comes back as it is, so applying this twice does no harm; "victoria"
// in lower case is also returned unchanged.
QString StateAbbreviation(const QString &stateName)
{
    for (const StateName &state : states)
        if (stateName == QLatin1String(state.name))
            return QLatin1String(state.abbreviation);
    return stateName;
}

} // namespace CommonDataShare
