/*
 * Checks the grid that holds one row per report field, with its order, sorting, grouping, display
 * and criteria settings, and the code that fills and reads it. The fixtures define and open a
 * source table and pass it to GridInitialize; tests then change rows by field name or make a row
 * current and call the handler that acts on it. Criteria go from the grid rows through
 * CriteriaStore, while GridSelect applies such criteria to records. The remaining tests cover
 * copying fields between tables, location levels, loading saved reports and reading typed dates.
 */
#include "ScriptedUiServices.h"

#include "reports/fields/Criteria.h"
#include "reports/fields/FieldGrid.h"
#include "reports/fields/FieldTypes.h"
#include "reports/fields/ReportFields.h"
#include "reports/fields/ReportLoading.h"
#include "foundation/FieldDefinitions.h"

#include "engine/MemTable.h"

#include <QSet>
#include <QTest>

namespace {

// A small report table: Surname (text), Notes (text shown as memo), Salary (currency),
// Photo (graphic), Start (date), Code (key, Tag 9).
void defineStaff(Engine::MemTable &table)
{
    using Engine::FieldType;
    // The blanks around the label are there to be trimmed: the grid's Name column and the entry
    // view both expect plain "Surname".
    table.addField(QStringLiteral("Surname"), FieldType::String, 30)->setDisplayLabel(QStringLiteral(" Surname "));
    // A String field with Tag 2 appears in the grid as type M, and CopyFields leaves such fields
    // out.
    table.addField(QStringLiteral("Notes"), FieldType::String, 200)->setTag(2);
    table.addField(QStringLiteral("Salary"), FieldType::Currency);
    table.addField(QStringLiteral("Photo"), FieldType::Graphic);
    table.addField(QStringLiteral("Start"), FieldType::Date);
    table.addField(QStringLiteral("Code"), FieldType::Integer)->setTag(9);
}

// A grid filled from the staff table. The table is declared first, so it is built before the grid
// and destroyed after it.
struct Grid
{
    Engine::MemTable staff;
    ReportFieldGrid grid;
    Grid()
    {
        defineStaff(staff);
        staff.open();
        // The callback supplies the table name for a field; the grid keeps it in the row's
        // TableName column.
        grid.GridInitialize(staff, {}, [](const Engine::Field &) { return QStringLiteral("Staff.DAT"); });
    }
    Engine::MemTable &rows() { return grid.table(); }
    // Reads one column of a field's row and leaves that row current, so a test must call focus()
    // again before a handler that works on the current row. A missing row gives a marker text that
    // no expected value equals; read as a number it is 0.
    QVariant value(const QString &fieldName, const char *column)
    {
        return rows().locate(QStringLiteral("FieldName"), fieldName) ? rows().fieldByName(QLatin1String(column))->value()
                                                                      : QVariant(QStringLiteral("<missing>"));
    }
    int sortOrder(const QString &fieldName) { return value(fieldName, "SortOrder").toInt(); }
    // SortOrderTyped, MoveRow, AssignSortForGroup and the like take no field name and work on the
    // current row, so this belongs directly before them.
    void focus(const QString &fieldName) { QVERIFY(rows().locate(QStringLiteral("FieldName"), fieldName)); }
    // Numbers the sort from 1 in the order of the names. The -1 stands for an order that isn't to
    // change, and Keep does the same for the criteria texts.
    void sortBy(const QStringList &names)
    {
        for (int i = 0; i < names.size(); ++i)
            grid.SetFieldOptions(names.at(i), -1, i + 1, {}, {}, {}, {}, ReportFieldGrid::Keep, ReportFieldGrid::Keep,
                                 ReportFieldGrid::Keep, ReportFieldGrid::Keep, ReportFieldGrid::Keep);
    }
    // Leaves order and sort alone through -1. The defaults for the second half are empty strings
    // and not Keep, so a call with one condition also clears an earlier second one.
    void criteria(const QString &fieldName, const QString &op1, const QString &value1, const QString &andOr = {},
                  const QString &op2 = {}, const QString &value2 = {})
    {
        grid.SetFieldOptions(fieldName, -1, -1, {}, {}, {}, {}, op1, value1, andOr, op2, value2);
    }
};

// A grid over five text fields and the saved field rows of the reports loaded into it.
struct LoadedGrid
{
    Engine::MemTable staff;
    ReportFieldGrid grid;
    LoadedGrid()
    {
        // The sequence of these names is the field order that unsaved fields fall back to, which
        // the tests on loading rely on.
        for (const char *name : {"Surname", "FirstName", "LocLevelDescription1", "LocLevelDescription2", "Notes"})
            staff.addField(QLatin1String(name), Engine::FieldType::String, 30);
        staff.open();
        grid.GridInitialize(staff, {}, {});
    }
    // Builds a fresh table of saved rows and loads it into the same grid, so a second call acts
    // like opening another report. The table lives only for this call, so nothing may hold on to
    // it afterwards.
    void load(const QList<QPair<QString, int>> &orders, const QStringList &levelFields)
    {
        Engine::MemTable saved;
        saved.addField(QStringLiteral("FieldName"), Engine::FieldType::String, 60);
        for (const char *name : {"Order", "SortOrder", "Width"})
            saved.addField(QLatin1String(name), Engine::FieldType::Integer);
        for (const char *name : {"Display", "Total", "Group", "PageBreak", "CaseSens"})
            saved.addField(QLatin1String(name), Engine::FieldType::Boolean);
        // The saved rows use other column names than the grid: Crit1 and AndOr here stand against
        // Criteria1 and AndOrFlag there.
        for (const char *name : {"Op1", "Crit1", "AndOr", "Op2", "Crit2", "Title", "Format"})
            saved.addField(QLatin1String(name), Engine::FieldType::String, 60);
        saved.open();
        // Only name, order and display are filled in; the other columns stay null, and loading has
        // to cope with that.
        for (const auto &[name, order] : orders) {
            saved.append();
            saved.fieldByName(QStringLiteral("FieldName"))->setAsString(name);
            saved.fieldByName(QStringLiteral("Order"))->setAsInteger(order);
            saved.fieldByName(QStringLiteral("Display"))->setAsBoolean(true);
            saved.post();
        }
        ReportLoading::ChooseAutoFields(grid, saved, levelFields);
    }
    // The name must be one of the five fields, since the result of locate is not looked at.
    QVariant row(const char *name, const char *column)
    {
        grid.table().locate(QStringLiteral("FieldName"), QLatin1String(name));
        return grid.table().fieldByName(QLatin1String(column))->value();
    }
};

} // namespace

// Each test makes its own tables and grid, so settings from one don't reach the next. A slot
// ending in _data supplies the rows for the test of the same name.
class TestFieldGrid : public QObject
{
    Q_OBJECT

private slots:
    // The number is written in base 26 with letters as digits: 25 is 0 and 25, giving AZ, and 26
    // is 1 and 0, giving BA.
    void rowCodes()
    {
        QCOMPARE(ReportFieldTypes::rowCode(1), QStringLiteral("AB"));
        QCOMPARE(ReportFieldTypes::rowCode(25), QStringLiteral("AZ"));
        QCOMPARE(ReportFieldTypes::rowCode(26), QStringLiteral("BA"));
    }

    void rowsFromTheReportTableAndTheChecklist()
    {
        Grid g;
        QCOMPARE(g.rows().recordCount(), 5); // the key field (Tag 9) is left out
        QCOMPARE(g.value(QStringLiteral("Surname"), "Name").toString(), QStringLiteral("Surname"));
        // The letters come from the field type, except that the tag turns the String field Notes
        // into a memo.
        QCOMPARE(g.value(QStringLiteral("Notes"), "FldType").toString(), QStringLiteral("M"));
        QCOMPARE(g.value(QStringLiteral("Salary"), "FldType").toString(), QStringLiteral("E"));
        QCOMPARE(g.value(QStringLiteral("Photo"), "FldType").toString(), QStringLiteral("G"));
        QCOMPARE(g.value(QStringLiteral("Start"), "TableName").toString(), QStringLiteral("Staff.DAT"));
        QCOMPARE(g.grid.entryViewFields().size(), 4); // no graphic in the entry view
        // An entry view line starts with the field's name, and a tab separates it from what
        // follows.
        QVERIFY(g.grid.entryViewFields().first().startsWith(QStringLiteral("Surname\t")));

        g.grid.QuestionFieldsAdd(2);
        // Two checklist questions add 18 rows, nine for each, on top of the five report fields.
        QCOMPARE(g.rows().recordCount(), 5 + 18);
        // The codes run on from the report's own rows: rowCode(6) is AG.
        QCOMPARE(g.value(QStringLiteral("@Question_1"), "Code").toString(), ReportFieldTypes::rowCode(6));
        QCOMPARE(g.value(QStringLiteral("@CreatedWhen_2"), "Name").toString(), QStringLiteral("Question2 Created When"));
        QCOMPARE(g.value(QStringLiteral("@Yes_2"), "FldType").toString(), QStringLiteral("B"));
        QCOMPARE(g.value(QStringLiteral("@Notes_1"), "TableName").toString(), QStringLiteral("Questions"));
        QCOMPARE(g.value(QStringLiteral("@Notes_1"), "Display").toBool(), true);
        // A set drops duplicates, so a size of 23 proves that each of the 5 + 18 rows has a code
        // of its own.
        QSet<QString> codes;
        for (g.rows().first(); !g.rows().eof(); g.rows().next())
            codes.insert(g.rows().fieldByName(QStringLiteral("Code"))->asString());
        QCOMPARE(codes.size(), 23);
    }

    // Surname, Salary and Start are sorted 1, 2 and 3 beforehand, and the number is typed into the
    // unsorted Notes row.
    void typedSortOrders_data()
    {
        QTest::addColumn<QVariant>("typed");
        QTest::addColumn<QList<int>>("orders"); // Surname, Salary, Start, Notes
        // Numbers past the end are cut to the next free one: with three fields sorted, 9 becomes
        // 4.
        QTest::newRow("9 with three sorted") << QVariant(9) << QList<int>{1, 2, 3, 4};
        // Typing a number in use inserts the field there: Salary moves from 2 to 3 and Start from
        // 3 to 4, while Surname keeps 1.
        QTest::newRow("2") << QVariant(2) << QList<int>{1, 3, 4, 2};
        QTest::newRow("1") << QVariant(1) << QList<int>{2, 3, 4, 1};
        // Zero means not sorted, so the other three keep their numbers; text that isn't a number
        // is treated the same way in the next row.
        QTest::newRow("0") << QVariant(0) << QList<int>{1, 2, 3, 0};
        QTest::newRow("text counts 0") << QVariant(QStringLiteral("x")) << QList<int>{1, 2, 3, 0};
    }

    void typedSortOrders()
    {
        QFETCH(QVariant, typed);
        QFETCH(QList<int>, orders);
        Grid g;
        g.sortBy({QStringLiteral("Surname"), QStringLiteral("Salary"), QStringLiteral("Start")});
        // Must come after sortBy, as setting options by field name can leave another row current.
        g.focus(QStringLiteral("Notes"));
        g.grid.SortOrderTyped(typed);
        const QStringList names = {QStringLiteral("Surname"), QStringLiteral("Salary"), QStringLiteral("Start"),
                                   QStringLiteral("Notes")};
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(g.sortOrder(names.at(i)), orders.at(i));
        // The sort list holds only fields with a number above 0. A 4 among the expected orders
        // means that Notes joined the three others.
        QCOMPARE(g.grid.sortList().size(), orders.contains(4) ? 4 : 3);
    }

    void groupingLeadsTheSortAndBreakGroups()
    {
        Grid g;
        g.sortBy({QStringLiteral("Surname"), QStringLiteral("Salary")});
        g.focus(QStringLiteral("Start"));
        // Grouped fields have to be sorted first, so Start gets 1 and pushes Surname from 1 to 2
        // and Salary from 2 to 3.
        g.grid.AssignSortForGroup(true);
        QCOMPARE(g.sortOrder(QStringLiteral("Start")), 1);
        QCOMPARE(g.sortOrder(QStringLiteral("Surname")), 2);
        QCOMPARE(g.sortOrder(QStringLiteral("Salary")), 3);

        g.focus(QStringLiteral("Salary")); // Break on an ungrouped field groups it, second
        // Salary goes from 3 to 2, directly behind the grouped Start, and the ungrouped Surname
        // falls back to 3. The group list follows the same sequence.
        g.grid.AssignGroupForPageBreak(true);
        QCOMPARE(g.grid.groupList(), (QStringList{QStringLiteral("Start"), QStringLiteral("Salary")}));
        QCOMPARE(g.sortOrder(QStringLiteral("Salary")), 2);
        QCOMPARE(g.sortOrder(QStringLiteral("Surname")), 3);
        QCOMPARE(g.value(QStringLiteral("Salary"), "PageBreak").toBool(), true);
        QCOMPARE(g.value(QStringLiteral("Salary"), "Group").toBool(), true);

        g.focus(QStringLiteral("Salary")); // ungrouping takes its sort and break away
        g.grid.AssignSortForGroup(false);
        QCOMPARE(g.value(QStringLiteral("Salary"), "PageBreak").toBool(), false);
        // Ungrouping leaves the sort number null, not 0, and the gap is closed: Surname moves up
        // from 3 to 2.
        QVERIFY(g.value(QStringLiteral("Salary"), "SortOrder").isNull());
        QCOMPARE(g.sortOrder(QStringLiteral("Surname")), 2);
    }

    void setFieldOptionsKeepsWhatItIsNotGiven()
    {
        Grid g;
        // The lower-case name still finds the Surname row, as the operator read back further down
        // shows.
        g.criteria(QStringLiteral("surname"), QStringLiteral("A.."), QStringLiteral("Sm"));
        // Keep and an empty string are different things: Keep leaves the operator "A.." in place,
        // while the empty QString() wipes the value "Sm". An invalid QVariant gives no new value
        // for a flag.
        g.grid.SetFieldOptions(QStringLiteral("Surname"), 3, 0, true, QVariant(), QVariant(), QVariant(),
                               ReportFieldGrid::Keep, QString(), ReportFieldGrid::Keep, ReportFieldGrid::Keep,
                               ReportFieldGrid::Keep);
        QCOMPARE(g.value(QStringLiteral("Surname"), "Op1").toString(), QStringLiteral("A.."));
        QCOMPARE(g.value(QStringLiteral("Surname"), "Criteria1").toString(), QString());
        QCOMPARE(g.value(QStringLiteral("Surname"), "Order").toInt(), 3);
        QCOMPARE(g.value(QStringLiteral("Surname"), "Display").toBool(), true);
        QCOMPARE(g.value(QStringLiteral("Surname"), "Total").toBool(), false);
        // An unknown field name is passed over without adding a row. The sort list stays empty,
        // since Surname was given sort 0.
        g.grid.SetFieldOptions(QStringLiteral("NoSuchField"), 1, 1, true, true, true, true, {}, {}, {}, {}, {});
        QVERIFY(g.grid.sortList().isEmpty());
    }

    // Gives the five fields the orders 1 to 5, then moves Photo about and checks that the numbers
    // stay 1 to 5 without gaps or duplicates.
    void movesRenumberTheOrder()
    {
        Grid g;
        const QStringList names = {QStringLiteral("Surname"), QStringLiteral("Notes"), QStringLiteral("Salary"),
                                   QStringLiteral("Photo"), QStringLiteral("Start")};
        for (int i = 0; i < names.size(); ++i)
            g.grid.SetFieldOptions(names.at(i), i + 1, -1, {}, {}, {}, {}, ReportFieldGrid::Keep,
                                   ReportFieldGrid::Keep, ReportFieldGrid::Keep, ReportFieldGrid::Keep,
                                   ReportFieldGrid::Keep);
        // Lists the orders in the sequence of names, not by position on screen. It moves the
        // current row, so move() focuses Photo anew each time.
        const auto orders = [&] {
            QList<int> out;
            for (const QString &name : names)
                out << g.value(name, "Order").toInt();
            return out;
        };
        // Photo must still be current after a move, so that moving again carries on with the same
        // field. This is checked before orders() runs, because that changes the current row.
        const auto move = [&](int tag, QList<int> expected) {
            g.focus(QStringLiteral("Photo"));
            g.grid.MoveRow(tag);
            QCOMPARE(g.rows().fieldByName(QStringLiteral("FieldName"))->asString(), QStringLiteral("Photo"));
            QCOMPARE(orders(), expected);
        };
        // Tag 1 moves to the top: Photo goes from 4 to 1, and the three fields that stood before
        // it each go down by one.
        move(1, {2, 3, 4, 1, 5});
        // Tag 3 moves down by one: Photo changes places with Surname, 1 against 2.
        move(3, {1, 3, 4, 2, 5});
        // Tag 4 moves to the end: Photo goes from 2 to 5, and Notes, Salary and Start each come up
        // by one.
        move(4, {1, 2, 3, 5, 4});
        move(3, {1, 2, 3, 5, 4}); // already last
        // Tag 2 moves up by one, so Photo and Start change places and the starting order is back.
        move(2, {1, 2, 3, 4, 5});
    }

    void editableColumnsByLetter()
    {
        // For these three letters the only thing a user can set is whether the field is shown.
        for (const char *letter : {"M", "G", "X"}) {
            const ReportFieldTypes::Editable e = ReportFieldTypes::editableColumns(QLatin1String(letter));
            QVERIFY(e.display && !e.sortOrder && !e.total && !e.group && !e.pageBreak);
        }
        // Totals are offered for N but not for dates, which can still be grouped.
        QVERIFY(ReportFieldTypes::editableColumns(QStringLiteral("N")).total);
        QVERIFY(!ReportFieldTypes::editableColumns(QStringLiteral("D")).total);
        QVERIFY(ReportFieldTypes::editableColumns(QStringLiteral("D")).group);
        QCOMPARE(ReportFieldTypes::typeName(QStringLiteral("E")), QStringLiteral("Money"));
        QCOMPARE(ReportFieldTypes::typeName(QStringLiteral("Q")), QStringLiteral("Alpha"));
    }

    void theClearLineClearsTheCriteria()
    {
        Grid g;
        g.criteria(QStringLiteral("Salary"), QStringLiteral(">"), QStringLiteral("10"), QStringLiteral("AND"),
                   QStringLiteral("<"), QStringLiteral("20"));
        g.focus(QStringLiteral("Salary"));
        // A line picked from the list has the operator in front and its explanation behind. The
        // first five characters are returned, blanks included, so ">=" comes back padded to five.
        QCOMPARE(g.grid.RepCriteriaClearLine(QStringLiteral(">=        Greater or equal"), QStringLiteral("Op2")),
                 QStringLiteral(">=   "));
        // The operator part of this line is blank, which marks it as the one that clears. For Op2
        // the result is empty and the first condition stays.
        QCOMPARE(g.grid.RepCriteriaClearLine(QStringLiteral("          Clear"), QStringLiteral("Op2")), QString());
        QCOMPARE(g.value(QStringLiteral("Salary"), "Op1").toString(), QStringLiteral(">"));
        QCOMPARE(g.value(QStringLiteral("Salary"), "Op2").toString(), QString());
        g.focus(QStringLiteral("Salary"));
        // Clearing the first operator takes the whole criterion with it: both operators, both
        // values and the connector.
        g.grid.RepCriteriaClearLine(QStringLiteral("          Clear"), QStringLiteral("Op1"));
        for (const char *column : {"Op1", "Criteria1", "AndOrFlag", "Op2", "Criteria2"})
            QCOMPARE(g.value(QStringLiteral("Salary"), column).toString(), QString());
    }

    void criteriaStoreAndDescription()
    {
        // Records dialogs in a list, so a test can check what would have been shown. It is created
        // before the code that may ask for one.
        ScriptedUiServices ui;
        Grid g;
        g.criteria(QStringLiteral("Surname"), QStringLiteral("A.."), QStringLiteral("Sm "));
        // The connector is left empty on purpose although there is a second operator, to show
        // which one is filled in.
        g.criteria(QStringLiteral("Salary"), QStringLiteral(">"), QStringLiteral("10"), QString(), QStringLiteral("[D<"),
                   QStringLiteral("5"));
        QString description;
        const QList<ReportCriteria::Criterion> store = ReportCriteria::CriteriaStore(g.grid, description);
        QCOMPARE(store.size(), 2);
        // Each field's conditions stand in their own parentheses, joined by AND. The trailing
        // blank of "Sm " is gone, and the two blanks after OR are there because the words for
        // "[D<" begin with one.
        QCOMPARE(description, QStringLiteral("(Surname begins with Sm) AND (Salary > 10 OR  day less than 5)"));
        // The missing connector is stored as OR, not just written that way in the description, so
        // the text and the criterion agree.
        QCOMPARE(store.at(1).andOr, QStringLiteral("OR"));
        QVERIFY(ui.dialogs.isEmpty());
    }

    void theTwentyFirstCriterionWarnsOnce()
    {
        ScriptedUiServices ui;
        Engine::MemTable wide;
        for (int i = 1; i <= 23; ++i)
            wide.addField(QStringLiteral("F%1").arg(i), Engine::FieldType::String, 10);
        wide.open();
        ReportFieldGrid grid;
        grid.GridInitialize(wide, {}, {});
        // Puts a criterion on 22 of the 23 fields, two more than the limit, with orders that make
        // F21 and F22 the last of them.
        for (int i = 1; i <= 22; ++i)
            grid.SetFieldOptions(QStringLiteral("F%1").arg(i), i, -1, {}, {}, {}, {}, QStringLiteral("="),
                                 QStringLiteral("x"), {}, {}, {});
        QString description;
        // Twenty criteria are kept, and the two surplus ones together raise a single warning.
        QCOMPARE(ReportCriteria::CriteriaStore(grid, description).size(), 20);
        QCOMPARE(ui.dialogs.size(), 1);
        QCOMPARE(ui.dialogs.first().caption, QStringLiteral("Warning!"));
        QVERIFY(ui.dialogs.first().text.contains(QStringLiteral("Maximum of 20 criteria allowed")));

        // Forgets the first warning, so the last check sees only what the second call does.
        ui.dialogs.clear();
        // Empty strings, not Keep, remove operator and value. Exactly 20 criteria are left, which
        // is still within the limit.
        grid.SetFieldOptions(QStringLiteral("F21"), -1, -1, {}, {}, {}, {}, QString(), QString(), {}, {}, {});
        grid.SetFieldOptions(QStringLiteral("F22"), -1, -1, {}, {}, {}, {}, QString(), QString(), {}, {}, {});
        ReportCriteria::CriteriaStore(grid, description);
        QVERIFY(ui.dialogs.isEmpty()); // rows without operators after the 20th do not warn
    }

    void selectingByCriteria()
    {
        Engine::MemTable staff;
        defineStaff(staff);
        staff.open();
        // The results below are record positions counted from 0: Smith is 0, Brown 1 and Smythe 2.
        const QList<QPair<QString, double>> people = {{QStringLiteral("Smith"), 100}, {QStringLiteral("Brown"), 50},
                                                      {QStringLiteral("Smythe"), 20}};
        for (const auto &[name, salary] : people) {
            staff.append();
            staff.fieldByName(QStringLiteral("Surname"))->setAsString(name);
            staff.fieldByName(QStringLiteral("Salary"))->setAsFloat(salary);
            staff.post();
        }
        using ReportCriteria::Criterion;
        // Without criteria every record is selected.
        QCOMPARE(ReportCriteria::GridSelect(staff, {}), (QList<int>{0, 1, 2}));
        Criterion surname{QStringLiteral("Surname"), QStringLiteral("A.."), QStringLiteral("Sm"), {}, {}, {}, false};
        QCOMPARE(ReportCriteria::GridSelect(staff, {surname}), (QList<int>{0, 2}));
        // Above 60 takes Smith with 100 and below 30 takes Smythe with 20, leaving out Brown with
        // 50. The values are given as text but must be compared as numbers: as text, "100" would
        // come before "60".
        Criterion salary{QStringLiteral("Salary"), QStringLiteral(">"), QStringLiteral("60"), QStringLiteral("OR"),
                         QStringLiteral("<"), QStringLiteral("30"), false};
        QCOMPARE(ReportCriteria::GridSelect(staff, {salary}), (QList<int>{0, 2}));
        // No salary is both above 60 and below 30, so nothing is left, although the surname
        // criterion alone would match two records.
        salary.andOr = QStringLiteral("AND");
        QCOMPARE(ReportCriteria::GridSelect(staff, {surname, salary}), QList<int>{});
    }

    void copiedFieldsOfRelatedTables()
    {
        Engine::MemTable victims; // the incident person's own table
        victims.setName(QStringLiteral("repTable"));
        victims.addField(QStringLiteral("Code"), Engine::FieldType::Integer);
        victims.addField(QStringLiteral("Category"), Engine::FieldType::String, 20);
        Engine::MemTable contact;
        contact.addField(QStringLiteral("Surname"), Engine::FieldType::String, 30)->setDisplayLabel(QStringLiteral("Last Name"));
        contact.addField(QStringLiteral("Category"), Engine::FieldType::String, 20);
        contact.addField(QStringLiteral("Secret"), Engine::FieldType::String, 20)->setTag(2);
        contact.addField(QStringLiteral("Notes"), Engine::FieldType::Memo);
        contact.addField(QStringLiteral("Code"), Engine::FieldType::Integer);

        // Returns the source names of the copied fields. Code is left out because victims has one
        // already, Secret because of its tag and Notes because it is a memo. Category exists too,
        // yet it is copied here under another name.
        QCOMPARE(ReportFields::CopyFields(victims, QStringLiteral("IncidentEmployee.DAT"), contact,
                                          QStringLiteral("Contact.DAT"), 6130),
                 QStringLiteral("Surname;Category"));
        // The name is the source table without .DAT, two underscores and the field name, which
        // keeps it apart from the table's own Category. The label gets the table name in front for
        // the same reason.
        const Engine::Field *category = victims.findField(QStringLiteral("Contact__Category"));
        QVERIFY(category);
        QCOMPARE(category->displayLabel(), QStringLiteral("Contact Category"));
        QVERIFY(category->isCalculated());
        // Surname clashes with nothing, so the field keeps its plain name; only the component name
        // carries the table prefix.
        QCOMPARE(victims.findField(QStringLiteral("Surname"))->componentName(), QStringLiteral("Contact__Surname"));
        QVERIFY(!victims.findField(QStringLiteral("Secret")));
        QVERIFY(!victims.findField(QStringLiteral("Notes")));
        // Works the naming backwards: the part before the two underscores leads to Contact.DAT,
        // and a name without them belongs to the table passed in.
        QCOMPARE(ReportFields::FieldTableName(QStringLiteral("Contact__Category"), QStringLiteral("IncidentEmployee.DAT")),
                 QStringLiteral("Contact.DAT"));
        QCOMPARE(ReportFields::FieldTableName(QStringLiteral("Category"), QStringLiteral("IncidentEmployee.DAT")),
                 QStringLiteral("IncidentEmployee.DAT"));

        // Elsewhere a name the report table has is not copied again.
        Engine::MemTable other;
        other.addField(QStringLiteral("Category"), Engine::FieldType::String, 20);
        // Category is skipped this time, while Code is copied, because this table has no Code of
        // its own.
        QCOMPARE(ReportFields::CopyFields(other, QStringLiteral("IncidentRTW.DAT"), contact, QStringLiteral("Contact.DAT"), 6140),
                 QStringLiteral("Surname;Code"));

        // An audit report takes no area fields of its committee.
        Engine::MemTable audit;
        Engine::MemTable committee;
        committee.addField(QStringLiteral("@AreaWithParents"), Engine::FieldType::String, 100);
        committee.addField(QStringLiteral("Name"), Engine::FieldType::String, 50);
        QCOMPARE(ReportFields::CopyFields(audit, QStringLiteral("CommitteeAudit.DAT"), committee,
                                          QStringLiteral("Committee.DAT"), 6320),
                 QStringLiteral("Name"));

        Engine::MemTable clone;
        // Cloning takes over the definitions in the same sequence, with tags and labels, and
        // includes the memo and the tagged field that CopyFields leaves out.
        TovrinCommon::CloneFieldDefs(contact, clone);
        QCOMPARE(clone.fieldNames(), contact.fieldNames());
        QCOMPARE(clone.findField(QStringLiteral("Secret"))->tag(), 2);
        QCOMPARE(clone.findField(QStringLiteral("Surname"))->displayLabel(), QStringLiteral("Last Name"));
    }

    void locationLevels()
    {
        // Blanks around a name are trimmed, and the empty third part ends the list, so Site is not
        // taken. Each level that counts gets a numbered description field.
        const ReportFields::LocationLevels levels = ReportFields::LocationLevelsSet(QStringLiteral("Region; State ;;Site"));
        QCOMPARE(levels.captions, QStringLiteral("Region;State"));
        QCOMPARE(levels.fields, QStringLiteral("LocLevelDescription1;LocLevelDescription2"));
        QCOMPARE(ReportFields::LocationLevelsSet(QString()).count, 0);
    }

    void aReportSavedBeforeLevelsGetsThemLast()
    {
        LoadedGrid g;
        // The saved orders are 1 and 3, which leaves 2 free, and neither level field is among the
        // saved rows.
        g.load({{QStringLiteral("Surname"), 1}, {QStringLiteral("FirstName"), 3}},
               {QStringLiteral("LocLevelDescription1"), QStringLiteral("LocLevelDescription2")});
        // Levels go behind the highest saved order, 3, and so get 4 and 5 in their own sequence.
        // They are added switched off, so the look of the saved report doesn't change.
        QCOMPARE(g.row("LocLevelDescription1", "Order").toInt(), 4);
        QCOMPARE(g.row("LocLevelDescription2", "Order").toInt(), 5);
        QCOMPARE(g.row("LocLevelDescription1", "Display").toBool(), false);
        QCOMPARE(g.row("Notes", "Order").toInt(), 2); // the free number below the saved ones
        QCOMPARE(g.row("FirstName", "Order").toInt(), 3);
    }

    void anotherReportsUnsavedFieldsFollowTheFieldOrder()
    {
        LoadedGrid g;
        // Gives Notes an order of 2 and switches FirstName on, so that leftovers would show after
        // the second load. The unsaved Surname gets 3, the next number.
        g.load({{QStringLiteral("FirstName"), 1}, {QStringLiteral("Notes"), 2}}, {});
        QCOMPARE(g.row("Surname", "Order").toInt(), 3);
        // Loads into the same grid on purpose. Only Surname is saved here, so the other four have
        // to be numbered anew by field order.
        g.load({{QStringLiteral("Surname"), 1}}, {});
        // Not the previous report's order: Notes came second there.
        const QList<QPair<const char *, int>> expected = {
            {"Surname", 1}, {"FirstName", 2}, {"LocLevelDescription1", 3}, {"LocLevelDescription2", 4}, {"Notes", 5}};
        for (const auto &[name, order] : expected)
            QCOMPARE(g.row(name, "Order").toInt(), order);
        QCOMPARE(g.row("FirstName", "Display").isNull(), true); // the previous report's settings are gone
    }

    void calendarReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected");
        // Parts that can't be read come from the base date of 5 March 2024, so the month stays
        // March. A two-digit year counts from 2000, which makes 99 the year 2099.
        QTest::newRow("day, no month name, 99") << QStringLiteral("12-XYZ-99") << QDate(2099, 3, 12);
        QTest::newRow("full") << QStringLiteral("3-feb-2021") << QDate(2021, 2, 3);
        // February 2023 has 28 days, so the 31st is cut to the 28th and does not run over into
        // March.
        QTest::newRow("day cut to the month") << QStringLiteral("31-FEB-2023") << QDate(2023, 2, 28);
        QTest::newRow("day only") << QStringLiteral("9") << QDate(2024, 3, 9);
        // An empty text gives back the base date itself.
        QTest::newRow("nothing") << QString() << QDate(2024, 3, 5);
        QTest::newRow("two parts keep the year") << QStringLiteral("1-DEC") << QDate(2024, 12, 1);
    }

    void calendarReading()
    {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        // The base date is passed in and fixed, so the results don't depend on the day the tests
        // run.
        QCOMPARE(ReportCriteria::readCalendarDate(text, QDate(2024, 3, 5)), expected);
        QCOMPARE(ReportCriteria::calendarText(QDate(2024, 3, 5)), QStringLiteral("05-Mar-2024"));
    }
};

// Dialogs are only recorded by ScriptedUiServices, so a QCoreApplication is enough here.
QTEST_GUILESS_MAIN(TestFieldGrid)
#include "tst_fieldgrid.moc"
