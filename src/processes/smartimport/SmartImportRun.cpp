/*
 * Writes selected rows of the work table into the staff records and the contact, address, phone,
 * emergency and company records that go with them. UpdateHREmps() counts the payroll keys in use,
 * then takes one row at a time: a Row copies the columns, and a RowWriter finds or creates the
 * employee and writes inside one unit of work, throwing Refused when the row cannot be written.
 * The helpers read codes from the staff and contacts cursors, so these must rest on the row's
 * employee between steps. Partner links by key come last, when the new employees exist.
 */
#include "SmartImportRun.h"

#include "ImportFlag.h"
#include "ImportReader.h"
#include "PayrollKeys.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "platform/ScopedValue.h"

#include <QHash>
#include <QSet>

namespace SmartImportRun {

namespace {

constexpr qint64 HomeAddress = 101;
// Type values that pick one row out of a set: a contact's home and mobile phone share its
// PhoneCode and differ in these.
constexpr qint64 HomePhone = 106;
constexpr qint64 MobilePhone = 107;
constexpr qint64 EmergencyContactType = 1054;
constexpr int ConsiderationSlots = 3;
constexpr int NotWrittenTag = 9;

// Endings of the work table's column names and also field names of the address dataset: "Suburb"
// pairs "@AddressHomeSuburb" with Suburb. Street1 is not among them, so copyAddress() leaves it
// alone.
const char *const addressParts[] = {"Street2", "Suburb", "State", "PostCode", "Country"};
const char *const phoneParts[] = {"CountryCode", "AreaCode", "Number"};

// A row that cannot be written: its reason goes into the run's list.
struct Refused
{
    QString reason;
};

// One selected row of the work table, read once: its columns by name (any case), and which of
// them hold a value the file could not give.
class Row
{
public:
    Row(Engine::DataSet &table)
        : m_failed(ImportReader::failedColumns(table))
    {
        for (int i = 0; i < table.fieldCount(); ++i) {
            const Engine::Field *field = table.field(i);
            if (field->tag() == NotWrittenTag)
                continue;
            m_names.append(field->fieldName());
            m_values.insert(field->fieldName().toLower(), field->value());
        }
        m_line = table.fieldByName(QLatin1String(ImportReader::LineColumn))->asInteger();
    }
    // The columns after "Action", in order.
    QStringList columns() const { return m_names.mid(1); }
    bool has(const QString &name) const { return m_values.contains(name.toLower()); }
    // False both for a column the definition lacks and for a value that could not be read, so the
    // stored value is left alone in either case.
    bool readable(const QString &name) const { return has(name) && !m_failed.contains(name); }
    QVariant value(const QString &name) const { return m_values.value(name.toLower()); }
    QString text(const QString &name) const { return value(name).toString().trimmed(); }
    qint64 line() const { return m_line; }
    int unread() const { return int(m_failed.size()); }

private:
    QStringList m_names;
    QHash<QString, QVariant> m_values;
    QSet<QString> m_failed;
    qint64 m_line = 0;
};

Engine::Field *field(Engine::DataSet &dataSet, const char *name)
{
    return dataSet.fieldByName(QLatin1String(name));
}

qint64 integer(Engine::DataSet &dataSet, const char *name)
{
    return field(dataSet, name)->asInteger();
}

void setCode(Engine::DataSet &dataSet, const char *name, qint64 code)
{
    // Only a positive code is stored; zero, which the lookups return for nothing found, clears the
    // field instead of storing 0.
    if (code > 0)
        field(dataSet, name)->setAsInteger(code);
    else
        field(dataSet, name)->clear();
}

void editIfBrowsing(Engine::DataSet &dataSet)
{
    if (!dataSet.isEditing())
        dataSet.edit();
}

void postIfEditing(Engine::DataSet &dataSet)
{
    if (dataSet.isEditing())
        dataSet.post();
}

qint64 codeByDescription(Engine::DataSet &list, const QString &description)
{
    // 0 means no code: an empty description is not looked up, and one the list does not hold gives
    // the same, which setCode() turns into a cleared field.
    if (description.isEmpty())
        return 0;
    const QVariantList found = list.lookup(QStringLiteral("DescriptionLong"), {description}, QStringLiteral("Code"));
    return found.isEmpty() ? 0 : found.first().toLongLong();
}

// "Surname,First,Title" as the contact routine reads it, from the row's name columns.
QString contactName(const Row &row)
{
    QString name = QStringLiteral(" ");
    // A combined name goes before the separate columns. "Smith,John,Lee" with title "Mr" gives "
    // Smith, John,Mr"; the third part is used by writeColumns(), not here. With fewer parts
    // value() yields empty text.
    if (row.has(QStringLiteral("@CombinedNames"))) {
        const QStringList parts = row.value(QStringLiteral("@CombinedNames")).toString().split(QLatin1Char(','));
        name += parts.value(0).trimmed() + QStringLiteral(", ") + parts.value(1).trimmed();
    } else {
        name += row.text(QStringLiteral("Surname")) + QLatin1Char(',') + row.text(QStringLiteral("FirstName"));
    }
    return name + QLatin1Char(',') + row.text(QStringLiteral("Title"));
}

// Writes one row within one unit of work. It keeps references to the services and the row, so it
// must not outlive either, and it assumes that nobody else moves the staff and contacts cursors
// while it runs.
class RowWriter
{
public:
    RowWriter(Services &services, const Row &row, qint64 companyCode)
        : s(services)
        , row(row)
        , company(companyCode)
    {
    }

    // Finds the employee holding the key (empty: none does) or creates one, and writes the row;
    // true when the employee was new.
    bool write(const QString &heldKey)
    {
        bool created = false;
        // An empty key goes straight to a new employee. A found one is put in edit here and a
        // created one is left in insert by createEmployee(), so the steps below can set staff
        // fields either way.
        if (!heldKey.isEmpty() && findEmployee(heldKey)) {
            s.staff.edit();
        } else {
            createEmployee();
            created = true;
        }
        // Puts the contacts cursor on the employee's own contact, from which editSet() reads the
        // address and phone codes. A contact of another type is refused before its address or
        // phones can be overwritten.
        if (!s.contacts.locate(QStringLiteral("Code"), QVariant(integer(s.staff, "ContactCode")))
            || field(s.contacts, "Type")->asString() != QLatin1String("HRStaff"))
            throw Refused{QStringLiteral("the employee's contact was not found")};
        writeColumns();
        writePartnerOrEmergency();
        postIfEditing(s.staff);
        postIfEditing(s.contacts);
        return created;
    }

    bool findEmployee(const QString &payrollKey)
    {
        return s.staff.locate(QStringLiteral("PayrollKey;CompanyCode"), {payrollKey, company});
    }

private:
    void createEmployee()
    {
        const qint64 code = s.nextStaffCode ? s.nextStaffCode() : 0;
        if (code <= 0)
            throw Refused{QStringLiteral("no new employee code could be drawn")};
        bool made = false;
        {
            // The work cursor's own new-record step would make a second contact.
            ScopedValue<Engine::DataSet::Event> detached(s.staff.onNewRecord, {});
            made = s.addNewEmployee(contactName(row), code, company);
        }
        // The routine must leave the new staff row unposted, because writeColumns() goes on
        // filling it.
        if (!made || s.staff.state() != Engine::DataSetState::Insert)
            throw Refused{QStringLiteral("the employee could not be added")};
    }

    void writeColumns()
    {
        // One flag per group, as copyAddress() and copyPhone() gather their parts from the row
        // themselves. With "@AddressHomeSuburb" and "@AddressHomeState" both readable, the first
        // one writes both and the second is passed over.
        bool address = false, homePhone = false, mobilePhone = false;
        for (const QString &name : row.columns()) {
            // An unreadable value is passed over before any flag is set, so another readable part
            // of the group still starts the copy.
            if (!row.readable(name))
                continue;
            // A plain name is a staff field and takes the value as it is; names with "@" need
            // work. Those that match no branch, such as "@PartnerSurname", are not written here.
            if (!name.startsWith(QLatin1Char('@'))) {
                s.staff.fieldByName(name)->setValue(row.value(name));
            } else if (name.mid(1, 11) == QLatin1String("AddressHome")) {
                if (!std::exchange(address, true))
                    s.staff.fieldByName(QStringLiteral("AddressHome"))->setAsString(copyAddress());
            } else if (name.mid(1, 9) == QLatin1String("PhoneHome")) {
                // Nine letters after the "@" are compared, so "@EmergencyPhoneHomeNumber" yields
                // "Emergency" and does not land here.
                if (!std::exchange(homePhone, true))
                    s.staff.fieldByName(QStringLiteral("PhoneHome"))->setAsString(copyPhone(HomePhone));
            } else if (name == QLatin1String("@CombinedNames")) {
                const QStringList parts = row.value(name).toString().split(QLatin1Char(','));
                field(s.staff, "Surname")->setAsString(parts.value(0).trimmed());
                field(s.staff, "FirstName")->setAsString(parts.value(1).trimmed());
                field(s.staff, "OtherNames")->setAsString(parts.value(2).trimmed());
            } else if (name.startsWith(QLatin1String("@PhoneMobile"))) {
                if (!std::exchange(mobilePhone, true))
                    s.staff.fieldByName(QStringLiteral("PhoneMobile"))->setAsString(copyPhone(MobilePhone));
            } else if (name.startsWith(QLatin1String("@ConsiderationType"))) {
                // The last character is the slot: "@ConsiderationType2" gives 2. A name ending in
                // a letter gives 0, which writeConsideration() ignores.
                writeConsideration(name.right(1).toInt());
            } else if (name.contains(QLatin1String("RemHrsWorkedTypeDesc"))) {
                setCode(s.staff, "RemHrsWorkedType", codeByDescription(s.hoursUnits, row.text(name)));
            } else if (name.contains(QLatin1String("@sprProviderName"))) {
                setCode(s.staff, "sprProvider", providerCode(row.text(name)));
            }
        }
    }

    // The contact's set of the type, made when missing (belonging to its set), in edit.
    void editSet(Engine::DataSet &sets, const char *setField, qint64 type)
    {
        // The row is known by code and type together, since rows of several types can share one
        // code. A new row is posted and then opened again, so the caller gets a stored row in edit
        // in both cases and must post it.
        const qint64 setCode = integer(s.contacts, setField);
        if (!sets.locate(QStringLiteral("Code;Type"), {setCode, type})) {
            sets.append();
            field(sets, "Code")->setAsInteger(setCode);
            field(sets, "Type")->setAsInteger(type);
            field(sets, "ParentFlag")->setAsBoolean(true);
            sets.post();
        }
        sets.edit();
    }

    // CopyAddressCommon: the parts the row has a column for; the others stay as they are.
    QString copyAddress()
    {
        Engine::DataSet &address = s.addresses;
        editSet(address, "AddressCode", HomeAddress);
        QStringList line;
        // Stores the row's values and builds the one-line text from what the fields hold
        // afterwards, so parts missing from the file still appear in it.
        for (const char *part : addressParts) {
            const QString column = QStringLiteral("@AddressHome") + QLatin1String(part);
            if (row.readable(column))
                field(address, part)->setAsString(row.value(column).toString());
            const QString stored = field(address, part)->asString().trimmed();
            if (!stored.isEmpty())
                line.append(stored);
        }
        const auto trimmed = [&](const char *name) { return field(address, name)->asString().trimmed(); };
        QString memo;
        // The memo parts its lines with carriage returns. With no Street1, Street2 "5 High St",
        // Suburb "Perth", State "WA", PostCode "6000" and no Country it becomes "5 High St\rPerth
        // WA 6000\r", while the text returned for the staff row is "5 High St, Perth, WA, 6000".
        if (!trimmed("Street1").isEmpty())
            memo = trimmed("Street1");
        if (!memo.isEmpty())
            memo += QLatin1Char('\r');
        memo += trimmed("Street2");
        if (!memo.isEmpty())
            memo += QLatin1Char('\r');
        memo += trimmed("Suburb") + QLatin1Char(' ') + trimmed("State") + QLatin1Char(' ') + trimmed("PostCode")
                + QLatin1Char('\r');
        if (!trimmed("Country").isEmpty())
            memo += trimmed("Country");
        field(address, "AddressMemo")->setAsString(memo);
        address.post();
        return line.join(QStringLiteral(", "));
    }

    static QString phoneMemo(Engine::DataSet &phone)
    {
        // Country 61, area 08 and number 5550100 give "+61 (08) 5550100"; an empty country or area
        // leaves out its sign or brackets too.
        const QString country = field(phone, "CountryCode")->asString().trimmed();
        const QString area = field(phone, "AreaCode")->asString().trimmed();
        QString memo;
        if (!country.isEmpty())
            memo += QLatin1Char('+') + country + QLatin1Char(' ');
        if (!area.isEmpty())
            memo += QLatin1Char('(') + area + QStringLiteral(") ");
        return memo + field(phone, "Number")->asString().trimmed();
    }

    // CopyPhoneCommon: the parts the row has a column for; the others stay as they are.
    QString copyPhone(qint64 type)
    {
        Engine::DataSet &phone = s.phones;
        editSet(phone, "PhoneCode", type);
        const QString prefix = type == HomePhone ? QStringLiteral("@PhoneHome") : QStringLiteral("@PhoneMobile");
        for (const char *part : phoneParts) {
            const QString column = prefix + QLatin1String(part);
            if (row.readable(column))
                field(phone, part)->setAsString(row.value(column).toString());
        }
        // Built from the stored fields after the update, so the text keeps a country or area code
        // the file did not give.
        const QString memo = phoneMemo(phone);
        field(phone, "PhoneMemo")->setAsString(memo);
        phone.post();
        return memo;
    }

    void writeConsideration(int slot)
    {
        if (slot < 1 || slot > ConsiderationSlots)
            return;
        const qint64 type = codeByDescription(s.considerationTypes, row.text(QStringLiteral("@ConsiderationType%1").arg(slot)));
        // Written even when no code was found, which clears the staff field; the consideration
        // record itself is then left as it is.
        setCode(s.staff, qPrintable(QStringLiteral("SetConsiderType%1").arg(slot)), type);
        if (type <= 0)
            return;
        const qint64 staffCode = integer(s.staff, "Code");
        if (!s.considerChangeRec(slot, staffCode, type))
            throw Refused{QStringLiteral("consideration %1 could not be written").arg(slot)};
        // The code relies on considerChangeRec() having left this cursor on the employee's record.
        // Slot 1 is element 0.
        Engine::DataSet &consideration = *s.considerations.at(size_t(slot - 1));
        const QString description = QStringLiteral("@ConsiderationDesc%1").arg(slot);
        if (row.readable(description)) {
            editIfBrowsing(consideration);
            field(consideration, "NotesPlain")->setAsString(row.value(description).toString());
            field(consideration, "Notes")->setAsString(row.value(description).toString());
        }
        postIfEditing(consideration);
    }

    qint64 providerCode(const QString &name)
    {
        if (name.isEmpty())
            return 0;
        const QVariantList found = s.companies.lookup(QStringLiteral("Name"), {name}, QStringLiteral("Code"));
        if (!found.isEmpty())
            return found.first().toLongLong();
        const qint64 code = s.newCompany(name);
        if (code <= 0)
            throw Refused{QStringLiteral("the super provider %1 could not be added").arg(name)};
        return code;
    }

    // The contact of the code made or renamed: an existing one is kept and given the names, unless
    // it is an employee's own (a partner linked by key), which is never renamed.
    qint64 contactFor(qint64 existing, const QString &type, const QString &surname, const QString &firstName,
                      qint64 contactCompany)
    {
        Engine::DataSet &contacts = s.contacts;
        const qint64 employeeContact = integer(s.staff, "ContactCode");
        postIfEditing(contacts);
        // existing is 0 when nothing is linked yet; then, as for an employee's own contact, a new
        // one is made below.
        const bool reusable = existing > 0 && existing != employeeContact
                              && s.staff.lookup(QStringLiteral("ContactCode"), {existing}, QStringLiteral("Code")).isEmpty();
        if (reusable && contacts.locate(QStringLiteral("Code"), QVariant(existing))) {
            contacts.edit();
            field(contacts, "Surname")->setAsString(surname);
            field(contacts, "FirstName")->setAsString(firstName);
            contacts.post();
        } else {
            existing = s.newContact(type, surname + QLatin1Char(',') + firstName, contactCompany);
            if (existing <= 0)
                throw Refused{QStringLiteral("the contact %1 could not be added").arg(surname)};
        }
        // Back to the employee's contact, where write() placed the cursor and where its closing
        // post expects it.
        contacts.locate(QStringLiteral("Code"), QVariant(employeeContact));
        return existing;
    }

    // SetContactPhone: one number into the contact's phone of the type.
    void setContactPhone(qint64 contactCode, const QString &number, qint64 type)
    {
        const QVariantList found = s.contacts.lookup(QStringLiteral("Code"), {contactCode}, QStringLiteral("PhoneCode"));
        const qint64 phoneCode = found.isEmpty() ? 0 : found.first().toLongLong();
        if (phoneCode <= 0)
            return;
        Engine::DataSet &phone = s.phones;
        phone.refresh();
        if (phone.locate(QStringLiteral("Code;Type"), {phoneCode, type})) {
            phone.edit();
        } else {
            phone.append();
            field(phone, "Code")->setAsInteger(phoneCode);
            field(phone, "Type")->setAsInteger(type);
            field(phone, "ParentFlag")->setAsBoolean(true);
        }
        field(phone, "Number")->setAsString(number);
        field(phone, "PhoneMemo")->setAsString(number);
        phone.post();
    }

    void writePartnerOrEmergency()
    {
        const QString partner = row.text(QStringLiteral("@PartnerSurname"));
        // A partner takes precedence: the emergency columns are not looked at when a partner
        // surname is given.
        if (!partner.isEmpty()) {
            const qint64 spouse = contactFor(integer(s.staff, "SpouseCode"), QStringLiteral("HRStaff"), partner,
                                             row.text(QStringLiteral("@PartnerFirstname")), company);
            field(s.staff, "SpouseCode")->setAsInteger(spouse);
            return;
        }
        const QString emergencySurname = row.text(QStringLiteral("@EmergencySurname"));
        if (emergencySurname.isEmpty())
            return;
        const qint64 staffCode = integer(s.staff, "Code");
        // The staff row is posted first, so that the emergency row has its employee.
        postIfEditing(s.staff);
        if (!s.synchronizeEmergency(staffCode, EmergencyContactType))
            throw Refused{QStringLiteral("the emergency contact could not be written")};
        Engine::DataSet &emergency = s.emergency;
        // Reads the contact code from the row synchronizeEmergency() left current, so nothing may
        // move this cursor in between.
        const qint64 contact = contactFor(integer(emergency, "ContactCode"), QStringLiteral("HROther"),
                                          emergencySurname, row.text(QStringLiteral("@EmergencyFirstname")), 0);
        emergency.edit();
        field(emergency, "ContactCode")->setAsInteger(contact);
        const std::pair<const char *, qint64> numbers[] = {{"@EmergencyPhoneHomeNumber", HomePhone},
                                                           {"@EmergencyPhoneMobileNumber", MobilePhone}};
        // Home comes before mobile, so SetPhoneType ends as 107 when both can be read and as 106
        // when the home number alone can.
        for (const auto &[column, type] : numbers) {
            if (!row.readable(QLatin1String(column)))
                continue;
            setContactPhone(contact, row.value(QLatin1String(column)).toString(), type);
            field(emergency, "SetPhoneType")->setAsInteger(type);
        }
        emergency.post();
        s.staff.edit();
        field(s.staff, "SetEmergencyType1")->setAsInteger(EmergencyContactType);
    }

    Services &s;
    const Row &row;
    qint64 company;
};

void cancelPending(const QList<Engine::DataSet *> &dataSets)
{
    // Drops changes not yet posted, so that the next row does not start with a cursor still in
    // edit.
    for (Engine::DataSet *dataSet : dataSets)
        if (dataSet && dataSet->isEditing())
            dataSet->cancel();
}

// Why a row's key cannot be written: another employee of the company holds it too, or an
// earlier row of the run gave it.
QString keyConflict(const QString &payrollKey, const QHash<QString, int> &holders, const QSet<QString> &given)
{
    if (payrollKey.isEmpty())
        return {};
    if (given.contains(payrollKey))
        return QStringLiteral("the payroll key %1 is given by an earlier row").arg(payrollKey);
    // One holder is the normal update. With 2 it is not known which employee is meant, so the row
    // is refused before anything is written.
    if (const int held = holders.value(payrollKey); held > 1)
        return QStringLiteral("the payroll key %1 is held by %2 employees of the company").arg(payrollKey).arg(held);
    return {};
}

void linkPartners(Engine::DataSet &workTable, const QList<int> &rows, qint64 companyCode, Services &s,
                  Report &report)
{
    if (!workTable.hasField(QStringLiteral("@PartnerLinkingKey")) || !workTable.hasField(QStringLiteral("PayrollKey")))
        return;
    for (const int number : rows) {
        workTable.setRecNo(number);
        const Row row(workTable);
        const QString linkingKey = row.text(QStringLiteral("@PartnerLinkingKey"));
        const QString payrollKey = row.text(QStringLiteral("PayrollKey"));
        if (linkingKey.isEmpty() || payrollKey.isEmpty())
            continue;
        try {
            const QVariantList partner = s.staff.lookup(QStringLiteral("PayrollKey;CompanyCode"),
                                                        {linkingKey, companyCode}, QStringLiteral("ContactCode"));
            if (!s.staff.locate(QStringLiteral("PayrollKey;CompanyCode"), {payrollKey, companyCode}))
                continue;
            s.staff.edit();
            setCode(s.staff, "SpouseCode", partner.isEmpty() ? 0 : partner.first().toLongLong());
            s.staff.post();
        } catch (const std::exception &error) {
            // The row was counted by UpdateHREmps() already, so this adds a message and leaves the
            // totals alone; the other links still follow.
            cancelPending({&s.staff});
            report.failures.append(QStringLiteral("Line %1: the partner link was not written: %2")
                                       .arg(row.line())
                                       .arg(QString::fromUtf8(error.what())));
        }
    }
}

QString failureText()
{
    // Rethrows the exception being handled to sort it by type, so this may be called only while a
    // catch block is handling one; elsewhere the bare throw would end the program. Handlers are
    // tried in order, so the particular types stand before the general ones.
    try {
        throw;
    } catch (const Refused &refused) {
        return refused.reason;
    } catch (const Engine::EngineError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("an unknown failure");
    }
}

} // namespace

QList<Engine::DataSet *> Services::touched() const
{
    // The datasets a row may change. The transaction in LiveImport and cancelPending() both use
    // this list, so a dataset written by a new step has to be added here.
    QList<Engine::DataSet *> all{&staff, &contacts, &addresses, &phones, &emergency, &companies};
    for (Engine::DataSet *consideration : considerations)
        all.append(consideration);
    return all;
}

QString Report::summary() const
{
    QStringList lines{QStringLiteral("%1 created, %2 updated, %3 failed").arg(created).arg(updated).arg(failed)};
    if (unreadValues > 0)
        lines.append(QStringLiteral("%1 values could not be read and were not written").arg(unreadValues));
    lines += failures;
    return lines.join(QLatin1Char('\n'));
}

Report UpdateHREmps(Engine::DataSet &workTable, const QList<int> &rows, qint64 companyCode, Services &services)
{
    Report report;
    const bool keyed = workTable.hasField(QStringLiteral("PayrollKey"));
    // Counted once before the first row, so employees made during the run are not in it; given
    // covers their keys.
    const QHash<QString, int> holders = keyed ? PayrollKeys::holders(services.staff, companyCode) : QHash<QString, int>();
    QSet<QString> given;
    workTable.disableControls();
    {
        ScopedValue<bool> importing(ImportFlag::importRunning(), true);
        int done = 0;
        for (const int number : rows) {
            workTable.setRecNo(number);
            const Row row(workTable);
            report.unreadValues += row.unread();
            const QString payrollKey = keyed ? row.text(QStringLiteral("PayrollKey")) : QString();
            try {
                if (const QString conflict = keyConflict(payrollKey, holders, given); !conflict.isEmpty())
                    throw Refused{conflict};
                bool created = false;
                // A key no employee of the company held when the run began is not looked for:
                // the row is a new employee (a search of the staff rows for each would find none).
                const QString heldKey = holders.contains(payrollKey) ? payrollKey : QString();
                // One unit per row, so a failing row does not undo the ones before it.
                services.asOneUnit([&] {
                    RowWriter writer(services, row, companyCode);
                    created = writer.write(heldKey);
                });
                ++(created ? report.created : report.updated);
                // Reached only after a successful write, so a key from a failed row can still be
                // used by a later one.
                if (!payrollKey.isEmpty())
                    given.insert(payrollKey);
            } catch (...) {
                cancelPending(services.touched());
                ++report.failed;
                report.failures.append(QStringLiteral("Line %1: %2").arg(row.line()).arg(failureText()));
            }
            if (services.progress)
                services.progress(++done);
        }
    }
    // Brings the staff cursor up to date before linkPartners() looks up employees the run has just
    // made.
    TovrinCommon::Guarded(QStringLiteral("Processes.UpdateHREmps"), [&] { services.staff.refresh(); });
    linkPartners(workTable, rows, companyCode, services, report);
    workTable.enableControls();
    return report;
}

} // namespace SmartImportRun
