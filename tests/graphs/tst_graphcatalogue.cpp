// The standard graphs a user may see, by rights and by the record-kind and tab catalogues.

#include "ScriptedUiServices.h"

#include "engine/Field.h"
#include "engine/MemTable.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "graphs/catalogue/GraphCatalogue.h"
#include "screens/catalogue/FormCatalogue.h"
#include "shared/MemIniFile.h"

#include <QTest>

#include <functional>
#include <map>

namespace {

// Builds the graph catalogue under chosen rights and hidden record kinds or tabs, and checks which
// rows it holds and what they are called. Each test hands catalogue() a change to make;
// catalogue() first restores the starting state, applies the change, has the rows added and reads
// them back into a map by code. The tests then look only at that map. The settings are shared by
// the whole process, so a change must go through catalogue() to be applied at the right moment.
struct Row
{
    QString name;
    int parent;
    bool graph;
};

// Code -> row of the catalogue made after the change.
std::map<int, Row> catalogue(const std::function<void()> &change)
{
    Engine::MemTable memForm, memTab;
    FormCatalogue::defineFormTable(memForm);
    FormCatalogue::defineTabTable(memTab);
    FormCatalogue::load(memForm, memTab, MemIniFile());
    // One letter for each right, Y to grant it. Setting the string on every call also undoes a
    // right refused by an earlier test.
    AdministrationServices::values().UserRights = QString(571, QLatin1Char('Y'));
    // Must come after the rights are set, or the full string would overwrite a right the change
    // refuses, and before the rows are added, which is when the settings count.
    change();
    Engine::MemTable memGraph;
    GraphCatalogue::defineGraphTable(memGraph);
    memGraph.open();
    GraphCatalogue::ReportRecordsAdd(memGraph);
    std::map<int, Row> rows;
    for (memGraph.first(); !memGraph.eof(); memGraph.next()) {
        const int code = int(memGraph.fieldByName(QStringLiteral("Code"))->asInteger());
        // Keyed by code, so two rows with the same code would count as one, the later replacing
        // the earlier.
        rows[code] = {memGraph.fieldByName(QStringLiteral("Name"))->asString(),
                      int(memGraph.fieldByName(QStringLiteral("ParentCode"))->asInteger()),
                      memGraph.fieldByName(QStringLiteral("GraphFlag"))->asBoolean()};
    }
    return rows;
}

int countOf(const std::map<int, Row> &rows, bool graphs)
{
    int n = 0;
    for (const auto &[code, row] : rows)
        n += row.graph == graphs;
    return n;
}

} // namespace

class TestGraphCatalogue : public QObject
{
    Q_OBJECT
    ScriptedUiServices ui;

private slots:
    void allRights()
    {
        const auto rows = catalogue([] {});
        // 12 groups and 36 graphs, 48 rows in all; a graph added to the catalogue changes these
        // numbers.
        QCOMPARE(countOf(rows, false), 12);
        QCOMPARE(countOf(rows, true), 36);
        // Parent 0 marks a row at the top of the tree, while graph 502 below points to group 10.
        // at() throws when a code is missing, so a lost row also fails the test.
        QCOMPARE(rows.at(10).parent, 0);
        QCOMPARE(rows.at(10).name, QStringLiteral("Staff - Biographical"));
        QCOMPARE(rows.at(60).name, QStringLiteral("Leave"));
        QCOMPARE(rows.at(502).parent, 10);
        // The closing space belongs to the name and is compared with the rest.
        QCOMPARE(rows.at(4002).name, QStringLiteral("Accrual Total (Unit) "));
        QCOMPARE(rows.at(6106).name, QStringLiteral("Costs (Victims)"));
        QCOMPARE(rows.at(6110).name, QStringLiteral("Costs (Actions)"));
        QCOMPARE(rows.at(1002).name, QStringLiteral("Educ/Train Costs"));
        QCOMPARE(rows.at(6112).name, QStringLiteral("OHS - Hazards Linked"));
        QVERIFY(!rows.at(70).graph); // a group without graphs still shows
    }

    void gates_data()
    {
        QTest::addColumn<int>("kind");  // a record kind to hide, or 0
        QTest::addColumn<int>("tab");   // with a tab of it to hide, or 0
        QTest::addColumn<int>("right"); // a right to refuse, or -1
        QTest::addColumn<QList<int>>("missing");
        QTest::addColumn<QList<int>>("kept");
        QTest::newRow("no biographical right") << 0 << 0 << int(Rights::ReportStaffBiographical)
                                               << QList<int>{10, 502, 505, 508, 510} << QList<int>{60, 4002};
        // Graph 502 is kept although its group 10 goes: hiding the kind takes away the group and
        // not every graph under it.
        QTest::newRow("staff kind hidden") << 2 << 0 << -1 << QList<int>{10, 60, 4002} << QList<int>{502, 1002};
        QTest::newRow("knowledge kind hidden") << 3 << 0 << -1 << QList<int>{30} << QList<int>{1002, 1004, 1502};
        // Hiding a single tab removes the graphs that hang on it, 6002 and 6112, and leaves graph
        // 6004 and group 100.
        QTest::newRow("hazard tab 1 hidden") << 6 << 1 << -1 << QList<int>{6002, 6112} << QList<int>{6004, 100};
        QTest::newRow("position tab 3 hidden") << 12 << 3 << -1 << QList<int>{6402} << QList<int>{5002, 140};
    }

    void gates()
    {
        QFETCH(int, kind);
        QFETCH(int, tab);
        QFETCH(int, right);
        QFETCH(QList<int>, missing);
        QFETCH(QList<int>, kept);
        const auto rows = catalogue([=] {
            // A tab is looked at only together with a kind; a kind alone hides the whole record
            // kind.
            if (kind && tab)
                TovrinCommon::tabOf(kind, tab).Visible = false;
            else if (kind)
                TovrinCommon::FormInfo[kind].Visible = false;
            // The right is a position in the string, where 0 could be a real one, so -1 stands for
            // none.
            if (right >= 0)
                AdministrationServices::values().UserRights[right] = QLatin1Char('N');
        });
        // The code goes into the message, as the line alone would not tell which one of the list
        // failed.
        for (int code : missing)
            QVERIFY2(!rows.count(code), qPrintable(QString::number(code)));
        for (int code : kept)
            QVERIFY2(rows.count(code), qPrintable(QString::number(code)));
    }

    void shortRightsSeeNothing()
    {
        // Three letters end before the rights the catalogue asks for, and a position past the end
        // must count as refused. Groups go as well as graphs, so the map is empty.
        const auto rows = catalogue([] { AdministrationServices::values().UserRights = QStringLiteral("YYY"); });
        QVERIFY(rows.empty());
    }

    void renamedTabRenamesItsGraphs()
    {
        // The names are made from the tab's caption when the rows are added: Inspections gives
        // both Inspections Count and Inspections Costs.
        const auto rows = catalogue([] { TovrinCommon::tabOf(9, 3).Caption = QStringLiteral("Inspections"); });
        QCOMPARE(rows.at(6304).name, QStringLiteral("Inspections Count"));
        QCOMPARE(rows.at(6305).name, QStringLiteral("Inspections Costs"));
    }
};

// No widget is made here, so the test runs without a display.
QTEST_GUILESS_MAIN(TestGraphCatalogue)
#include "tst_graphcatalogue.moc"
