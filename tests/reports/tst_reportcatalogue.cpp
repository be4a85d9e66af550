/*
 * Checks the fixed catalogue of report categories, groups and data sets, and the tree of records
 * built from it. The tree tests fill an empty tree table through ReportRecordsAdd with a rights
 * string and then compare the codes and captions it holds. What appears depends both on the rights
 * and on visibility flags kept in globals, so these are set before the tree is filled and reset
 * before each test. The remaining tests ask single questions about rights, modules and security
 * captions without a tree.
 */
#include "ReportTestCatalogue.h"

#include "reports/catalogue/ReportCatalogue.h"

#include "engine/MemTable.h"
#include "foundation/Rights.h"
#include "screens/catalogue/FormCatalogue.h"

#include <QSet>
#include <QTest>

using namespace ReportCustom;

namespace {

// An open, empty report tree table for one test. Both helpers move its cursor, so a test that
// depends on the position must set it again after calling them.
struct Tree
{
    Engine::MemTable table;
    Tree()
    {
        defineReportTree(table);
        table.open();
    }
    // Codes are stored as floating-point numbers and cut to int here. The set drops order and
    // duplicates, so order is tested separately through the cursor.
    QSet<int> codes()
    {
        QSet<int> out;
        for (table.first(); !table.eof(); table.next())
            out.insert(int(table.fieldByName(QStringLiteral("Code"))->asFloat()));
        return out;
    }
    // A missing row gives "<missing>" instead of empty text, so a comparison with an empty string
    // also proves that the row is there. The code is looked up as a double to match the column.
    QString text(int code, const char *field)
    {
        return table.locate(QStringLiteral("Code"), double(code)) ? table.fieldByName(QLatin1String(field))->asString()
                                                                   : QStringLiteral("<missing>");
    }
};

// The codes of a full tree: categories and groups together. Data sets that are not groups have no
// row of their own.
QSet<int> allCodes()
{
    QSet<int> out;
    for (const Category &category : categories())
        out.insert(category.code);
    for (const Group &group : groups())
        out.insert(group.code);
    return out;
}

} // namespace

class TestReportCatalogue : public QObject
{
    Q_OBJECT

private slots:
    // Some tests hide kinds or tabs in global state and do not put them back, so every test starts
    // by showing them all.
    void init() { showEveryKind(); }

    void tables()
    {
        QCOMPARE(categories().size(), 14);
        QCOMPARE(groups().size(), 45);
        // Three more data sets than groups: each group must be a data set, but the reverse does
        // not hold.
        QCOMPARE(dataSets().size(), 48);
        // Every group is a data set and hangs under a category.
        for (const Group &group : groups()) {
            QVERIFY2(dataSetOf(group.code), qPrintable(QString::number(group.code)));
            QVERIFY(categoryOf(group.parent));
        }
        QCOMPARE(QString::fromLatin1(dataSetOf(750)->baseTable), QStringLiteral("TPrescription"));
    }

    // An empty `granted` means full rights, and 0 in a hidden column means nothing is hidden. With
    // rights listed, `present` has to be the complete tree; without them it is a sample that must
    // be included.
    void treeByRightsAndVisibility_data()
    {
        QTest::addColumn<QList<int>>("granted");
        QTest::addColumn<int>("hiddenKind");
        QTest::addColumn<int>("hiddenTab"); // of kind 2
        QTest::addColumn<QList<int>>("present");
        QTest::addColumn<QList<int>>("absent");

        QTest::newRow("leave only") << QList<int>{Rights::ReportStaffLeave} << 0 << 0 << QList<int>{80, 810, 820}
                                    << QList<int>{};
        // Hiding one tab takes away its groups 600 to 615, while the category 10 and groups under
        // other tabs, such as 620, stay.
        QTest::newRow("tab 2.2 hidden") << QList<int>{} << 0 << 2 << QList<int>{10, 500, 620}
                                        << QList<int>{600, 605, 610, 615};
        QTest::newRow("kind 2 hidden") << QList<int>{} << 2 << 0 << QList<int>{6, 30, 450}
                                       << QList<int>{10, 20, 80, 500, 700, 740, 810, 820};
    }

    void treeByRightsAndVisibility()
    {
        QFETCH(QList<int>, granted);
        QFETCH(int, hiddenKind);
        QFETCH(int, hiddenTab);
        QFETCH(QList<int>, present);
        QFETCH(QList<int>, absent);

        QString rights = Rights::all(granted.isEmpty());
        if (!granted.isEmpty())
            rights = rightsWith(granted);
        // The flags must be changed before ReportRecordsAdd, which reads them while it fills the
        // tree.
        if (hiddenKind)
            TovrinCommon::FormInfo[size_t(hiddenKind)].Visible = false;
        if (hiddenTab)
            TovrinCommon::tabOf(2, hiddenTab).Visible = false;

        Tree tree;
        ReportRecordsAdd(tree.table, rights);
        const QSet<int> codes = tree.codes();
        if (!granted.isEmpty())
            QCOMPARE(codes, QSet<int>(present.begin(), present.end()));
        for (int code : present)
            QVERIFY2(codes.contains(code), qPrintable(QString::number(code)));
        for (int code : absent)
            QVERIFY2(!codes.contains(code), qPrintable(QString::number(code)));
        if (granted.isEmpty() && !hiddenKind && !hiddenTab)
            QCOMPARE(codes, allCodes());
    }

    void categoriesComeFirstAndCaptionsFollowTheCatalogues()
    {
        Tree tree;
        ReportRecordsAdd(tree.table, Rights::all(true));
        QCOMPARE(tree.codes(), allCodes());
        tree.table.first();
        QCOMPARE(int(tree.table.fieldByName(QStringLiteral("Code"))->asFloat()), 6);
        // Fourteen steps from the first record reach the fifteenth, the first one after the 14
        // categories, which must be group 450.
        tree.table.moveBy(14);
        QCOMPARE(int(tree.table.fieldByName(QStringLiteral("Code"))->asFloat()), 450);

        QCOMPARE(tree.text(10, "Title"), QStringLiteral("Various Kind2 Listings"));
        QCOMPARE(tree.text(80, "Name"), QStringLiteral("Cap2.8"));
        QCOMPARE(tree.text(500, "Title"), QStringLiteral("General Kind2 Listings"));
        QCOMPARE(tree.text(820, "Title"), QStringLiteral("History History Listings"));
        QCOMPARE(tree.text(5200, "Title"), QStringLiteral("Kind12 Incumbent Details"));
        QCOMPARE(tree.text(6340, "Name"), QStringLiteral("Positons"));
        QCOMPARE(tree.text(6340, "Title"), QStringLiteral("Cap9.4 Position Listings"));
        QCOMPARE(tree.text(6420, "Title"), QStringLiteral("Tab10.1 Contacts"));
        QCOMPARE(tree.text(1100, "Title"), QStringLiteral("Cap3.2 Listings"));
        QCOMPARE(tree.text(40, "FormCode"), QStringLiteral("4"));
        QCOMPARE(tree.text(40, "TabCode"), QStringLiteral("1"));
        QCOMPARE(tree.text(600, "FormCode"), QString());
        QCOMPARE(tree.text(730, "TabCode"), QStringLiteral("6"));
    }

    void allowReportAndModule()
    {
        const QString leave = rightsWith({Rights::ReportStaffLeave, Rights::ReportPosition});
        QVERIFY(AllowReport(leave, 80));
        QVERIFY(AllowReport(leave, 70));
        QVERIFY(!AllowReport(leave, 10));
        // Even full rights do not help with a code that is not a category; 450 exists, but as a
        // group.
        for (int notCategory : {0, 5, 450})
            QVERIFY(!AllowReport(Rights::all(true), notCategory));

        // Pairs of data set and expected kind. General sets such as 450 give 0, and so do unknown
        // codes such as 9999 and -1.
        const QList<QPair<int, int>> modules = {{450, 0}, {460, 0}, {740, 2}, {750, 2}, {4100, 11},
                                                {6430, 10}, {40, 4}, {5300, 12}, {9999, 0}, {-1, 0}};
        for (const auto &[dataSet, kind] : modules)
            QCOMPARE(ReportModule(dataSet), kind);
    }

    void securityCaptionsInPositionOrder()
    {
        QStringList list;
        SecurityAdd(list);
        QCOMPARE(list.size(), 14);
        QCOMPARE(list.first(), QStringLiteral("General"));
        // The captions must follow the order of the rights constants: the distance of a right from
        // the first one is its place in the list.
        QCOMPARE(list.at(Rights::ReportStaffLeave - Rights::ReportGeneral), QStringLiteral("Staff Leave"));
        QCOMPARE(list.last(), QStringLiteral("Position"));
    }
};

// No widgets are made here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestReportCatalogue)
#include "tst_reportcatalogue.moc"
