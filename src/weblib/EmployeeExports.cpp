/*
 * Reads, changes and creates staff records for callers that speak in name~value pairs. One table
 * maps a web name to a staff column or to a part of the contact's address or phone, for reading
 * and writing alike. Plain columns go straight into the current staff row, while home address and
 * phone parts are gathered and saved after that row is posted. Updates and creations each run in
 * one transaction that lasts only if committed. The helpers share the cursors in dm, so the staff
 * row must stay current from locating to saving.
 */
#include "EmployeeExports.h"

#include "FieldText.h"
#include "TDMDLL.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/TransactionScope.h"
#include "shared/CommonDataShare.h"
#include "shared/DataSetShare.h"
#include "shared/KeyCounters.h"
#include "shared/TtvnDBISAMTable.h"
#include "shared/custom/NewEmployee.h"

#include <QStringList>

namespace EmployeeExports {

namespace {

// One row of the translation between the web front end and the staff record. A staff field
// starting with '*' is a part of the employee contact's address or phone. Each row is gated by
// its own payroll name; the street rows cross over on purpose.
struct Translation
{
    const char *webName;
    const char *staffField;
    // Consulted only when writing; EmployeeGetData reads a row whatever its gate.
    const char *gate;
};

// The order here is also the order of the pairs EmployeeGetData returns. If its gate lets it
// through, empHomeStreet is stored in Street2 of the home address; reading takes it from Street2
// again, so the caller never sees the crossing.
const Translation Translations[] = {
    {"User", "User", "User"},
    {"hrCode", "Code", ""},
    {"netCode", "LinkingKey", "EmployeeID"},
    {"empPayId", "PayrollKey", "Number"},
    {"empTitle", "Title", "Title"},
    {"empGivenName", "FirstName", "GivenName"},
    {"empOtherNames", "OtherNames", "MiddleName"},
    {"empSurname", "Surname", "Surname"},
    {"empGender", "Sex", "Gender"},
    {"empHomeStreet", "*HomeStreet2", "ResidentialStreet1"},
    {"empHomeStreet2", "*HomeStreet1", "ResidentialStreet2"},
    {"empHomeSuburb", "*HomeSuburb", "ResidentialSuburb"},
    {"empHomeState", "*HomeState", "ResidentialState"},
    {"empHomePostcode", "*HomePostcode", "ResidentialPostcode"},
    {"empPostalStreet", "*PostalStreet2", ""},
    {"empPostalStreet2", "*PostalStreet1", ""},
    {"empPostalSuburb", "*PostalSuburb", ""},
    {"empPostalState", "*PostalState", ""},
    {"empPostalPostcode", "*PostalPostcode", ""},
    {"empHomePhone", "*HomePhone", "Telephone"},
    {"empMobilePhone", "*MobilePhone", "Mobile"},
    {"empEmail", "EmailAddress", "EmailAddress"},
    {"empBirthDate", "BirthDate", "BirthDate"},
    {"empTermDate", "TerminateDate", "DateResigned"},
    {"empTFN", "payTFN", "TaxFileNumber"},
    {"empHireDate", "HireDate", "DateCommenced"},
    {"rateHourly", "RemHourlyRate", "HourlyRate"},
    {"rateHrsPerWeek", "RemHoursWorked", "HrsPerWeek"},
    {"rateAnnualSalary", "RemAvgEarn", "AnnualSalary"},
    {"rateName", "RemAward", "RemAward"},
    {"empAustRes", "payAustralianResident", "payAustralianResident"},
    {"sprName", "sprFundName", "sprFundName"},
    {"sprProvider", "sprProvider", "sprProvider"},
    {"bnkAcctUsed1", "payBankActive1", "payBankActive1"},
    {"bnkBSB1", "payBankBSB1", "payBankBSB1"},
    {"bnkName1", "payBankName1", "payBankName1"},
    {"bnkAcctNbr1", "payBankAccountNbr1", "payBankAccountNbr1"},
    {"bnkAcctName1", "payBankAccountName1", "payBankAccountName1"},
    {"bnkAcctUsed2", "payBankActive2", "payBankActive2"},
    {"bnkBSB2", "payBankBSB2", "payBankBSB2"},
    {"bnkName2", "payBankName2", "payBankName2"},
    {"bnkAcctNbr2", "payBankAccountNbr2", "payBankAccountNbr2"},
    {"bnkAcctName2", "payBankAccountName2", "payBankAccountName2"},
    {"bnkAcctUsed3", "payBankActive3", "payBankActive3"},
    {"bnkBSB3", "payBankBSB3", "payBankBSB3"},
    {"bnkName3", "payBankName3", "payBankName3"},
    {"bnkAcctNbr3", "payBankAccountNbr3", "payBankAccountNbr3"},
    {"bnkAcctName3", "payBankAccountName3", "payBankAccountName3"},
};

// These four are values of the Type column, which tells apart the rows sharing one set Code in
// TcomAddress or TcomPhone.
constexpr qint64 HomeAddress = 101;
constexpr qint64 PostalAddress = 111;
constexpr qint64 HomePhone = 106;
constexpr qint64 MobilePhone = 107;

const QString Staff = QStringLiteral("TStaff");

const Translation *translation(const QString &webName)
{
    for (const Translation &row : Translations) {
        if (webName == QLatin1String(row.webName))
            return &row;
    }
    return nullptr;
}

// The pairs as name and value, empty words skipped; a value holding the '~' separator is refused.
QList<QPair<QString, QString>> parsePairs(const QString &pairs)
{
    QList<QPair<QString, QString>> result;
    for (const QString &word : pairs.split(QLatin1Char('^'), Qt::SkipEmptyParts)) {
        // The first tilde splits the word: "empSurname~Smith^empGender" gives Smith for empSurname
        // and an empty value for empGender. In "a~b~c" the value would be "b~c", which is refused.
        const int tilde = word.indexOf(QLatin1Char('~'));
        const QString name = tilde < 0 ? word : word.left(tilde);
        const QString value = tilde < 0 ? QString() : word.mid(tilde + 1);
        if (value.contains(QLatin1Char('~')))
            throw Engine::ConversionError(QStringLiteral("The value of \"%1\" holds the separator '~'").arg(name));
        result.append({name, value});
    }
    return result;
}

// The employee the netCode pair names, made current; the pair must name it exactly.
bool LocateStaffByPair(TDMDLL &dm, const QString &webName, const QString &pairs)
{
    const Translation *row = translation(webName);
    if (!row)
        return false;
    // The whole string is parsed before the search, so a malformed pair anywhere in it throws even
    // when the wanted pair is well formed.
    for (const auto &[name, value] : parsePairs(pairs)) {
        // The first pair of that name decides, whatever its case. An empty value counts as not
        // found, just like a missing pair, so EmployeeUpdate answers "-1" while EmployeeNew goes
        // on to create.
        if (name.compare(webName, Qt::CaseInsensitive) == 0)
            return !value.isEmpty() && dm.LocateStaff(QLatin1String(row->staffField), value);
    }
    return false;
}

// The contact, address and phone cursors are refreshed once per export (refreshContactSets), not
// once per field read.
void openIfClosed(Engine::DataSet &dataSet)
{
    if (!dataSet.isActive())
        dataSet.open();
}

void refreshContactSets(TDMDLL &dm)
{
    for (const char *name : {"TcomContact", "TcomAddress", "TcomPhone"})
        TovrinCommonShare::OpenOrRefresh(dm.dataSet(QLatin1String(name)));
}

// Moves the shared contact cursor to the contact and reads one column there. When there is no such
// contact the result is invalid, and the callers then read or write no address or phone.
QVariant contactValue(TDMDLL &dm, qint64 contactCode, const QString &field)
{
    Engine::DataSet &contacts = dm.dataSet(QStringLiteral("TcomContact"));
    openIfClosed(contacts);
    if (!contacts.locate(QStringLiteral("Code"), QVariant(contactCode)))
        return {};
    return contacts.fieldValue(field);
}

// Goes from the contact to its address set, then to the set's row of the given type; if either is
// not found the text is empty.
QString GetAddressField(TDMDLL &dm, qint64 contactCode, qint64 type, const QString &field)
{
    const QVariant set = contactValue(dm, contactCode, QStringLiteral("AddressCode"));
    if (!set.isValid())
        return {};
    Engine::DataSet &addresses = dm.dataSet(QStringLiteral("TcomAddress"));
    openIfClosed(addresses);
    if (!addresses.locate(QStringLiteral("Code;Type"), {set, type}))
        return {};
    // Translations spells the part Postcode but the column is PostCode; SaveAddress makes the same
    // change.
    const QString name = field == QLatin1String("Postcode") ? QStringLiteral("PostCode") : field;
    return addresses.fieldValue(name).toString();
}

QString GetPhone(TDMDLL &dm, qint64 contactCode, qint64 type)
{
    const QVariant set = contactValue(dm, contactCode, QStringLiteral("PhoneCode"));
    if (!set.isValid())
        return {};
    Engine::DataSet &phones = dm.dataSet(QStringLiteral("TcomPhone"));
    openIfClosed(phones);
    if (!phones.locate(QStringLiteral("Code;Type"), {set, type}))
        return {};
    return phones.fieldValue(QStringLiteral("PhoneMemo")).toString();
}

// Reads from the current staff row, so the employee must be located first. User has no stored
// value here and comes back empty, as does a column the staff table lacks.
QString GetEmployeeValue(TDMDLL &dm, const QString &staffField)
{
    Engine::DataSet &staff = dm.dataSet(Staff);
    if (staffField == QLatin1String("User"))
        return {};
    if (!staffField.startsWith(QLatin1Char('*'))) {
        const Engine::Field *field = staff.findField(staffField);
        return field ? FieldText::valueText(*field) : QString();
    }
    const qint64 contact = staff.fieldValue(QStringLiteral("ContactCode")).toLongLong();
    const QString part = staffField.mid(1);
    // The phones are tested first because HomePhone also starts with Home and would otherwise be
    // looked up as an address column.
    if (part == QLatin1String("HomePhone"))
        return GetPhone(dm, contact, HomePhone);
    if (part == QLatin1String("MobilePhone"))
        return GetPhone(dm, contact, MobilePhone);
    // Cutting off the 4 letters of Home, or the 6 of Postal below, leaves the address column:
    // HomeSuburb and PostalSuburb both become Suburb.
    if (part.startsWith(QLatin1String("Home")))
        return GetAddressField(dm, contact, HomeAddress, part.mid(4));
    return GetAddressField(dm, contact, PostalAddress, part.mid(6));
}

// The address and phone parts given, written after the staff row is posted.
struct ContactParts
{
    QMap<QString, QString> home; // Street1, Street2, Suburb, State, Postcode
    // Keyed by phone type, 106 or 107; as with home, a repeated pair replaces the earlier one.
    QMap<qint64, QString> phones;
};

// Starts an edit only when none is pending, so several pairs can fill one row before a single
// post.
void editStaff(Engine::DataSet &staff)
{
    if (!staff.isEditing())
        staff.edit();
}

void ApplyEmployeePair(TDMDLL &dm, const QString &webName, const QString &value, ContactParts &parts)
{
    if (webName == QLatin1String("User"))
        return;
    const Translation *row = translation(webName);
    // The gate comes before the mapping test. A name absent from Translations is asked about with
    // an empty gate: if that is refused the pair is dropped silently, otherwise the next test
    // throws.
    if (!dm.IsPayrollField(row ? QLatin1String(row->gate) : QString()))
        return;
    if (!row || !*row->staffField)
        throw Engine::EngineError(QStringLiteral("Field \"%1\" cannot be mapped").arg(webName));
    const QString staffField = QLatin1String(row->staffField);
    Engine::DataSet &staff = dm.dataSet(Staff);
    if (!staffField.startsWith(QLatin1Char('*'))) {
        // A column the staff table lacks is skipped without an error.
        if (Engine::Field *field = staff.findField(staffField)) {
            editStaff(staff);
            FieldText::AssignFieldText(*field, value);
        }
        return;
    }
    const QString part = staffField.mid(1).trimmed();
    if (part == QLatin1String("HomePhone"))
        parts.phones.insert(HomePhone, value);
    else if (part == QLatin1String("MobilePhone"))
        parts.phones.insert(MobilePhone, value);
    else if (part.startsWith(QLatin1String("Home")))
        parts.home.insert(part.mid(4), value);
}

// Edits the set's row of that type, or appends one.
void editSetRow(Engine::DataSet &rows, const QVariant &set, qint64 type)
{
    // Refreshed first, so that the search works on current rows before deciding to append. The row
    // is left unposted either way: the caller fills it and posts.
    TovrinCommonShare::OpenOrRefresh(rows);
    if (rows.locate(QStringLiteral("Code;Type"), {set, type})) {
        rows.edit();
        return;
    }
    rows.append();
    // Both key columns must be set, or a later search on Code and Type would not find the new row.
    rows.fieldByName(QStringLiteral("Code"))->setValue(set);
    rows.fieldByName(QStringLiteral("Type"))->setValue(type);
    if (Engine::Field *parent = rows.findField(QStringLiteral("ParentFlag")))
        parent->setValue(true);
}

// Failures propagate: the export rolls the whole change back.
void SaveAddress(TDMDLL &dm, qint64 contactCode, qint64 type, const QMap<QString, QString> &parts)
{
    const QVariant set = contactValue(dm, contactCode, QStringLiteral("AddressCode"));
    if (!set.isValid())
        return;
    Engine::DataSet &addresses = dm.dataSet(QStringLiteral("TcomAddress"));
    editSetRow(addresses, set, type);
    try {
        // Only the parts that were given are written; on an existing row the others keep their
        // values.
        for (auto part = parts.begin(); part != parts.end(); ++part) {
            const QString name = part.key() == QLatin1String("Postcode") ? QStringLiteral("PostCode") : part.key();
            addresses.fieldByName(name)->setValue(part.value());
        }
        addresses.post();
    } catch (...) {
        // The cursor is shared, so a half-filled row must not stay pending while the error travels
        // on.
        TDMDLL::CancelPendingEdit(addresses);
        throw;
    }
}

void SavePhone(TDMDLL &dm, qint64 contactCode, qint64 type, const QString &number)
{
    const QVariant set = contactValue(dm, contactCode, QStringLiteral("PhoneCode"));
    if (!set.isValid())
        return;
    Engine::DataSet &phones = dm.dataSet(QStringLiteral("TcomPhone"));
    editSetRow(phones, set, type);
    try {
        phones.fieldByName(QStringLiteral("Number"))->setValue(number);
        phones.fieldByName(QStringLiteral("PhoneMemo"))->setValue(number);
        phones.post();
    } catch (...) {
        TDMDLL::CancelPendingEdit(phones);
        throw;
    }
    // The staff row keeps its own copy of the number, so it is edited and posted once more for
    // each phone.
    Engine::DataSet &staff = dm.dataSet(Staff);
    editStaff(staff);
    staff.fieldByName(type == HomePhone ? QStringLiteral("PhoneHome") : QStringLiteral("PhoneMobile"))->setValue(number);
    staff.post();
}

// Needs the staff row current and posted, since its ContactCode leads to the contact. Phones are
// saved one by one in ascending type, the address once for all its parts.
void saveContactParts(TDMDLL &dm, const ContactParts &parts)
{
    const qint64 contact = dm.dataSet(Staff).fieldValue(QStringLiteral("ContactCode")).toLongLong();
    for (auto phone = parts.phones.begin(); phone != parts.phones.end(); ++phone)
        SavePhone(dm, contact, phone.key(), phone.value());
    if (!parts.home.isEmpty())
        SaveAddress(dm, contact, HomeAddress, parts.home);
}

const char *const UpdateTables[] = {"FcomCompanyWork", "FContactLookup", "TcomTableCode", "TcomAddress", "TcomPhone",
                                    "TcomContact", "FPositionWork", "FPositionStaffWork", "TLocation"};

void openTables(TDMDLL &dm, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        TovrinCommonShare::OpenOrRefresh(dm.dataSet(QLatin1String(name)));
}

} // namespace

// The staff row is still pending when the code is handed back; the caller has to post or cancel
// it.
qint64 NewEmployee(TDMDLL &dm)
{
    openTables(dm, {"TcomTableCode", "TStaff", "TcomContact", "FcomCompanyWork"});
    const qint64 code = dm.nextKey(301, QStringLiteral("Staff.DAT"));
    const CommonDataShare::ContactCursors cursors = dm.contactCursors();
    Engine::DataSet &staff = dm.dataSet(Staff);
    CustomShare::StaffNewEntryShare(QString(), code, dm.companyCode(), staff, cursors, false, false);
    // Without a pending insert, going on would let the caller's pairs change whatever staff row
    // happens to be current.
    if (staff.state() != Engine::DataSetState::Insert)
        throw Engine::EngineError(QStringLiteral("Cannot create the employee's contact"));
    return code;
}

// Returns the Translations rows as name~value pairs. In place of data it returns a message when
// there is no connection, "-1" when netCode names nobody and "-2" on an exception.
QString EmployeeGetData(TDMDLL &dm, const QString &pairs)
{
    if (!dm.connected())
        return QStringLiteral("Cannot connect to DB");
    try {
        if (!LocateStaffByPair(dm, QStringLiteral("netCode"), pairs))
            return QStringLiteral("-1");
        refreshContactSets(dm);
        QStringList out;
        for (const Translation &row : Translations)
            out << QLatin1String(row.webName) + QLatin1Char('~') + GetEmployeeValue(dm, QLatin1String(row.staffField));
        return out.join(QLatin1Char('^'));
    } catch (const std::exception &) {
        return QStringLiteral("-2");
    }
}

// Returns "1" on success, "-2" without a connection, "-1" when the employee is not found, and
// otherwise the error's text.
QString EmployeeUpdate(TDMDLL &dm, const QString &pairs)
{
    if (!dm.connected())
        return QStringLiteral("-2");
    Engine::DataSet &staff = dm.dataSet(Staff);
    try {
        for (const char *name : UpdateTables)
            TovrinCommonShare::OpenOrRefresh(dm.dataSet(QLatin1String(name)));
        // The lookup comes before the transaction, so an unknown employee ends the call with
        // nothing to undo.
        if (!LocateStaffByPair(dm, QStringLiteral("netCode"), pairs))
            return QStringLiteral("-1");
        Engine::TransactionScope unit(dm.database(), {&staff, &dm.dataSet(QStringLiteral("TcomAddress")),
                                                      &dm.dataSet(QStringLiteral("TcomPhone"))});
        ContactParts parts;
        staff.edit();
        for (const auto &[name, value] : parsePairs(pairs))
            ApplyEmployeePair(dm, name, value, parts);
        if (staff.isEditing())
            staff.post();
        // Still inside the transaction: if a phone or address fails, the staff row posted above is
        // rolled back too.
        saveContactParts(dm, parts);
        unit.commit();
        return QStringLiteral("1");
    } catch (const std::exception &error) {
        // An exception destroys unit before this handler runs, so the rollback comes first and the
        // pending staff edit is dropped after it.
        TDMDLL::CancelPendingEdit(staff);
        return QString::fromUtf8(error.what());
    }
}

// Returns the new employee's code on success, "-1" both without a connection and when netCode
// already names someone, and otherwise the error's text.
QString EmployeeNew(TDMDLL &dm, const QString &pairs)
{
    if (!dm.connected())
        return QStringLiteral("-1");
    Engine::DataSet &staff = dm.dataSet(Staff);
    try {
        if (LocateStaffByPair(dm, QStringLiteral("netCode"), pairs))
            return QStringLiteral("-1");
        // The contact table takes part here, unlike in EmployeeUpdate, because a new employee also
        // gets a new contact.
        Engine::TransactionScope unit(dm.database(), {&staff, &dm.table(QStringLiteral("TcomContact")),
                                                      &dm.dataSet(QStringLiteral("TcomAddress")),
                                                      &dm.dataSet(QStringLiteral("TcomPhone"))});
        const qint64 code = NewEmployee(dm);
        ContactParts parts;
        for (const auto &[name, value] : parsePairs(pairs))
            ApplyEmployeePair(dm, name, value, parts);
        staff.post();
        saveContactParts(dm, parts);
        unit.commit();
        return QString::number(code);
    } catch (const std::exception &error) {
        TDMDLL::CancelPendingEdit(staff);
        return QString::fromUtf8(error.what());
    }
}

// Lists LinkingKey~Code for the staff rows, joined by '^'. The result is empty without a
// connection, after an exception and for an empty table alike.
QString RetrieveKeys(TDMDLL &dm)
{
    if (!dm.connected())
        return {};
    try {
        Engine::DataSet &staff = dm.dataSet(Staff);
        TovrinCommonShare::OpenOrRefresh(staff);
        QStringList out;
        const QList<QVariantList> rows = staff.columnValues({staff.fieldByName(QStringLiteral("LinkingKey")),
                                                             staff.fieldByName(QStringLiteral("Code"))});
        for (const QVariantList &row : rows)
            out << row.value(0).toString() + QLatin1Char('~') + row.value(1).toString();
        return out.join(QLatin1Char('^'));
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace EmployeeExports
