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
class FilterExpression
{
public:
    // What the parser needs to know about the dataset: the type of a field by name (any case),
    // or Unknown when there is no such field.
    using FieldResolver = std::function<FieldType(const QString &name)>;
    // What the evaluator reads: the current value of a field (resolved name).
    using ValueReader = std::function<QVariant(const QString &name)>;
    // How the SQL renderer spells a field: the quoted column, e.g. "Staff"."Surname".
    using ColumnQuoter = std::function<QString(const QString &name)>;

    struct Sql
    {
        QString where;             // with '?' placeholders
        QList<QVariant> parameters; // bound in order
    };

    ~FilterExpression();
    // Throws FilterError quoting the text and naming the position of the fault.
    static std::unique_ptr<FilterExpression> parse(const QString &text, const FieldResolver &fields,
                                                   bool caseInsensitive = false);

    const QString &text() const;
    // Field names the expression reads, as the dataset spells them.
    QStringList fieldNames() const;
    bool evaluate(const ValueReader &values) const;
    Sql toSql(Backend backend, const ColumnQuoter &quote) const;

    struct Node;

private:
    FilterExpression();
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Engine
