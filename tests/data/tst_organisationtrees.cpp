// The organisation trees' copies of their branches after renames and re-parents, and the parent
// checks, on a location tree six levels deep with a second branch and a second company's root.
// Every case ends with a check of the tree's invariants over every stored row.

#include "HrFixture.h"
#include "TestBackend.h"

#include "data/trees/OrganisationTrees.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "foundation/ErrorReport.h"
#include "platform/AppState.h"

#include <QTest>

using OrganisationTrees::MaxLevels;

namespace {

// Head Office 10 / Factory 11 / Assembly Line 12 / Bench 14 / Drawer 17 / Tray 18, and
// Head Office / Warehouse 13 / Store 15; Bolt's own root Depot 16.
constexpr qint64 Warehouse = 13, Bench = 14, Store = 15, Depot = 16, Drawer = 17, Tray = 18;

// A branch is a root-first list of these, and its last node is the row being written. The name
// pointer is only borrowed, so it must outlive the node; the callers here pass string literals.
struct Node
{
    qint64 code;
    const char *name;
};

// Writes a row's copies from its branch (root first), as a correct tree holds them.
HrFixture::Values branchColumns(const QList<Node> &branch, qint64 company)
{
    QStringList parents;
    // Stops one short of the end because a row's own name is not part of its Parents text. A root
    // has one node, so the loop does not run and Parents is empty. The branch itself must never be
    // empty, as last() and first() need a node.
    for (qsizetype i = 0; i + 1 < branch.size(); ++i)
        parents << QString::fromLatin1(branch.at(i).name);
    const QString name = QString::fromLatin1(branch.last().name);
    // These are the texts a re-parent writes. Bench gets "Bench (Head Office/Factory/Assembly
    // Line)", and a root gets its bare name without the trailing space a rename leaves. A root's
    // ParentCode is null, and its ParentCompanyCode is its own code.
    HrFixture::Values values{
        {"Code", branch.last().code},
        {"ParentCode", branch.size() > 1 ? QVariant(branch.at(branch.size() - 2).code) : QVariant()},
        {"Level", int(branch.size())},
        {"Name", name},
        {"CompanyCode", company},
        {"ParentCompanyCode", branch.first().code},
        {"Parents", parents.join(u'/')},
        {"NameWithParents", parents.isEmpty() ? name : name + " (" + parents.join(u'/') + ")"}};
    // Every level pair is set, not only those in the branch. Rewriting an existing row therefore
    // clears deeper levels to 0 and an empty name, which treeFaults demands.
    for (int n = 1; n <= MaxLevels; ++n) {
        const bool inBranch = n <= branch.size();
        values.append({QStringLiteral("Level%1").arg(n), inBranch ? branch.at(n - 1).code : 0});
        values.append({QStringLiteral("LevelDescription%1").arg(n),
                       inBranch ? QString::fromLatin1(branch.at(n - 1).name) : QString()});
    }
    return values;
}

void writeRow(HrFixture &fixture, const QList<Node> &branch, qint64 company = HrFixture::Acme)
{
    // Edits the row that already carries the branch's last code and appends one otherwise, so the
    // tree can be laid over rows the table already holds without adding a second row with the same
    // code.
    TtvnDBISAMTable &locations = fixture.table(QStringLiteral("Location"));
    if (locations.locate(QStringLiteral("Code"), branch.last().code))
        locations.edit();
    else
        locations.append();
    for (const auto &[field, value] : branchColumns(branch, company))
        locations.fieldByName(field)->setValue(value);
    locations.post();
}

void addTree(HrFixture &fixture)
{
    const Node head{HrFixture::HeadOffice, "Head Office"}, factory{HrFixture::Factory, "Factory"},
        line{HrFixture::AssemblyLine, "Assembly Line"}, bench{Bench, "Bench"}, drawer{Drawer, "Drawer"},
        tray{Tray, "Tray"}, warehouse{Warehouse, "Warehouse"}, store{Store, "Store"};
    // Each branch is spelled out from the root, because branchColumns takes every copied column
    // from the list and reads nothing from the parent rows already stored.
    for (const QList<Node> &branch :
         QList<QList<Node>>{{head}, {head, factory}, {head, factory, line}, {head, factory, line, bench},
                            {head, factory, line, bench, drawer}, {head, factory, line, bench, drawer, tray},
                            {head, warehouse}, {head, warehouse, store}})
        writeRow(fixture, branch);
    // A second root under another company gives the cases a branch that a change below Head Office
    // must leave alone, and a target for a move between companies.
    writeRow(fixture, {{Depot, "Depot"}}, HrFixture::Bolt);
}

// One row as read back from the table, with its level columns turned into lists. Index n - 1 holds
// level n, and a code of 0 stands for null as well as for a stored zero.
struct StoredRow
{
    qint64 parent = 0;
    int level = 0;
    QString name;
    QList<qint64> codes;  // Level1..Level10
    QStringList names;    // LevelDescription1..10
    QString parents, nameWithParents;
    qint64 parentCompany = 0;
};

QHash<qint64, StoredRow> storedTree(HrFixture &fixture)
{
    // A cursor of its own keeps the scan apart from the position, filter and pending edits of the
    // cursors a case is working with. Only posted values are therefore judged.
    auto cursor = fixture.newCursor(QStringLiteral("Location"));
    QHash<qint64, StoredRow> rows;
    for (cursor->first(); !cursor->eof(); cursor->next()) {
        StoredRow row;
        // Null becomes 0, so a root with a null ParentCode and one whose parent was set to 0 read
        // alike.
        const auto integer = [&](const QString &field) {
            Engine::Field *value = cursor->fieldByName(field);
            return value->isNull() ? 0 : value->asInteger();
        };
        row.parent = integer(QStringLiteral("ParentCode"));
        row.level = int(integer(QStringLiteral("Level")));
        row.name = cursor->fieldByName(QStringLiteral("Name"))->asString();
        for (int n = 1; n <= MaxLevels; ++n) {
            row.codes << integer(QStringLiteral("Level%1").arg(n));
            row.names << cursor->fieldByName(QStringLiteral("LevelDescription%1").arg(n))->asString();
        }
        row.parents = cursor->fieldByName(QStringLiteral("Parents"))->asString();
        row.nameWithParents = cursor->fieldByName(QStringLiteral("NameWithParents"))->asString();
        row.parentCompany = integer(QStringLiteral("ParentCompanyCode"));
        rows.insert(integer(QStringLiteral("Code")), row);
    }
    return rows;
}

// What a tree must hold of every row: its level one below its parent's, its parent's ancestors
// and names above its own, nothing below, its texts in a rename's or a re-parent's form, and for
// locations the top of its branch.
QStringList treeFaults(HrFixture &fixture)
{
    const QHash<qint64, StoredRow> rows = storedTree(fixture);
    QStringList faults;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        const qint64 code = it.key();
        const StoredRow &row = it.value();
        const auto fault = [&](const QString &what) { faults << QStringLiteral("%1: %2").arg(code).arg(what); };
        // A parent that no row has makes the row a root, just as null or 0 does. The move of Bench
        // to parent 999 relies on this and expects Bench at level 1.
        const bool root = !rows.contains(row.parent);
        const int expected = root ? 1 : rows.value(row.parent).level + 1;
        // The checks further down use the level as an index into the lists, so a row with a wrong
        // level is reported once and then skipped.
        if (row.level != expected || row.level > MaxLevels) {
            fault(QStringLiteral("level %1, expected %2").arg(row.level).arg(expected));
            continue;
        }
        // For a root this is a default row with empty lists. That is harmless because the loop
        // over the ancestors' levels does not run at level 1.
        const StoredRow parent = rows.value(row.parent);
        // Comparing with the direct parent is enough. The parent is held to its own parent in the
        // same way, so a wrong ancestor shows up at the row where the copies first part.
        for (int n = 1; n < row.level; ++n)
            if (row.codes[n - 1] != parent.codes[n - 1] || row.names[n - 1] != parent.names[n - 1])
                fault(QStringLiteral("level %1 differs from the parent's").arg(n));
        if (row.codes[row.level - 1] != code || row.names[row.level - 1] != row.name)
            fault(QStringLiteral("own level columns"));
        for (int n = row.level + 1; n <= MaxLevels; ++n)
            if (row.codes[n - 1] != 0 || !row.names[n - 1].isEmpty())
                fault(QStringLiteral("level %1 below the row is not empty").arg(n));
        // The two accepted forms differ in two ways. A rename stops at the first blank name and
        // trims the others, while a re-parent joins all names as they are. With Factory named " ",
        // Bench's Parents is "Head Office" after a rename and "Head Office/ /Assembly Line" after
        // a re-parent.
        const QString allNames = row.names.mid(0, row.level - 1).join(u'/');
        QStringList upToBlank;
        for (int n = 0; n < row.level - 1 && !row.names[n].trimmed().isEmpty(); ++n)
            upToBlank << row.names[n].trimmed();
        // The space after the name is there even when no parents follow, so a renamed root reads
        // "Main Office " with a trailing space.
        const bool renameForm = row.parents == upToBlank.join(u'/')
                                && row.nameWithParents
                                       == row.name + u' '
                                              + (row.parents.isEmpty() ? QString() : u'(' + row.parents + u')');
        const bool moveForm = row.parents == allNames
                              && row.nameWithParents
                                     == (allNames.isEmpty() ? row.name : row.name + " (" + allNames + ")");
        // Either form will do, since one table can hold both: after Head Office is renamed it has
        // the trailing space, while Depot keeps the bare name that writeRow gave it.
        if (!renameForm && !moveForm)
            fault(QStringLiteral("texts \"%1\" \"%2\"").arg(row.parents, row.nameWithParents));
        // The first level code is the top of the branch. For a root that is the row's own code, so
        // one comparison covers both.
        if (row.parentCompany != row.codes[0])
            fault(QStringLiteral("ParentCompanyCode %1").arg(row.parentCompany));
    }
    return faults;
}

// The cursors a location rule is handed: the edited table, the lookup the descendants are written
// through and the work cursors of the employment companies.
struct TreeRig
{
    // The handlers set below capture this, so a rig must stay where it was built and must not be
    // moved. The fixture that hands out the cursors is declared before the rig in each case and is
    // destroyed after it.
    explicit TreeRig(HrFixture &fixture)
        : edited(fixture.newCursor(QStringLiteral("Location")))
        , lookup(fixture.newCursor(QStringLiteral("Location")))
        , work(fixture.newCursor(QStringLiteral("Location")))
        , positions(fixture.newCursor(QStringLiteral("Position")))
        , assignments(fixture.newCursor(QStringLiteral("PositionStaff")))
        , employment(fixture.newCursor(QStringLiteral("Employment")))
    {
        lookup->setName(QStringLiteral("FLocationLookup"));
        work->setName(QStringLiteral("FLocationWork"));
        // The handlers sit on the edited cursor only. Writes through the lookup, or through the
        // fixture's own table, do not pass through these rules.
        edited->fieldByName(QStringLiteral("Name"))->onChange = [this](Engine::Field &field) {
            OrganisationTrees::TreeNameChange(field, cursors());
        };
        // The parent field has two stages: onValidate can refuse the value, and onChange then
        // refreshes the row's copies and leaves the descendants to the post. storedCycleEnds
        // removes the first stage to try the second alone.
        Engine::Field *parent = edited->fieldByName(QStringLiteral("ParentCode"));
        parent->onValidate = [this](Engine::Field &field) {
            OrganisationTrees::ParentCodeValidate(field, *OrganisationTrees::treeNamed(QStringLiteral("Location")),
                                                  *work);
        };
        parent->onChange = [this](Engine::Field &field) { OrganisationTrees::TreeParentCodeChange(field, cursors()); };
    }
    OrganisationTrees::TreeCursors cursors()
    {
        // Built anew for each event. It holds a reference and raw pointers into the rig and owns
        // none of the cursors.
        OrganisationTrees::TreeCursors treeCursors{*lookup};
        treeCursors.locations = work.get();
        treeCursors.positions = positions.get();
        treeCursors.assignments = assignments.get();
        treeCursors.employment = employment.get();
        return treeCursors;
    }
    // Sets the field of the location as the user would; false when it was refused.
    bool change(qint64 code, const QString &field, const QVariant &value)
    {
        // A code the table lacks gives false as well, so a false result alone does not prove that
        // a rule refused the value. The cases that expect a refusal therefore look at LastError
        // too.
        if (!edited->locate(QStringLiteral("Code"), code))
            return false;
        edited->edit();
        try {
            edited->fieldByName(field)->setValue(value);
        } catch (const Engine::Abort &) {
            // Only Abort counts as a refusal; other exceptions reach the case. The row is still in
            // edit here, as it is after an accepted change, and the caller has to post or cancel
            // it.
            return false;
        }
        return true;
    }
    std::unique_ptr<TtvnDBISAMTable> edited, lookup, work, positions, assignments, employment;
};

} // namespace

class TestOrganisationTrees : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first case, and a failure or skip here keeps the cases
    // from running.
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    void parentDescription();
    void renameRoot();
    void blankLevelNameCutsParents();
    // Qt Test pairs a slot with the one of the same name plus "_data" and runs it once for each
    // row added there.
    void moves_data();
    void moves();
    void locationMoveTakesTheNewCompany();
    void refusedParents_data();
    void refusedParents();
    void cancelLeavesDescendants();
    void storedCycleEnds();
    void lockedDescendantLeavesNothing();
    void failedWriteLetsTheTransactionGo();
    void watchedLookupPostsEachRow_data();
    void watchedLookupPostsEachRow();
    void areaFilterComesBack();
};

void TestOrganisationTrees::parentDescription()
{
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    addTree(fixture);
    auto cursor = fixture.newCursor(QStringLiteral("Location"));
    // Drawer is at level 5, so the description joins the four names above it and leaves out its
    // own. The root below has nothing above it and gives an empty string.
    QVERIFY(cursor->locate(QStringLiteral("Code"), Drawer));
    QCOMPARE(OrganisationTrees::GetParentDesc(*cursor), QStringLiteral("Head Office/Factory/Assembly Line/Bench"));
    QVERIFY(cursor->locate(QStringLiteral("Code"), HrFixture::HeadOffice));
    QCOMPARE(OrganisationTrees::GetParentDesc(*cursor), QString());
}

void TestOrganisationTrees::renameRoot()
{
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    addTree(fixture);
    TreeRig rig(fixture);
    // The change alone rewrites the edited row's own texts, which the next check reads from the
    // cursor before anything is posted.
    QVERIFY(rig.change(HrFixture::HeadOffice, QStringLiteral("Name"), QStringLiteral("Main Office")));
    QCOMPARE(rig.edited->fieldByName(QStringLiteral("NameWithParents"))->asString(), QStringLiteral("Main Office "));
    // The descendants wait for the post.
    QCOMPARE(fixture.stored(QStringLiteral("Location"), Tray, QStringLiteral("LevelDescription1")).toString(),
             QStringLiteral("Head Office"));
    rig.edited->post();
    QCOMPARE(fixture.stored(QStringLiteral("Location"), Tray, QStringLiteral("NameWithParents")).toString(),
             QStringLiteral("Tray (Main Office/Factory/Assembly Line/Bench/Drawer)"));
    QCOMPARE(fixture.stored(QStringLiteral("Location"), Store, QStringLiteral("Parents")).toString(),
             QStringLiteral("Main Office/Warehouse"));
    // Depot is not below Head Office, so its empty Parents shows that the rename kept to its own
    // branch.
    QCOMPARE(fixture.stored(QStringLiteral("Location"), Depot, QStringLiteral("Parents")).toString(), QString());
    QCOMPARE(treeFaults(fixture), QStringList());
}

void TestOrganisationTrees::blankLevelNameCutsParents()
{
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    addTree(fixture);
    TreeRig rig(fixture);
    // A single space is blank once trimmed, and Factory sits at level 2. The texts of the rows
    // below therefore end after level 1, and Assembly Line is dropped from Bench's text although
    // its name is not blank.
    QVERIFY(rig.change(HrFixture::Factory, QStringLiteral("Name"), QStringLiteral(" ")));
    rig.edited->post();
    QCOMPARE(fixture.stored(QStringLiteral("Location"), Bench, QStringLiteral("Parents")).toString(),
             QStringLiteral("Head Office"));
    QCOMPARE(fixture.stored(QStringLiteral("Location"), Bench, QStringLiteral("NameWithParents")).toString(),
             QStringLiteral("Bench (Head Office)"));
    QCOMPARE(treeFaults(fixture), QStringList());

    // A re-parent writes every name, the blank one too.
    QVERIFY(rig.change(HrFixture::AssemblyLine, QStringLiteral("ParentCode"), HrFixture::Factory));
    // Assembly Line was given the parent it already had, so no level or code changes. The pass
    // still has to run, because Bench's text must go from the rename form to the re-parent form.
    rig.edited->post();
    QCOMPARE(fixture.stored(QStringLiteral("Location"), Bench, QStringLiteral("Parents")).toString(),
             QStringLiteral("Head Office/ /Assembly Line"));
    QCOMPARE(treeFaults(fixture), QStringList());
}

// Tray lies three levels below Assembly Line, so its expected level is the line's new level plus
// three: under Head Office 2 + 3 = 5, under Store 4 + 3 = 7, at the top 1 + 3 = 4.
void TestOrganisationTrees::moves_data()
{
    QTest::addColumn<qint64>("moved");
    QTest::addColumn<qint64>("parent");
    QTest::addColumn<int>("trayLevel");
    QTest::addColumn<QString>("trayParents");
    QTest::newRow("up one level, three below") << HrFixture::AssemblyLine << HrFixture::HeadOffice << 5
                                               << "Head Office/Assembly Line/Bench/Drawer";
    QTest::newRow("across branches, same depth") << HrFixture::AssemblyLine << Warehouse << 6
                                                 << "Head Office/Warehouse/Assembly Line/Bench/Drawer";
    QTest::newRow("down one level") << HrFixture::AssemblyLine << Store << 7
                                    << "Head Office/Warehouse/Store/Assembly Line/Bench/Drawer";
    QTest::newRow("to the top") << HrFixture::AssemblyLine << qint64(0) << 4 << "Assembly Line/Bench/Drawer";
    // Bench becomes a root at level 1, which puts Drawer at 2 and Tray at 3.
    QTest::newRow("parent no row has") << Bench << qint64(999) << 3 << "Bench/Drawer";
}

void TestOrganisationTrees::moves()
{
    QFETCH(qint64, moved);
    QFETCH(qint64, parent);
    QFETCH(int, trayLevel);
    QFETCH(QString, trayParents);
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    // LastError is shared state that outlasts a case. Without clearing it, the check for an empty
    // error at the end could trip over a message from an earlier one.
    TovrinCommon::LastError.clear();
    addTree(fixture);
    TreeRig rig(fixture);
    QVERIFY(rig.change(moved, QStringLiteral("ParentCode"), parent > 0 ? QVariant(parent) : QVariant(0)));
    // With no parent row to copy from, the edited row must already show its bare name before the
    // post, and without the trailing space a rename would leave.
    if (parent <= 0 || parent == 999)
        QCOMPARE(rig.edited->fieldByName(QStringLiteral("NameWithParents"))->asString(),
                 rig.edited->fieldByName(QStringLiteral("Name"))->asString());
    rig.edited->post();
    QCOMPARE(fixture.stored(QStringLiteral("Location"), Tray, QStringLiteral("Level")).toInt(), trayLevel);
    QCOMPARE(fixture.stored(QStringLiteral("Location"), Tray, QStringLiteral("Parents")).toString(), trayParents);
    QCOMPARE(TovrinCommon::LastError, QString());
    QCOMPARE(treeFaults(fixture), QStringList());
}

void TestOrganisationTrees::locationMoveTakesTheNewCompany()
{
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    addTree(fixture);
    TreeRig rig(fixture);
    // The depth does not change, since Depot takes Head Office's place at level 1. What changes is
    // the top of the branch, and with it ParentCompanyCode and the company of the employment
    // entries below.
    QVERIFY(rig.change(HrFixture::Factory, QStringLiteral("ParentCode"), Depot));
    rig.edited->post();
    QCOMPARE(treeFaults(fixture), QStringList());
    QCOMPARE(fixture.stored(QStringLiteral("Location"), Tray, QStringLiteral("ParentCompanyCode")).toLongLong(), Depot);
    // Positions at Assembly Line: the line supervisors' entries move to Bolt, and so does the
    // finished quality officer's; the production manager sits at the moved location itself.
    for (qint64 entry : {5004, 5005, 5002})
        QCOMPARE(fixture.stored(QStringLiteral("Employment"), entry, QStringLiteral("CompanyCode")).toLongLong(),
                 HrFixture::Bolt);
    // This entry belongs to the moved location itself and must stay at Acme: the pass changes the
    // company only for positions at the locations beneath it.
    QCOMPARE(fixture.stored(QStringLiteral("Employment"), 5003, QStringLiteral("CompanyCode")).toLongLong(),
             HrFixture::Acme);
}

void TestOrganisationTrees::refusedParents_data()
{
    QTest::addColumn<qint64>("moved");
    QTest::addColumn<qint64>("parent");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::newRow("itself") << HrFixture::AssemblyLine << HrFixture::AssemblyLine
                            << "(8) Assembly Line cannot be a parent of itself";
    QTest::newRow("a descendant") << HrFixture::Factory << Drawer << "(8) Chosen Parent is already a child of Factory";
    QTest::newRow("zero") << HrFixture::Factory << qint64(0) << "";
    // Code 43 is at level 10, so Store would land at level 11.
    QTest::newRow("level 10") << Store << qint64(43) << "(8) Store cannot be placed below level 10";
    // Warehouse itself would still fit at level 10 below code 42, which is at level 9. Its child
    // Store would then be at 11, so the check has to count the depth of the moved subtree too.
    QTest::newRow("subtree below level 10") << Warehouse << qint64(42) << "(8) Warehouse cannot be placed below level 10";
    // The same parent is accepted for Store, which has no rows below it and lands exactly on level
    // 10.
    QTest::newRow("leaf to level 10") << Store << qint64(42) << "";
}

void TestOrganisationTrees::refusedParents()
{
    QFETCH(qint64, moved);
    QFETCH(qint64, parent);
    QFETCH(QString, message);
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    addTree(fixture);
    // Tray (6) / 40 / 41 / 42 / 43 at level 10.
    QList<Node> chain{{HrFixture::HeadOffice, "Head Office"}, {HrFixture::Factory, "Factory"},
                      {HrFixture::AssemblyLine, "Assembly Line"}, {Bench, "Bench"}, {Drawer, "Drawer"}, {Tray, "Tray"}};
    // The chain grows by one node per row, so codes 40 to 43 take levels 7 to 10, each the child
    // of the one before.
    for (qint64 code : {40, 41, 42, 43}) {
        chain.append({code, "Shelf"});
        writeRow(fixture, chain);
    }
    TreeRig rig(fixture);
    // The check reads the table, whatever the user's filter shows.
    rig.work->setFilter(QStringLiteral("Code = 0"));
    // No row of this tree has code 0, so a check that went by the filter would find neither the
    // chosen parent nor any descendants.
    rig.work->setFiltered(true);
    const qint64 before = fixture.stored(QStringLiteral("Location"), moved, QStringLiteral("ParentCode")).toLongLong();
    const bool accepted = rig.change(moved, QStringLiteral("ParentCode"), parent);
    QCOMPARE(accepted, message.isEmpty());
    if (!accepted) {
        // The error box shows a carriage return as ". ".
        QVERIFY2(TovrinCommon::LastError.startsWith(message), qPrintable(TovrinCommon::LastError));
        // A refusal must leave the old parent in the field, not just keep the new one out of the
        // table.
        QCOMPARE(rig.edited->fieldByName(QStringLiteral("ParentCode"))->asInteger(), before);
        rig.edited->cancel();
    } else {
        rig.edited->post();
    }
    QCOMPARE(treeFaults(fixture), QStringList());
}

void TestOrganisationTrees::cancelLeavesDescendants()
{
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    addTree(fixture);
    TreeRig rig(fixture);
    QVERIFY(rig.change(HrFixture::AssemblyLine, QStringLiteral("ParentCode"), Store));
    // The accepted change leaves a pass waiting for the post. Cancelling has to drop the pass
    // together with the row's edits.
    QVERIFY(OrganisationTrees::passPending(*rig.edited));
    rig.edited->cancel();
    QVERIFY(!OrganisationTrees::passPending(*rig.edited));
    QCOMPARE(fixture.stored(QStringLiteral("Location"), Tray, QStringLiteral("Level")).toInt(), 6);
    QCOMPARE(treeFaults(fixture), QStringList());
    // The next post of the row is an ordinary one.
    QVERIFY(rig.change(HrFixture::AssemblyLine, QStringLiteral("Notes"), QStringLiteral("checked")));
    // Had the cancelled move's pass survived, this post would run it and shift Bench, Drawer and
    // Tray although their parent never moved.
    rig.edited->post();
    QCOMPARE(treeFaults(fixture), QStringList());
}

void TestOrganisationTrees::storedCycleEnds()
{
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    addTree(fixture);
    // Two rows an import left naming each other.
    writeRow(fixture, {{50, "Loop A"}});
    writeRow(fixture, {{51, "Loop B"}});
    TtvnDBISAMTable &locations = fixture.table(QStringLiteral("Location"));
    // Both rows were written as roots at level 1, and only their ParentCode is overwritten here.
    // Walking up from either one goes 50, 51, 50 and never meets a root.
    for (const auto &[code, parent] : QList<QPair<qint64, qint64>>{{50, 51}, {51, 50}}) {
        QVERIFY(locations.locate(QStringLiteral("Code"), code));
        locations.edit();
        locations.fieldByName(QStringLiteral("ParentCode"))->setAsInteger(parent);
        locations.post();
    }
    TreeRig rig(fixture);
    QVERIFY(!rig.change(Store, QStringLiteral("ParentCode"), 50));
    QVERIFY(TovrinCommon::LastError.startsWith(QStringLiteral("(8) The parents of the chosen parent of Store")));
    rig.edited->cancel();
    // Without the check the walk up still ends.
    rig.edited->fieldByName(QStringLiteral("ParentCode"))->onValidate = nullptr;
    QVERIFY(rig.change(Store, QStringLiteral("ParentCode"), 50));
    // The copies have only MaxLevels places, so the walk must stop there even when the chain of
    // parents has no end.
    QVERIFY(rig.edited->fieldByName(QStringLiteral("Level"))->asInteger() <= MaxLevels);
    // The tree is not checked in this case: two rows naming each other cannot each be one level
    // below the other, so treeFaults would always report them.
    rig.edited->cancel();
}

void TestOrganisationTrees::lockedDescendantLeavesNothing()
{
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    addTree(fixture);
    TreeRig rig(fixture);
    auto holder = fixture.newCursor(QStringLiteral("Location"));
    QVERIFY(holder->locate(QStringLiteral("Code"), Drawer));
    // Holding Drawer in edit on another cursor locks the row, so the pass fails part of the way
    // down the branch.
    holder->edit();
    // With no retries the locked write fails at once instead of waiting for a holder that lets go
    // only after the post.
    fixture.session().setLockRetryCount(0);
    QVERIFY(rig.change(HrFixture::AssemblyLine, QStringLiteral("ParentCode"), Store));
    // The post does not throw here. The failure is reported through LastError, and the checks
    // below make sure that neither the moved row nor its descendants kept a change.
    rig.edited->post();
    holder->cancel();
    QVERIFY(TovrinCommon::LastError.startsWith(QStringLiteral("(PRG) CustomData.TreeParentCodeChange")));
    QCOMPARE(fixture.stored(QStringLiteral("Location"), HrFixture::AssemblyLine, QStringLiteral("ParentCode")).toLongLong(),
             HrFixture::Factory);
    QCOMPARE(fixture.stored(QStringLiteral("Location"), Bench, QStringLiteral("Level")).toInt(), 4);
    // The cursor itself must show the old values again: level 3 under Factory, not the 4 that
    // Assembly Line would have had under Store.
    QCOMPARE(rig.edited->fieldByName(QStringLiteral("Level"))->asInteger(), 3);
    QCOMPARE(treeFaults(fixture), QStringList());
}

// A re-parented row whose own write fails stays in edit with its pass waiting, but the database
// is not held in a transaction meanwhile; corrected, the next post runs the pass.
void TestOrganisationTrees::failedWriteLetsTheTransactionGo()
{
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    addTree(fixture);
    TreeRig rig(fixture);
    QVERIFY(rig.change(HrFixture::AssemblyLine, QStringLiteral("ParentCode"), Store));
    Engine::Field *code = rig.edited->fieldByName(QStringLiteral("Code"));
    code->setAsInteger(Store); // another row's key: the write is refused
    QVERIFY_THROWS_EXCEPTION(Engine::EngineError, rig.edited->post());
    QVERIFY(rig.edited->isEditing());
    QVERIFY(!rig.edited->database()->inTransaction());
    QVERIFY(OrganisationTrees::passPending(*rig.edited));
    // Tray would be at level 7 had the pass run. Level 6 shows that the failed post wrote nothing
    // to the descendants.
    QCOMPARE(fixture.stored(QStringLiteral("Location"), Tray, QStringLiteral("Level")).toInt(), 6);

    // Putting the row's own key back is the only correction. The parent is not set again, so the
    // move must come from the pass that was still waiting.
    code->setAsInteger(HrFixture::AssemblyLine);
    rig.edited->post();
    QVERIFY(!rig.edited->database()->inTransaction());
    QCOMPARE(fixture.stored(QStringLiteral("Location"), HrFixture::AssemblyLine, QStringLiteral("ParentCode")).toLongLong(),
             Store);
    QCOMPARE(treeFaults(fixture), QStringList());
}

void TestOrganisationTrees::watchedLookupPostsEachRow_data()
{
    QTest::addColumn<bool>("watched");
    QTest::newRow("nothing watches the lookup: written as a set") << false;
    QTest::newRow("an after-post event on the lookup: row by row") << true;
}

// The descendants come out the same whichever way they are written; a lookup whose posts are
// watched sees one post per descendant.
void TestOrganisationTrees::watchedLookupPostsEachRow()
{
    QFETCH(bool, watched);
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    addTree(fixture);
    TreeRig rig(fixture);
    QStringList posted;
    if (watched)
        rig.lookup->afterPost = [&posted](Engine::DataSet &row) { posted << row.fieldByName(QStringLiteral("Name"))->asString(); };
    QVERIFY(rig.change(HrFixture::AssemblyLine, QStringLiteral("ParentCode"), Warehouse));
    rig.edited->post();
    // The posts come from the top down. Assembly Line is missing from the list because the moved
    // row is posted through the edited cursor, not the lookup.
    QCOMPARE(posted, watched ? QStringList({"Bench", "Drawer", "Tray"}) : QStringList());
    QCOMPARE(fixture.stored(QStringLiteral("Location"), Tray, QStringLiteral("Parents")).toString(),
             QStringLiteral("Head Office/Warehouse/Assembly Line/Bench/Drawer"));
    QCOMPARE(treeFaults(fixture), QStringList());

    posted.clear();
    QVERIFY(rig.change(Warehouse, QStringLiteral("Name"), QStringLiteral("Stores")));
    rig.edited->post();
    // The first half put Assembly Line below Warehouse, so the renamed row now has five
    // descendants instead of the one it started with.
    QCOMPARE(posted.size(), watched ? 5 : 0); // Store, Assembly Line, Bench, Drawer, Tray
    QCOMPARE(fixture.stored(QStringLiteral("Location"), Tray, QStringLiteral("NameWithParents")).toString(),
             QStringLiteral("Tray (Head Office/Stores/Assembly Line/Bench/Drawer)"));
    QCOMPARE(treeFaults(fixture), QStringList());
    // The lookup reads what was written past it.
    QCOMPARE(rig.lookup->lookup(QStringLiteral("Code"), {Tray}, QStringLiteral("LevelDescription2")).value(0).toString(),
             QStringLiteral("Stores"));
}

void TestOrganisationTrees::areaFilterComesBack()
{
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    addTree(fixture);
    TreeRig rig(fixture);
    // The user sees only the Warehouse branch through the lookup.
    bool recordFilterRan = false;
    // Together with the filter on level 3 this leaves only Store visible: Assembly Line is at
    // level 3 too, but its second level is Factory. Tray is hidden by both conditions, yet the
    // rename must still reach it.
    rig.lookup->setOnFilterRecord([&](Engine::DataSet &row, bool &accept) {
        recordFilterRan = true;
        accept = row.fieldByName(QStringLiteral("Level2"))->asInteger() == Warehouse;
    });
    rig.lookup->setFilter(QStringLiteral("Level = 3"));
    rig.lookup->setFiltered(true);
    QVERIFY(rig.change(HrFixture::HeadOffice, QStringLiteral("Name"), QStringLiteral("Main Office")));
    rig.edited->post();
    QCOMPARE(fixture.stored(QStringLiteral("Location"), Tray, QStringLiteral("LevelDescription1")).toString(),
             QStringLiteral("Main Office"));
    QCOMPARE(rig.lookup->filter(), QStringLiteral("Level = 3"));
    QVERIFY(rig.lookup->isFiltered());
    // The callback may have run before this point, so the flag is reset to make sure that only the
    // refresh can set it.
    recordFilterRan = false;
    rig.lookup->refresh();
    QCOMPARE(rig.lookup->recordCount(), 1);
    QVERIFY(recordFilterRan);
    QCOMPARE(treeFaults(fixture), QStringList());
}

// The cases need no windows, so Qt Test runs them with a QCoreApplication. The .moc include after
// it is needed because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestOrganisationTrees)
#include "tst_organisationtrees.moc"
