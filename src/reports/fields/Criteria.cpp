/*
 * Collects the user's selection criteria from the field grid and applies them to data rows, with
 * helpers for reading and writing calendar dates. CriteriaStore turns grid rows that carry an
 * operator into Criterion records and builds a readable description alongside. GridSelect takes
 * such records and returns the numbers of the rows that meet them all. Both walk their table from
 * the first row and don't restore its position, so a caller that needs the current row must keep
 * it.
 */
#include "Criteria.h"

#include "FieldGrid.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/DateRoutines.h"
#include "foundation/FilterOperators.h"
#include "foundation/MessageDialog.h"

#include <QLocale>

namespace ReportCriteria {

namespace {

// Keys have at most three characters, because operatorWords looks at no more than that; a longer
// key would never be found.
const QList<QPair<const char *, const char *>> OperatorWords = {
    {"A..", " begins with "},          {"..A", " ends with "},          {"[]", " contains "},
    {"[D]", " day equals "},           {"[M]", " month equals "},       {"[Y]", " year equals "},
    {"[D>", " day greater than "},     {"[M>", " month greater than "}, {"[Y>", " year greater than "},
    {"[D<", " day less than "},        {"[M<", " month less than "},    {"[Y<", " year less than "},
};

// Blanks count as no operator, so a padded empty code doesn't create a criterion.
bool hasOperator(const QString &code)
{
    return !code.left(3).trimmed().isEmpty();
}

} // namespace

QString operatorWords(const QString &code)
{
    const QString key = code.left(3).trimmed();
    for (const auto &[op, words] : OperatorWords)
        if (key == QLatin1String(op))
            return QLatin1String(words);
    // Other codes speak for themselves and are shown as they are: ">" becomes " > ".
    return QLatin1Char(' ') + key + QLatin1Char(' ');
}

// Two rows with one condition each describe themselves as "(Surname begins with Sm) AND (Age >
// 5)". A row's two conditions share one pair of brackets, joined by its own AND or OR.
QList<Criterion> CriteriaStore(ReportFieldGrid &grid, QString &description)
{
    description.clear();
    QList<Criterion> store;
    Engine::MemTable &table = grid.table();
    const auto text = [&table](const char *name) { return table.fieldByName(QLatin1String(name))->asString(); };
    for (table.first(); !table.eof(); table.next()) {
        const QString op1 = text("Op1");
        const QString op2 = text("Op2");
        if (!hasOperator(op1) && !hasOperator(op2))
            continue;
        // Checked after empty rows are skipped and before storing, so the warning appears only
        // when a further real criterion exists; exactly the maximum passes silently.
        if (store.size() == MaximumCriteria) {
            TovrinCommon::DisplayDialog(5, QStringLiteral("Warning!"),
                                        QStringLiteral("Maximum of %1 criteria allowed").arg(MaximumCriteria),
                                        QString(), QStringLiteral("Extra criteria will be ignored!"), false,
                                        TovrinCommon::DialogValue);
            break;
        }
        Criterion criterion;
        criterion.fieldName = text("FieldName");
        criterion.caseSensitive = table.fieldByName(QStringLiteral("defCaseSens"))->asBoolean();
        const QString name = text("Name");
        bool opened = false;
        if (hasOperator(op1)) {
            criterion.op1 = op1;
            criterion.value1 = text("Criteria1");
            if (!description.isEmpty())
                description += QStringLiteral(" AND ");
            description += QLatin1Char('(') + name + operatorWords(op1) + criterion.value1.trimmed();
            opened = true;
        }
        if (hasOperator(op2)) {
            criterion.op2 = op2;
            criterion.value2 = text("Criteria2");
            // A blank flag means OR. Setting andOr here also tells GridSelect that a second
            // condition exists.
            criterion.andOr = text("AndOrFlag").trimmed().isEmpty() ? QStringLiteral("OR") : text("AndOrFlag");
            // The bracket and name are written here only if the first condition hasn't done so.
            if (!opened) {
                if (!description.isEmpty())
                    description += QStringLiteral(" AND ");
                description += QLatin1Char('(') + name;
            }
            description += QLatin1Char(' ') + criterion.andOr + QLatin1Char(' ') + operatorWords(op2)
                           + criterion.value2.trimmed();
        }
        description += QLatin1Char(')');
        store.append(criterion);
    }
    return store;
}

// Row numbers count from 0 in the current order of the data set, so they hold only while that
// order and its rows stay the same. Without criteria every row is selected.
QList<int> GridSelect(Engine::DataSet &rows, const QList<Criterion> &criteria)
{
    QList<int> selected;
    int row = 0;
    for (rows.first(); !rows.eof(); rows.next(), ++row) {
        bool all = true;
        for (const Criterion &criterion : criteria) {
            const Engine::Field *field = rows.findField(criterion.fieldName);
            // An unknown field is compared as an empty value of type String instead of ending the
            // selection.
            const QVariant value = field ? field->value() : QVariant();
            const Engine::FieldType type = field ? field->dataType() : Engine::FieldType::String;
            const auto compare = [&](const QString &op, const QString &criteriaText) {
                return TovrinCommon::CompareVariables(criteriaText, op, type, criterion.caseSensitive, value);
            };
            bool match = criterion.op1.isEmpty() || compare(criterion.op1, criterion.value1);
            if (!criterion.andOr.isEmpty()) {
                const bool second = compare(criterion.op2, criterion.value2);
                // Anything other than "OR" in capitals, blanks aside, is taken as AND.
                match = criterion.andOr.trimmed() == QLatin1String("OR") ? match || second : match && second;
            }
            if (!match) {
                // One failed criterion settles the row, so the rest are not compared.
                all = false;
                break;
            }
        }
        if (all)
            selected.append(row);
    }
    return selected;
}

// Reads day-month-year, filling parts it can't read from today; empty text therefore gives today.
QDate readCalendarDate(const QString &text, const QDate &today)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('-'));
    bool ok = false;
    int day = parts.value(0).trimmed().toInt(&ok);
    if (!ok)
        day = today.day();
    int month = today.month();
    if (parts.size() > 1) {
        if (const int named = TovrinCommon::MonthNameToNumber(parts.at(1)); named > 0)
            month = named;
    }
    int year = today.year();
    if (parts.size() == 3) {
        const int number = parts.at(2).trimmed().toInt(&ok);
        // Short years belong to the 2000s: 24 becomes 2024, while 1998 stays.
        if (ok)
            year = number < 1000 ? number + 2000 : number;
    }
    if (month < 1 || month > 12 || day < 1)
        return today;
    const QDate first(year, month, 1);
    if (!first.isValid())
        return today;
    // Lowers a day past the month's end to its last day: day 31 in February 2024 gives the 29th.
    // The first of the month is built beforehand to learn that length.
    return QDate(year, month, qMin(day, first.daysInMonth()));
}

QString calendarText(const QDate &date)
{
    // The C locale keeps month names English whatever the user's language.
    return QLocale::c().toString(date, QStringLiteral("dd-MMM-yyyy"));
}

} // namespace ReportCriteria
