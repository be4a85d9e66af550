#pragma once

#include <QString>

// The statements of a template dataset as the payroll database runs them: the first and second
// statement of its text, the payroll-key column of the first, and the first narrowed to one
// employee.
namespace PayrollData {

struct DatasetStatements
{
    QString first;  // the text before the first ";"
    QString second; // the text after it; empty for a one-statement dataset
};
DatasetStatements SplitDatasetSql(const QString &datasetSql);

// The select-list item that holds the payroll key: its expression (the text before " AS") and
// the name the column gets in the result (its alias, or the expression's last part).
struct PayrollKeyColumn
{
    QString expression;
    QString name;
    bool isEmpty() const { return expression.isEmpty(); }
};
// The first item of the statement's select list whose text holds "PAYROLLKEY"; keywords and the
// key's name in any case. Empty when there is none.
PayrollKeyColumn FindPayrollKeyColumn(const QString &statement);

// The statement giving only the rows of one payroll key, bound as its one parameter ("?"): the
// statement without its top-level ordering, wrapped so that its own clauses (OR, GROUP BY,
// subqueries) keep their meaning. Raises "CreateTemplateDatasets: "PayrollKey" field not found"
// when the statement has no key column, and refuses a key name that is no plain identifier.
QString EmployeeStatement(const QString &statement);

} // namespace PayrollData
