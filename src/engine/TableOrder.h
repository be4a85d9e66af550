#pragma once

#include "Types.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace Engine {

// The SQL of a table cursor's order: ORDER BY clauses and the conditions that pick the rows
// before or after a position (keyset paging) or within a range, with nulls lowest as the
// indexes sort them, on either back end.
struct SqlCondition
{
    QString sql; // empty means "every row"
    QVariantList parameters;

    void add(const SqlCondition &other);
    QString where() const { return sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + sql; }
};

struct OrderPart
{
    QString column;   // stored name, or "rowid"/"ctid" for the row identity
    FieldType type = FieldType::Integer;
    bool caseless = false;
    bool descending = false;
    bool isRowId = false; // rowid or ctid: not a quoted column
    bool nullable = true; // false for NOT NULL and generated keys: a walk down may seek in the index

    bool neverNull() const { return isRowId || !nullable; }
};

class TableOrder
{
public:
    TableOrder(Backend backend, QList<OrderPart> parts);

    const QList<OrderPart> &parts() const { return m_parts; }
    // ORDER BY text for walking forward or backward.
    QString orderBy(bool forward) const;
    // The expressions to select so that a row's position can be read back, in part order.
    QStringList positionColumns() const;

    // Rows strictly beyond the position in the walking direction, or also the row at it when
    // inclusive. Positions may be shorter than the parts (a range or a key on the leading
    // fields): then only those parts count. Raw positions are column values as the back end
    // returned them (bound unchanged, so that they compare exactly); others are field values.
    SqlCondition beyond(const QVariantList &position, bool forward, bool inclusive, bool raw) const;
    // The rows strictly beyond the position as conditions to read one after the other, in the
    // walking order, each one the index can seek to: walking down from a value of a part that
    // may hold nulls, the values below it, then the nulls (a single condition would be read
    // from the table's end).
    QList<SqlCondition> beyondInSteps(const QVariantList &position, bool forward, bool raw) const;
    // Rows whose leading parts equal the values.
    SqlCondition equal(const QVariantList &values, bool raw) const;

private:
    QString expression(const OrderPart &part) const;
    QString placeholder(const OrderPart &part) const;
    QVariant parameter(const OrderPart &part, const QVariant &value, bool raw) const;

    Backend m_backend;
    QList<OrderPart> m_parts;
};

} // namespace Engine
