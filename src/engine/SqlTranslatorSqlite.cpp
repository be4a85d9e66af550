/*
 * Writes the same pieces of SQL for SQLite, where dates are text handled by its date functions and
 * there is no decimal type. The methods return fragments and keep nothing between calls. Much of
 * the work makes a loosely typed library behave as if typed: text is cut to its size, integers
 * divide as reals, and booleans are spelled out when they become text. The factory at the end
 * hands the dialect to a translator, which owns it.
 */
#include "SqlDialect.h"
#include "SqlTranslator.h"

namespace Engine {

namespace {

// SQLite keeps dates as ISO text, booleans as 0 and 1, and divides integers as integers.
class SqliteDialect : public SqlDialect
{
public:
    Backend backend() const override { return Backend::SQLite; }
    QString booleanLiteral(bool value) const override { return value ? QStringLiteral("1") : QStringLiteral("0"); }
    QString memorySchema() const override { return QStringLiteral("memory"); }
    QString createTable(bool) const override { return QStringLiteral("CREATE TABLE"); }
    // 'now' is UTC in SQLite; away from UTC, the date would be a day off for part of the day
    // without 'localtime'.
    QString currentDate() const override { return QStringLiteral("date('now','localtime')"); }
    QString currentTime() const override { return QStringLiteral("time('now','localtime')"); }
    QString currentTimestamp() const override { return QStringLiteral("datetime('now','localtime')"); }

    QString extract(const QString &part, const SqlExpr &value) const override
    {
        // The date moves back three days and then on to the next Thursday, staying if it is one
        // already. 2024-12-30, a Monday, becomes 2024-12-27 and then 2025-01-02, day 2 of its
        // year, and (2 - 1) / 7 + 1 gives week 1.
        if (part == QLatin1String("WEEK")) // ISO week: the week of the Thursday of that week
            return QStringLiteral("((CAST(strftime('%j', date(%1, '-3 days', 'weekday 4')) AS INTEGER) - 1) / 7 + 1)")
                .arg(value.sql);
        static const struct { const char *part; const char *format; } formats[] = {
            {"YEAR", "%Y"}, {"MONTH", "%m"}, {"DAY", "%d"}, {"HOUR", "%H"}, {"MINUTE", "%M"}, {"SECOND", "%S"},
        };
        for (const auto &entry : formats) {
            if (part == QLatin1String(entry.part))
                return QStringLiteral("CAST(strftime('%1', %2) AS INTEGER)").arg(QLatin1String(entry.format), value.sql);
        }
        return QString();
    }

    QString position(const SqlExpr &needle, const SqlExpr &haystack) const override
    {
        return QStringLiteral("instr(%1, %2)").arg(haystack.sql, needle.sql);
    }

    QString substring(const SqlExpr &value, const SqlExpr &from, const SqlExpr *count) const override
    {
        return count ? QStringLiteral("substr(%1, %2, %3)").arg(value.sql, from.sql, count->sql)
                     : QStringLiteral("substr(%1, %2)").arg(value.sql, from.sql);
    }

    QString cast(const SqlExpr &value, FieldType type, int size, int scale) const override
    {
        switch (type) {
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::Word:
        case FieldType::AutoInc:
        case FieldType::Boolean:
            return QStringLiteral("CAST(%1 AS INTEGER)").arg(value.sql);
        case FieldType::Float:
            return QStringLiteral("CAST(%1 AS REAL)").arg(value.sql);
        case FieldType::Currency:
            return QStringLiteral("round(CAST(%1 AS REAL), 4)").arg(value.sql);
        case FieldType::BCD:
            return QStringLiteral("round(CAST(%1 AS REAL), %2)").arg(value.sql, QString::number(scale));
        case FieldType::String: {
            const QString text = asText(value);
            // SQLite ignores the length in VARCHAR(n), so the text is cut by hand: 'abcdef' with
            // size 3 gives 'abc'.
            return size > 0 ? QStringLiteral("substr(%1, 1, %2)").arg(text, QString::number(size)) : text;
        }
        case FieldType::Date:
            // CAST(... AS DATE) has numeric affinity in SQLite and would turn '2024-05-01' into
            // 2024; date() keeps ISO text and gives NULL for text it cannot read as a date.
            return QStringLiteral("date(%1)").arg(value.sql);
        case FieldType::Time:
            return QStringLiteral("time(%1)").arg(value.sql);
        case FieldType::Blob:
        case FieldType::Graphic:
        case FieldType::Bytes:
        case FieldType::VarBytes:
            return QStringLiteral("CAST(%1 AS BLOB)").arg(value.sql);
        default:
            return asText(value);
        }
    }

    // upper() and lower() are the engine's own on every connection (TextRules).
    QString caseMapping(bool upper, const QString &text) const override
    {
        return (upper ? QLatin1String("upper(") : QLatin1String("lower(")) + text + QLatin1Char(')');
    }

    QString asText(const SqlExpr &value) const override
    {
        // Fifteen significant digits hide binary noise: 0.1 + 0.2 reads '0.3', and 2.0 reads '2'
        // where a cast gives '2.0'. arg() leaves '%.15g' alone, since its markers need a number
        // after the percent sign.
        if (value.type == FieldType::Float)
            return QStringLiteral("printf('%.15g', %1)").arg(value.sql);
        if (value.type == FieldType::Boolean)
            return QStringLiteral("(CASE WHEN %1 THEN 'True' WHEN NOT %1 THEN 'False' END)").arg(value.sql);
        if (isTextType(value.type) || isDateTimeType(value.type))
            return value.sql;
        return QStringLiteral("CAST(%1 AS TEXT)").arg(value.sql);
    }

    QString divide(const SqlExpr &a, const SqlExpr &b) const override
    {
        if (a.type == FieldType::Float || b.type == FieldType::Float)
            return QStringLiteral("(%1 / %2)").arg(a.sql, b.sql);
        return QStringLiteral("(CAST(%1 AS REAL) / %2)").arg(a.sql, b.sql);
    }

    QString dateDifference(const SqlExpr &a, const SqlExpr &b) const override
    {
        // julianday counts days as a real. Two dates without a time both end in .5, so their
        // difference is whole: 2024-03-01 minus 2024-02-28 is 2.
        return QStringLiteral("CAST(julianday(%1) - julianday(%2) AS INTEGER)").arg(a.sql, b.sql);
    }

    QString dateShift(const SqlExpr &date, bool forward, const SqlExpr &days) const override
    {
        // date() reads a bare number as a Julian day, which turns the result back into ISO text.
        // The parentheses around the days make a minus sign apply to the whole expression: 10 - (3
        // - 1), not 10 - 3 - 1.
        return QStringLiteral("date(julianday(%1) %2 (%3))")
            .arg(date.sql, forward ? QStringLiteral("+") : QStringLiteral("-"), days.sql);
    }

    QString round(const SqlExpr &value, const SqlExpr *digits) const override
    {
        // round() returns a real even without digits, so 2.5 would come out as 3.0; the cast makes
        // it 3.
        return digits ? QStringLiteral("round(%1, %2)").arg(value.sql, digits->sql)
                      : QStringLiteral("CAST(round(%1) AS INTEGER)").arg(value.sql);
    }

    QString textOrder(const QString &sql) const override { return sql; }
    // SQLite accepts a column outside GROUP BY and takes its value from a row of the group, so
    // anyValue() has nothing to add.
    bool needsGroupedColumns() const override { return false; }
    QString anyValue(const QString &sql) const override { return sql; }

    QString columnType(FieldType type, int size, int scale) const override
    {
        switch (type) {
        case FieldType::String:
            return size > 0 ? QStringLiteral("VARCHAR(%1)").arg(size) : QStringLiteral("TEXT");
        case FieldType::SmallInt:
            return QStringLiteral("SMALLINT");
        case FieldType::Integer:
            return QStringLiteral("INTEGER");
        case FieldType::Word:
            return QStringLiteral("UNSIGNED SMALLINT");
        case FieldType::AutoInc:
            return QStringLiteral("AUTOINC");
        case FieldType::Boolean:
            return QStringLiteral("BOOLEAN");
        case FieldType::Float:
            return QStringLiteral("DOUBLE");
        case FieldType::Currency:
            return QStringLiteral("CURRENCY");
        case FieldType::BCD:
            // Without a size the precision is 32: size 0 and scale 2 give DECIMAL(32,2).
            return QStringLiteral("DECIMAL(%1,%2)").arg(QString::number(size > 0 ? size : 32), QString::number(scale));
        case FieldType::Date:
            return QStringLiteral("DATE");
        case FieldType::Time:
            return QStringLiteral("TIME");
        case FieldType::DateTime:
            return QStringLiteral("TIMESTAMP");
        case FieldType::Memo:
            return QStringLiteral("TEXT");
        case FieldType::Bytes:
            return QStringLiteral("BINARY(%1)").arg(size);
        case FieldType::VarBytes:
            return QStringLiteral("VARBINARY(%1)").arg(size);
        case FieldType::Graphic:
            return QStringLiteral("GRAPHIC");
        default:
            return QStringLiteral("BLOB");
        }
    }

    QString caseInsensitive(const QString &quotedColumn) const override
    {
        // NOCASE folds only the 26 ASCII letters.
        return quotedColumn + QLatin1String(" COLLATE NOCASE");
    }

    // SQLite requires parentheses around a DEFAULT that calls a function, so the text of
    // currentTimestamp() would not do here.
    QString defaultTimestamp() const override { return QStringLiteral("(datetime('now','localtime'))"); }
};

} // namespace

class SqlTranslatorSqlite : public SqlTranslator
{
public:
    SqlTranslatorSqlite() : SqlTranslator(std::make_unique<SqliteDialect>()) {}
};

std::unique_ptr<SqlTranslator> makeSqliteTranslator()
{
    return std::make_unique<SqlTranslatorSqlite>();
}

} // namespace Engine
