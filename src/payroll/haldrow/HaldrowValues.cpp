/*
 * Builds the set of parameters that one staff row sends to Haldrow, and reads the home address and
 * phone that go with it. The result of homeContact is passed to createValues or updateValues, and
 * both start from commonValues and then add the fields listed in namedValues. They differ in two
 * ways: an update turns empty named texts into null, and it lets the template replace a value by
 * KeepValue. No state is held between calls, so each result depends only on the arguments and the
 * database.
 */
#include "HaldrowValues.h"

#include "payroll/templates/MapFields.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "shared/CommonDataShare.h"
#include "shared/DBFunctions.h"

namespace HaldrowValues {

namespace {

constexpr int HomeAddressType = 101;
constexpr int HomePhoneType = 106;

QVariant textOrNull(const QVariant &value)
{
    // The "or" binds tighter than the conditional, so a null and an empty text both give a null.
    // Any other value is sent as text, a number 5 as "5".
    return value.isNull() || value.toString().isEmpty() ? QVariant() : QVariant(value.toString());
}

QVariant fieldValue(const Engine::DataSet &staff, const char *name)
{
    const Engine::Field *field = staff.fieldByName(QLatin1String(name));
    return field->isNull() ? QVariant() : field->value();
}

QVariant dateValue(const Engine::DataSet &staff, const char *name)
{
    const Engine::Field *field = staff.fieldByName(QLatin1String(name));
    // A field that holds something other than a valid date counts as empty too, so no invalid date
    // is passed on.
    return field->isNull() || !field->asDate().isValid() ? QVariant() : QVariant(field->asDate());
}

QVariant textValue(const Engine::DataSet &staff, const char *name)
{
    const QVariant value = fieldValue(staff, name);
    // An empty text that is not null stays an empty text here, which is the difference from
    // textOrNull.
    return value.isNull() ? QVariant() : QVariant(value.toString());
}

// The values both kinds of transfer share, "~" for the number that Haldrow owns.
Haldrow::Employee commonValues(const Engine::DataSet &staff, const HomeContact &home, const QString &user)
{
    using namespace Haldrow;
    Employee values;
    values[SafrinCode] = staff.fieldByName(QStringLiteral("Code"))->asString();
    values[Number] = KeepValue;
    values[Street1] = home.street1;
    values[Street2] = home.street2;
    values[Suburb] = home.suburb;
    values[State] = home.state;
    values[Postcode] = home.postcode;
    values[Telephone] = home.telephone;
    values[Birthdate] = dateValue(staff, "BirthDate");
    values[DateResigned] = dateValue(staff, "TerminateDate");
    values[DateCommenced] = dateValue(staff, "HireDate");
    // Haldrow's gender is one letter; HR's list gives "Male" and "Female".
    const QVariant sex = textValue(staff, "Sex");
    // "Female" becomes "F" and "Male" becomes "M", while a null stays null instead of turning into
    // an empty text.
    values[Gender] = sex.isNull() ? QVariant() : QVariant(sex.toString().left(1));
    values[User] = user;
    return values;
}

// The staff fields of the named values, in the parameters' terms.
struct NamedValue
{
    Haldrow::Parameter parameter;
    const char *staffField;
};

// Both createValues and updateValues walk this table, so a row added here takes effect in
// creations and updates alike.
const NamedValue namedValues[] = {
    {Haldrow::Surname, "Surname"},           {Haldrow::GivenName, "FirstName"},
    {Haldrow::MiddleName, "OtherNames"},     {Haldrow::Title, "Title"},
    {Haldrow::EmailAddress, "EmailAddress"}, {Haldrow::TaxFilenumber, "payTFN"},
};

} // namespace

QVariant postcode(const QString &text)
{
    if (text.isEmpty())
        return {};
    for (QChar c : text) {
        // The range is compared directly, so only the digits 0 to 9 pass. A blank inside the text,
        // as in "08 00", makes the whole postcode null.
        if (c < u'0' || c > u'9')
            return {};
    }
    return text;
}

HomeContact homeContact(const TDBFunctions &db, const QVariant &contactCode)
{
    HomeContact home;
    // A staff row without a contact gets a contact of nulls, and no query is run.
    if (contactCode.isNull())
        return home;
    auto contact = db.CreateQuery(QStringLiteral("select AddressCode, PhoneCode from Contact where Code = :Code"), false,
                                  {{QStringLiteral("Code"), contactCode}});
    contact->open();
    if (contact->isEmpty())
        return home;
    const QVariant addressCode = contact->fieldByName(QStringLiteral("AddressCode"))->value();
    const QVariant phoneCode = contact->fieldByName(QStringLiteral("PhoneCode"))->value();
    // Address and phone are read independently, so a contact without an address can still give a
    // telephone.
    if (!addressCode.isNull()) {
        auto address = db.CreateQuery(
            QStringLiteral("select Street1, Street2, Suburb, State, PostCode, AddressMemo from Address "
                           "where Code = :Code and Type = :Type"),
            false, {{QStringLiteral("Code"), addressCode}, {QStringLiteral("Type"), HomeAddressType}});
        address->open();
        // A row whose AddressMemo is null counts as no home address, and all five address values
        // then stay null.
        if (!address->isEmpty() && !address->fieldByName(QStringLiteral("AddressMemo"))->isNull()) {
            const auto text = [&address](const char *name) { return address->fieldByName(QLatin1String(name))->value(); };
            home.street1 = textOrNull(text("Street2"));
            home.street2 = textOrNull(text("Street1"));
            home.suburb = textOrNull(text("Suburb"));
            const QString state = text("State").toString();
            // The empty state is caught first, so StateAbbreviation is only asked about a real
            // text.
            home.state = state.isEmpty() ? QVariant() : QVariant(CommonDataShare::StateAbbreviation(state));
            home.postcode = postcode(text("PostCode").toString());
        }
    }
    if (!phoneCode.isNull()) {
        const QString memo = db.SelectValue(
            QStringLiteral("select PhoneMemo from Phone where Code = :Code and Type = :Type and PhoneMemo is not null"),
            QStringLiteral("PhoneMemo"), {{QStringLiteral("Code"), phoneCode}, {QStringLiteral("Type"), HomePhoneType}});
        if (!memo.isEmpty())
            home.telephone = memo;
    }
    return home;
}

Haldrow::Employee createValues(const Engine::DataSet &staff, const HomeContact &home, const QString &user)
{
    Haldrow::Employee values = commonValues(staff, home, user);
    for (const NamedValue &named : namedValues)
        values[named.parameter] = textValue(staff, named.staffField);
    return values;
}

QVariant FieldValueOrKeep(const MapFields::TTemplate *payrollTemplate, const QString &payrollField,
                          const QVariant &value)
{
    // Tested before the template, so a value that is already "~", such as Number, stays "~"
    // whatever the template says.
    if (value.toString() == Haldrow::KeepValue)
        return value;
    const MapFields::TPayrollField *field =
        payrollTemplate ? payrollTemplate->PayrollFields.FindField(payrollField, QStringLiteral("Employee")) : nullptr;
    // A field the template does not list is sent as it is. Only a listed field that is inactive or
    // read-only gives "~".
    if (field && (!field->IsActive || field->ReadOnly))
        return Haldrow::KeepValue;
    return value;
}

Haldrow::Employee updateValues(const Engine::DataSet &staff, const HomeContact &home, const QString &user,
                               const MapFields::TTemplate *payrollTemplate)
{
    Haldrow::Employee values = commonValues(staff, home, user);
    // An empty Title goes out as null here, where createValues would send the empty text.
    for (const NamedValue &named : namedValues)
        values[named.parameter] = textOrNull(fieldValue(staff, named.staffField));
    // This runs last because it replaces values already filled in. Parameters and values share one
    // index, and a parameter without a payrollField is left alone by the template.
    for (int i = 0; i < Haldrow::ParameterCount; ++i) {
        if (const char *payrollField = Haldrow::parameters[size_t(i)].payrollField)
            values[size_t(i)] = FieldValueOrKeep(payrollTemplate, QLatin1String(payrollField), values[size_t(i)]);
    }
    return values;
}

} // namespace HaldrowValues
