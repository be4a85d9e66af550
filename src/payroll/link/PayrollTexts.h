#pragma once

#include <QString>
#include <QStringList>

namespace Engine {
class DataSet;
}

// Small text routines of the payroll link shared by its screens and data-source creation.
namespace Custom {

// The payroll program number of a template id: "Paveno" 1, "Attache" 3, "ArrowD" 4, "ArrowS" 5,
// "Myob" 6, "Payroll" 11 (the Haldrow payroll), spelt exactly so; 0 otherwise.
int PayrollProgramIndex(const QString &templateId);
// The program number of the company's active setting in the connection query, 0 without one;
// the query lands on the row found.
int ActiveTemplateOfCompany(Engine::DataSet &connectionInfo, const QString &companyId);

// Every occurrence of the old text replaced in every line, case-sensitive.
void ReplaceInList(QStringList &list, const QString &oldText, const QString &newText);
// Each line followed by one NUL.
QString JoinWithNul(const QStringList &list);
// The name up to its first ".", upper-cased.
QString TableBaseName(const QString &name);

// How FieldValuesSql writes texts: the form the template export has always written (double
// quotes), or SQL string literals (single quotes).
enum class TextQuotes { Double, Single };
// The current row's values for an INSERT statement: " :TemplateId, "Employee", Null, True".
QString FieldValuesSql(const Engine::DataSet &row, TextQuotes quotes = TextQuotes::Double);

} // namespace Custom
