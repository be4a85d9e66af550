#pragma once

#include "Types.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace Engine {

// The filter language the rules write:
//   ((ContactCode = 17) and (Active = True)), Type = 'U', type = "HROther",
//   ((Start <= '2024-03-05') OR (Start = null)), Name LIKE 'Sm%', extract(year from Start) = 2024
// parsed once into a tree, evaluated on rows in memory and rendered to SQL with bound parameters.
// "= NULL" means IS NULL. Names that are not fields are errors quoting the expression.
// Also: NOT, IS [NOT] NULL, [NOT] LIKE with % and _, UPPER(...), LOWER(...), [bracketed names];
// keywords and field names in any case; "double-quoted" and 'single-quoted' text; dates as
// '2024-03-05', '2024-03-05 14:30' or '05/03/2024' (day first), converted to the field's type.
// A comparison with a null value is false; text compares case-sensitively unless caseInsensitive.
class FilterExpression
{
public:
    // What the parser needs to know about the dataset: the type of a field by name (any case),
    // or Unknown when there is no such field.
    using FieldResolver = std::function<FieldType(const QString &name)>;
    // What the evaluator reads: the current value of a field, by one of fieldNames(); an invalid
    // QVariant is null. Dates as QDate or QDateTime, currency in units (a double).
    using ValueReader = std::function<QVariant(const QString &name)>;
    // The same by position in fieldNames(), for callers that map those names to their slots once;
    // the value is read in place (it must stay valid until the next read).
    using IndexedValueReader = std::function<const QVariant &(int fieldNumber)>;
    // How the SQL renderer spells a field: the quoted column, e.g. "Staff"."Surname".
    using ColumnQuoter = std::function<QString(const QString &name)>;

    struct Sql
    {
        QString where;             // with '?' placeholders
        QList<QVariant> parameters; // bound in order
    };

    ~FilterExpression();
    // Throws FilterError quoting the text and naming the position of the fault. An empty text
    // accepts every row.
    static std::unique_ptr<FilterExpression> parse(const QString &text, const FieldResolver &fields,
                                                   bool caseInsensitive = false);

    // Another handle on the same parse, which nothing changes once it is made.
    std::unique_ptr<FilterExpression> share() const;
    // Whether both are handles on one parse.
    bool sharesParse(const FilterExpression &other) const { return d == other.d; }

    const QString &text() const;
    // Field names the expression reads, each once, as the filter first spells it (the dataset
    // matches them in any case). The value reader and the column quoter are asked for these.
    QStringList fieldNames() const;
    bool evaluate(const ValueReader &values) const;
    bool evaluateIndexed(const IndexedValueReader &values) const;
    Sql toSql(Backend backend, const ColumnQuoter &quote) const;
    // The same for a PostgreSQL database whose text order is by code point (C, POSIX, C.UTF-8):
    // a caseless prefix can then be asked of a lower() index as a range.
    Sql toSql(Backend backend, const ColumnQuoter &quote, bool codePointOrder) const;

    // A "field = value" comparison that every accepted row meets: one joined to the rest by AND
    // alone (not under OR or NOT). The value has the field's type; position is the 1-based
    // place of the field's name in the text.
    struct Equality
    {
        QString field;
        QVariant value;
        int position = 0;
    };
    // In text order; none for an empty text.
    QList<Equality> equalities() const;

    struct Node;

private:
    FilterExpression();
    struct Private;
    std::shared_ptr<const Private> d;
};

} // namespace Engine
