/*
 * Drives the functions that create contacts and companies and copy their addresses and phones
 * against real tables, then checks the stored rows. For each test, init builds a fresh database
 * with five open tables, four counter rows and an in-memory list of visible contacts. The calls
 * take their cursors as one bundle from cursors(), while rowCount() and addressRow() read through
 * cursors opened afresh, so a result is judged by what was stored. Codes can be foretold because
 * counter n starts at n * 100. ShareState is global and is therefore reset both before and after a
 * test.
 */
#include "shared/CommonDataShare.h"
#include "shared/MemIniFile.h"
#include "shared/ShareError.h"
#include "shared/ShareState.h"
#include "shared/TtvnDBISAMTable.h"
#include "shared/catalogue/Catalogue.h"

#include "TestBackend.h"
#include "TestDatabase.h"
#include "engine/Database.h"
#include "engine/MemTable.h"

#include <QTest>

using namespace CommonDataShare;

namespace {

const QString session = QStringLiteral("sesDBCommon");

} // namespace

// QTest runs all slots on one object, so the members outlive a single test and init and cleanup
// have to renew them around each data row. m_data is declared first and so destroyed last, after
// the cursors that are bound to its database.
class TestCommonDataShare : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_data;
    // Borrowed from m_data. Set anew by init and not to be used once cleanup has freed m_data.
    Engine::Database *m_db = nullptr;
    std::map<QString, std::unique_ptr<TtvnDBISAMTable>> m_tables;
    // Starts without a database or a table; the key draw points it at the table whose codes it has
    // to check.
    std::unique_ptr<TtvnDBISAMTable> m_check;
    std::unique_ptr<Engine::MemTable> m_visible;
    MemIniFile m_options;

    // at() throws std::out_of_range for a name that init did not open, where operator[] would
    // insert a null pointer and dereference it.
    TtvnDBISAMTable &table(const QString &name) { return *m_tables.at(name); }

    // The bundle refers to the fixture's tables and owns none of them: a hook set on
    // table("Phone") is therefore met inside the call as well. Build it for each call and do not
    // keep it past cleanup.
    ContactCursors cursors()
    {
        return ContactCursors{table(QStringLiteral("Contact")), table(QStringLiteral("Company")),
                              KeyCursors{*m_check, table(QStringLiteral("TableCode"))},
                              table(QStringLiteral("Address")), table(QStringLiteral("Phone")), m_visible.get(),
                              m_options};
    }

    // Values go in as text and the field converts them, so numbers and strings can share one map.
    // A column missing from the map is not assigned at all.
    void addRow(const QString &tableName, const QVariantMap &values)
    {
        TtvnDBISAMTable &t = table(tableName);
        t.append();
        for (auto it = values.begin(); it != values.end(); ++it)
            t.fieldByName(it.key())->setAsString(it.value().toString());
        t.post();
    }

    // Counts through a cursor of its own, so the row or the edit that the shared cursor is on has
    // no influence.
    int rowCount(const QString &tableName)
    {
        TtvnDBISAMTable fresh;
        fresh.setDatabase(m_db);
        fresh.setTableName(tableName);
        fresh.open();
        return fresh.recordCount();
    }

    // Gives the wanted fields of the row with this Code and Type, one entry per field, or an empty
    // list if there is no such row. A null field still has its entry, so a list holding one null
    // means "row present, field null" and not "no row".
    QVariantList addressRow(qint64 code, int type, const QString &fields)
    {
        TtvnDBISAMTable fresh;
        fresh.setDatabase(m_db);
        fresh.setTableName(QStringLiteral("Address"));
        fresh.open();
        return fresh.lookup(QStringLiteral("Code;Type"), {code, type}, fields);
    }

    // Company 7 with a street address and a switchboard phone in sets 70 and 71.
    void addCompanyWithSets()
    {
        // 110 and 115 are the types a new company gets in SetAddress1 and SetPhone1, so these rows
        // look like the ones a real company would own.
        addRow(QStringLiteral("Company"), {{"Code", 7}, {"Name", "Acme"}, {"AddressCode", 70}, {"PhoneCode", 71}});
        addRow(QStringLiteral("Address"),
               {{"Code", 70}, {"Type", 110}, {"Street1", "1 Main St"}, {"Suburb", "Carlton"}, {"Notes", "gate"}});
        addRow(QStringLiteral("Phone"), {{"Code", 71}, {"Type", 115}, {"AreaCode", "03"}, {"Number", "9555 1234"}});
    }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    void init()
    {
        ShareState::instance().reset();
        m_data = std::make_unique<TestDatabase>(session);
        m_db = m_data->addDatabase(QStringLiteral("DBCommon"));
        for (const char *name : {"TableCode", "Contact", "Company", "Address", "Phone"}) {
            const QString tableName = QLatin1String(name);
            // The stored table must exist before the cursor below can open it. The dereference
            // relies on each of the five names being in the catalogue.
            m_db->ensureTable(*Catalogue::findTable(tableName));
            auto t = std::make_unique<TtvnDBISAMTable>();
            t->setDatabase(m_db);
            t->setTableName(tableName);
            t->open();
            m_tables[tableName] = std::move(t);
        }
        m_check = std::make_unique<TtvnDBISAMTable>();
        // Counters 13, 14, 15 and 16 serve contacts, address sets, phone sets and companies. A
        // draw adds 1 and stores the result: 13 starts at 1300, so the first contact gets 1301 and
        // the second 1302.
        for (int counter : {13, 14, 15, 16})
            addRow(QStringLiteral("TableCode"), {{"Code", counter}, {"ParameterNumber1", counter * 100}});
        m_visible = std::make_unique<Engine::MemTable>();
        m_visible->addField(QStringLiteral("ContactCode"), Engine::FieldType::Integer);
        m_visible->open();
        // This member is not rebuilt like the pointers above, so an option written by the previous
        // test would still be there without the clear.
        m_options.clear();
    }

    void cleanup()
    {
        // The cursors go before m_data, because they are bound to a database that it owns.
        m_visible.reset();
        m_check.reset();
        m_tables.clear();
        m_data.reset();
        ShareState::instance().reset();
    }

    // A name is read as surname, first name and title, parted by commas. "Smith,,Dr" keeps the
    // title in third place although the first name is empty, and blanks around a part are dropped.
    void contactNameParts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("surname only") << "Smith" << QStringList{"Smith", "", ""};
        QTest::newRow("empty first name") << "Smith,,Dr" << QStringList{"Smith", "", "Dr"};
        QTest::newRow("blanks trimmed") << " Smith , John , Mr " << QStringList{"Smith", "John", "Mr"};
        QTest::newRow("no name") << "" << QStringList{"", "", ""};
    }
    void contactNameParts()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, parts);
        const qint64 code = ContactNewEntryShare(QStringLiteral("HROther"), name, 0, cursors(), false, true);
        QCOMPARE(code, qint64(1301));
        TtvnDBISAMTable &contact = table(QStringLiteral("Contact"));
        QVERIFY(contact.locate(QStringLiteral("Code"), code));
        // An empty part is expected as null, not as an empty string: "Smith" must be stored as
        // Smith, null, null.
        QCOMPARE(contact.lookup(QStringLiteral("Code"), {code}, QStringLiteral("Surname;FirstName;Title")),
                 (QVariantList{parts.at(0).isEmpty() ? QVariant() : parts.at(0),
                               parts.at(1).isEmpty() ? QVariant() : parts.at(1),
                               parts.at(2).isEmpty() ? QVariant() : parts.at(2)}));
        // The set codes come from counters 14 and 15 (1400 + 1 and 1500 + 1). The contact gets
        // them even though no address or phone row is written here.
        QCOMPARE(contact.lookup(QStringLiteral("Code"), {code},
                                QStringLiteral("Type;AddressCode;PhoneCode;SetAddress1;SetAddress2;SetPhone1;SetPhone2")),
                 (QVariantList{"HROther", 1401, 1501, 101, 100, 106, 105}));
    }

    // The copy needs both bioAddress set to 1 and a company row that can be found. Code 8 has no
    // row and 0 names no company; in both cases the contact is still created, just without an
    // address or a phone.
    void contactCopiesCompanyAddress_data()
    {
        QTest::addColumn<int>("bioAddress");
        QTest::addColumn<qint64>("companyCode");
        QTest::addColumn<bool>("copied");
        QTest::newRow("bioAddress 1, company found") << 1 << qint64(7) << true;
        QTest::newRow("bioAddress 1, company missing") << 1 << qint64(8) << false;
        QTest::newRow("bioAddress 1, no company") << 1 << qint64(0) << false;
        QTest::newRow("bioAddress 0, company found") << 0 << qint64(7) << false;
    }
    void contactCopiesCompanyAddress()
    {
        QFETCH(int, bioAddress);
        QFETCH(qint64, companyCode);
        QFETCH(bool, copied);
        addCompanyWithSets();
        m_options.writeInteger(QStringLiteral("OptionsCustom"), QStringLiteral("bioAddress"), bioAddress);
        QCOMPARE(ContactNewEntryShare(QStringLiteral("HRStaff"), QStringLiteral("Jones"), companyCode, cursors(), false,
                                      true),
                 qint64(1301));
        // The copy lands in the contact's own set 1401 under type 100, although the company's row
        // has type 110.
        const QVariantList street = addressRow(1401, 100, QStringLiteral("Street1;Suburb;Notes;ParentFlag"));
        QCOMPARE(street.isEmpty(), !copied);
        // One phone row is the company's own; a copy adds the second.
        QCOMPARE(rowCount(QStringLiteral("Phone")), copied ? 2 : 1);
        if (copied)
            QCOMPARE(street, (QVariantList{"1 Main St", "Carlton", QVariant(), true})); // notes stay behind
    }

    // The new contact joins the list only if UserViewWhich is 2, the list is open and the last
    // argument is true. Each of the other rows breaks one of these conditions, and the contact is
    // created all the same.
    void visibleContactsList_data()
    {
        QTest::addColumn<int>("viewWhich");
        QTest::addColumn<bool>("listOpen");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<int>("rows");
        QTest::newRow("subordinates only") << 2 << true << true << 1;
        QTest::newRow("subordinates and own") << 6 << true << true << 0;
        QTest::newRow("list closed") << 2 << false << true << 0;
        QTest::newRow("flag not set") << 2 << true << false << 0;
    }
    void visibleContactsList()
    {
        QFETCH(int, viewWhich);
        QFETCH(bool, listOpen);
        QFETCH(bool, flag);
        QFETCH(int, rows);
        ShareState::instance().UserViewWhich = viewWhich;
        if (!listOpen)
            m_visible->close();
        QCOMPARE(ContactNewEntryShare(QStringLiteral("HROther"), QStringLiteral("Lee"), 0, cursors(), false, flag),
                 qint64(1301));
        // Reopened here just to count its rows. The call itself has to pass over a closed list
        // without an error.
        if (!listOpen)
            m_visible->open();
        QCOMPARE(m_visible->recordCount(), rows);
        if (rows)
            QCOMPARE(m_visible->fieldByName(QStringLiteral("ContactCode"))->asInteger(), qint64(1301));
    }

    // A contact that cannot be posted leaves no row behind, silent or not, and its copies go too.
    void failedContactLeavesNothing_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("failInCopy");
        QTest::newRow("silent, post fails") << true << false;
        QTest::newRow("silent, copy fails") << true << true;
        QTest::newRow("raised, post fails") << false << false;
    }
    void failedContactLeavesNothing()
    {
        QFETCH(bool, silent);
        QFETCH(bool, failInCopy);
        addCompanyWithSets();
        m_options.writeInteger(QStringLiteral("OptionsCustom"), QStringLiteral("bioAddress"), 1);
        // The refusal sits either on the contact's own post or on the post of the copied phone.
        // The second case shows that the undo reaches beyond the table that failed: the contact
        // and address rows must be gone too.
        TtvnDBISAMTable &failing = table(failInCopy ? QStringLiteral("Phone") : QStringLiteral("Contact"));
        // The hook runs inside post() and throws as a failing engine would, so the cursor still
        // holds an unposted row when the error arrives.
        failing.EmailBeforePost = [](TtvnDBISAMTable &) { throw Engine::EngineError(QStringLiteral("refused")); };
        // With 2 a successful contact would enter the visible list, so the empty list checked
        // below really depends on the failure.
        ShareState::instance().UserViewWhich = 2;

        QString raised;
        qint64 code = 0;
        try {
            code = ContactNewEntryShare(QStringLiteral("HROther"), QStringLiteral("Lee"), 7, cursors(), silent, true);
        } catch (const ShareError &error) {
            raised = error.message();
        }
        // A silent call turns the error into -2. Otherwise a ShareError names the function and
        // carries the engine's text after (C32).
        if (silent) {
            QCOMPARE(code, qint64(-2));
        } else {
            QCOMPARE(raised, QStringLiteral("(PRG) CommonDataShare.ContactNewEntryShare\r\r(C32) refused"));
        }
        failing.EmailBeforePost = nullptr;
        // The one address and the one phone that remain are those of company 7.
        QCOMPARE(rowCount(QStringLiteral("Contact")), 0);
        QCOMPARE(rowCount(QStringLiteral("Address")), 1);
        QCOMPARE(rowCount(QStringLiteral("Phone")), 1);
        QCOMPARE(m_visible->recordCount(), 0);
        // Later calls share these cursors, so a refused row has to be cancelled and not left in
        // the edit buffer.
        QVERIFY(!table(QStringLiteral("Contact")).isEditing());
        QVERIFY(!table(QStringLiteral("Phone")).isEditing());
        // The drawn codes are spent; the next contact gets fresh ones.
        QCOMPARE(ContactNewEntryShare(QStringLiteral("HROther"), QStringLiteral("Lee"), 7, cursors(), false, true),
                 qint64(1302));
        QCOMPARE(rowCount(QStringLiteral("Contact")), 1);
    }

    void missingCounterAddsNothing()
    {
        TtvnDBISAMTable &counters = table(QStringLiteral("TableCode"));
        // deleteRecord() works on the current row, so the cursor must stand on counter 13 first.
        QVERIFY(counters.locate(QStringLiteral("Code"), 13));
        counters.deleteRecord();
        // A missing counter gives -1 without an exception, although silent is false. That keeps it
        // apart from a failed write, which raises an error or gives -2.
        QCOMPARE(ContactNewEntryShare(QStringLiteral("HROther"), QStringLiteral("Lee"), 0, cursors(), false, true),
                 qint64(-1));
        QCOMPARE(rowCount(QStringLiteral("Contact")), 0);
    }

    // A new company is its own parent: ParentCode repeats the 1601 drawn from counter 16.
    void company()
    {
        const KeyCursors keys{*m_check, table(QStringLiteral("TableCode"))};
        QCOMPARE(CompanyNewEntryShare(QStringLiteral("Acme"), table(QStringLiteral("Company")), keys), qint64(1601));
        QCOMPARE(table(QStringLiteral("Company"))
                     .lookup(QStringLiteral("Code"), {1601},
                             QStringLiteral("Name;ParentCode;AddressCode;PhoneCode;SetAddress1;SetAddress2;SetPhone1;SetPhone2")),
                 (QVariantList{"Acme", 1601, 1401, 1501, 110, 111, 115, 116}));
        // The company took 1401 and 1501, so the next set codes are 1402 and 1502. These calls
        // only draw a code; the last check shows that neither they nor the new company wrote an
        // address or phone row.
        QCOMPARE(AddressNewEntryShare(keys, false), qint64(1402));
        QCOMPARE(PhoneNewEntryShare(keys, false), qint64(1502));
        QCOMPARE(rowCount(QStringLiteral("Address")) + rowCount(QStringLiteral("Phone")), 0);
    }

    // The street is overwritten whenever the source exists, but Notes follows copyNotes: without
    // it a new row gets null and an existing row keeps "own". A missing source (99) neither
    // creates a row nor blanks one, even with copyNotes set.
    void duplicateAddress_data()
    {
        QTest::addColumn<qint64>("sourceCode");
        QTest::addColumn<bool>("destinationExists");
        QTest::addColumn<bool>("copyNotes");
        QTest::addColumn<QVariantList>("expected"); // Street1;Notes of the destination, empty: no row
        QTest::newRow("new destination") << qint64(70) << false << false << QVariantList{"1 Main St", QVariant()};
        QTest::newRow("new destination with notes") << qint64(70) << false << true << QVariantList{"1 Main St", "gate"};
        QTest::newRow("existing keeps its notes") << qint64(70) << true << false << QVariantList{"1 Main St", "own"};
        QTest::newRow("existing takes notes") << qint64(70) << true << true << QVariantList{"1 Main St", "gate"};
        QTest::newRow("no source, no destination") << qint64(99) << false << false << QVariantList{};
        QTest::newRow("no source leaves destination") << qint64(99) << true << true << QVariantList{"Old Rd", "own"};
    }
    void duplicateAddress()
    {
        QFETCH(qint64, sourceCode);
        QFETCH(bool, destinationExists);
        QFETCH(bool, copyNotes);
        QFETCH(QVariantList, expected);
        addCompanyWithSets();
        if (destinationExists)
            addRow(QStringLiteral("Address"), {{"Code", 80}, {"Type", 100}, {"Street1", "Old Rd"}, {"Notes", "own"}});
        // The arguments are source code and type, destination code and type, copyNotes and silent:
        // here set 70, type 110 goes to set 80, type 100.
        DuplicateAddress(table(QStringLiteral("Address")), sourceCode, 110, 80, 100, copyNotes, false);
        QCOMPARE(addressRow(80, 100, QStringLiteral("Street1;Notes")), expected);
    }

    void duplicatePhoneWithoutSource()
    {
        addRow(QStringLiteral("Phone"), {{"Code", 81}, {"Type", 105}, {"Number", "123"}});
        // Set 81 exists and 82 does not. With source 99 missing, the first call must leave "123"
        // alone and the second must not add an empty row.
        DuplicatePhone(table(QStringLiteral("Phone")), 99, 115, 81, 105, false, false);
        DuplicatePhone(table(QStringLiteral("Phone")), 99, 115, 82, 105, false, false);
        QCOMPARE(table(QStringLiteral("Phone")).lookup(QStringLiteral("Code;Type"), {81, 105}, QStringLiteral("Number")),
                 QVariantList{"123"});
        QCOMPARE(rowCount(QStringLiteral("Phone")), 1);
    }

    void duplicateFailureCancelsEdit_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("silent") << true;
        QTest::newRow("raised") << false;
    }
    void duplicateFailureCancelsEdit()
    {
        QFETCH(bool, silent);
        addCompanyWithSets();
        TtvnDBISAMTable &phone = table(QStringLiteral("Phone"));
        phone.EmailBeforePost = [](TtvnDBISAMTable &) { throw Engine::EngineError(QStringLiteral("refused")); };
        QString raised;
        try {
            // Set 90 has no phone yet, so the copy has to append a row, and the hook then refuses
            // its post.
            DuplicatePhone(phone, 71, 115, 90, 105, false, silent);
        } catch (const ShareError &error) {
            raised = error.message();
        }
        // The raised text has no (C32) before the engine's message, unlike the one from
        // ContactNewEntryShare. A silent failure lets no ShareError out.
        QCOMPARE(raised, silent ? QString() : QStringLiteral("(PRG) CommonDataShare.DuplicatePhone\r\rrefused"));
        QVERIFY(!phone.isEditing());
        phone.EmailBeforePost = nullptr;
        QCOMPARE(rowCount(QStringLiteral("Phone")), 1);
    }

    // An empty field column means that the type has no flat field: the record must then stay as it
    // was. A missing set is different, because there the flat field is emptied.
    void flatFields_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<int>("type");
        QTest::addColumn<qint64>("setCode");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("street address") << false << 110 << qint64(70) << "AddressPhysical" << "1 Main St, Carlton";
        QTest::newRow("address set without the type") << false << 110 << qint64(99) << "AddressPhysical" << "";
        QTest::newRow("address type without field") << false << 112 << qint64(70) << "" << "";
        QTest::newRow("switchboard") << true << 115 << qint64(71) << "PhoneSwitch" << "03 9555 1234";
        QTest::newRow("phone type without field") << true << 117 << qint64(71) << "" << "";
    }
    void flatFields()
    {
        QFETCH(bool, phone);
        QFETCH(int, type);
        QFETCH(qint64, setCode);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        addCompanyWithSets();
        TtvnDBISAMTable &sets = table(phone ? QStringLiteral("Phone") : QStringLiteral("Address"));
        // The Assign functions get no type argument; the current row of sets supplies it, so the
        // cursor must end on a row of the wanted type. For set 99 the located row is the company's
        // (70, 110), hence type 110 is sought in set 99 and not found. For type 112 no row exists,
        // so one is added.
        if (!sets.locate(QStringLiteral("Type"), type))
            addRow(sets.tableName(), {{"Code", setCode}, {"Type", type}});
        Engine::MemTable record;
        for (const char *name : {"AddressPhysical", "PhoneSwitch"})
            record.addField(QLatin1String(name), Engine::FieldType::String, 200);
        record.open();
        record.append();
        // Both fields start as "old", so that a field emptied by the call can be told from one it
        // did not touch.
        record.fieldByName(QStringLiteral("AddressPhysical"))->setAsString(QStringLiteral("old"));
        record.fieldByName(QStringLiteral("PhoneSwitch"))->setAsString(QStringLiteral("old"));
        record.post();
        if (phone)
            AssignPhoneFields(record, sets, setCode);
        else
            AssignAddressFields(record, sets, setCode);
        // The call leaves the record in edit state and the post to its caller. A type without a
        // flat field must not even start an edit.
        QCOMPARE(record.isEditing(), !field.isEmpty()); // not posted
        for (const char *name : {"AddressPhysical", "PhoneSwitch"})
            QCOMPARE(record.fieldByName(QLatin1String(name))->asString(),
                     field == QLatin1String(name) ? expected : QStringLiteral("old"));
    }

    // Only an exact full name is translated. Anything else, such as "victoria" or "NSW", comes
    // back unchanged.
    void stateAbbreviation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Victoria") << "Victoria" << "VIC";
        QTest::newRow("two words") << "Australian Capital Territory" << "ACT";
        QTest::newRow("other case") << "victoria" << "victoria";
        QTest::newRow("abbreviation") << "NSW" << "NSW";
        QTest::newRow("empty") << "" << "";
    }
    void stateAbbreviation()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(StateAbbreviation(name), expected);
    }
};

// The Q_OBJECT class is defined in a .cpp, so the moc output has to be included after it. The
// guiless main needs no display.
QTEST_GUILESS_MAIN(TestCommonDataShare)
#include "tst_commondatashare.moc"
