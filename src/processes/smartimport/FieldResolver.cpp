#include "FieldResolver.h"

#include "engine/Schema.h"
#include "shared/catalogue/Catalogue.h"
#include "shared/catalogue/ImportFields.h"

namespace FieldResolver {

namespace {

enum class Match {
    AddressPart, // characters 2 to 12 are the pattern; the field is the rest
    Contains,    // the name contains the pattern
    Equals,
};

// Where the field's name comes from when the rule names a table.
enum class Rest {
    None,         // a fixed field, or a derived column
    AfterMatch,   // the text after the pattern
    AfterPrefix,  // the text after the first `skip` characters
};

struct Rule
{
    Match match;
    const char *pattern;
    const char *table; // nullptr: a derived text column
    Rest rest;
    int skip;           // AfterPrefix: characters of the name before the field's
    const char *field;  // Rest::None with a table: the fixed field
    int size;           // derived: the column's size (0: the company name's)
    const char *caption; // derived: the caption ("%1" takes the name's last character)
};

// Tried in order; the first that applies wins.
const Rule rules[] = {
    {Match::AddressPart, "AddressHome", "Address", Rest::AfterPrefix, 12, nullptr, 0, nullptr},
    {Match::Contains, "PhoneHome", "Phone", Rest::AfterMatch, 0, nullptr, 0, nullptr},
    {Match::Equals, "@CombinedNames", "Staff", Rest::None, 0, "FullName", 0, nullptr},
    {Match::Contains, "PhoneMobile", "Phone", Rest::AfterMatch, 0, nullptr, 0, nullptr},
    {Match::Equals, "@PartnerLinkingKey", nullptr, Rest::None, 0, nullptr, 10, "Partner Key"},
    {Match::Contains, "Partner", "Contact", Rest::AfterPrefix, 8, nullptr, 0, nullptr},
    {Match::Equals, "@EmergencyLinkingtKey", nullptr, Rest::None, 0, nullptr, 10, "Emergency Key"},
    {Match::Contains, "Emergency", "Contact", Rest::AfterPrefix, 10, nullptr, 0, nullptr},
    {Match::Contains, "@ConsiderationType", nullptr, Rest::None, 0, nullptr, 30, "Consideration Type%1"},
    {Match::Contains, "@ConsiderationDesc", nullptr, Rest::None, 0, nullptr, 30, "Consideration Desc%1"},
    {Match::Contains, "@RemHrsWorkedTypeDesc", nullptr, Rest::None, 0, nullptr, 20, "Hours Worked Type Desc"},
    // So that the super provider's step runs: the company's name, at the size of the company name.
    {Match::Equals, "@sprProviderName", nullptr, Rest::None, 0, nullptr, 0, "Payroll-Super Provider"},
};

// A table field's name is at most 20 characters.
constexpr int FieldNameLength = 20;

bool applies(const Rule &rule, const QString &name)
{
    const QLatin1String pattern(rule.pattern);
    switch (rule.match) {
    case Match::AddressPart:
        return name.mid(1, pattern.size()) == pattern;
    case Match::Contains:
        return name.contains(pattern);
    case Match::Equals:
        return name == pattern;
    }
    return false;
}

QString fieldOf(const Rule &rule, const QString &name)
{
    switch (rule.rest) {
    case Rest::None:
        return QLatin1String(rule.field);
    case Rest::AfterMatch:
        return name.mid(name.indexOf(QLatin1String(rule.pattern)) + int(qstrlen(rule.pattern))).trimmed();
    case Rest::AfterPrefix:
        return name.mid(rule.skip, FieldNameLength).trimmed();
    }
    return {};
}

Resolution tableColumn(const QString &table, const QString &field, const QString &name)
{
    const Engine::ColumnDef *column = Catalogue::findColumn(table + QLatin1Char('.') + field);
    if (!column)
        return {Outcome::Unknown, {}, {}, Engine::FieldType::String, 0, {}};
    const QString caption = name.contains(QLatin1String("Emergency")) ? QStringLiteral("Emerg ") + column->name
                                                                      : column->name;
    return {Outcome::Column, table, column->name, column->type, column->size, caption};
}

Resolution derivedColumn(const Rule &rule, const QString &name)
{
    int size = rule.size;
    if (size == 0) {
        const Engine::ColumnDef *companyName = Catalogue::findColumn(QStringLiteral("Company.Name"));
        size = companyName ? companyName->size : 50;
    }
    QString caption = QLatin1String(rule.caption);
    if (caption.contains(QLatin1String("%1")))
        caption = caption.arg(name.right(1));
    return {Outcome::Column, {}, {}, Engine::FieldType::String, size, caption};
}

} // namespace

Resolution resolve(const QString &name)
{
    if (!Catalogue::isImportField(name))
        return {name.startsWith(QLatin1Char('@')) ? Outcome::Unknown : Outcome::None, {}, {},
                Engine::FieldType::String, 0, {}};
    if (!name.startsWith(QLatin1Char('@'))) {
        Resolution staff = tableColumn(QStringLiteral("Staff"), name, name);
        if (staff.outcome == Outcome::Unknown)
            staff.outcome = Outcome::None;
        return staff;
    }
    for (const Rule &rule : rules) {
        if (!applies(rule, name))
            continue;
        return rule.table ? tableColumn(QLatin1String(rule.table), fieldOf(rule, name), name) : derivedColumn(rule, name);
    }
    return {Outcome::Unknown, {}, {}, Engine::FieldType::String, 0, {}};
}

int columnSize(const Resolution &resolution, bool fixed, int declaredWidth)
{
    if (resolution.type != Engine::FieldType::String)
        return resolution.size;
    if (resolution.table.isEmpty() || !fixed || declaredWidth <= 0)
        return resolution.size;
    return std::min(declaredWidth, resolution.size);
}

} // namespace FieldResolver
