/*
 * Runs a report store against the Report and ReportFields tables of a fixture that is built anew
 * for each test. Most tests set options on a field grid, let the store write that grid under a
 * report number, and then read the tables back through storedFields() and reportValue() to see
 * what was really kept. Failures are provoked by hooks that throw when a row is posted, and
 * messages to the user are read from the scripted dialogs. The last test needs no tables: it
 * checks the rules on who may change which kind of report.
 */
#include "HrFixture.h"
#include "ScriptedUiServices.h"

#include "reports/fields/FieldGrid.h"
#include "reports/saved/ReportStore.h"

#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "foundation/Rights.h"

#include <QTest>

using ReportSaved::ReportChange;
using ReportSaved::ReportStore;

// Saving, numbering, renaming, deleting and restoring stored listing reports, on both back ends.
class TestSavedReports : public QObject
{
    Q_OBJECT

    std::unique_ptr<HrFixture> m_fixture;
    std::unique_ptr<ScriptedUiServices> m_ui;
    std::unique_ptr<Engine::MemTable> m_source;
    std::unique_ptr<ReportFieldGrid> m_grid;

    // The tests rely on getting the same dataset at each call: a hook or filter set through
    // fields() or reports() has to be in force inside the store that was given that dataset.
    Engine::DataSet &reports() { return m_fixture->table(QStringLiteral("Report")); }
    Engine::DataSet &fields() { return m_fixture->table(QStringLiteral("ReportFields")); }

    // The title "Shipped" marks a row no save has touched, so a test can tell the old settings
    // from new ones. The table name is a parameter because the restore test puts the same row into
    // ReportDefault as well.
    void addReport(const char *table, int number, const QString &type)
    {
        m_fixture->addRow(QLatin1String(table), {{QStringLiteral("Number"), number},
                                                 {QStringLiteral("Name"), QStringLiteral("Report %1").arg(number)},
                                                 {QStringLiteral("Type"), type},
                                                 {QStringLiteral("ParentNumber"), 810},
                                                 {QStringLiteral("ParentTop"), 80},
                                                 {QStringLiteral("EquivKey"), 810},
                                                 {QStringLiteral("Title"), QStringLiteral("Shipped")}});
    }

    void addField(const char *table, int number, const QString &name, int order)
    {
        m_fixture->addRow(QLatin1String(table), {{QStringLiteral("Number"), number},
                                                 {QStringLiteral("FieldName"), name},
                                                 {QStringLiteral("Order"), order},
                                                 {QStringLiteral("Display"), true}});
    }

    // The stored field rows of a report: name -> a column's value.
    QMap<QString, QVariant> storedFields(int number, const char *column = "Order")
    {
        // The map sorts by field name, so the expected key lists in the tests are alphabetical,
        // whatever the Order column says. Two rows with the same field name would collapse into
        // one entry.
        QMap<QString, QVariant> rows;
        Engine::DataSet &set = fields();
        // A filter left on by a test would hide rows from the loop. It is not put back, so a test
        // that cares about the filter has to check it before calling this.
        set.setFiltered(false);
        // Needed because rows may have come in through another cursor, as with report 20008, which
        // is saved through a second session's datasets.
        set.refresh();
        for (set.first(); !set.eof(); set.next())
            if (set.fieldByName(QStringLiteral("Number"))->asInteger() == number)
                rows.insert(set.fieldByName(QStringLiteral("FieldName"))->asString(),
                            set.fieldByName(QLatin1String(column))->value());
        return rows;
    }

    // A column of the Report.DAT row, read afresh (null when the row is missing).
    QVariant reportValue(int number, const QString &column)
    {
        // A cursor of its own leaves the position of reports() alone. A null result can mean a
        // missing row or an empty column, so a test for a missing row should ask for a column
        // known to have been filled.
        auto cursor = m_fixture->newCursor(QStringLiteral("Report"));
        return cursor->locate(QStringLiteral("Number"), number) ? cursor->fieldByName(column)->value() : QVariant();
    }

    // Makes a field visible at the given position with no sorting, passing Keep for the operator
    // and criterion texts. The field must be one of the four that init() puts into the source
    // table.
    void show(const QString &field, int order)
    {
        m_grid->SetFieldOptions(field, order, 0, true, QVariant(), QVariant(), QVariant(), ReportFieldGrid::Keep,
                                ReportFieldGrid::Keep, ReportFieldGrid::Keep, ReportFieldGrid::Keep,
                                ReportFieldGrid::Keep);
    }

    ReportSaved::NewReport userReport(const QString &name = QStringLiteral("Mine"))
    {
        return {name, QStringLiteral("U"), HrFixture::UserCode, 80, 810};
    }

private slots:
    // Qt Test calls this before each test function, and for mayChangeReport before each data row,
    // so no rows, hooks or dialogs carry over from one run to the next.
    void init()
    {
        m_fixture = std::make_unique<HrFixture>();
        m_ui = std::make_unique<ScriptedUiServices>();
        m_source = std::make_unique<Engine::MemTable>();
        // All four columns are strings, BirthDate and Salary included, and they have to be added
        // before the table is opened.
        for (const char *name : {"Surname", "FirstName", "BirthDate", "Salary"})
            m_source->addField(QLatin1String(name), Engine::FieldType::String, 30);
        m_source->open();
        m_grid = std::make_unique<ReportFieldGrid>();
        m_grid->GridInitialize(
            *m_source, [](const Engine::Field &f) { return f.fieldName(); },
            [](const Engine::Field &) { return QStringLiteral("Staff"); });
    }

    void cleanup()
    {
        // Released in the reverse order of init(), so the grid goes before the source table it was
        // initialised from. This also runs after a failed check, which leaves the test function
        // early.
        m_grid.reset();
        m_source.reset();
        m_ui.reset();
        m_fixture.reset();
    }

    void numbersFollowTheHighest()
    {
        ReportStore store(reports(), fields());
        // Asking for the next number does not reserve it: the first report created below still
        // gets 20000.
        QCOMPARE(store.GetNextReportNbr(), 20000);
        show(QStringLiteral("Surname"), 1);
        QCOMPARE(store.CreateReport(userReport(), {}, *m_grid), 20000);
        QCOMPARE(store.CreateReport(userReport(), {}, *m_grid), 20001);
        // Leaves a gap from 20002 to 20005. The next number is 20007, the highest plus one, so
        // gaps are not filled.
        addReport("Report", 20006, QStringLiteral("G"));
        QCOMPARE(store.GetNextReportNbr(), 20007);

        // A second session's cursor, opened before the first one saved, still takes a free number.
        auto other = m_fixture->newCursor(QStringLiteral("Report"));
        auto otherFields = m_fixture->newCursor(QStringLiteral("ReportFields"));
        QCOMPARE(store.CreateReport(userReport(), {}, *m_grid), 20007);
        ReportStore second(*other, *otherFields);
        // The first store took 20007 after this cursor was opened. Counting on from the 20006 that
        // was highest at that time would give 20007 again.
        QCOMPARE(second.CreateReport(userReport(), {}, *m_grid), 20008);

        QCOMPARE(reportValue(20000, QStringLiteral("User")).toString(),
                 HrFixture::UserCode);
        // The 2 is not among the values userReport() passes in, whereas the 80 checked next is.
        QCOMPARE(reportValue(20000, QStringLiteral("ParentNumber")).toInt(), 2);
        QCOMPARE(reportValue(20000, QStringLiteral("ParentTop")).toInt(), 80);
        QCOMPARE(storedFields(20008).keys(), QStringList{QStringLiteral("Surname")});
    }

    void rowsInUseAreSaved()
    {
        addReport("Report", 812, QStringLiteral("S"));
        // Salary is stored beforehand but not put in use in the grid, so the save has to remove
        // this row as well as add the new ones.
        addField("ReportFields", 812, QStringLiteral("Salary"), 4);
        show(QStringLiteral("Surname"), 1);
        // Only a second criterion: not in use.
        m_grid->SetFieldOptions(QStringLiteral("FirstName"), 2, 0, false, QVariant(), QVariant(), QVariant(),
                                QString(), QString(), QStringLiteral("AND"), QStringLiteral("="),
                                QStringLiteral("Ann"));
        // Hidden but with a first value and case-sensitive.
        m_grid->SetFieldOptions(QStringLiteral("BirthDate"), 3, 0, false, QVariant(), QVariant(), QVariant(),
                                QString(), QStringLiteral("x"), QString(), QString(), QString());
        // The case flag is set in the grid's own table, since the SetFieldOptions calls here carry
        // no such argument. The locate must succeed first, or the edit would land on another
        // field's row.
        Engine::MemTable &rows = m_grid->table();
        QVERIFY(rows.locate(QStringLiteral("FieldName"), QStringLiteral("BirthDate")));
        rows.edit();
        rows.fieldByName(QStringLiteral("defCaseSens"))->setAsBoolean(true);
        rows.post();

        ReportLoading::ReportSettings settings;
        settings.title = QStringLiteral("Staff list");
        // An unset flag has to reach the table as null, not as false; the page flag beside it
        // shows a set one.
        settings.dateFlag = std::nullopt;
        settings.pageFlag = true;
        ReportStore store(reports(), fields());
        QVERIFY(store.SaveReportDefault(812, settings, *m_grid));
        QCOMPARE(storedFields(812).keys(), (QStringList{QStringLiteral("BirthDate"), QStringLiteral("Surname")}));
        QCOMPARE(storedFields(812, "CaseSens").value(QStringLiteral("BirthDate")).toBool(), true);
        QCOMPARE(reportValue(812, QStringLiteral("Title")).toString(),
                 QStringLiteral("Staff list"));
        QVERIFY(reportValue(812, QStringLiteral("DateDisplay")).isNull());
        QCOMPARE(reportValue(812, QStringLiteral("PageDisplay")).toBool(), true);
    }

    void failedSaveKeepsTheOldRows()
    {
        addReport("Report", 812, QStringLiteral("S"));
        addField("ReportFields", 812, QStringLiteral("Salary"), 4);
        for (const char *name : {"Surname", "FirstName", "BirthDate"})
            show(QLatin1String(name), 0);
        // The grid has three fields in use, so the third post is the last one. By then two new
        // rows have been posted, and the save must undo them and keep the old Salary row.
        int posts = 0;
        fields().beforePost = [&posts](Engine::DataSet &) {
            if (++posts == 3)
                throw Engine::EngineError(QStringLiteral("disk full"));
        };
        ReportStore store(reports(), fields());
        // The engine's error does not reach the caller: the save returns false, and the dialog
        // checked below carries both the routine's name and the error text.
        QVERIFY(!store.SaveReportDefault(812, {}, *m_grid));
        fields().beforePost = {};
        QCOMPARE(storedFields(812).keys(), QStringList{QStringLiteral("Salary")});
        QCOMPARE(reportValue(812, QStringLiteral("Title")).toString(),
                 QStringLiteral("Shipped"));
        QVERIFY(!m_ui->dialogs.isEmpty());
        QVERIFY(m_ui->dialogs.last().text.contains(QStringLiteral("(PRG) ReportForm.SaveReportDefault")));
        QVERIFY(m_ui->dialogs.last().text.contains(QStringLiteral("disk full")));
    }

    // Rows written many to a statement read back as rows posted one by one: empty texts null,
    // flags and numbers as set.
    void fieldRowsReadBackAsPosted()
    {
        for (int number : {812, 813})
            addReport("Report", number, QStringLiteral("S"));
        show(QStringLiteral("Surname"), 1);
        m_grid->SetFieldOptions(QStringLiteral("FirstName"), 2, 1, false, true, QVariant(), QVariant(),
                                QStringLiteral("="), QStringLiteral("Ann"), QString(), QString(), QString());
        // Together with FirstName above, this row covers flags that are true, false and unset, and
        // criteria with one and with two values.
        m_grid->SetFieldOptions(QStringLiteral("BirthDate"), 3, 0, true, QVariant(), true, false, QString(),
                                QStringLiteral("1/1/80"), QStringLiteral("AND"), QStringLiteral("<"),
                                QStringLiteral("1/1/90"));
        ReportStore store(reports(), fields());
        fields().afterPost = [](Engine::DataSet &) {}; // a handler: each row is posted
        QVERIFY(store.SaveReportDefault(812, {}, *m_grid));
        fields().afterPost = {};
        // The same grid goes to 813 without a handler, so the two reports should differ only in
        // the way their rows were written.
        QVERIFY(store.SaveReportDefault(813, {}, *m_grid));

        const char *columns[] = {"Order", "SortOrder", "Display", "Total", "Group", "PageBreak", "Op1", "Crit1",
                                 "AndOr", "Op2", "Crit2", "Title", "Width", "Format", "CaseSens"};
        for (const char *column : columns) {
            const QMap<QString, QVariant> posted = storedFields(812, column), written = storedFields(813, column);
            QCOMPARE(written.keys(), (QStringList{QStringLiteral("BirthDate"), QStringLiteral("FirstName"),
                                                  QStringLiteral("Surname")}));
            for (auto it = posted.cbegin(); it != posted.cend(); ++it) {
                const QVariant mine = written.value(it.key());
                // Nullness is compared first and separately, so a null on one side against an
                // empty text or a zero on the other counts as a difference.
                QVERIFY2(mine.isNull() == it.value().isNull() && (mine.isNull() || mine == it.value()),
                         qPrintable(QStringLiteral("%1 of %2").arg(QLatin1String(column), it.key())));
            }
        }
        QVERIFY(storedFields(813, "Op2").value(QStringLiteral("FirstName")).isNull());
        QCOMPARE(storedFields(813, "Crit2").value(QStringLiteral("BirthDate")).toString(), QStringLiteral("1/1/90"));
    }

    void renameDeleteAndNames()
    {
        ReportStore store(reports(), fields());
        show(QStringLiteral("Surname"), 1);
        // A result of 0 means no report was made. An empty name and one of 51 characters are
        // refused, while 50 is accepted, and it gets 20000 because the refused attempts used up no
        // number.
        QCOMPARE(store.CreateReport(userReport(QString()), {}, *m_grid), 0);
        QCOMPARE(store.CreateReport(userReport(QString(51, QLatin1Char('x'))), {}, *m_grid), 0);
        QVERIFY(m_ui->dialogs.last().text.contains(QStringLiteral("50 characters")));
        const int number = store.CreateReport(userReport(QString(50, QLatin1Char('x'))), {}, *m_grid);
        QCOMPARE(number, 20000);

        QVERIFY(store.RenameReport(number, QStringLiteral("Renamed")));
        QCOMPARE(reportValue(number, QStringLiteral("Name")).toString(),
                 QStringLiteral("Renamed"));
        // The length limit holds for renaming too, and a refused rename leaves the earlier name in
        // place.
        QVERIFY(!store.RenameReport(number, QString(51, QLatin1Char('y'))));
        QCOMPARE(reportValue(number, QStringLiteral("Name")).toString(),
                 QStringLiteral("Renamed"));

        QVERIFY(store.DeleteReport(number));
        // The name was "Renamed" a moment ago, so null here means that the row itself is gone. The
        // field rows must go with it.
        QVERIFY(reportValue(number, QStringLiteral("Name")).isNull());
        QVERIFY(storedFields(number).isEmpty());
    }

    void restoreBringsTheShippedRowsBack()
    {
        addReport("Report", 812, QStringLiteral("S"));
        addReport("ReportDefault", 812, QStringLiteral("S"));
        addField("ReportFieldsDefault", 812, QStringLiteral("Surname"), 1);
        addField("ReportFieldsDefault", 812, QStringLiteral("FirstName"), 2);
        // Belongs to another report number; restoring 812 must not bring Salary into its rows.
        addField("ReportFieldsDefault", 813, QStringLiteral("Salary"), 1);
        show(QStringLiteral("Salary"), 1);
        ReportLoading::ReportSettings changed;
        changed.title = QStringLiteral("Changed");
        ReportStore store(reports(), fields());
        QVERIFY(store.SaveReportDefault(812, changed, *m_grid));
        QCOMPARE(storedFields(812).keys(), QStringList{QStringLiteral("Salary")});

        // Restoring has to work while the caller has a filter on, and must leave it on. That is
        // checked before storedFields(), which switches filtering off.
        fields().setFilter(QStringLiteral("Number = 812"));
        fields().setFiltered(true);
        QCOMPARE(store.RestoreDefault(812, m_fixture->table(QStringLiteral("ReportDefault")),
                                      m_fixture->table(QStringLiteral("ReportFieldsDefault"))),
                 0);
        QCOMPARE(fields().isFiltered(), true);
        QCOMPARE(storedFields(812).keys(), (QStringList{QStringLiteral("FirstName"), QStringLiteral("Surname")}));
        QCOMPARE(reportValue(812, QStringLiteral("Title")).toString(),
                 QStringLiteral("Shipped"));

        // A copy that fails is counted.
        reports().beforePost = [](Engine::DataSet &) { throw Engine::EngineError(QStringLiteral("locked")); };
        QCOMPARE(store.RestoreDefault(812, m_fixture->table(QStringLiteral("ReportDefault")),
                                      m_fixture->table(QStringLiteral("ReportFieldsDefault"))),
                 1);
        reports().beforePost = {};
    }

    // The values in each row must follow the order of the columns, and the column names must match
    // those fetched in mayChangeReport(). The change travels as an int and is cast back there.
    void mayChangeReport_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("builder");
        QTest::addColumn<bool>("allowed");
        const int overwrite = int(ReportChange::Overwrite), rename = int(ReportChange::Rename),
                  remove = int(ReportChange::Delete);
        // Ownership decides for user reports: the owner may delete without the builder right, and
        // in the next row another user is refused even with it.
        QTest::newRow("own user report") << remove << "U" << HrFixture::UserCode << false << true;
        QTest::newRow("another's user report") << overwrite << "U" << "OTHER" << true << false;
        QTest::newRow("global without right") << rename << "G" << "" << false << false;
        QTest::newRow("global with right") << remove << "G" << "" << true << true;
        // Standard reports can be overwritten with the right, but the right does not allow
        // deleting them. Kind "F" is refused an overwrite even with the right.
        QTest::newRow("overwrite standard, right") << overwrite << "S" << "" << true << true;
        QTest::newRow("overwrite standard, no right") << overwrite << "S" << "" << false << false;
        QTest::newRow("delete standard") << remove << "S" << "" << true << false;
        QTest::newRow("overwrite form") << overwrite << "F" << "" << true << false;
    }

    void mayChangeReport()
    {
        QFETCH(int, change);
        QFETCH(QString, kind);
        QFETCH(QString, owner);
        QFETCH(bool, builder);
        QFETCH(bool, allowed);
        // Starts with every right off and then sets just the builder right, so the outcome cannot
        // depend on another right.
        QString rights = Rights::all(false);
        Rights::set(rights, Rights::ReportBuilder, builder);
        QCOMPARE(ReportSaved::MayChangeReport(ReportChange(change), kind, owner, HrFixture::UserCode, rights),
                 allowed);
    }
};

// The Q_OBJECT class is defined in a .cpp, so the moc output has to be included after it, as the
// next line does.
QTEST_MAIN(TestSavedReports)
#include "tst_savedreports.moc"
