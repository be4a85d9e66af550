/*
 * Decides which Tag a stored column's field gets and names the pay fields that are hidden by user
 * right. defaultTag walks the rules table from the top and returns the tag of the first rule that
 * fits table, type and column name; a column no rule claims is tagged by its type alone. The three
 * name lists take no part in that: they are built on first use and handed out by reference for
 * callers to apply.
 */
#include "FieldTags.h"

#include <QRegularExpression>

namespace Catalogue::FieldTags {

namespace {

struct TagRule
{
    const char *table;  // "" for any table
    const char *column; // a whole-name pattern
    bool integerOnly;   // the rule holds for integer columns only
    int tag;
};

// First match wins. Codes (keys, links to other rows, slot types, tree levels) are system
// fields; texts that merely end in "Code" (PostCode, AscoCode) are not.
const TagRule rules[] = {
    {"Position", "IncumbentNamesCurrent", false, IncumbentNames},
    {"Position", "IncumbentCodesCurrent", false, Hidden},
    {"Staff", "PositionCurrentCodes(Previous)?", false, Hidden},
    {"", "Key|Code|Number", true, Hidden},
    {"", ".*Code", true, Hidden},
    {"", "Set[A-Za-z]+[0-9]?|SetAddressType|SetPhoneType", true, Hidden},
    {"", "Level[0-9]+", true, Hidden},
};

// Anchoring makes the pattern cover the whole name, alternatives included: "Key|Code|Number" fits
// "Key" but not "LinkingKey". Matching is case-sensitive, unlike the table name comparison in
// defaultTag.
bool matches(const char *pattern, const QString &text)
{
    const QRegularExpression expression(
        QRegularExpression::anchoredPattern(QLatin1String(pattern)));
    return expression.match(text).hasMatch();
}

} // namespace

int defaultTag(const QString &table, const QString &column, Engine::FieldType type)
{
    for (const TagRule &rule : rules) {
        if (*rule.table && table.compare(QLatin1String(rule.table), Qt::CaseInsensitive) != 0)
            continue;
        // An integer "StaffCode" passes on to ".*Code" and is hidden, while a text "PostCode"
        // skips that rule and ends up shown.
        if (rule.integerOnly && !Engine::isIntegerType(type))
            continue;
        if (matches(rule.column, column))
            return rule.tag;
    }
    // Reached only when no rule fits, so a memo column that a rule names keeps the rule's tag
    // instead of Notes.
    return type == Engine::FieldType::Memo ? Notes : Shown;
}

const QStringList &staffRemunerationFields()
{
    static const QStringList fields = {
        "RemAmount",   "RemOnCost",     "RemAmountTotal", "RemFBT",   "RemAmountTotalPlusFBT", "RemHoursWorked",
        "RemAvgEarn",  "RemHourlyRate", "RemTotalSuper",  "RemAward", "RemHrsWorkedType",
    };
    return fields;
}

const QStringList &staffPayrollFields()
{
    // Built once by the lambda: 15 single names, 3 accounts of 6 bank fields each, and 2 note
    // fields make 35. The account number is the suffix, as in payBankBSB2.
    static const QStringList fields = [] {
        QStringList names = {"payTFN",       "payTFNDeclaredOn", "payTaxScale", "payTaxWeeks",
                             "payAustralianResident", "payAboriginal", "sprFundName", "sprProvider",
                             "sprMemberNbr", "sprTFNSupplied",   "payYTDGross", "payYTDTax",
                             "payYTDNet",    "payYTDNonTax",     "payYTDSuper"};
        for (int account = 1; account <= 3; ++account) {
            for (const char *field : {"payBankActive", "payBankBSB", "payBankName", "payBankBranch",
                                      "payBankAccountNbr", "payBankAccountName"})
                names.append(QLatin1String(field) + QString::number(account));
        }
        names << "payNotes" << "payNotesPlain";
        return names;
    }();
    return fields;
}

const QStringList &leaveRemunerationFields()
{
    static const QStringList fields = {"CostLostTime"};
    return fields;
}

} // namespace Catalogue::FieldTags
