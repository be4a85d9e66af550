// The common data's small rules on real tables: the duplicate-name warning, the active flags of
// date-ranged rows, the field dictionary, the query helpers, related tables, index rebuilding and
// the report-name lists.

#include "EngineErrors.h"
#include "TestBackend.h"
#include "TestDatabase.h"

#include "data/ActiveFlags.h"
#include "data/contacts/ContactDuplicates.h"
#include "data/dictionary/FieldDictionary.h"
#include "data/dictionary/QueryHelpers.h"
#include "data/dictionary/RelatedTables.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "platform/Clock.h"
#include "shared/MemIniFile.h"
#include "shared/OptionValues.h"
#include "shared/catalogue/Catalogue.h"

#include <QTest>

using namespace Engine;

// Exercises a set of separate CommonData helpers on a temporary common and custom database that
// init() builds and cleanup() removes around each run. Tests add rows through openTable() or
// addContact(), call one helper, and compare its result with the stored rows. Many also check what
// the helper leaves behind, such as filters, open states and indexes. Besides the database, the
// option store and the clock are shared state outside the fixture, which is why they are reset
// between runs.
class TestCommonRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init();
    void cleanup();

    void duplicates_data();
    void duplicates();
    void duplicateCheckOffRunsNoQuery();
    void activeFlagsFollowToday();
    void activeFlagWithMissingFieldFlipsNothing();
    void dictionaryAliases_data();
    void dictionaryAliases();
    void queryHelpers();
    void failedOpenReachesTheCaller();
    void relatedTablesCloseAndReopen();
    void modifyIndex();
    void historyReportItems();

private:
    // Gives a new, independent cursor owned by the caller. A null database stands for m_common.
    std::unique_ptr<Table> openTable(const QString &name, Database *database = nullptr);
    void addContact(qint64 code, const QString &surname, const QString &firstName);

    std::unique_ptr<TestDatabase> m_data;
    Database *m_common = nullptr;
    Database *m_custom = nullptr;
};

void TestCommonRules::init()
{
    m_data = std::make_unique<TestDatabase>(QStringLiteral("sesDBCommon"));
    m_common = m_data->addDatabase(QStringLiteral("DBCommon"));
    m_custom = m_data->addDatabase(QStringLiteral("DBCustom"), QStringLiteral("custom"));
    for (const char *name : {"Contact", "Address", "rbField", "rbFolder", "rbItem"})
        m_common->ensureTable(*Catalogue::findTable(QLatin1String(name)));
    m_custom->ensureTable(*Catalogue::findTable(QStringLiteral("PositionStaff")));
    // Switches the duplicate check on, which the duplicates() rows need: with this option false
    // checkContactDuplication() returns an empty text.
    OptionValues::setBoolean(OptionValues::store(), QStringLiteral("genNewContact"), true);
}

void TestCommonRules::cleanup()
{
    // The option store and the fixed clock do not belong to m_data, so without these two lines a
    // changed option or a frozen date would carry over into the next test.
    OptionValues::store().clear();
    Clock::setFixed(QDateTime());
    m_data.reset();
}

std::unique_ptr<Table> TestCommonRules::openTable(const QString &name, Database *database)
{
    auto table = std::make_unique<Table>();
    table->setDatabase(database ? database : m_common);
    table->setTableName(name);
    table->open();
    return table;
}

void TestCommonRules::addContact(qint64 code, const QString &surname, const QString &firstName)
{
    // The cursor is local, so it is closed again when the function returns and no open contact
    // table is left for the code under test to meet.
    auto contacts = openTable(QStringLiteral("Contact"));
    contacts->append();
    contacts->fieldByName(QStringLiteral("Code"))->setAsInteger(code);
    contacts->fieldByName(QStringLiteral("Surname"))->setAsString(surname);
    contacts->fieldByName(QStringLiteral("FirstName"))->setAsString(firstName);
    // The duplicate warning lists contacts in this form, so the expected texts in
    // duplicates_data() depend on it.
    contacts->fieldByName(QStringLiteral("FullName"))->setAsString(surname + QLatin1String(", ") + firstName);
    contacts->post();
}

void TestCommonRules::duplicates_data()
{
    QTest::addColumn<qint64>("exclude");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("warning");
    const QString head = QStringLiteral("Similar contacts have found\r\n");
    // Contact 1 is stored with surname john and first name SMITH. The search for Smith, John has
    // to match it crosswise and without regard to case, and the warning shows the stored spelling.
    QTest::newRow("names swapped, any case") << qint64(0) << "Smith" << "John" << head + "john, SMITH\r\n";
    // The same search, but the one match is the contact being edited. With nothing left to list,
    // the heading is dropped as well.
    QTest::newRow("own code excluded") << qint64(1) << "Smith" << "John" << QString();
    // The apostrophe must reach the query as data; pasted unescaped into SQL text it would end the
    // string literal early.
    QTest::newRow("quote in a name") << qint64(0) << "o'brien" << "Pat" << head + "O'Brien, Pat\r\n";
    // Codes 10 to 16 are seven equal contacts. The list stops after five lines and gives no hint
    // that there are more.
    QTest::newRow("seven matches list five")
        << qint64(0) << "Jones" << "Ann"
        << head + "Jones, Ann\r\nJones, Ann\r\nJones, Ann\r\nJones, Ann\r\nJones, Ann\r\n";
    // Seven contacts have the first name Ann, so one equal name is not enough for a warning.
    QTest::newRow("nothing similar") << qint64(0) << "Brown" << "Ann" << QString();
}

void TestCommonRules::duplicates()
{
    QFETCH(qint64, exclude);
    QFETCH(QString, surname);
    QFETCH(QString, firstName);
    QFETCH(QString, warning);
    addContact(1, QStringLiteral("john"), QStringLiteral("SMITH"));
    addContact(2, QStringLiteral("O'Brien"), QStringLiteral("Pat"));
    for (int code = 10; code < 17; ++code)
        addContact(code, QStringLiteral("Jones"), QStringLiteral("Ann"));
    QCOMPARE(CommonData::checkContactDuplication(exclude, surname, firstName), warning);
}

void TestCommonRules::duplicateCheckOffRunsNoQuery()
{
    OptionValues::setBoolean(OptionValues::store(), QStringLiteral("genNewContact"), false);
    // Dropping the table turns an unwanted query into an error, so the empty result also shows
    // that the option is looked at first.
    m_common->dropTable(QStringLiteral("Contact")); // a query would fail now
    QCOMPARE(CommonData::checkContactDuplication(0, QStringLiteral("Smith"), QStringLiteral("John")), QString());
}

void TestCommonRules::activeFlagsFollowToday()
{
    // Freezes the date at 5 March 2024, so the rows built from it and the literal dates in the
    // filter text below agree.
    Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    const QDate today = Clock::today();
    struct Row
    {
        QDate start, finish;
        bool active, expected;
    };
    // Covers both edges of the range: start and finish days count as active. The first three rows
    // carry the wrong flag and the last one is already right, hence the expected count of 3.
    const QList<Row> rows = {
        {today.addYears(-1), today.addDays(-1), true, false}, // finished yesterday
        {today.addDays(1), QDate(), true, false},             // starts tomorrow
        {today, QDate(), false, true},                        // starts today, open
        {today.addYears(-1), today, true, true},              // finishes today
    };
    auto staff = openTable(QStringLiteral("PositionStaff"), m_custom);
    for (int i = 0; i < rows.size(); ++i) {
        staff->append();
        staff->fieldByName(QStringLiteral("Code"))->setAsInteger(i + 1);
        staff->fieldByName(QStringLiteral("Start"))->setAsDate(rows[i].start);
        // An open-ended row keeps its finish field unset, which the rule treats as not finished
        // yet.
        if (rows[i].finish.isValid())
            staff->fieldByName(QStringLiteral("Finish"))->setAsDate(rows[i].finish);
        staff->fieldByName(QStringLiteral("Active"))->setAsBoolean(rows[i].active);
        staff->post();
    }
    QCOMPARE(CommonData::checkChangeActiveFlag(*staff, QStringLiteral("Start"), QStringLiteral("Finish"),
                                               QStringLiteral("Active")),
             3);
    // The helper must leave the table unfiltered; a filter still in force could hide rows from the
    // locate() calls below.
    QVERIFY(!staff->isFiltered());
    QVERIFY(staff->filter().isEmpty());
    for (int i = 0; i < rows.size(); ++i) {
        QVERIFY(staff->locate(QStringLiteral("Code"), i + 1));
        QCOMPARE(staff->fieldByName(QStringLiteral("Active"))->asBoolean(), rows[i].expected);
    }
    // The first half selects inactive rows whose range includes today, the second half active rows
    // whose range does not. A selected row therefore needs its flag flipped. For example, a finish
    // of 2024-03-04 with A = True falls into the second half.
    QCOMPARE(CommonData::activeFlagFilter(QStringLiteral("S"), QStringLiteral("F"), QStringLiteral("A"), today),
             QStringLiteral("((((S <= '2024-03-05') and ((F >= '2024-03-05') or (F = NULL))) and A = False) or "
                            "(((S > '2024-03-05') or ((F < '2024-03-05') and (F <> NULL))) and A = True))"));
}

void TestCommonRules::activeFlagWithMissingFieldFlipsNothing()
{
    auto staff = openTable(QStringLiteral("PositionStaff"), m_custom);
    staff->append();
    staff->fieldByName(QStringLiteral("Code"))->setAsInteger(1);
    // A start in 2000 with the flag off would be flipped to active if the missing finish field
    // were simply ignored.
    staff->fieldByName(QStringLiteral("Start"))->setAsDate(QDate(2000, 1, 1));
    staff->fieldByName(QStringLiteral("Active"))->setAsBoolean(false);
    staff->post();
    // Caught by hand, because the message has to name the missing field. QFAIL returns from the
    // test function, so it is not mistaken for the expected exception.
    try {
        CommonData::checkChangeActiveFlag(*staff, QStringLiteral("Start"), QStringLiteral("Ended"),
                                          QStringLiteral("Active"));
        QFAIL("a missing field must fail");
    } catch (const NotFound &error) {
        QVERIFY2(QString::fromUtf8(error.what()).contains(QLatin1String("Ended")), error.what());
    }
    QVERIFY(!staff->isFiltered());
    // Rereads the record, so the flag is checked as stored and not as the cursor last held it.
    staff->refresh();
    QVERIFY(!staff->fieldByName(QStringLiteral("Active"))->asBoolean());
}

void TestCommonRules::dictionaryAliases_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("aliasIn");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("aliasOut");
    QTest::addColumn<QString>("displayName");
    // A user alias counts as found and replaces the passed alias. The table name is given in lower
    // case but stored as Staff.
    QTest::newRow("user alias, table in any case") << "staff" << "Surname" << "" << true << "Family Name" << "Family Name";
    // A blank user alias counts as not found and the passed alias stays as it was, while the
    // display name falls back to the field alias.
    QTest::newRow("empty user alias") << "Staff" << "FirstName" << "x" << false << "x" << "First Name";
    // Without a dictionary row there is nothing to fall back to, so the display name is empty.
    QTest::newRow("no dictionary row") << "Staff" << "Missing" << "y" << false << "y" << "";
    // For this field an alias the caller already has wins over the dictionary: Region stays,
    // although the row holds Level One. With an empty alias, as in the next row, Level One is
    // taken.
    QTest::newRow("location level with an alias") << "Staff" << "LocLevelDescription1" << "Region" << false
                                                  << "Region" << "Level One";
    QTest::newRow("location level without one") << "Staff" << "LocLevelDescription1" << "" << true << "Level One"
                                                 << "Level One";
}

void TestCommonRules::dictionaryAliases()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, aliasIn);
    QFETCH(bool, found);
    QFETCH(QString, aliasOut);
    QFETCH(QString, displayName);
    auto fields = openTable(QStringLiteral("rbField"));
    const QList<QStringList> rows = {{"Staff", "Surname", "Surname", "Family Name"},
                                     {"Staff", "FirstName", "First Name", ""},
                                     {"Staff", "LocLevelDescription1", "Level 1", "Level One"}};
    for (const QStringList &row : rows) {
        fields->append();
        fields->fieldByName(QStringLiteral("TableName"))->setAsString(row[0]);
        fields->fieldByName(QStringLiteral("FieldName"))->setAsString(row[1]);
        fields->fieldByName(QStringLiteral("FieldAlias"))->setAsString(row[2]);
        fields->fieldByName(QStringLiteral("UserAlias"))->setAsString(row[3]);
        fields->post();
    }
    // The alias is both input and output of the call, so it works on a copy and aliasIn stays as
    // fetched.
    QString alias = aliasIn;
    QCOMPARE(CommonData::userAliasFieldFound(*fields, table, field, alias), found);
    QCOMPARE(alias, aliasOut);
    QCOMPARE(CommonData::userAliasField(*fields, table, field), displayName);
}

void TestCommonRules::queryHelpers()
{
    addContact(1, QStringLiteral("O'Brien"), QStringLiteral("Pat"));
    // The name contains an apostrophe, so this also covers passing values as parameters.
    const QVariantMap name{{QStringLiteral("Name"), QStringLiteral("O'Brien")}};
    QCOMPARE(CommonData::execQuery(QStringLiteral("select FirstName from Contact where Surname = :Name"),
                                   QStringLiteral("FirstName"), name),
             QStringLiteral("Pat"));
    // No row: the field's empty value.
    QCOMPARE(CommonData::execQuery(QStringLiteral("select FirstName from Contact where Surname = :Name"),
                                   QStringLiteral("FirstName"), {{QStringLiteral("Name"), QStringLiteral("x")}}),
             QString());
    // Without a field the statement runs.
    Query work;
    work.setDatabase(m_common);
    // With an empty field name there is no value to read, so the update is carried out and an
    // empty text returned. The select after it proves that the change was stored.
    QCOMPARE(CommonData::runOnQuery(work, QStringLiteral("update Contact set Title = :Title where Surname = :Name"),
                                    QString(), {{QStringLiteral("Title"), QStringLiteral("Dr")}, {"Name", "O'Brien"}}),
             QString());
    QCOMPARE(CommonData::runOnQuery(work, QStringLiteral("select Title from Contact"), QStringLiteral("Title")),
             QStringLiteral("Dr"));
    // The helper closes the caller's query after reading the value, so the same object can take
    // the next statement.
    QVERIFY(!work.isActive());

    // With both flags true the query comes back open and with a live result requested. The caller
    // owns it.
    std::unique_ptr<Query> live = CommonData::openQuery(QStringLiteral("select * from Contact where Code = :Code"),
                                                        {{QStringLiteral("Code"), 1}}, true, true);
    QVERIFY(live->isActive());
    QVERIFY(live->requestLive());
    QCOMPARE(live->recordCount(), 1);
}

void TestCommonRules::failedOpenReachesTheCaller()
{
    // A statement that fails must throw. An empty result would look the same as a query that found
    // no row, which queryHelpers() expects to be empty.
    QVERIFY_THROWS_EXCEPTION(EngineError, CommonData::openQuery(QStringLiteral("select * from NoSuchTable"), {},
                                                                true, false));
    QVERIFY_THROWS_EXCEPTION(EngineError, CommonData::execQuery(QStringLiteral("select x from NoSuchTable"),
                                                                QStringLiteral("x")));
}

void TestCommonRules::relatedTablesCloseAndReopen()
{
    std::vector<std::unique_ptr<Table>> tables;
    QList<DataSet *> datasets;
    for (int i = 0; i < 160; ++i) {
        // 150 open contact cursors written in several ways, 5 closed ones, 5 on another table.
        const QString name = i < 155 ? QStringList{"Contact", "CONTACT.DAT", "'contact.dat'"}.at(i % 3)
                                     : QStringLiteral("Address");
        auto table = std::make_unique<Table>();
        table->setDatabase(m_common);
        table->setTableName(name);
        if (i < 150 || i >= 155)
            table->open();
        // The plain pointer stays valid when the owning pointer moves into the vector, because the
        // table itself does not move.
        datasets.append(table.get());
        tables.push_back(std::move(table));
    }
    // The result holds the cursors that were open and got closed, in the order passed in. The five
    // already closed ones are left out, otherwise reopening from this list would open them too.
    const QList<DataSet *> closed = CommonData::closeRelatedTables(datasets, QStringLiteral("Contact.DAT"));
    QCOMPARE(closed.size(), 150);
    QCOMPARE(closed, datasets.mid(0, 150));
    for (DataSet *dataSet : datasets.mid(0, 155))
        QVERIFY(!dataSet->isActive());
    CommonData::openRelatedTables(closed);
    // Back to the state before the call: 0 to 149 are open again, 150 to 154 still closed, and the
    // Address cursors 155 to 159 open.
    for (int i = 0; i < 160; ++i)
        QCOMPARE(datasets[i]->isActive(), i < 150 || i >= 155);
}

void TestCommonRules::modifyIndex()
{
    // Returns the index's fields, an empty list if there is no such index, or a marker text if it
    // is case-sensitive. One comparison thus checks existence, fields and the case option
    // together.
    auto hasIndex = [this](const QString &name) -> QStringList {
        for (const IndexDef &index : m_common->storedIndexes(QStringLiteral("Contact"))) {
            if (index.name.compare(name, Qt::CaseInsensitive) == 0) {
                if (!index.options.testFlag(IndexOption::CaseInsensitive))
                    return {QStringLiteral("case-sensitive")};
                return index.fields;
            }
        }
        return {};
    };
    // Fields are separated by semicolons, and the table name may carry its extension. No index of
    // that name exists yet, so this call creates it.
    CommonData::modifyIndex(*m_common, QStringLiteral("Contact.DAT"), QStringLiteral("Surname;FirstName"),
                            QStringLiteral("idxNames"));
    QCOMPARE(hasIndex(QStringLiteral("idxNames")), QStringList({"Surname", "FirstName"}));
    // The name differs from the first one in case alone, so it must replace that index and not
    // stand beside it.
    CommonData::modifyIndex(*m_common, QStringLiteral("Contact"), QStringLiteral("FirstName"), QStringLiteral("IDXNAMES"));
    QCOMPARE(hasIndex(QStringLiteral("idxNames")), QStringList({"FirstName"}));
    // A replacement that cannot be made leaves the old index.
    QVERIFY_THROWS_EXCEPTION(EngineError, CommonData::modifyIndex(*m_common, QStringLiteral("Contact"),
                                                                  QStringLiteral("NoSuchField"), QStringLiteral("idxNames")));
    QCOMPARE(hasIndex(QStringLiteral("idxNames")), QStringList({"FirstName"}));
    // An empty field list removes the index. Doing so again throws NotFound, because there is
    // nothing left to remove.
    CommonData::modifyIndex(*m_common, QStringLiteral("Contact"), QString(), QStringLiteral("idxNames"));
    QCOMPARE(hasIndex(QStringLiteral("idxNames")), QStringList());
    QVERIFY_THROWS_EXCEPTION(NotFound, CommonData::modifyIndex(*m_common, QStringLiteral("Contact"), QString(),
                                                               QStringLiteral("idxNames")));
}

void TestCommonRules::historyReportItems()
{
    auto folders = openTable(QStringLiteral("rbFolder"));
    auto items = openTable(QStringLiteral("rbItem"));
    // Adds through the same cursor that is later passed to the helper, so new items are visible to
    // it without reopening.
    auto addItem = [&](qint64 folder, const QString &name) {
        items->append();
        items->fieldByName(QStringLiteral("FolderId"))->setAsInteger(folder);
        items->fieldByName(QStringLiteral("Name"))->setAsString(name);
        items->post();
    };
    // There is no History folder yet. An item in folder 0 makes sure that a folder that was not
    // found is not treated as folder number 0.
    addItem(0, QStringLiteral("In folder 0"));
    QCOMPARE(CommonData::historyReportItems(*folders, *items), QStringList());

    folders->append();
    folders->fieldByName(QStringLiteral("FolderId"))->setAsInteger(600);
    folders->fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("History"));
    folders->fieldByName(QStringLiteral("ParentId"))->setAsInteger(560);
    folders->fieldByName(QStringLiteral("Type"))->setAsString(QStringLiteral("L"));
    folders->post();
    addItem(600, QStringLiteral("Leave Taken"));
    addItem(600, QStringLiteral("Leave Balances"));
    // The two reports come in the order they were added, not by name, and the item in folder 0
    // stays out.
    QCOMPARE(CommonData::historyReportItems(*folders, *items), QStringList({"Leave Taken", "Leave Balances"}));
    // As with the active flags, the caller's table must come back without a filter, or later reads
    // would miss items of other folders.
    QVERIFY(!items->isFiltered());
    QVERIFY(items->filter().isEmpty());
}

QTEST_GUILESS_MAIN(TestCommonRules)
#include "tst_commonrules.moc"
