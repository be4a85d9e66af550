// The coding standard import of the installation wizard: the category choices and their
// defaults, the four lists replaced from a sample file of our own, kinds without a list left
// alone, the missing file, and the page driven through the shell's rules with its confirmation.

#include "HrFixture.h"

#include "data/dictionary/FieldDictionary.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Schema.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "processes/install/InstallWizard.h"
#include "processes/install/OhsStandard.h"
#include "processes/wizard/WizardCatalogue.h"
#include "processes/wizard/WizardNavigator.h"
#include "shared/TtvnDBISAMTable.h"
#include "toolkit/GridSettings.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace OhsStandard;

namespace {

// Checks the import of a coding standard into the incident category lists, first through the
// functions of OhsStandard and then through the wizard page. A sample file is written once for the
// whole run, while each test gets a new fixture seeded with lists, captions and old entries. The
// choices per category become a plan, the plan and the file go into the import, and the tests then
// count entries per list, look for old rows and read the captions. The numbers here are the codes
// of the seeded lists.
constexpr int AgentList = 9101, MechanismList = 9102, NatureList = 9103, Category7List = 9107, OtherList = 9105;
// One old row each in the agent list, the body parts list, a list that no kind uses and the top
// level. The first two must disappear in a full import, the last two must stay.
constexpr qint64 OldAgent = 9201, OldBodyPart = 9202, OtherEntry = 9203, TopLevelEntry = 9204;
// The key the first imported row is expected to get. It belongs to the first sample line, whose
// fields are checked through it.
constexpr qint64 FirstNewCode = 10101;
constexpr int InstallType = 1;

// 4 agents, 3 mechanisms, 2 natures, 3 body parts, an unknown letter and a line of two parts.
const char *const SampleLines[] = {
    "A^  ABCDEFGHIJKL  ^  Machinery and equipment  ", "A^A2^Chemicals", "A^A3^Animals", "A^A4^Environment",
    "M^M1^Falls", "M^M2^Hitting objects", "M^M3^Sound", "N^N1^Fracture", "N^N2^Burn",
    "B^B1^Head", "B^B2^Trunk", "B^B3^Upper limbs", "X^X1^Unknown", "A^Only two parts",
};

} // namespace

// The slots share these members: initTestCase fills the folder once, init builds the rest before
// each test and cleanup takes it down again, also after a failed one.
class TestOhsStandard : public QObject
{
    Q_OBJECT

    std::unique_ptr<HrFixture> fixture;
    // The code cursor and the key cursors come from the fixture, so they must go before it.
    // Declaring them after it gives that order on destruction as well.
    std::unique_ptr<TtvnDBISAMTable> codes;
    std::unique_ptr<CommonDataShare::KeyCursors> keys;
    QTemporaryDir folder;
    // Holds the user rights found before the test, which are program-wide and must be put back.
    QString keptRights;

    Cursors cursors()
    {
        return {*codes, fixture->table(QStringLiteral("Table")), fixture->table(QStringLiteral("rbField")), *keys};
    }
    // Asks fileOf for the name, so the file written here and the one the wizard page looks for
    // cannot differ.
    QString sampleFile() const { return fileOf(folder.path(), QStringLiteral("AS1990")); }
    qint64 inList(int list)
    {
        // Counts by a query and not through the code cursor, whose position the import may have
        // moved.
        Engine::Query query;
        query.setDatabase(fixture->database(QStringLiteral("DBCommon")));
        query.setSql(QStringLiteral("SELECT COUNT(*) FROM TableCode WHERE ParentCode = %1").arg(list));
        query.open();
        return query.rowsAt(1, 1).value(0).values.value(0).toLongLong();
    }
    bool kept(qint64 code)
    {
        return !fixture->stored(QStringLiteral("TableCode"), code, QStringLiteral("Code")).isNull();
    }
    QString caption(const QString &field)
    {
        TtvnDBISAMTable &fields = fixture->table(QStringLiteral("rbField"));
        // Reads the rows anew first, so the caption is the one stored after the import.
        fields.refresh();
        return CommonData::userAliasField(fields, QStringLiteral("Incident.DAT"), field);
    }
    Categories defaults()
    {
        // Starts from zeroes because applyDefaults leaves categories 6 to 9 as it finds them.
        Categories categories{};
        applyDefaults(categories, true);
        return categories;
    }
    Result run(const Categories &categories)
    {
        // The plan is made anew for each run from the Table rows, which tie a category to its
        // list.
        return import(cursors(), planOf(categories, fixture->table(QStringLiteral("Table"))), sampleFile());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QFile file(sampleFile());
        // Opened without text mode, so the line ends written are exactly "\r\n" on every platform.
        // The file is closed when this slot returns, before a test reads it.
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (const char *line : SampleLines)
            file.write(QByteArray(line) + "\r\n");
    }
    void init()
    {
        // Comes first: the rows and cursors below are all made through the fixture.
        fixture = std::make_unique<HrFixture>();
        keptRights = std::exchange(AdministrationServices::values().UserRights, Rights::all(true));
        // A category finds its list by this description: "IncCat" for category 1, "IncCat3" for
        // category 3.
        for (const auto &[list, description] : {std::pair{AgentList, "IncCat"}, {MechanismList, "IncCat2"},
                                                {NatureList, "IncCat3"}, {Category7List, "IncCat7"},
                                                {OtherList, "incCat5"}})
            fixture->addRow(QStringLiteral("Table"), {{"Table", list}, {"Description", description}});
        int id = 1;
        // Each alias starts equal to its field name, so a caption written by the import can be
        // told from an untouched one.
        for (const char *field : {"Category", "Category2", "Category3", "Category7"})
            fixture->addRow(QStringLiteral("rbField"), {{"Id", id++}, {"TableName", "Incident.DAT"}, {"FieldName", field},
                                                         {"FieldAlias", field}});
        // The row the grids find, by the table's name without ".DAT".
        fixture->addRow(QStringLiteral("rbField"),
                        {{"Id", id++}, {"TableName", "Incident"}, {"FieldName", "Category"}, {"FieldAlias", "Category"}});
        for (const auto &[code, parent] : {std::pair{OldAgent, AgentList}, {OldBodyPart, BodyPartsList},
                                           {OtherEntry, OtherList}, {TopLevelEntry, 0}})
            fixture->addRow(QStringLiteral("TableCode"), {{"Code", code}, {"ParentCode", parent}, {"DescriptionLong", "Old"}});
        codes = fixture->newCursor(QStringLiteral("TableCode"));
        keys = std::make_unique<CommonDataShare::KeyCursors>(fixture->keyCursors());
    }
    void cleanup()
    {
        // The factory registered by the page test captures this object, so it is replaced before
        // the members it uses are released.
        WizardCatalogue::registerType(InstallType, {});
        AdministrationServices::values().UserRights = keptRights;
        // Cursors first, then the fixture they were made from.
        keys.reset();
        codes.reset();
        fixture.reset();
    }

    void theCategoryChoices()
    {
        Categories categories{};
        // Indexes start at 0 and categories at 1: index 6 is category 7.
        categories.at(6) = Agent;
        applyDefaults(categories, true);
        QCOMPARE(categories, (Categories{Agent, Mechanism, Nature, NotUsed, NotUsed, NotUsed, Agent, NotUsed, NotUsed}));
        // The higher-numbered of two categories of a kind receives it.
        QCOMPARE(planOf(categories, fixture->table(QStringLiteral("Table"))).kinds.at(Agent).list, Category7List);
        // A kind newly chosen for one category is taken from the other that had it: Nature moves
        // to category 7, so category 3 falls back to not used.
        chooseKind(categories, 7, Nature);
        QCOMPARE(categories.at(2), int(NotUsed));
        QCOMPARE(categories.at(6), int(Nature));
        applyDefaults(categories, false);
        QCOMPARE(categories.at(0), int(NotUsed));
        QCOMPARE(categories.at(6), int(Nature)); // 6 to 9 keep their choice
        QCOMPARE(categoryField(1), QStringLiteral("Category"));
        QCOMPARE(categoryListDescription(3), QStringLiteral("IncCat3"));
    }

    void theDefaultsFillTheFourLists()
    {
        const Result result = run(defaults());
        // 4 agents, 3 mechanisms, 2 natures and 3 body parts make 12. The unknown letter X and the
        // line of two parts are the 2 skipped.
        QCOMPARE(result.added, 12);
        QCOMPARE(result.skipped, 2);
        QVERIFY(result.text.startsWith(QStringLiteral("Import completed. 12 entries were added")));
        QCOMPARE(inList(AgentList), 4);
        QCOMPARE(inList(MechanismList), 3);
        QCOMPARE(inList(NatureList), 2);
        QCOMPARE(inList(BodyPartsList), 3);
        QVERIFY(!kept(OldAgent));
        QVERIFY(!kept(OldBodyPart));
        QVERIFY(kept(OtherEntry));
        QVERIFY(kept(TopLevelEntry));
        auto stored = [&](const char *field) {
            return fixture->stored(QStringLiteral("TableCode"), FirstNewCode, QLatin1String(field)).toString();
        };
        // The blanks around the code are dropped and the rest is cut to ten characters, so
        // ABCDEFGHIJKL becomes ABCDEFGHIJ.
        QCOMPARE(stored("DescriptionShort"), QStringLiteral("ABCDEFGHIJ"));
        QCOMPARE(stored("DescriptionLong"), QStringLiteral("Machinery and equipment"));
        QCOMPARE(stored("Protected"), QStringLiteral("DMN"));
        QCOMPARE(stored("ParentCode").toInt(), AgentList);
        QCOMPARE(caption(QStringLiteral("Category")), QStringLiteral("Agent"));
        QCOMPARE(caption(QStringLiteral("Category2")), QStringLiteral("Mechanism"));
        QCOMPARE(caption(QStringLiteral("Category3")), QStringLiteral("Nature"));
        // The incident grid's column, its table named as the program's grids name it.
        TtvnDBISAMTable &fields = fixture->table(QStringLiteral("rbField"));
        fields.refresh();
        auto incidents = fixture->newCursor(QStringLiteral("Incident"));
        // The alias switch and the name resolver are global to the toolkit, hence the reset of
        // both before the comparison, which would leave the test early on a failure.
        Toolkit::setFieldAliasesEnabled(true);
        Toolkit::setTableNameResolver([](const Engine::DataSet &set) {
            return Engine::tableBaseName(static_cast<const Engine::Table &>(set).tableName());
        });
        const QString gridCaption = Toolkit::makeGridColumn(*incidents, &fields, QStringLiteral("Category")).caption;
        Toolkit::setTableNameResolver({});
        Toolkit::setFieldAliasesEnabled(false);
        QCOMPARE(gridCaption, QStringLiteral("Agent"));

        // A second run replaces the lists: one copy of each code.
        QCOMPARE(run(defaults()).added, 12);
        QCOMPARE(inList(AgentList), 4);
        QCOMPARE(inList(BodyPartsList), 3);
    }

    // Agent not used: its lines are skipped, and no list of it (not the top level) is emptied.
    void aKindWithoutAListTouchesNothing()
    {
        Categories categories = defaults();
        chooseKind(categories, 1, NotUsed);
        // Nature now goes to category 7, so its 2 entries land in list 9107 and the list of
        // category 3 stays empty.
        chooseKind(categories, 7, Nature);
        const Result result = run(categories);
        // 3 mechanisms, 2 natures and 3 body parts are added; the 4 agent lines join the 2
        // unusable ones as skipped.
        QCOMPARE(result.added, 8);
        QCOMPARE(result.skipped, 6);
        QVERIFY(kept(OldAgent));
        QVERIFY(kept(TopLevelEntry));
        // The top level is the parent code 0. Its single row shows that a kind without a list did
        // not lead to a deletion under 0.
        QCOMPARE(inList(0), 1);
        QCOMPARE(inList(Category7List), 2);
        QCOMPARE(inList(NatureList), 0);
        QCOMPARE(caption(QStringLiteral("Category7")), QStringLiteral("Nature"));
    }

    void aMissingFileDeletesNothing()
    {
        // Planned outside the try block, so an error caught there can only come from the import.
        const Plan plan = planOf(defaults(), fixture->table(QStringLiteral("Table")));
        const QString path = folder.filePath(QStringLiteral("OHSstd_NONE.txt"));
        try {
            import(cursors(), plan, path);
            QFAIL("imported");
        } catch (const Engine::EngineError &error) {
            QCOMPARE(error.message(), QStringLiteral("File ") + path + QStringLiteral(" could not be opened"));
        }
        // The old entries are still there, so the file has to be opened before any list is
        // emptied.
        QVERIFY(kept(OldAgent));
        QVERIFY(kept(OldBodyPart));
    }

    void thePageThroughTheShell()
    {
        // The sources are put together when the page asks for them, from the fixture of the
        // running test.
        WizardCatalogue::registerType(InstallType, [this] {
            return std::make_unique<InstallWizard>([this] { return InstallSources{cursors(), folder.path()}; });
        });
        WizardNavigator wizard;
        wizard.Execute(InstallType, QString(), false, QString());
        auto *type = dynamic_cast<InstallWizard *>(wizard.currentType());
        QVERIFY(type);
        QCOMPARE(wizard.pageTitle(), QStringLiteral("Step 1: Choose an OHS standard for populating tables with"));
        QCOMPARE(type->cbOHSStandard()->itemText(0), QStringLiteral("...None Selected"));
        QCOMPARE(type->txtOHSstdFileLocation()->text(), InstallWizard::NoStandardText);
        QVERIFY(!type->pnlWizard1_2CatPos()->isEnabled());

        type->cbOHSStandard()->setCurrentIndex(1);
        // Setting the index in code is not the user closing the list, so the handler is called by
        // hand.
        type->cbOHSStandardCloseUp();
        QVERIFY(type->pnlWizard1_2CatPos()->isEnabled());
        QCOMPARE(type->txtOHSstdFileLocation()->text(), sampleFile());
        QCOMPARE(type->cbOHSStandardCategory(2)->currentText(), QStringLiteral("Mechanism"));
        type->cbOHSStandardCategory(7)->setCurrentIndex(Nature);
        type->cbOHSStandardCategoryCloseUp(7);
        QCOMPARE(type->cbOHSStandardCategory(3)->currentText(), QStringLiteral("Not Used"));

        // Page 2 and back: 1 to 5 to the defaults, 6 to 9 as they were.
        wizard.Next();
        QCOMPARE(wizard.activeIndex(), 1);
        for (QWidget *control : type->countryControls())
            QVERIFY(!control->isEnabled());
        wizard.Previous();
        // Going back sets category 3 to Nature again while category 7 keeps it, so for a moment
        // two categories hold the same kind.
        QCOMPARE(type->cbOHSStandardCategory(3)->currentText(), QStringLiteral("Nature"));
        QCOMPARE(type->cbOHSStandardCategory(7)->currentText(), QStringLiteral("Nature"));
        // Ends that double choice, leaving the four default lists for the import below.
        type->cbOHSStandardCategory(7)->setCurrentIndex(NotUsed);

        // No on the confirmation changes nothing; Yes imports.
        fixture->ui.answers << DialogAnswer{DialogResult::No, {}};
        wizard.ProcessChoice();
        QVERIFY(fixture->ui.dialogs.last().text.contains(QStringLiteral("IncCat2")));
        QVERIFY(kept(OldAgent));
        // No mechanisms were seeded, so 0 means that nothing was imported after the No.
        QCOMPARE(inList(MechanismList), 0);
        fixture->ui.answers << DialogAnswer{DialogResult::Yes, {}};
        wizard.ProcessChoice();
        QVERIFY(!kept(OldAgent));
        QCOMPARE(inList(AgentList), 4);
        QVERIFY(type->txtOHSstdCompleted()->text().startsWith(QStringLiteral("Import completed. 12 entries were added")));

        // With no standard: the empty path is refused and nothing is asked.
        type->cbOHSStandard()->setCurrentIndex(0);
        type->cbOHSStandardCloseUp();
        QVERIFY(!type->pnlWizard1_2CatPos()->isEnabled());
        QVERIFY(type->txtOHSstdFileLocation()->text().isEmpty());
        // Leaving the first page and returning must not bring a standard back.
        wizard.Next();
        wizard.Previous();
        wizard.ProcessChoice();
        // The two blanks surround the empty path. This message being the last dialog shows that no
        // confirmation came after it, and the 4 agents are those of the earlier import.
        QCOMPARE(fixture->ui.dialogs.last().text, QStringLiteral("File  could not be opened"));
        QCOMPARE(inList(AgentList), 4);
    }
};

// The page test creates real widgets, which need the QApplication this macro sets up when Qt
// Widgets is in use.
QTEST_MAIN(TestOhsStandard)
#include "tst_ohsstandard.moc"
