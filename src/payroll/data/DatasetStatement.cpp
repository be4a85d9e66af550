/*
 * Takes dataset statements apart by searching their text, without a full SQL parser.
 * SplitDatasetSql separates the two statements of a dataset. EmployeeStatement relies on
 * FindPayrollKeyColumn for the key's result name, checks that name and then wraps the statement in
 * an outer select that filters on it.
 */
#include "DatasetStatement.h"

#include "payroll/link/Payrolls.h"

#include "engine/Errors.h"

#include <QRegularExpression>

namespace PayrollData {

namespace {

// The text before the first occurrence of the marker (any case), or the whole text.
QString textBefore(const QString &text, QLatin1String marker)
{
    const qsizetype at = text.indexOf(marker, 0, Qt::CaseInsensitive);
    return at < 0 ? text : text.left(at);
}

// A plain or quoted identifier: what may stand after "t." unchanged.
bool isIdentifier(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    static const QRegularExpression quoted(QStringLiteral("^\"[^\"]+\"$"));
    return plain.match(name).hasMatch() || quoted.match(name).hasMatch();
}

QString columnNameOf(const QString &item, qsizetype asAt)
{
    // For "e.PAYROLLKEY AS PK" the marker is at 12, so the text from 15 on, trimmed, gives "PK".
    // Without an alias "e.PAYROLLKEY" gives "PAYROLLKEY", and a name without a dot stays whole
    // because -1 + 1 is 0.
    if (asAt >= 0)
        return item.mid(asAt + 3).trimmed();
    const QString expression = item.trimmed();
    return expression.mid(expression.lastIndexOf(u'.') + 1);
}

} // namespace

DatasetStatements SplitDatasetSql(const QString &datasetSql)
{
    // Only the first ";" divides: "a;b;c" gives "a" and "b;c".
    const qsizetype at = datasetSql.indexOf(u';');
    if (at < 0)
        return {datasetSql, QString()};
    return {datasetSql.left(at), datasetSql.mid(at + 1)};
}

PayrollKeyColumn FindPayrollKeyColumn(const QString &statement)
{
    const QString head = textBefore(statement, QLatin1String(" from "));
    const qsizetype selectAt = head.indexOf(QLatin1String("select "), 0, Qt::CaseInsensitive);
    if (selectAt < 0)
        return {};
    // 7 is the length of "select " with its blank.
    const QStringList items = head.mid(selectAt + 7).split(u',');
    for (const QString &untrimmed : items) {
        const QString item = untrimmed.trimmed();
        if (!item.contains(QLatin1String("PAYROLLKEY"), Qt::CaseInsensitive))
            continue;
        const qsizetype asAt = item.indexOf(QLatin1String(" AS"), 0, Qt::CaseInsensitive);
        return {asAt >= 0 ? item.left(asAt).trimmed() : item, columnNameOf(item, asAt)};
    }
    return {};
}

QString EmployeeStatement(const QString &statement)
{
    const PayrollKeyColumn key = FindPayrollKeyColumn(statement);
    if (key.isEmpty())
        throw Engine::EngineError(QStringLiteral("CreateTemplateDatasets: \"PayrollKey\" field not found"));
    // The name goes into the SQL text itself, as a column name cannot be bound like the key's
    // value, so it is checked before the text is built.
    if (!isIdentifier(key.name))
        throw Engine::EngineError(
            QStringLiteral("CreateTemplateDatasets: the payroll key column \"%1\" is no plain name").arg(key.name));
    // Both texts are filled in by one arg call, so a "%2" inside the statement itself is not taken
    // for a place marker. A key column named PK ends the text with "t where t.PK = ?".
    return QStringLiteral("select * from (%1) t where t.%2 = ?")
        .arg(TPayroll::WithoutOrdering(statement).trimmed(), key.name);
}

} // namespace PayrollData
