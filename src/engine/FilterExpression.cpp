/*
 * Parses filter text once into a tree and answers every later question from it: whether a row
 * passes, which fields must equal a literal, or what SQL says the same. Parsing fills a Private,
 * sets the test order while the tree can still change, and then hangs it on a handle as shared
 * const data, which sharing passes on without a copy. Blank text builds no tree, so evaluation,
 * equalities and SQL each check for a root first.
 */
#include "FilterExpression.h"

#include "FilterNode.h"

namespace Engine {

struct FilterExpression::Private
{
    QString text;
    QStringList fieldNames;
    FilterNodePtr root; // none for an empty text, which accepts every row
};

FilterExpression::FilterExpression() = default;

FilterExpression::~FilterExpression() = default;

std::unique_ptr<FilterExpression> FilterExpression::parse(const QString &text, const FieldResolver &fields,
                                                          bool caseInsensitive)
{
    auto parsed = std::make_shared<Private>();
    parsed->text = text;
    if (!text.trimmed().isEmpty()) {
        parsed->root = parseFilterText(text, fields, caseInsensitive, &parsed->fieldNames);
        // Must come before the tree turns const: it fills testOrder, the list the evaluator walks
        // for AND and OR. Left empty, an AND would accept every row and an OR none.
        planFilterTests(*parsed->root);
    }
    std::unique_ptr<FilterExpression> expression(new FilterExpression);
    expression->d = std::move(parsed);
    return expression;
}

std::unique_ptr<FilterExpression> FilterExpression::share() const
{
    std::unique_ptr<FilterExpression> copy(new FilterExpression);
    copy->d = d;
    return copy;
}

const QString &FilterExpression::text() const
{
    return d->text;
}

QStringList FilterExpression::fieldNames() const
{
    return d->fieldNames;
}

bool FilterExpression::evaluate(const ValueReader &values) const
{
    // The field count sizes the evaluator's per-row store of values already read; reading by
    // number needs none.
    return !d->root || evaluateFilterNode(*d->root, &values, nullptr, int(d->fieldNames.size()));
}

bool FilterExpression::evaluateIndexed(const IndexedValueReader &values) const
{
    return !d->root || evaluateFilterNode(*d->root, nullptr, &values);
}

namespace {

// Walks children, not testOrder, which keeps text order. "A = 1 and (B = 2 or C = 3)" yields A
// alone.
void collectEqualities(const FilterExpression::Node &node, QList<FilterExpression::Equality> &out)
{
    using Kind = FilterExpression::Node::Kind;
    if (node.kind == Kind::And) {
        for (const auto &child : node.children)
            collectEqualities(*child, out);
        return;
    }
    if (node.kind != Kind::Compare || node.compare != FilterCompare::Equal)
        return;
    const FilterExpression::Node *field = &node.child(0);
    const FilterExpression::Node *literal = &node.child(1);
    // "17 = Code" gives the same pair as "Code = 17"; two literals still fail the next check.
    if (field->kind == Kind::Literal)
        std::swap(field, literal);
    if (field->kind == Kind::Field && literal->kind == Kind::Literal)
        out.append({field->name, literal->value, field->position});
}

} // namespace

QList<FilterExpression::Equality> FilterExpression::equalities() const
{
    QList<Equality> found;
    if (d->root)
        collectEqualities(*d->root, found);
    return found;
}

FilterExpression::Sql FilterExpression::toSql(Backend backend, const ColumnQuoter &quote) const
{
    return toSql(backend, quote, false);
}

FilterExpression::Sql FilterExpression::toSql(Backend backend, const ColumnQuoter &quote, bool codePointOrder) const
{
    Sql sql;
    // Without a tree the condition is one that holds for every row, so the where text is never
    // empty on that path.
    if (d->root)
        renderFilterNode(*d->root, backend, quote, codePointOrder, sql);
    else
        sql.where = QStringLiteral("1 = 1");
    return sql;
}

} // namespace Engine
