// The standard alert tree a user sees, by rights and by the record-kind and tab catalogues, and
// the e-mail group a record's window lists.

#include "ScriptedUiServices.h"

#include "email/alerts/StandardAlertTree.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "screens/catalogue/FormCatalogue.h"
#include "shared/MemIniFile.h"

#include <QTest>

#include <functional>

namespace {

// A copy of one list row, so that results can be compared after the list itself is gone.
struct Node
{
    int code;
    int parent;
    int level;
    QString group;
    QString table;
    QString description;
};

// Catalogues and rights are global and the tests alter them, so they are rebuilt before each tree;
// otherwise a tab hidden in one case would stay hidden in the next.
void resetCatalogues()
{
    Engine::MemTable memForm, memTab;
    FormCatalogue::defineFormTable(memForm);
    FormCatalogue::defineTabTable(memTab);
    FormCatalogue::load(memForm, memTab, MemIniFile());
    AdministrationServices::values().UserRights = QString(571, QLatin1Char('Y'));
}

QString text(Engine::MemTable &list, const char *field)
{
    return list.fieldByName(QLatin1String(field))->asString();
}

int number(Engine::MemTable &list, const char *field)
{
    return int(list.fieldByName(QLatin1String(field))->asInteger());
}

// The nodes appended after the change, in the order they were appended; `before` puts rows into
// the list first, which then stays unique on Code.
QList<Node> tree(const std::function<void()> &change, const std::function<void(Engine::MemTable &)> &before = {})
{
    // The reset comes before the change, which it would otherwise wipe out, and both come before
    // EmailRecordsAdd(), which reads the catalogues and rights as they stand at that moment.
    resetCatalogues();
    change();
    Engine::MemTable list;
    EmailCustom::defineDefinitionList(list);
    if (!before)
        list.setIndexFieldNames(QString()); // append order
    list.open();
    if (before)
        before(list);
    // Appends behind whatever rows `before` has put in; those rows are returned as well.
    EmailCustom::EmailRecordsAdd(list);
    QList<Node> nodes;
    for (list.first(); !list.eof(); list.next())
        nodes.append({number(list, "Code"), number(list, "ParentCode"), number(list, "Level"), text(list, "EmailGroup"),
                      text(list, "UseTable"), text(list, "Description")});
    return nodes;
}

QList<int> codes(const QList<Node> &nodes)
{
    QList<int> result;
    for (const Node &node : nodes)
        result.append(node.code);
    return result;
}

// Returns a reference into the list passed in, so that list must outlive the result. A missing
// code gives an empty node with code 0, which makes a comparison with real text fail instead of
// reading past the end.
const Node &node(const QList<Node> &nodes, int code)
{
    for (const Node &node : nodes)
        if (node.code == code)
            return node;
    static const Node none{};
    return none;
}

} // namespace

class TestAlertTree : public QObject
{
    Q_OBJECT
    ScriptedUiServices ui;

private slots:
    void allRights()
    {
        const QList<Node> nodes = tree([] {});
        QCOMPARE(nodes.size(), 61);
        QCOMPARE(codes(nodes).mid(0, 4), (QList<int>{1, 100, 110, 111}));
        // mid(59) of 61 nodes is the last two: 101 and 102 are appended at the end although their
        // codes are low.
        QCOMPARE(codes(nodes).mid(59), (QList<int>{101, 102}));
        QCOMPARE(node(nodes, 1).description, QStringLiteral("Standard Alerts"));
        QCOMPARE(node(nodes, 110).description, QStringLiteral("Staff - Biographical"));
        QCOMPARE(node(nodes, 120).description, QStringLiteral("Medical"));
        QCOMPARE(node(nodes, 160).description, QStringLiteral("Leave"));
        QCOMPARE(node(nodes, 182).description, QStringLiteral("Victims"));
        QCOMPARE(node(nodes, 202).description, QStringLiteral("Positons"));
        QCOMPARE(node(nodes, 200).group, QStringLiteral("PESACommit"));
        QCOMPARE(node(nodes, 212).group, QStringLiteral("PESAFArea_1"));
        // Two nodes may share one e-mail group, as 212 and 214 do, so a group does not identify a
        // node.
        QCOMPARE(node(nodes, 214).group, QStringLiteral("PESAFArea_1"));
        QCOMPARE(node(nodes, 116).table, QStringLiteral("EmergencyConsideration.DAT"));
        // A missing node would give the same empty table; the Leave description checked above
        // shows that 160 is there.
        QCOMPARE(node(nodes, 160).table, QString());
        QCOMPARE(node(nodes, 121).parent, 120);
        QCOMPARE(node(nodes, 121).level, 2);
    }

    // Nodes and alerts share one list layout, so a node's row must leave the alert settings unset,
    // or it could pass for an alert that is switched on.
    void nodeRowsCarryNoSettings()
    {
        resetCatalogues();
        Engine::MemTable list;
        EmailCustom::defineDefinitionList(list);
        list.open();
        EmailCustom::EmailRecordsAdd(list);
        QVERIFY(list.locate(QStringLiteral("Code"), 231));
        QCOMPARE(number(list, "TriggerNbr"), 0);
        QVERIFY(list.fieldByName(QStringLiteral("ToFld"))->isNull());
        QVERIFY(list.fieldByName(QStringLiteral("TriggerTime"))->isNull());
        QVERIFY(!list.fieldByName(QStringLiteral("EnableFlag"))->asBoolean());
        QVERIFY(!list.fieldByName(QStringLiteral("recModify"))->asBoolean());
        QCOMPARE(text(list, "ChangeFields"), QString());
    }

    void gates_data()
    {
        QTest::addColumn<int>("kind");  // a record kind to hide, or 0
        QTest::addColumn<int>("tab");   // with a tab of it to hide, or 0
        // Rights are positions in a string that start at 0, so "none" has to be -1 here, unlike
        // the two columns above.
        QTest::addColumn<int>("right"); // a right to refuse, or -1
        QTest::addColumn<QList<int>>("missing");
        QTest::addColumn<QList<int>>("kept");
        // Refusing this one right also removes the medical and leave branches below it, though
        // their own rights are still granted.
        QTest::newRow("no biographical right, medical and leave granted")
            << 0 << 0 << int(Rights::ReportStaffBiographical)
            << QList<int>{110, 111, 116, 120, 121, 123, 160, 161, 162} << QList<int>{1, 100, 130};
        QTest::newRow("no general right") << 0 << 0 << int(Rights::ReportGeneral) << QList<int>{100, 101, 102}
                                          << QList<int>{1, 110};
        // Hiding a single tab takes out its own node only; the parent 180 and the other nodes of
        // that kind stay.
        QTest::newRow("victims tab hidden") << 7 << 3 << -1 << QList<int>{182} << QList<int>{180, 181, 183, 185, 184};
        QTest::newRow("medical tab hidden") << 2 << 4 << -1 << QList<int>{120, 121, 122, 123, 124}
                                            << QList<int>{110, 160};
        // Tab 0 means the whole record kind is hidden, which removes its complete branch, 200 with
        // the nodes under it.
        QTest::newRow("committee kind hidden") << 9 << 0 << -1 << QList<int>{200, 201, 202, 205}
                                               << QList<int>{210};
        QTest::newRow("incumbents kept without a tab") << 12 << 1 << -1 << QList<int>{231}
                                                       << QList<int>{230, 232, 233};
    }

    void gates()
    {
        QFETCH(int, kind);
        QFETCH(int, tab);
        QFETCH(int, right);
        QFETCH(QList<int>, missing);
        QFETCH(QList<int>, kept);
        // Captured by value and run inside tree(), after the reset. A tab is hidden only when a
        // kind is given too; a kind alone hides itself, and one letter N in the rights text
        // refuses that right.
        const QList<int> shown = codes(tree([=] {
            if (kind && tab)
                TovrinCommon::tabOf(kind, tab).Visible = false;
            else if (kind)
                TovrinCommon::FormInfo[kind].Visible = false;
            if (right >= 0)
                AdministrationServices::values().UserRights[right] = QLatin1Char('N');
        }));
        // The message names the code, since the loop would otherwise not tell which node failed.
        for (int code : missing)
            QVERIFY2(!shown.contains(code), qPrintable(QString::number(code)));
        for (int code : kept)
            QVERIFY2(shown.contains(code), qPrintable(QString::number(code)));
    }

    // Names are changed after the catalogue is loaded, so this passes only if the tree takes its
    // captions from the catalogue while it is being built and not from fixed texts.
    void captionsReadWhenBuilt()
    {
        const QList<Node> nodes = tree([] {
            TovrinCommon::FormInfo[6].Name = QStringLiteral("Risks");
            TovrinCommon::tabOf(2, 8).Caption = QStringLiteral("Absence");
        });
        QCOMPARE(node(nodes, 170).description, QStringLiteral("Risks"));
        QCOMPARE(node(nodes, 160).description, QStringLiteral("Absence"));
    }

    void failureKeepsRowsBefore()
    {
        // Code 200 is already taken and tree() leaves the unique index on when rows are put in
        // first, so appending the node 200 fails. Nodes before it, such as 190, stay; 201 is never
        // reached.
        const QList<Node> nodes = tree([] {}, [](Engine::MemTable &list) {
            list.append();
            list.fieldByName(QStringLiteral("Code"))->setValue(200);
            list.fieldByName(QStringLiteral("TreeKey"))->setValue(200);
            list.post();
        });
        QVERIFY(codes(nodes).contains(190));
        QVERIFY(!codes(nodes).contains(201));
        QCOMPARE(ui.dialogs.size(), 1);
        QVERIFY(ui.dialogs.first().text.startsWith(QStringLiteral("(PRG) EmailCustom.EmailRecordsAdd")));
        // ui is shared by the whole class, so the expected message is removed before the next
        // test.
        ui.dialogs.clear();
    }

    void groupOfRecord_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("group");
        // Tab -1 stands for the record itself with no tab.
        QTest::newRow("employee") << 2 << -1 << "HRStaffBiog";
        QTest::newRow("leave history") << 2 << 8 << "HRStaffBiog_8";
        // A tab may have a group of its own name instead of the record's group with a number
        // added.
        QTest::newRow("medical issues") << 2 << 4 << "HRStaffMedical";
        QTest::newRow("skills") << 3 << 5 << "HRStaffKnow_5";
        QTest::newRow("hazard") << 6 << -1 << "PESAFHazard";
        // The number at the end need not be the tab's: tab 3 gives _1 here, while tab 8 gives _8
        // above.
        QTest::newRow("victims") << 7 << 3 << "PESAFIncide_1";
        QTest::newRow("committee") << 9 << 0 << "PESAFCommit";
        QTest::newRow("area timesheets") << 10 << 3 << "PESAFArea_1";
        // An unknown tab or kind gives an empty group rather than falling back to the record's.
        QTest::newRow("no such tab") << 7 << 2 << "";
        QTest::newRow("no such kind") << 1 << -1 << "";
    }

    void groupOfRecord()
    {
        QFETCH(int, kind);
        QFETCH(int, tab);
        QFETCH(QString, group);
        QCOMPARE(EmailCustom::emailGroupOf(kind, tab), group);
    }
};

// No widgets are created here, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestAlertTree)
#include "tst_alerttree.moc"
