/*
 * Recalculates a remuneration row from the field that changed and carries the result into the
 * employee's sums on Staff. The row is handled first: dates and indicator are brought into line,
 * the amounts are derived and the row is posted. Its amounts then serve as the starting sums, to
 * which a query adds the employee's other current rows. The bulk refresh first replaces nulls by
 * SQL, then sends one row per employee down the same path. Sums are kept as whole ten-thousandths,
 * and floating point enters only for percentages and at the database's edge.
 */
#include "RemunerationTotals.h"

#include "StepSupport.h"
#include "UpgradeRunner.h"

#include "engine/DatabaseSql.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "platform/Clock.h"

#include <cmath>

namespace Upgrade {

namespace {

constexpr int Current = 1059;
constexpr int Historical = 1060;
// A currency unit is 10000 steps, so 12.50 is held as 125000.
constexpr double Scale = 10000.0;

qint64 scaled(const Engine::Field *field)
{
    return field->isNull() ? 0 : field->asCurrencyScaled();
}

void setScaled(Engine::Field *field, qint64 value)
{
    field->setAsCurrency(double(value) / Scale);
}

// Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
qint64 rounded(double value)
{
    return qint64(std::llround(value));
}

} // namespace

void UpgradeRemunerationChange(Engine::Table &remuneration, const QString &changedField)
{
    auto field = [&](const char *name) { return remuneration.fieldByName(QLatin1String(name)); };
    if (!remuneration.isEditing())
        remuneration.edit();
    const QDate today = Clock::today();
    const QDate effective = field("EffectiveDate")->asDate();
    const QDate expiry = field("ExpiryDate")->asDate();
    const qint64 indicator = field("Indicator")->asInteger();
    const QString changed = changedField.toLower();
    // A date change touches the indicator only when it already holds one of the two known values;
    // a row with another value keeps it.
    if ((changed == QLatin1String("effectivedate") || changed == QLatin1String("expirydate"))
        && (indicator == Current || indicator == Historical)) {
        // A row that has not started yet counts as historical too. The expiry day itself is still
        // current: only from the day after is the row past.
        const bool past = today < effective || (expiry.isValid() && today > expiry);
        field("Indicator")->setAsInteger(past ? Historical : Current);
        field("Active")->setAsBoolean(!past);
    } else if (changed == QLatin1String("indicator")) {
        if (indicator == Current) {
            field("ExpiryDate")->setValue(QVariant());
            field("Active")->setAsBoolean(true);
        } else if (indicator == Historical) {
            // Yesterday is the latest expiry that the date rule above also judges as past, so a
            // later date change agrees with the indicator chosen here.
            field("ExpiryDate")->setAsDate(today.addDays(-1));
            field("Active")->setAsBoolean(false);
        }
    }
    const double onCost = field("OnCost")->isNull() ? 0.0 : field("OnCost")->asFloat();
    qint64 amount = scaled(field("Amount"));
    qint64 total = scaled(field("AmountTotal"));
    // The on-cost is a percentage. With 10, an amount of 1000.00 (10000000) gives a total of
    // 11000000, and a changed total of 11000000 divided by 1.1 gives the amount 10000000 back. For
    // other fields both stored values stand.
    if (changed == QLatin1String("amount") || changed == QLatin1String("oncost"))
        total = amount + rounded(double(amount) * onCost / 100.0);
    else if (changed == QLatin1String("amounttotal"))
        amount = rounded(double(total) / (onCost / 100.0 + 1.0));
    const qint64 fbt = scaled(field("FBT"));
    setScaled(field("Amount"), amount);
    setScaled(field("AmountTotal"), total);
    setScaled(field("AmountTotalPlusFBT"), total + fbt);
    remuneration.post();

    // A row that is not current starts the sums at zero. The query leaves this row out by its
    // code, so its amounts enter the totals here or not at all.
    RemunerationSums start;
    if (field("Indicator")->asInteger() == Current)
        start = {amount, total, fbt, total + fbt};
    UpgradeRemunerationTotals(field("Code")->asInteger(), field("StaffCode")->asInteger(), start);
}

void UpgradeRemunerationTotals(qint64 rowCode, qint64 staffCode, const RemunerationSums &start)
{
    const auto rows = Engine::DatabaseSql::run(
                          Custom::UpgradeDatabase(),
                          QStringLiteral("SELECT SUM(\"Amount\"), SUM(\"AmountTotal\"), SUM(\"FBT\"), SUM(\"AmountTotalPlusFBT\") "
                                         "FROM \"Remuneration\" WHERE \"StaffCode\" = :Staff AND \"Code\" <> :Code AND "
                                         "\"Indicator\" = 1059"),
                          [&](const QString &name) {
                              // The statement has two parameters, so a name other than Staff can
                              // only be Code.
                              return name.compare(QLatin1String("Staff"), Qt::CaseInsensitive) == 0 ? QVariant(staffCode)
                                                                                                    : QVariant(rowCode);
                          },
                          true)
                          .rows;
    const QList<QVariant> sums = rows.value(0);
    // Without matching rows SUM yields null, which converts to 0. Rounding after scaling removes
    // the small error of the double, so that the additions below work on whole steps.
    auto sum = [&](int i) { return rounded(sums.value(i).toDouble() * Scale); };
    const qint64 amount = start.amount + sum(0);
    const qint64 total = start.amountTotal + sum(1);
    const qint64 fbt = start.fbt + sum(2);
    const qint64 plusFbt = start.amountTotalPlusFbt + sum(3);
    // The employee's on-cost is derived from the sums, not averaged over the rows: 2000 with a
    // total of 2200 gives 10 percent. A zero amount gives 0 instead of a division by zero.
    const double onCost = amount == 0 ? 0.0 : double(total - amount) / double(amount) * 100.0;
    direct(QStringLiteral("UPDATE \"Staff\" SET \"RemAmount\" = :Amount, \"RemAmountTotal\" = :Total, \"RemFBT\" = :FBT, "
                          "\"RemAmountTotalPlusFBT\" = :PlusFBT, \"RemOnCost\" = :OnCost WHERE \"Code\" = :Staff"),
           {{QStringLiteral("Amount"), double(amount) / Scale},
            {QStringLiteral("Total"), double(total) / Scale},
            {QStringLiteral("FBT"), double(fbt) / Scale},
            {QStringLiteral("PlusFBT"), double(plusFbt) / Scale},
            {QStringLiteral("OnCost"), onCost},
            {QStringLiteral("Staff"), staffCode}});
}

void refreshRemunerationTotals()
{
    // The nulls have to go before the next statement, since adding a null to a number yields null
    // in SQL.
    direct(QStringLiteral("UPDATE \"Remuneration\" SET \"Amount\" = COALESCE(\"Amount\", 0), \"OnCost\" = "
                          "COALESCE(\"OnCost\", 0), \"AmountTotal\" = COALESCE(\"AmountTotal\", 0), \"FBT\" = "
                          "COALESCE(\"FBT\", 0), \"Active\" = COALESCE(\"Active\", True)"));
    direct(QStringLiteral("UPDATE \"Remuneration\" SET \"AmountTotalPlusFBT\" = \"AmountTotal\" + \"FBT\""));
    const auto remuneration = openUpgradeTable(QStringLiteral("Remuneration"));
    // Sorting by employee puts their rows next to each other, so remembering the last code is
    // enough to find each employee's first row. The change made in the loop writes neither index
    // field, so the order stays as it was.
    remuneration->setIndexFieldNames(QStringLiteral("StaffCode;Code"));
    qint64 lastStaff = -1;
    for (remuneration->first(); !remuneration->eof(); remuneration->next()) {
        const qint64 staffCode = remuneration->fieldByName(QStringLiteral("StaffCode"))->asInteger();
        if (staffCode == lastStaff)
            continue;
        lastStaff = staffCode;
        // One call per employee is enough, because the totals query picks up their other rows.
        // Naming the amount as changed also recomputes this row's total from its on-cost.
        UpgradeRemunerationChange(*remuneration, QStringLiteral("Amount"));
    }
}

} // namespace Upgrade
