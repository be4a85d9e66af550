/*
 * Checks the tree list and the organisation chart against a small in-memory table whose rows name
 * their parent by code. A fresh table and data source are built before each test function, so a
 * test may move the current record or rewrite a parent without touching the next. The tests act
 * through the tree's model or the view itself, then read the table back to see that a change in
 * the tree reached the record. The text-key test builds a table of its own, because the shared one
 * has numeric codes.
 */
#include "Fixtures.h"

#include "toolkit/DataSource.h"
#include "toolkit/DataTreeList.h"
#include "toolkit/OrgChartView.h"

#include "engine/Field.h"

#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

using namespace Toolkit;

// 1 ── 2 ── 4
// │    └── 5
// └── 3
// 6
class TestDataTree : public QObject
{
    Q_OBJECT

    std::unique_ptr<Engine::MemTable> m_table;
    // Built on a raw pointer to the table, so it is declared after m_table: members are destroyed
    // in reverse order and the source goes first.
    std::unique_ptr<DataSource> m_source;

private slots:
    void init()
    {
        // Each pair is a code and its parent's code. Parent 0 names no row, which puts 1 and 6 at
        // the top.
        m_table = Fixtures::tree({{1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 0}});
        m_source = std::make_unique<DataSource>(m_table.get());
    }
    void cleanup()
    {
        // The source goes while the table it points to still exists.
        m_source.reset();
        m_table.reset();
    }

    void nodesUnderTheirParents()
    {
        DataTreeList tree;
        tree.setDataSource(m_source.get());
        DataTreeModel *model = tree.treeModel();
        // Without an argument rowCount() counts the top level, here nodes 1 and 6.
        QCOMPARE(model->rowCount(), 2);
        const QModelIndex one = model->indexOfCode(1);
        QCOMPARE(model->rowCount(one), 2);
        QCOMPARE(model->codeOf(model->index(0, 0, model->indexOfCode(2))), qint64(4));
        QCOMPARE(model->parent(model->indexOfCode(5)), model->indexOfCode(2));
        // The keys come depth first: 2, then its children 4 and 5, then 3. Node 1 itself is left
        // out.
        QCOMPARE(tree.collectNodeKeys(1), (QList<qint64>{2, 4, 5, 3}));
    }

    void circularReference_data()
    {
        QTest::addColumn<qint64>("node");
        QTest::addColumn<qint64>("parent");
        QTest::addColumn<bool>("circular");
        // 4 lies under 2 and 2 under 1, so hanging 1 below 4 would close a ring.
        QTest::newRow("parent in the node's subtree") << qint64(1) << qint64(4) << true;
        QTest::newRow("parent elsewhere") << qint64(2) << qint64(3) << false;
        // A code the tree does not hold, on either side, answers false instead of failing.
        QTest::newRow("node not loaded") << qint64(99) << qint64(4) << false;
        QTest::newRow("parent not loaded") << qint64(2) << qint64(99) << false;
    }
    void circularReference()
    {
        QFETCH(qint64, node);
        QFETCH(qint64, parent);
        QFETCH(bool, circular);
        DataTreeList tree;
        tree.setDataSource(m_source.get());
        QCOMPARE(tree.isCircularReference(node, parent), circular);
    }

    void reparentWritesTheParentCodeAndRefusesCycles()
    {
        DataTreeList tree;
        tree.setDataSource(m_source.get());
        DataTreeModel *model = tree.treeModel();
        // The return value is the number of nodes moved, so a refused move gives 0 and raises
        // nothing.
        QCOMPARE(model->reparent({2}, 4), 0); // into its own subtree
        QCOMPARE(model->reparent({5}, 3), 1);
        // locate() makes row 5 the current record, which is the one fieldValue() then reads.
        QVERIFY(m_table->locate("Code", 5));
        QCOMPARE(m_table->fieldValue("ParentCode").toInt(), 3);
        QCOMPARE(model->parent(model->indexOfCode(5)), model->indexOfCode(3));
        QCOMPARE(model->reparent({4}, 0), 1); // to the top
        // Node 4 joins 1 and 6, making three top-level nodes.
        QCOMPARE(model->rowCount(), 3);
    }

    void dropOntoANodeMakesChildren()
    {
        DataTreeList tree;
        tree.setDataSource(m_source.get());
        tree.resize(300, 300);
        tree.show();
        // The drop is aimed by position, so the tree needs a size and an exposed window before a
        // row's rectangle means anything.
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        DataTreeModel *model = tree.treeModel();
        // ClearAndSelect drops whatever was selected before, so node 6 alone is moved.
        tree.selectionModel()->select(model->indexOfCode(6), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        const QRect target = tree.visualRect(model->indexOfCode(3));
        // visualRect() answers in viewport coordinates. The centre of the row is well inside node
        // 3, away from the edges between rows.
        tree.dropSelectedNodesAt(target.center());
        QVERIFY(m_table->locate("Code", 6));
        QCOMPARE(m_table->fieldValue("ParentCode").toInt(), 3);
    }

    // The shown order is 1, 2, 4, 5, 3, 6, while the table holds the rows as 1 to 6. Prior from 6
    // must therefore land on 3, where a step in the table would give 5. Each move is checked
    // through the table's current record, not through the tree.
    void gotoNodeWalksTheShownOrder()
    {
        DataTreeList tree;
        tree.setDataSource(m_source.get());
        tree.show();
        tree.gotoNode(DataTreeList::Where::Last);
        QCOMPARE(m_table->fieldValue("Code").toInt(), 6);
        tree.gotoNode(DataTreeList::Where::Prior);
        QCOMPARE(m_table->fieldValue("Code").toInt(), 3);
        tree.gotoNode(DataTreeList::Where::First);
        QCOMPARE(m_table->fieldValue("Code").toInt(), 1);
        tree.gotoNode(DataTreeList::Where::Next);
        QCOMPARE(m_table->fieldValue("Code").toInt(), 2);
    }

    // Users and groups: a group names itself as parent, " none" names no row.
    void textKeysPlaceRowsUnderTheirGroup()
    {
        Engine::MemTable users;
        users.addField(QStringLiteral("Code"), Engine::FieldType::String, 20);
        users.addField(QStringLiteral("ParentCode"), Engine::FieldType::String, 20);
        users.open();
        const QList<QPair<QString, QString>> rows = {
            {"ANN", "STAFF"}, {"BOB", " none"}, {"CLERKS", "CLERKS"}, {"DAN", "CLERKS"}, {"STAFF", "STAFF"}, {"EVE", "STAFF"}};
        for (const auto &[code, parent] : rows) {
            users.append();
            users.fieldByName(QStringLiteral("Code"))->setAsString(code);
            users.fieldByName(QStringLiteral("ParentCode"))->setAsString(parent);
            users.post();
        }
        // Table, source and tree are declared in this order so that they are destroyed the other
        // way round, each before the one it was built on.
        DataSource source(&users);
        DataTreeList tree;
        tree.setKeyFields(QStringLiteral("Code"), QStringLiteral("ParentCode"));
        tree.setTextKeys(true);
        tree.setDataSource(&source); // keeps the text keys
        DataTreeModel *model = tree.treeModel();
        // BOB is at the top because his parent text matches no row, the two groups because they
        // name themselves.
        QCOMPARE(model->rowCount(), 3); // BOB, CLERKS, STAFF
        const QModelIndex staff = model->indexOfKey(QStringLiteral("STAFF"));
        // ANN and EVE. STAFF also carries the parent STAFF but is not counted as its own child.
        QCOMPARE(model->rowCount(staff), 2);
        QCOMPARE(model->keyOf(model->index(0, 0, staff)), QStringLiteral("ANN")); // a child before its parent
        QCOMPARE(model->parent(model->indexOfKey(QStringLiteral("DAN"))), model->indexOfKey(QStringLiteral("CLERKS")));
        // An unmatched parent text does not create a node of its own.
        QVERIFY(!model->indexOfKey(QStringLiteral(" none")).isValid());

        // The current node follows the record, and the record the node.
        QVERIFY(users.locate(QStringLiteral("Code"), QStringLiteral("DAN")));
        QCOMPARE(model->keyOf(model->currentIndex()), QStringLiteral("DAN"));
        tree.setCurrentIndex(model->indexOfKey(QStringLiteral("EVE")));
        QCOMPARE(users.fieldByName(QStringLiteral("Code"))->asString(), QStringLiteral("EVE"));

        // Re-parenting writes the parent's text.
        const qint64 bob = model->codeOf(model->indexOfKey(QStringLiteral("BOB")));
        // reparent() takes numeric codes even with text keys, so each text is turned into an index
        // and then a code.
        QCOMPARE(model->reparent({bob}, model->codeOf(model->indexOfKey(QStringLiteral("CLERKS")))), 1);
        QVERIFY(users.locate(QStringLiteral("Code"), QStringLiteral("BOB")));
        QCOMPARE(users.fieldByName(QStringLiteral("ParentCode"))->asString(), QStringLiteral("CLERKS"));
        // Both indexes are looked up anew, since an index taken before the move need not hold
        // after it.
        QCOMPARE(model->parent(model->indexOfKey(QStringLiteral("BOB"))), model->indexOfKey(QStringLiteral("CLERKS")));
    }

    void orgChartPlacesChildrenBelowTheirParent()
    {
        OrgChartView chart;
        chart.setDataSource(m_source.get());
        // The boxes can be asked for although the chart is never shown.
        const QRect one = chart.boxOf(1);
        const QRect two = chart.boxOf(2);
        const QRect three = chart.boxOf(3);
        QVERIFY(one.isValid() && two.isValid() && three.isValid());
        QVERIFY(two.top() > one.bottom());
        QCOMPARE(two.top(), three.top());
        QVERIFY(one.left() > two.left() && one.right() < three.right()); // centred over them
        chart.setRotated(true);
        // Rotated, the levels run from left to right, so the child lies beyond its parent's right
        // edge instead of below its bottom.
        QVERIFY(chart.boxOf(2).left() > chart.boxOf(1).right());
        const QImage picture = chart.renderChart();
        // The picture is taken while the chart is rotated, so chartSize() has to follow the
        // rotation too.
        QCOMPARE(picture.size(), chart.chartSize());
    }

    void orgChartPrints()
    {
        OrgChartView chart;
        chart.setDataSource(m_source.get());
        QTemporaryDir dir;
        // Declared after the directory, so the printer is gone before the directory is removed.
        // Writing to PDF needs no installed printer.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("chart.pdf"));
        chart.print(printer);
        // 500 bytes is just a floor showing that something was written; the drawing itself is not
        // examined.
        QVERIFY(QFileInfo(dir.filePath("chart.pdf")).size() > 500);
    }
};

QTEST_MAIN(TestDataTree)
#include "tst_datatree.moc"
