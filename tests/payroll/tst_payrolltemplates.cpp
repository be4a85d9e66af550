/*
 * Writes template, field, rule and dictionary rows through HrFixture, loads them into a TTemplate
 * and checks the resulting mappings, then in some tests saves and compares what the tables hold.
 * Before each test init builds a new fixture with one template and the dictionary entries that the
 * rules refer to by id. A test adds its own fields and rules first and calls loaded() afterwards,
 * since a template shows the rows as they were when it was loaded. A few tests use the MapFields
 * collections directly, without stored rows.
 */
#include "HrFixture.h"

#include "payroll/templates/MapFields.h"

#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "engine/Errors.h"
#include "shared/DBFunctions.h"

#include <QtTest>

using namespace MapFields;

class TestPayrollTemplates : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void collectionsAnswerNothingOutsideTheirItems();
    void findFieldIgnoresCaseOfTheNameOnly();
    void mappingTextJoinsDescriptionsAndSeparators_data();
    void mappingTextJoinsDescriptionsAndSeparators();

    void hrFieldsLoadAndSaveToTheSameText_data();
    void hrFieldsLoadAndSaveToTheSameText();
    void ruleJoinsItsFirstPayrollField();
    void unknownTemplateLoadsEmpty();
    void malformedHrFieldsNameTheRule();
    void payrollOwnedTypesAreNamedOnce();
    void failedSaveLeavesTheStoredTemplate();

private:
    void addTemplate();
    // A tableCode other than 0 marks a field that holds a type from that list; these tests use 45
    // for addresses and 46 for phones.
    void addField(const QString &dataset, const QString &name, const QString &description, int order,
                  int tableCode = 0, bool readOnly = true);
    // Rules with the same rec describe one record, such as an address type and the street that
    // goes with it.
    void addRule(const QString &dataset, const QString &payrollFields, const QString &hrFields, int rec = 0,
                 bool active = true);
    void addDictionary(int id, const QString &table, const QString &field, const QString &alias);
    TTemplate loaded(const QString &id = QStringLiteral("Myob"));
    QStringList storedHrFields();

    std::unique_ptr<HrFixture> m_fixture;
    // Lives as long as the test object, so init has to point it at the session of each new
    // fixture.
    TDBFunctions m_functions;
    std::unique_ptr<TtvnDBISAMTable> m_addressTypes, m_phoneTypes;
};

void TestPayrollTemplates::init()
{
    // The fixture comes first: the session name, the tables and the list cursors below are all
    // taken from it.
    m_fixture = std::make_unique<HrFixture>();
    m_fixture->createTables(QStringLiteral("DBPayLink"));
    m_functions.DatabaseName = QStringLiteral("DBPayLink");
    m_functions.SessionName = m_fixture->session().name();
    // The ids are what the rules' HRFields texts refer to: "53" stands for Surname in Staff.DAT.
    addDictionary(52, "Staff.DAT", "FirstName", "First Name");
    addDictionary(53, "Staff.DAT", "Surname", "Last Name");
    addDictionary(54, "Staff.DAT", "PayrollKey", "Pay Id");
    addDictionary(68, "Address.DAT", "Street2", "Street");
    addDictionary(58, "Phone.DAT", "Number", "Number");
    // Both cursors are opened here, before a test adds its list entries, so a test that does so
    // has to refresh them.
    m_addressTypes = m_fixture->listCursor(45);
    m_phoneTypes = m_fixture->listCursor(46);
    addTemplate();
}

void TestPayrollTemplates::cleanup()
{
    // The cursors were made by the fixture and read its tables, so they are released before it.
    m_addressTypes.reset();
    m_phoneTypes.reset();
    m_fixture.reset();
}

void TestPayrollTemplates::addTemplate()
{
    m_fixture->addRow(QStringLiteral("PLTemplate"), {{"Id", "Myob"}, {"Name", "Myob"}, {"ProgramId", "myob"}});
    // Source of the IsEmployeeSub flag that a loaded Employee field carries. The other datasets
    // used in the tests have no such row.
    m_fixture->addRow(QStringLiteral("PLProgramDataset"), {{"TemplateId", "Myob"}, {"DatasetName", "Employee"}, {"IsEmployeeSub", true}});
    // Each field row added below refers to this category, and its Name is what a loaded field
    // gives as CategoryName.
    m_fixture->addRow(QStringLiteral("PLDisplayCategory"), {{"Id", "Name"}, {"Name", "Name"}});
}

void TestPayrollTemplates::addField(const QString &dataset, const QString &name, const QString &description, int order,
                                    int tableCode, bool readOnly)
{
    m_fixture->addRow(QStringLiteral("PLPayrollField"),
                      {{"TemplateId", "Myob"}, {"DatasetName", dataset}, {"FieldName", name}, {"FieldDescription", description},
                       {"DisplayOrder", order}, {"DisplayCategoryId", "Name"}, {"TableCode", tableCode}, {"ReadOnly", readOnly}});
}

void TestPayrollTemplates::addRule(const QString &dataset, const QString &payrollFields, const QString &hrFields, int rec,
                                   bool active)
{
    // Lookup follows from the comma: "A,B" is stored as a lookup rule, "B" as a plain one.
    m_fixture->addRow(QStringLiteral("PLRule"),
                      {{"TemplateId", "Myob"}, {"DatasetName", dataset}, {"PayrollFields", payrollFields}, {"HRFields", hrFields},
                       {"IsActive", active}, {"Rec", rec}, {"Lookup", payrollFields.contains(u',')}});
}

void TestPayrollTemplates::addDictionary(int id, const QString &table, const QString &field, const QString &alias)
{
    m_fixture->addRow(QStringLiteral("rbField"),
                      {{"Id", id}, {"TableName", table}, {"FieldName", field}, {"FieldAlias", alias}, {"UserAlias", alias}});
}

// The template is returned by value but keeps pointers to m_functions, the dictionary table and
// the two list cursors. It must therefore not be used after cleanup has released them.
TTemplate TestPayrollTemplates::loaded(const QString &id)
{
    TTemplate templ;
    // DBFunctions and lookups are set before Load, which is given nothing but the id and needs
    // them to reach the tables.
    templ.DBFunctions = &m_functions;
    templ.lookups = {&m_fixture->table(QStringLiteral("rbField")), m_addressTypes.get(), m_phoneTypes.get()};
    templ.Load(id);
    return templ;
}

// Reads the rule rows with plain SQL instead of a second TTemplate, so a fault in Load cannot hide
// one in Save. Ordering by PayrollFields keeps the list the same from run to run when there are
// several rules.
QStringList TestPayrollTemplates::storedHrFields()
{
    Engine::Database *db = m_fixture->database(QStringLiteral("DBPayLink"));
    QStringList texts;
    const auto result = Engine::DatabaseSql::run(
        *db, QStringLiteral("select HRFields from PLRule where TemplateId = 'Myob' order by PayrollFields"),
        [](const QString &) { return QVariant(); }, true);
    for (const auto &row : result.rows)
        texts << row.value(0).toString();
    return texts;
}

void TestPayrollTemplates::collectionsAnswerNothingOutsideTheirItems()
{
    THRFields fields;
    THRField first;
    first.Name = QStringLiteral("Surname");
    fields.AddHRField(first);
    // The same variable is renamed and added again. The collection holds copies, so its first item
    // is still Surname.
    first.Name = QStringLiteral("FirstName");
    fields.AddHRField(first);
    // With two items the valid indexes are 0 and 1; -1 and 2 lie just outside and give null
    // instead of failing.
    QVERIFY(!fields.Items(-1));
    QVERIFY(!fields.Items(2));
    QCOMPARE(GetCollectionItem(fields, 1)->Name, QStringLiteral("FirstName"));
    // Neither call removes anything: 2 is past the end, and DeleteByName compares case, so
    // "surname" does not match Surname. The count stays at 2.
    fields.Delete(2);
    fields.DeleteByName(QStringLiteral("surname"));
    QCOMPARE(fields.Count(), 2);
    fields.DeleteByName(QStringLiteral("Surname"));
    QCOMPARE(fields.Count(), 1);
    // The remaining item has moved down from index 1 to 0.
    QCOMPARE(fields.Items(0)->Name, QStringLiteral("FirstName"));
}

void TestPayrollTemplates::findFieldIgnoresCaseOfTheNameOnly()
{
    TPayrollFields fields;
    TPayrollField key;
    key.Name = QStringLiteral("PayrollKey");
    key.DatasetName = QStringLiteral("Employee");
    fields.AddPayrollField(key);
    key.Name = QStringLiteral("Surname");
    fields.AddPayrollField(key);
    // The name is found in any case, and the field returned keeps its own spelling, PayrollKey.
    QVERIFY(fields.FindField(QStringLiteral("payrollkey"), QStringLiteral("Employee")));
    QCOMPARE(fields.FindField(QStringLiteral("payrollkey"), QStringLiteral("Employee"))->Name, QStringLiteral("PayrollKey"));
    // The dataset name has to match exactly: "employee" does not find a field of Employee.
    QVERIFY(!fields.FindField(QStringLiteral("PayrollKey"), QStringLiteral("employee")));
}

void TestPayrollTemplates::mappingTextJoinsDescriptionsAndSeparators_data()
{
    QTest::addColumn<QStringList>("descriptions");
    QTest::addColumn<QStringList>("separators");
    QTest::addColumn<QString>("text");
    QTest::newRow("one field") << QStringList{"Last Name"} << QStringList{""} << "Surname --> Last Name";
    // A separator belongs to the field before it, so {SPACE} stands between the two descriptions
    // and the last field has none. The text shows the separator's code, not the character it
    // stands for.
    QTest::newRow("two fields") << QStringList{"First Name", "Last Name"} << QStringList{"{SPACE}", ""}
                                << "Surname --> First Name{SPACE}Last Name";
    // The word None is a separator value too and adds nothing to the text.
    QTest::newRow("no separator") << QStringList{"First Name", "Last Name"} << QStringList{"None", ""}
                                  << "Surname --> First NameLast Name";
}

void TestPayrollTemplates::mappingTextJoinsDescriptionsAndSeparators()
{
    QFETCH(QStringList, descriptions);
    QFETCH(QStringList, separators);
    QFETCH(QString, text);
    TPayrollField field;
    field.Description = QStringLiteral("Surname");
    for (int i = 0; i < descriptions.size(); ++i) {
        THRField hr;
        hr.Description = descriptions[i];
        hr.Separator = separators[i];
        field.HRFields.AddHRField(hr);
    }
    QCOMPARE(field.GetMappingText(), text);
}

void TestPayrollTemplates::hrFieldsLoadAndSaveToTheSameText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QStringList>("separators");
    QTest::newRow("one id") << "54" << QList<int>{54} << QStringList{""};
    QTest::newRow("two ids") << "52{SPACE}53" << QList<int>{52, 53} << QStringList{"{SPACE}", ""};
    // The text alternates ids and separators in braces. Each separator is kept with its braces on
    // the id before it, so 53 gets {,}, 52 gets {SPACE} and the last id, 54, gets an empty one.
    QTest::newRow("three ids") << "53{,}52{SPACE}54" << QList<int>{53, 52, 54} << QStringList{"{,}", "{SPACE}", ""};
}

void TestPayrollTemplates::hrFieldsLoadAndSaveToTheSameText()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, ids);
    QFETCH(QStringList, separators);
    addField(QStringLiteral("Employee"), QStringLiteral("Surname"), QStringLiteral("Surname"), 1);
    addRule(QStringLiteral("Employee"), QStringLiteral("Surname"), text);
    TTemplate templ = loaded();
    QCOMPARE(templ.PayrollFields.Count(), 1);
    // A reference into the template's own collection, usable as long as templ lives and the
    // collection is left as it is.
    const TPayrollField &field = *templ.PayrollFields.Items(0);
    QCOMPARE(field.HRFields.Count(), ids.size());
    for (int i = 0; i < ids.size(); ++i) {
        QCOMPARE(field.HRFields.Items(i)->Id, ids[i]);
        QCOMPARE(field.HRFields.Items(i)->Separator, separators[i]);
    }
    // The first id of each data row, 54, 52 or 53, is a Staff.DAT entry of the dictionary, so one
    // expected table name serves them all.
    QCOMPARE(field.HRFields.Items(0)->TableName, QStringLiteral("Staff.DAT"));
    QCOMPARE(field.CategoryName, QStringLiteral("Name"));
    QVERIFY(field.IsEmployeeSub);
    templ.Save();
    // Saving unchanged ids and separators has to rebuild the stored text character for character.
    QCOMPARE(storedHrFields(), QStringList{text});
    // Loading once more shows that the saved rule still joins its payroll field, not just that its
    // text survived.
    QCOMPARE(loaded().PayrollFields.Items(0)->HRFields.Count(), ids.size());
}

// A rule finds its field row by dataset and by the first name in PayrollFields: "A,B" joins A and
// takes A's display order. Where no field row matches, the rule is left out.
void TestPayrollTemplates::ruleJoinsItsFirstPayrollField()
{
    addField(QStringLiteral("Employee"), QStringLiteral("A"), QStringLiteral("Field A"), 2);
    addField(QStringLiteral("Employee"), QStringLiteral("B"), QStringLiteral("Field B"), 1);
    // Same field name in another dataset. It has no rule, so it adds no item, and the Employee
    // rule for B must not pick up its description.
    addField(QStringLiteral("Leave"), QStringLiteral("B"), QStringLiteral("Leave B"), 1);
    addRule(QStringLiteral("Employee"), QStringLiteral("A,B"), QStringLiteral("53"));
    addRule(QStringLiteral("Employee"), QStringLiteral("B"), QStringLiteral("52"));
    addRule(QStringLiteral("Employee"), QStringLiteral("C"), QStringLiteral("54")); // no field row: not loaded
    const TTemplate templ = loaded();
    QCOMPARE(templ.PayrollFields.Count(), 2);
    // Dataset, then display order: B (1) before A (2).
    QCOMPARE(templ.PayrollFields.Items(0)->Name, QStringLiteral("B"));
    QCOMPARE(templ.PayrollFields.Items(0)->Description, QStringLiteral("Field B"));
    QCOMPARE(templ.PayrollFields.Items(1)->Name, QStringLiteral("A,B"));
    QCOMPARE(templ.PayrollFields.Items(1)->Description, QStringLiteral("A,B")); // a lookup rule
    // The order is that of A, the first name of the rule. Taking it from B would give 1.
    QCOMPARE(templ.PayrollFields.Items(1)->DisplayOrder, 2);
}

void TestPayrollTemplates::unknownTemplateLoadsEmpty()
{
    addField(QStringLiteral("Employee"), QStringLiteral("Surname"), QStringLiteral("Surname"), 1);
    addRule(QStringLiteral("Employee"), QStringLiteral("Surname"), QStringLiteral("53"));
    // Loaded with one field first, so the second Load also shows that what the template held
    // before is dropped.
    TTemplate templ = loaded();
    templ.Load(QStringLiteral("Nothing"));
    // The id asked for is kept even though no such template is stored; the name, the program and
    // the fields come back empty.
    QCOMPARE(templ.Id, QStringLiteral("Nothing"));
    QVERIFY(templ.Name.isEmpty());
    QVERIFY(templ.ProgramId.isEmpty());
    QCOMPARE(templ.PayrollFields.Count(), 0);
}

void TestPayrollTemplates::malformedHrFieldsNameTheRule()
{
    addField(QStringLiteral("Employee"), QStringLiteral("Surname"), QStringLiteral("Surname"), 1);
    addRule(QStringLiteral("Employee"), QStringLiteral("Surname"), QStringLiteral("52x"));
    // Caught by hand because the message itself is examined below. If nothing is thrown, QFAIL
    // records the failure and leaves the test.
    try {
        loaded();
        QFAIL("a malformed rule loaded");
    } catch (const Engine::ConversionError &error) {
        const QString message = QString::fromUtf8(error.what());
        // The message has to lead to the bad row: template, dataset, payroll field and the text
        // that could not be read.
        for (const char *part : {"Myob", "Employee", "Surname", "52x"})
            QVERIFY2(message.contains(QLatin1String(part)), qPrintable(message));
    }
    // A separator whose brace is never closed is refused as well, here by calling the splitter
    // directly with an empty second argument.
    QVERIFY_THROWS_EXCEPTION(Engine::ConversionError, SplitHRFields(QStringLiteral("52{SPACE"), QString()));
}

// Types come from the list entry a field's description names, once per record; a name that is
// part of another ("Postal" in "Home Postal") is a type of its own.
void TestPayrollTemplates::payrollOwnedTypesAreNamedOnce()
{
    // Adds two address types to list 45 and one phone type to list 46; a field's description is
    // matched against these texts.
    for (const auto &[code, list, text] : {std::tuple{90001, 45, "Home Postal"}, {90002, 45, "Postal"}, {90003, 46, "Mobile"}})
        m_fixture->addRow(QStringLiteral("TableCode"), {{"Code", code}, {"ParentCode", list}, {"DescriptionLong", text}});
    // The cursors were opened in init, before these entries existed, and would not show them
    // without a refresh.
    m_addressTypes->refresh();
    m_phoneTypes->refresh();
    const QString contact = QStringLiteral("ContactDetails");
    // "Home Postal Address Type" contains both "Home Postal" and "Postal" and must yield the
    // longer entry. "Postal Type" below yields the shorter one as a type of its own.
    addField(contact, QStringLiteral("HomeAddressType"), QStringLiteral("Home Postal Address Type"), 1, 45);
    addField(contact, QStringLiteral("HomeStreet"), QStringLiteral("Home Street"), 2);
    addField(contact, QStringLiteral("HomeStreet2"), QStringLiteral("Home Street again"), 3);
    addField(contact, QStringLiteral("PostalType"), QStringLiteral("Postal Type"), 4, 45);
    addField(contact, QStringLiteral("PostalStreet"), QStringLiteral("Postal Street"), 5);
    addField(contact, QStringLiteral("MobileType"), QStringLiteral("Mobile Phone Type"), 6, 46);
    addField(contact, QStringLiteral("Mobile"), QStringLiteral("Mobile"), 7);
    addField(contact, QStringLiteral("Fax"), QStringLiteral("Fax"), 8, 0, false);
    // Three rules share record 1, and two of them are street fields, yet Home Postal must appear
    // once in the result.
    addRule(contact, QStringLiteral("HomeAddressType"), QStringLiteral("68"), 1);
    addRule(contact, QStringLiteral("HomeStreet"), QStringLiteral("68"), 1);
    addRule(contact, QStringLiteral("HomeStreet2"), QStringLiteral("68"), 1);
    addRule(contact, QStringLiteral("PostalType"), QStringLiteral("68"), 2);
    addRule(contact, QStringLiteral("PostalStreet"), QStringLiteral("68"), 2);
    addRule(contact, QStringLiteral("MobileType"), QStringLiteral("58"), 3);
    addRule(contact, QStringLiteral("Mobile"), QStringLiteral("58"), 3, false); // inactive: the payroll does not own it
    addRule(contact, QStringLiteral("Fax"), QStringLiteral("58"), 3);           // not read-only: nor this one
    TTemplate templ = loaded();
    // The types are joined with a semicolon and none after the last: record 1 gives Home Postal,
    // record 2 gives Postal.
    QCOMPARE(templ.AddressTypes, QStringLiteral("Home Postal;Postal"));
    // Record 3 still yields Mobile because its type rule is active and its field read-only,
    // whatever the two rules after it say.
    QCOMPARE(templ.PhoneTypes, QStringLiteral("Mobile"));
}

void TestPayrollTemplates::failedSaveLeavesTheStoredTemplate()
{
    addField(QStringLiteral("Employee"), QStringLiteral("Surname"), QStringLiteral("Surname"), 1);
    addRule(QStringLiteral("Employee"), QStringLiteral("Surname"), QStringLiteral("53"));
    TTemplate templ = loaded();
    // A copy, so clearing its HR fields leaves the first item as loaded. Both now claim the same
    // rule key, and the save cannot store the second.
    TPayrollField twin = *templ.PayrollFields.Items(0);
    twin.HRFields.Clear();
    templ.PayrollFields.AddPayrollField(twin); // the same key twice
    // Changed as well, so a save that wrote the template row before failing on the rules would
    // show in the stored name.
    templ.Name = QStringLiteral("Renamed");
    QVERIFY_THROWS_EXCEPTION(std::exception, templ.Save());
    // Loaded anew from the tables, since templ itself still holds the changes that were refused.
    // The old name and the old rule text together show that no part of the save remained.
    const TTemplate stored = loaded();
    QCOMPARE(stored.Name, QStringLiteral("Myob"));
    QCOMPARE(storedHrFields(), QStringList{"53"});
}

QTEST_GUILESS_MAIN(TestPayrollTemplates)
#include "tst_payrolltemplates.moc"
