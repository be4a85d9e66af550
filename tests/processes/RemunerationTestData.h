/*
 * Writes component, counter and entry rows straight into the fixture's tables and reads the stored
 * amounts back by query. A test adds the components and the entries it needs, runs the code under
 * test, and compares the result of amounts(). The keys are fixed constants, so tests can name a
 * row without looking it up.
 */
#pragma once

// The remuneration tests' data: pay components A and B on the component list, the key counter,
// and entries written and read back.

#include "HrFixture.h"

#include "engine/Query.h"
#include "processes/remuneration/RemunerationBulk.h"

#include <QDate>
#include <QList>

namespace RemunerationTestData {

inline constexpr qint64 ComponentA = 9401, ComponentB = 9402, ComponentC = 9403;
// Both keys lie below 9600, where addComponents sets the counter, which keeps them apart from keys
// counted upwards from there.
inline constexpr qint64 EntryA = 9501, EntryB = 9502;

// The components on list 421 and the counter of the entries' keys.
inline void addComponents(HrFixture &fixture, bool withC)
{
    QList<std::pair<qint64, const char *>> components{{ComponentA, "A"}, {ComponentB, "B"}};
    // The third component is optional, so a test can also run with only A and B on the list.
    if (withC)
        components.append({ComponentC, "C"});
    for (const auto &[code, name] : components)
        fixture.addRow(QStringLiteral("TableCode"), {{"Code", code}, {"ParentCode", 421}, {"DescriptionLong", name}});
    fixture.addRow(QStringLiteral("TableCode"),
                   {{"Code", RemunerationBulk::RemunerationCounter}, {"ParameterNumber1", 9600}});
}

// On-cost, FBT and super are zero, so both totals equal the amount: 100 is stored as 100 in all
// three columns. Entries are active and share one effective date; only the arguments tell them
// apart.
inline void addEntry(HrFixture &fixture, qint64 code, qint64 staff, qint64 component, double amount, qint64 indicator,
                     bool super = false)
{
    fixture.addRow(QStringLiteral("Remuneration"), {{"Code", code},
                                                    {"StaffCode", staff},
                                                    {"ComponentCode", component},
                                                    {"Amount", amount},
                                                    {"OnCost", 0.0},
                                                    {"AmountTotal", amount},
                                                    {"AmountTotalPlusFBT", amount},
                                                    {"FBT", 0.0},
                                                    {"SuperAmount", 0.0},
                                                    {"SuperFlag", super},
                                                    {"EffectiveDate", QDate(2023, 7, 1)},
                                                    {"Indicator", indicator},
                                                    {"Active", true}});
}

// The amounts of the employee's entries of the indicator, smallest first.
inline QList<double> amounts(HrFixture &fixture, qint64 staff, qint64 indicator)
{
    Engine::Query read;
    read.setDatabase(fixture.database(QStringLiteral("DBCustom")));
    // Sorting by amount makes the result independent of the order of writing. Active is not part
    // of the condition, so inactive entries count too.
    read.setSql(QStringLiteral("select Amount from Remuneration where StaffCode = :S and Indicator = :I order by Amount"));
    read.setParam(QStringLiteral("S"), staff);
    read.setParam(QStringLiteral("I"), indicator);
    read.open();
    QList<double> found;
    // One field is asked for, so each row has a single column. Equal amounts stay as separate
    // items, and no match gives an empty list.
    for (const QVariantList &row : read.columnValues({read.fieldByName(QStringLiteral("Amount"))}))
        found << row.at(0).toDouble();
    return found;
}

} // namespace RemunerationTestData
