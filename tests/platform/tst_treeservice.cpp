/*
 * Builds small trees from literal pairs of key and parent key and checks how TreeService walks,
 * tests and changes them. Tests on the common tree get a new one from sample(), so a move made in
 * one cannot reach another. Stored cycles and parents that are not loaded get trees of their own.
 */
#include "platform/TreeService.h"

#include <QTest>

// A small organisation:   1 ── 2 ── 4
//                          │    └── 5 ── 7
//                          └── 3
//                          6 (a second root)
class TestTreeService : public QObject
{
    Q_OBJECT

    static TreeService sample()
    {
        return TreeService({{1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 0}, {7, 5}});
    }

private slots:
    void childrenAndRoots()
    {
        const TreeService tree = sample();
        QCOMPARE(tree.roots(), (QList<qint64>{1, 6}));
        QCOMPARE(tree.children(2), (QList<qint64>{4, 5}));
        QVERIFY(!tree.hasChildren(3));
        // Nearest parent first, without the node itself. The depth below does count the node: 7,
        // 5, 2 and 1 make 4, so a root has depth 1.
        QCOMPARE(tree.ancestors(7), (QList<qint64>{5, 2, 1}));
        QCOMPARE(tree.depth(7), 4);
    }

    void parentNotLoadedMakesARoot()
    {
        // No node 99 is in the list, so 10 becomes a root at depth 1 and 11 lies at depth 2.
        const TreeService tree({{10, 99}, {11, 10}});
        QCOMPARE(tree.roots(), (QList<qint64>{10}));
        QCOMPARE(tree.depth(11), 2);
    }

    void circularReference_data()
    {
        QTest::addColumn<qint64>("node");
        QTest::addColumn<qint64>("proposedParent");
        QTest::addColumn<bool>("circular");
        // Going up from 7 gives 5 and then 2, the node to be moved, hence a cycle.
        QTest::newRow("parent inside the node's subtree") << qint64(2) << qint64(7) << true;
        QTest::newRow("direct child as parent") << qint64(1) << qint64(3) << true;
        QTest::newRow("parent elsewhere") << qint64(5) << qint64(3) << false;
        QTest::newRow("parent in another root") << qint64(2) << qint64(6) << false;
        QTest::newRow("moving up to an ancestor") << qint64(7) << qint64(1) << false;
        QTest::newRow("node not loaded") << qint64(42) << qint64(1) << false;
        QTest::newRow("parent not loaded") << qint64(2) << qint64(42) << false;
        QTest::newRow("own parent is the caller's test") << qint64(2) << qint64(2) << false;
    }
    void circularReference()
    {
        QFETCH(qint64, node);
        QFETCH(qint64, proposedParent);
        QFETCH(bool, circular);
        QCOMPARE(sample().isCircularReference(node, proposedParent), circular);
    }

    void cycleInStoredDataEndsTheWalk()
    {
        // Nodes 1 and 2 name each other as parent. The walk from 3 meets 1, then 2, and stops when
        // 1 comes round again.
        const TreeService tree({{1, 2}, {2, 1}, {3, 1}});
        QCOMPARE(tree.ancestors(3), (QList<qint64>{1, 2}));
        QVERIFY(tree.isCircularReference(1, 3));
    }

    void collectNodeKeysDepthFirst()
    {
        // A child's whole subtree precedes its next sibling: 2, 4, 5 and 7 before 3. The starting
        // key is left out.
        QCOMPARE(sample().collectNodeKeys(1), (QList<qint64>{2, 4, 5, 7, 3}));
        QCOMPARE(sample().collectNodeKeys(3), QList<qint64>());
        QCOMPARE(sample().depthFirstOrder(), (QList<qint64>{1, 2, 4, 5, 7, 3, 6}));
    }

    void moveNodeRefusesCycles()
    {
        TreeService tree = sample();
        QVERIFY(!tree.moveNode(2, 7));
        // A refused move must leave the old parent in place.
        QCOMPARE(tree.parentOf(2), qint64(1));
        QVERIFY(tree.moveNode(5, 3));
        QCOMPARE(tree.children(3), (QList<qint64>{5}));
        // Node 7 was not moved itself; it follows its parent 5 to the new place.
        QCOMPARE(tree.collectNodeKeys(3), (QList<qint64>{5, 7}));
    }
};

QTEST_APPLESS_MAIN(TestTreeService)
#include "tst_treeservice.moc"
