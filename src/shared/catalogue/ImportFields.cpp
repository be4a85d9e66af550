/*
 * Supplies the import field names in their fixed order, tests whether a name is one of them, and
 * turns a name into its caption. The list is the fixed names followed by the numbered bank fields;
 * it is built once, and the lookup set is filled from it, so a name added to the arrays reaches
 * both. Captions are worked out separately, by trying the exceptions, then the prefixes, then
 * plain word spacing, and that path never checks that the name is in the list.
 */
#include "ImportFields.h"

#include <QSet>

namespace Catalogue {

namespace {

// The position here is the position in the finished list. Spelling counts letter for letter,
// because isImportField and captionExceptions compare exactly: renaming "@EmergencyLinkingtKey"
// here alone would lose its caption exception.
const char *const fixedNames[] = {
    "PayrollKey", "Surname", "PreferredName", "FirstName", "OtherNames", "@CombinedNames", "Title",
    "SurnamePrevious", "Sex", "BirthDate", "MaritalStatus", "BirthCountry", "ResidencyCountry", "ResidencyStatus",
    "LinkingKey", "@AddressHomeStreet2", "@AddressHomeSuburb", "@AddressHomeState", "@AddressHomePostCode",
    "@AddressHomeCountry", "@PhoneHomeCountryCode", "@PhoneHomeAreaCode", "@PhoneHomeNumber",
    "@PhoneMobileCountryCode", "@PhoneMobileAreaCode", "@PhoneMobileNumber", "EmailAddress", "EmailAddress2",
    "Notes", "EmploymentType", "Class", "HireDate", "TerminateDate", "TerminateReason", "ReHire",
    "TerminateComments", "RemHoursWorked", "RemTotalSuper", "RemAvgEarn", "RemHourlyRate", "RemHrsWorkedType",
    "@RemHrsWorkedTypeDesc", "RemAward", "@PartnerLinkingKey", "@PartnerSurname", "@PartnerFirstname",
    "@EmergencyLinkingtKey", "@EmergencySurname", "@EmergencyFirstname", "@EmergencyPhoneHomeNumber",
    "@EmergencyPhoneMobileNumber", "@ConsiderationType1", "@ConsiderationDesc1", "@ConsiderationType2",
    "@ConsiderationDesc2", "@ConsiderationType3", "@ConsiderationDesc3", "Weight", "Height", "WeightDate",
    "BloodType", "SmokerFlag", "SmokerFromDate", "SmokerToDate", "SmokerNbrPerDay", "SmokerStrength", "payTFN",
    "payTFNDeclaredOn", "payTaxScale", "payTaxWeeks", "payAustralianResident", "payAboriginal", "sprFundName",
    "@sprProviderName", "sprMemberNbr", "sprTFNSupplied", "payYTDGross", "payYTDTax", "payYTDNet",
    "payYTDNonTax", "payYTDSuper",
};

// Each bank slot in turn repeats these, followed by the slot number.
const char *const bankNames[] = {"payBankActive", "payBankBSB", "payBankName",
                                 "payBankBranch", "payBankAccountNbr", "payBankAccountName"};
// Raising this adds six names per slot to the import list; the staff payroll field list in
// FieldTags.cpp counts its accounts with its own loop and has to be kept in step.
constexpr int BankSlots = 3;

// Whole names whose caption the general rules would not produce. "RemAvgEarn" would come out as
// "Avg Earn" through the "Rem" prefix, but the entry here gives "Avg Earnings".
const struct
{
    const char *name;
    const char *caption;
} captionExceptions[] = {
    {"@CombinedNames", "Surname,First,Other"},
    {"Sex", "Gender"},
    {"Notes", "Master Note"},
    {"HireDate", "Hired Date"},
    {"ReHire", "Rehire?"},
    {"TerminateComments", "Terminate Notes"},
    {"@PartnerFirstname", "Partner First Name"},
    {"@EmergencyLinkingtKey", "Emergency Linking Key"},
    {"@EmergencyPhoneHomeNumber", "Emergency Home Phone"},
    {"@EmergencyPhoneMobileNumber", "Emergency Mobile Phone"},
    {"WeightDate", "Medical As At"},
    {"BloodType", "Blood Group"},
    {"SmokerFlag", "Smoker?"},
    {"SmokerFromDate", "Smoker From"},
    {"SmokerToDate", "Smoker To"},
    {"@AddressHomeStreet2", "Address-Home Street"},
    {"RemAvgEarn", "Avg Earnings"},
    {"RemHrsWorkedType", "Hours Worked Type"},
    {"@RemHrsWorkedTypeDesc", "Hours Worked Type Desc"},
    {"@sprProviderName", "Payroll-Super Provider"},
    {"payTFN", "Payroll-TFN"},
    {"payTFNDeclaredOn", "Payroll-TFN Declared On"},
};

// A name beginning with the prefix is captioned by the lead text and the rest of the name; a
// phone part "AreaCode" shows as "STD", the other parts as they are.
const struct
{
    const char *prefix;
    const char *lead;
    // True splits the rest of the name into words; false appends it unsplit, so
    // "@AddressHomePostCode" becomes "Address-Home PostCode".
    bool spaced;
} captionPrefixes[] = {
    {"@AddressHome", "Address-Home ", false},
    {"@PhoneHome", "Phone-Home ", false},
    {"@PhoneMobile", "Phone-Mobile ", false},
    {"Rem", "", true},
    {"spr", "Payroll-Super ", true},
    {"pay", "Payroll-", true},
};

QStringList buildNames()
{
    QStringList names;
    for (const char *name : fixedNames)
        names.append(QLatin1String(name));
    // The slot is the outer loop, so all six fields of slot 1 come before payBankActive2.
    for (int slot = 1; slot <= BankSlots; ++slot)
        for (const char *name : bankNames)
            names.append(QLatin1String(name) + QString::number(slot));
    return names;
}

} // namespace

const QStringList &importFieldNames()
{
    static const QStringList names = buildNames();
    return names;
}

bool isImportField(const QString &name)
{
    // Both iterators come from the same static list, which importFieldNames returns by reference;
    // a list returned by value would give iterators into two different objects.
    static const QSet<QString> known(importFieldNames().cbegin(), importFieldNames().cend());
    return known.contains(name);
}

QString spacedWords(const QString &text)
{
    QString result;
    // Each character is judged by its neighbours in the source text, not in the result, so
    // inserted blanks never affect a later decision. In "TFNDeclaredOn" the D follows a capital
    // and precedes a small letter, and the O follows a small letter, giving "TFN Declared On".
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (i > 0) {
            const QChar before = text.at(i - 1);
            const bool next = i + 1 < text.size();
            const bool capitalAfterWord = c.isUpper() && (before.isLower() || before.isDigit());
            const bool capitalStartsWord = c.isUpper() && before.isUpper() && next && text.at(i + 1).isLower();
            // Only a single last digit is split off: "EmailAddress2" gives "Email Address 2", but
            // a name ending in "10" stays joined, since its 1 is not last and its 0 follows a
            // digit.
            const bool finalDigit = c.isDigit() && !next && before.isLetter();
            if (capitalAfterWord || capitalStartsWord || finalDigit)
                result.append(QLatin1Char(' '));
        }
        result.append(c);
    }
    return result;
}

// For example, "payBankBSB1" has no exception, matches "pay" and leaves "BankBSB1", which gives
// "Payroll-Bank BSB 1". "PayrollKey" does not match "pay", as prefixes are case-sensitive, and
// falls through to "Payroll Key".
QString importFieldCaption(const QString &name)
{
    for (const auto &exception : captionExceptions)
        if (name == QLatin1String(exception.name))
            return QLatin1String(exception.caption);
    for (const auto &rule : captionPrefixes) {
        const QLatin1String prefix(rule.prefix);
        // A name that is nothing but the prefix is passed over, since its caption would be the
        // lead text with nothing after it.
        if (!name.startsWith(prefix) || name.size() == prefix.size())
            continue;
        const QString rest = name.mid(prefix.size());
        if (rule.spaced)
            return QLatin1String(rule.lead) + spacedWords(rest);
        return QLatin1String(rule.lead) + (rest == QLatin1String("AreaCode") ? QStringLiteral("STD") : rest);
    }
    return spacedWords(name.startsWith(QLatin1Char('@')) ? name.mid(1) : name);
}

} // namespace Catalogue
