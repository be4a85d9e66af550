/*
 * Turns an order, a list of parts with direction, case rule and nullability, into ORDER BY text
 * and WHERE conditions with bound parameters. Each column's expression and its placeholder come
 * from one pair of helpers, so sorting and comparing follow the same case rule. The conditions are
 * put together from smaller ones, and their parameters are appended in the order in which the
 * question marks stand in the text. That order has to survive any change here, since the values
 * are bound by position.
 */
#include "TableOrder.h"

#include "ColumnValues.h"
#include "SqlSupport.h"

namespace Engine {

// Narrows this condition to the rows that satisfy both. The parentheses are needed because either
// side may contain an OR: "a > ? OR a IS NULL" and "b = ?" become "(a > ? OR a IS NULL) AND (b =
// ?)".
void SqlCondition::add(const SqlCondition &other)
{
    if (other.sql.isEmpty())
        return;
    sql = sql.isEmpty() ? other.sql : QStringLiteral("(%1) AND (%2)").arg(sql, other.sql);
    parameters += other.parameters;
}

TableOrder::TableOrder(Backend backend, QList<OrderPart> parts)
    : m_backend(backend)
    , m_parts(std::move(parts))
{
}

QString TableOrder::expression(const OrderPart &part) const
{
    if (part.isRowId)
        return part.column;
    const QString column = quoteName(part.column);
    if (!part.caseless || !isTextType(part.type))
        return column;
    // In SQLite a COLLATE on the column side governs the whole comparison, so the placeholder
    // stays plain there. With lower() the other side has to be lowered as well, which
    // placeholder() does.
    return m_backend == Backend::SQLite ? column + QStringLiteral(" COLLATE NOCASE") : QStringLiteral("lower(%1)").arg(column);
}

QString TableOrder::placeholder(const OrderPart &part) const
{
    if (m_backend == Backend::PostgreSQL) {
        if (part.isRowId)
            return QStringLiteral("CAST(? AS tid)");
        if (part.caseless && isTextType(part.type))
            return QStringLiteral("lower(CAST(? AS text))");
    }
    return QStringLiteral("?");
}

QVariant TableOrder::parameter(const OrderPart &part, const QVariant &value, bool raw) const
{
    return raw || part.isRowId ? value : ColumnValues::toColumn(part.type, value, m_backend);
}

QString TableOrder::orderBy(bool forward) const
{
    QStringList terms;
    for (const OrderPart &part : m_parts) {
        // Walking backward flips each part: an ascending part gives DESC, a descending one ASC.
        const bool ascending = forward != part.descending;
        QString term = expression(part) + (ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
        // By default PostgreSQL sorts nulls as the highest values and SQLite as the lowest.
        // Spelling it out gives both the same order.
        if (m_backend == Backend::PostgreSQL)
            term += ascending ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
        terms.append(term);
    }
    return QStringLiteral(" ORDER BY ") + terms.join(QLatin1String(", "));
}

QStringList TableOrder::positionColumns() const
{
    QStringList columns;
    for (const OrderPart &part : m_parts)
        columns.append(part.isRowId ? part.column : quoteName(part.column));
    return columns;
}

SqlCondition TableOrder::equal(const QVariantList &values, bool raw) const
{
    SqlCondition condition;
    for (int i = 0; i < values.size() && i < m_parts.size(); ++i) {
        const OrderPart &part = m_parts.at(i);
        SqlCondition term;
        // "= NULL" is not true for any row, so a null needs its own test and binds no parameter.
        if (values.at(i).isNull()) {
            term.sql = expression(part) + QStringLiteral(" IS NULL");
        } else {
            term.sql = expression(part) + QStringLiteral(" = ") + placeholder(part);
            term.parameters.append(parameter(part, values.at(i), raw));
        }
        condition.add(term);
    }
    return condition;
}

// Nulls sort lowest. Beyond a position walking "up" a part means greater (a null position: any
// value); walking "down" means smaller or null (a null position: nothing).
SqlCondition TableOrder::beyond(const QVariantList &position, bool forward, bool inclusive, bool raw) const
{
    const int count = int(qMin(position.size(), m_parts.size()));
    QStringList terms;
    QVariantList parameters;
    SqlCondition hint;
    // One term for each part: equal on the parts before it and beyond on this one. For ascending
    // parts a, b and the position (5, 7), walking forward gives (a > 5) OR (a = 5 AND b > 7), with
    // the bound a >= 5 in front.
    for (int k = 0; k < count; ++k) {
        const OrderPart &part = m_parts.at(k);
        const bool up = forward != part.descending;
        const QVariant &value = position.at(k);
        QString step;
        QVariantList stepParameters;
        if (value.isNull()) {
            if (!up)
                continue; // nothing lies below a null
            step = expression(part) + QStringLiteral(" IS NOT NULL");
        } else {
            step = up ? QStringLiteral("%1 > %2").arg(expression(part), placeholder(part))
                      : QStringLiteral("(%1 < %2 OR %1 IS NULL)").arg(expression(part), placeholder(part));
            stepParameters.append(parameter(part, value, raw));
        }
        const SqlCondition prefix = equal(position.mid(0, k), raw);
        terms.append(prefix.sql.isEmpty() ? step : QStringLiteral("%1 AND %2").arg(prefix.sql, step));
        parameters += prefix.parameters;
        parameters += stepParameters;
        // Lets the back end seek in the index instead of reading from its end. Walking down,
        // only where no null can sort below the position (a bound would drop it).
        if (k == 0 && !value.isNull() && (up || part.neverNull())) {
            // The bound includes the value itself, because rows that tie on the first part are
            // decided by the later parts.
            hint.sql = (up ? QStringLiteral("%1 >= %2") : QStringLiteral("%1 <= %2")).arg(expression(part), placeholder(part));
            hint.parameters.append(parameter(part, value, raw));
        }
    }
    if (inclusive) {
        const SqlCondition same = equal(position.mid(0, count), raw);
        // An empty position has nothing to be equal to, so an inclusive walk from it takes in
        // every row.
        terms.append(same.sql.isEmpty() ? QStringLiteral("1 = 1") : same.sql);
        parameters += same.parameters;
    }
    SqlCondition result;
    // No term is left when the position is empty or when each part walks down from a null. Then no
    // row lies beyond.
    result.sql = terms.isEmpty() ? QStringLiteral("1 = 0") : QLatin1Char('(') + terms.join(QLatin1String(") OR (")) + QLatin1Char(')');
    result.parameters = parameters;
    if (!hint.sql.isEmpty()) {
        hint.add(result);
        return hint;
    }
    return result;
}

QList<SqlCondition> TableOrder::beyondInSteps(const QVariantList &position, bool forward, bool raw) const
{
    const SqlCondition rest = beyond(position, forward, false, raw);
    if (position.isEmpty() || m_parts.isEmpty())
        return {rest};
    const OrderPart &part = m_parts.constFirst();
    const QVariant &value = position.constFirst();
    const bool up = forward != part.descending;
    if (up || value.isNull() || part.neverNull())
        return {rest};
    // The bound leaves the nulls out and keeps the ties on the first part, which rest then sorts
    // out. The nulls come second because they are the last rows of a downward walk.
    SqlCondition below{QStringLiteral("%1 <= %2").arg(expression(part), placeholder(part)), {parameter(part, value, raw)}};
    below.add(rest);
    SqlCondition nulls{expression(part) + QStringLiteral(" IS NULL"), {}};
    nulls.add(rest);
    return {below, nulls};
}

} // namespace Engine
