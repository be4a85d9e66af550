// Address and phone sets on real tables: the composed texts, the rows a slot adds, and the walk
// up the location tree that finds whose row applies.

#include "TestBackend.h"
#include "TestDatabase.h"

#include "data/contacts/AddressPhoneSets.h"
#include "engine/Database.h"
#include "engine/Table.h"
#include "shared/catalogue/Catalogue.h"

#include <QTest>

using namespace Engine;

// Checks the CommonData functions for address and phone sets against a fresh temporary database
// per test run. QtTest calls init() before and cleanup() after a test function, and again for each
// data row, so rows added in one run never reach the next. Tests fill the two shared cursors
// m_address and m_locations through addAddress() and addLocation(), then hand those same cursors
// to the function under test. Some checks afterwards read the cursor's current record, so where a
// function leaves the cursor is part of what is tested.
class TestAddressPhoneSets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init();
    void cleanup();

    void addressComposition_data();
    void addressComposition();
    void phoneComposition_data();
    void phoneComposition();
    void missingSlotRowIsAddedAsInherited();
    void slotTextOfMissingRowIsEmpty();
    void parentFlagAddsAndChangesTheRow();
    void applicableSet_data();
    void applicableSet();
    void unknownSetFieldGivesMinusOne();

private:
    void addLocation(qint64 code, qint64 parent, int level, qint64 addressCode);
    void addAddress(qint64 code, int type, bool parentFlag, const QString &memo = QString());

    // Declared before the tables, so that implicit destruction, which runs in reverse order, also
    // drops the tables while their databases still exist.
    std::unique_ptr<TestDatabase> m_data;
    std::unique_ptr<Table> m_address;
    std::unique_ptr<Table> m_locations;
};

void TestAddressPhoneSets::init()
{
    m_data = std::make_unique<TestDatabase>();
    Database *common = m_data->addDatabase(QStringLiteral("DBCommon"));
    Database *custom = m_data->addDatabase(QStringLiteral("DBCustom"), QStringLiteral("custom"));
    common->ensureTable(*Catalogue::findTable(QStringLiteral("Address")));
    custom->ensureTable(*Catalogue::findTable(QStringLiteral("Location")));
    m_address = std::make_unique<Table>();
    m_address->setDatabase(common);
    // Differs from the catalogue name in case and carries an extension, yet has to open the
    // Address table created above.
    m_address->setTableName(QStringLiteral("address.DAT"));
    m_address->open();
    m_locations = std::make_unique<Table>();
    m_locations->setDatabase(custom);
    m_locations->setTableName(QStringLiteral("Location"));
    m_locations->open();
}

void TestAddressPhoneSets::cleanup()
{
    // The tables hold plain pointers to databases obtained from m_data, so they go first.
    m_address.reset();
    m_locations.reset();
    m_data.reset();
}

void TestAddressPhoneSets::addLocation(qint64 code, qint64 parent, int level, qint64 addressCode)
{
    m_locations->append();
    m_locations->fieldByName(QStringLiteral("Code"))->setAsInteger(code);
    m_locations->fieldByName(QStringLiteral("ParentCode"))->setAsInteger(parent);
    m_locations->fieldByName(QStringLiteral("Level"))->setAsInteger(level);
    m_locations->fieldByName(QStringLiteral("AddressCode"))->setAsInteger(addressCode);
    m_locations->post();
}

// An address row is identified by code and type together: several types can share one code. The
// parent flag marks the row as inherited, which sends the search on to the parent location.
void TestAddressPhoneSets::addAddress(qint64 code, int type, bool parentFlag, const QString &memo)
{
    m_address->append();
    m_address->fieldByName(QStringLiteral("Code"))->setAsInteger(code);
    m_address->fieldByName(QStringLiteral("Type"))->setAsInteger(type);
    m_address->fieldByName(QStringLiteral("ParentFlag"))->setAsBoolean(parentFlag);
    m_address->fieldByName(QStringLiteral("AddressMemo"))->setAsString(memo);
    m_address->post();
}

void TestAddressPhoneSets::addressComposition_data()
{
    QTest::addColumn<QString>("street1");
    QTest::addColumn<QString>("street2");
    QTest::addColumn<QString>("memo");
    // The street line, the town line and the country each end in CR LF, so the text closes with a
    // line break. Town, state and postcode are separated by two spaces.
    QTest::newRow("no header: four lines") << "" << "12 High St" << "12 High St\r\nRichmond  VIC  3121\r\nAustralia\r\n";
    QTest::newRow("blank header: four lines") << "   " << "12 High St" << "12 High St\r\nRichmond  VIC  3121\r\nAustralia\r\n";
    QTest::newRow("header: five lines, trimmed") << " Level 2 " << "12 High St"
                                                 << "Level 2\r\n12 High St\r\nRichmond  VIC  3121\r\nAustralia\r\n";
    // Unlike the header, an empty street is not dropped: its CR LF stays, so the text starts with
    // a blank line.
    QTest::newRow("empty street keeps its line") << "" << "" << "\r\nRichmond  VIC  3121\r\nAustralia\r\n";
}

void TestAddressPhoneSets::addressComposition()
{
    QFETCH(QString, street1);
    QFETCH(QString, street2);
    QFETCH(QString, memo);
    QCOMPARE(CommonData::composeAddressMemo(street1, street2, QStringLiteral("Richmond"), QStringLiteral("VIC"),
                                            QStringLiteral("3121"), QStringLiteral("Australia")),
             memo);
}

void TestAddressPhoneSets::phoneComposition_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("memo");
    // The plus sign and the brackets belong to their parts: without a country or an area code they
    // vanish together with the following space.
    QTest::newRow("all parts") << "61" << "03" << "+61 (03) 9555 1234";
    QTest::newRow("number alone") << "" << "" << "9555 1234";
    QTest::newRow("area only") << "" << "03" << "(03) 9555 1234";
    QTest::newRow("country only") << "61" << "" << "+61 9555 1234";
}

void TestAddressPhoneSets::phoneComposition()
{
    QFETCH(QString, country);
    QFETCH(QString, area);
    QFETCH(QString, memo);
    QCOMPARE(CommonData::composePhoneMemo(country, area, QStringLiteral("9555 1234")), memo);
}

void TestAddressPhoneSets::missingSlotRowIsAddedAsInherited()
{
    addAddress(7, 100, false, QStringLiteral("business"));
    // Code 7 exists with type 100 but not 101, so a second row is added. It must be posted already
    // and be the current record, since the checks below read it without a locate.
    CommonData::ensureSetRow(*m_address, 7, 101);
    QCOMPARE(m_address->recordCount(), 2);
    QCOMPARE(m_address->state(), DataSetState::Browse);
    QCOMPARE(m_address->fieldByName(QStringLiteral("Type"))->asInteger(), 101);
    QVERIFY(m_address->fieldByName(QStringLiteral("ParentFlag"))->asBoolean());

    // An existing row is only positioned on.
    CommonData::ensureSetRow(*m_address, 7, 100);
    QCOMPARE(m_address->recordCount(), 2);
    QCOMPARE(m_address->fieldByName(QStringLiteral("AddressMemo"))->asString(), QStringLiteral("business"));
    QVERIFY(!m_address->fieldByName(QStringLiteral("ParentFlag"))->asBoolean());
}

void TestAddressPhoneSets::slotTextOfMissingRowIsEmpty()
{
    addAddress(7, 100, false, QStringLiteral("business"));
    // The same code is read with a present type, then an absent one, then with a zero code and a
    // zero type. The last three give an empty text instead of an error.
    QCOMPARE(CommonData::setRowText(*m_address, 7, 100, QStringLiteral("AddressMemo")), QStringLiteral("business"));
    QCOMPARE(CommonData::setRowText(*m_address, 7, 101, QStringLiteral("AddressMemo")), QString());
    QCOMPARE(CommonData::setRowText(*m_address, 0, 100, QStringLiteral("AddressMemo")), QString());
    QCOMPARE(CommonData::setRowText(*m_address, 7, 0, QStringLiteral("AddressMemo")), QString());
}

void TestAddressPhoneSets::parentFlagAddsAndChangesTheRow()
{
    // The table starts empty, so this call has to add the row, and with the flag false, where
    // ensureSetRow() adds an inherited one. The second call must find the same code and type, so
    // the count stays at 1.
    CommonData::setParentFlag(*m_address, 9, 110, false);
    QCOMPARE(m_address->recordCount(), 1);
    QVERIFY(!m_address->fieldByName(QStringLiteral("ParentFlag"))->asBoolean());
    CommonData::setParentFlag(*m_address, 9, 110, true);
    QCOMPARE(m_address->recordCount(), 1);
    QVERIFY(m_address->fieldByName(QStringLiteral("ParentFlag"))->asBoolean());
}

void TestAddressPhoneSets::applicableSet_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("owner");
    QTest::addColumn<qint64>("setCode");
    // Tree: 1 (top, set 11) <- 2 (set 12, inherits) <- 3 (set 13, inherits); 4 has no row of the
    // type; 5 and 6 name each other as parents and both inherit; 20..31 a chain of twelve.
    QTest::newRow("top level") << qint64(1) << qint64(1) << qint64(11);
    // Rows 13 and 12 are inherited, so the walk goes 3, 2, 1. Row 11 is inherited too, but
    // location 1 has parent 0, so the walk ends there with set 11.
    QTest::newRow("third level inheriting twice") << qint64(3) << qint64(1) << qint64(11);
    // Set 14 has no address row, which stops the walk at location 4 itself; parent 1 is not
    // consulted.
    QTest::newRow("no row of the type") << qint64(4) << qint64(4) << qint64(14);
    QTest::newRow("two-row cycle ends") << qint64(5) << qint64(6) << qint64(16);
    // The start counts as the first level, so ten levels are nine steps: 31 - 9 = 22, whose set is
    // 100 + 22 = 122.
    QTest::newRow("ten levels at most") << qint64(31) << qint64(22) << qint64(122);
    // Without a location row the start code comes back as the owner, with set code 0.
    QTest::newRow("missing start row") << qint64(99) << qint64(99) << qint64(0);
}

void TestAddressPhoneSets::applicableSet()
{
    QFETCH(qint64, start);
    QFETCH(qint64, owner);
    QFETCH(qint64, setCode);
    addLocation(1, 0, 1, 11);
    addLocation(2, 1, 2, 12);
    addLocation(3, 2, 3, 13);
    addLocation(4, 1, 2, 14);
    addLocation(5, 6, 2, 15);
    addLocation(6, 5, 2, 16);
    addAddress(11, 110, true);
    addAddress(12, 110, true);
    addAddress(13, 110, true);
    addAddress(15, 110, true);
    addAddress(16, 110, true);
    // The chain is longer than the walk may go: from 31 down to 20 there are eleven steps, and all
    // these rows are inherited, so the level limit is what ends the search.
    for (int code = 20; code <= 31; ++code) {
        addLocation(code, code - 1, code - 18, 100 + code);
        addAddress(100 + code, 110, true);
    }

    const CommonData::ApplicableSet found =
        CommonData::findApplicableSet(*m_locations, *m_address, start, 110, QStringLiteral("AddressCode"));
    QCOMPARE(found.ownerCode, owner);
    QCOMPARE(found.setCode, setCode);
}

void TestAddressPhoneSets::unknownSetFieldGivesMinusOne()
{
    addLocation(1, 0, 1, 11);
    // Location 1 exists, so the -1 comes from the field name. It differs from a missing start row,
    // which returns the start code.
    QCOMPARE(CommonData::findApplicableSet(*m_locations, *m_address, 1, 110, QStringLiteral("Name")).ownerCode, -1);
}

// Runs the tests on a QCoreApplication without a GUI. The moc output is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestAddressPhoneSets)
#include "tst_addressphonesets.moc"
