/*
 * Sets up a new employee row and copies the phone numbers typed on a staff row into the phone set
 * of the employee's contact. A new row needs a staff code and then a contact before its defaults
 * are written, and losing either cancels it. The phone part walks one table of column and type
 * pairs, and adds rows without changing those already there.
 */
#include "StaffWork.h"

#include "foundation/KeyGenerator.h"
#include "shared/DataSetShare.h"
#include "shared/custom/NewEmployee.h"

#include "engine/Errors.h"
#include "engine/Table.h"

namespace StaffWork {

namespace {

constexpr int StaffCounter = 301;

} // namespace

void NewRecord(Engine::Table &staffWork, const NewEmployeeSteps &steps)
{
    TovrinCommonShare::OpenOrRefresh(steps.contactStaff);
    // The code is drawn before the contact is made, so a failed draw leaves no contact without an
    // employee.
    const qint64 staffCode =
        TovrinCommon::NextKey(steps.keys.checkKey, steps.keys.tableCode, StaffCounter, staffWork.tableName(),
                              staffWork.databaseName(), staffWork.sessionName(), CommonDataShare::NextKey, 1, false);
    // A row without a staff code would be stored with the generator's failure value.
    if (staffCode <= 0) {
        staffWork.cancel();
        return;
    }
    // An unset newContact gives 0 and so ends the same way as a contact that could not be made.
    const qint64 contactCode = steps.newContact ? steps.newContact(steps.companyCode) : 0;
    if (contactCode <= 0) {
        staffWork.cancel();
        return;
    }
    // The cursor was loaded before the contact existed, so it is refreshed again before the search
    // for the new code.
    steps.contactStaff.refresh();
    steps.contactStaff.locate(QStringLiteral("Code"), contactCode);
    CustomShare::SetNewEmployeeDefaults(staffWork, {contactCode, staffCode, steps.companyCode},
                                        CustomShare::NewEmployeeRoutine::StaffWorkNewRecord);
    if (steps.addLeaveAccrualDefaults)
        steps.addLeaveAccrualDefaults(staffCode);
}

const QList<FlatPhone> &flatPhones()
{
    static const QList<FlatPhone> phones = {
        {"PhoneHome", CommonDataShare::HomePhone},
        {"PhoneMobile", CommonDataShare::MobilePhone},
        {"PhoneBusiness", CommonDataShare::BusinessPhone},
    };
    return phones;
}

void AddContactPhone(Engine::DataSet &staff, qint64 contactCode, int phoneType, Engine::DataSet &contacts,
                     Engine::Table &phones)
{
    qint64 phoneCode = 0;
    try {
        const QVariantList found = contacts.lookup(QStringLiteral("Code"), {contactCode}, QStringLiteral("PhoneCode"));
        if (!found.isEmpty())
            phoneCode = found.first().toLongLong();
    } catch (const Engine::EngineError &) {
        phoneCode = 0; // an unreadable contact has no set to add to
    }
    // Rows of set 0 would belong to every contact without a set.
    if (phoneCode <= 0)
        return;
    if (!phones.isActive())
        phones.open();
    if (!phones.lookup(QStringLiteral("Code;Type"), {phoneCode, phoneType}, QStringLiteral("Code")).isEmpty())
        return;
    QString text;
    // A type that has no flat column leaves the text empty, and the row is still added with an
    // empty PhoneMemo.
    for (const FlatPhone &flat : flatPhones())
        if (flat.type == phoneType)
            text = staff.fieldByName(QLatin1String(flat.column))->asString();
    phones.append();
    // A failed assignment or post must not leave the shared phone cursor in insert, so the row is
    // cancelled before the error goes on to the caller.
    try {
        phones.fieldByName(QStringLiteral("Code"))->setAsInteger(phoneCode);
        phones.fieldByName(QStringLiteral("Type"))->setAsInteger(phoneType);
        phones.fieldByName(QStringLiteral("ParentFlag"))->setAsBoolean(true);
        phones.fieldByName(QStringLiteral("PhoneMemo"))->setAsString(text);
        phones.post();
    } catch (...) {
        phones.cancel();
        throw;
    }
}

// An empty column is passed over, so clearing a number on the staff row removes nothing from the
// contact's set.
void AddFlatPhones(Engine::DataSet &staff, Engine::DataSet &contacts, Engine::Table &phones)
{
    const qint64 contactCode = staff.fieldByName(QStringLiteral("ContactCode"))->asInteger();
    for (const FlatPhone &flat : flatPhones())
        if (!staff.fieldByName(QLatin1String(flat.column))->asString().isEmpty())
            AddContactPhone(staff, contactCode, flat.type, contacts, phones);
}

} // namespace StaffWork
