// TCommonTables on a database built from the catalogue: creation and its failures, the write-back
// at exit, contacts' full names, and the address and phone slots through scripted windows.

#include "HrFixture.h"
#include "ScriptedUiServices.h"
#include "TestBackend.h"
#include "TestDatabase.h"

#include "data/contacts/SetEditWindows.h"
#include "data/modules/CommonTables.h"
#include "engine/Database.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "foundation/OptionsStore.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "platform/AppState.h"
#include "shared/MemIniFile.h"
#include "shared/ShareState.h"
#include "shared/catalogue/Catalogue.h"

#include <QTest>

using namespace Engine;

namespace {

// Answers the windows as told, after letting the test change the row as a user would.
class ScriptedWindows : public CommonData::SetEditWindows
{
public:
    // The constructor hands this object to install and the destructor hands it null, so the
    // scripted answers last as long as the object's scope. A test must have it alive before it
    // calls ShowAddressEdit or ShowPhoneEdit.
    ScriptedWindows() { install(this); }
    ~ScriptedWindows() override { install(nullptr); }
    int showAddress(int, int) override { return show(); }
    int showPhone(int, int) override { return show(); }

    // Cancel is the default, so a test that wants a confirmed edit has to set ModalOk before it
    // opens the window.
    int answer = CommonData::ModalCancel;
    // Stands for what the user types while the window is up. Left empty, the window closes with
    // the chosen answer and no change to the row.
    std::function<void()> typing;
    int shown = 0;

private:
    // The typing runs before the answer is returned, so the module sees the changed row as soon as
    // its window call comes back. The count goes up first, so it is right even when the typing
    // stops on an exception.
    int show()
    {
        ++shown;
        if (typing)
            typing();
        return answer;
    }
};

// Keeps the last value set for each control name. A control that was never touched has no entry,
// so a test can tell "not touched" (contains is false) from "set to false" (value is false).
class RecordingSlots : public CommonData::SlotControls
{
public:
    void setText(const QString &control, const QString &text) override { texts[control] = text; }
    void setReadOnly(const QString &control, bool readOnly) override { readOnlyOf[control] = readOnly; }
    QString lookupText(const QString &lookup) const override { return lookups.value(lookup); }
    void setSlotEnabled(const QString &control, bool enabled) override { enabledOf[control] = enabled; }

    // The texts and lookups also serve as input: a test fills them beforehand to stand for what
    // the window already shows. A lookup that was not filled reads as an empty string.
    QHash<QString, QString> texts, lookups;
    QHash<QString, bool> readOnlyOf, enabledOf;
};

} // namespace

class TestCommonTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init();
    void cleanup();

    void createsAndOpensInOrder();
    void creationClearsWindowMarks();
    void remoteSessionNamesTheServerDatabase();
    void missingFolderGivesC29();
    void missingTableGivesC30();
    void exitMergesOptionsWithAnotherProgram();
    void exitSkipsADeletedUserRow();
    void contactFullName_data();
    void contactFullName();
    void slotWithoutRowAddsOne();
    void confirmedEditStoresTheComposedText();
    void confirmedWithoutChangesKeepsTheText();
    void slotTextOfMissingContactIsEmpty();
    void enableDisableBySlot();
    void executeQuerySelectors();

private:
    LocationSettings settings(const QString &commonDir = QString()) const;
    std::unique_ptr<TCommonTables> newModule(const LocationSettings &location);
    std::unique_ptr<Table> openTable(const QString &name, const QString &database = QStringLiteral("DBCommon"));

    // Members are destroyed in reverse order, so with m_data declared first the tables go before
    // the database they are opened on. Keep it above them.
    std::unique_ptr<TestDatabase> m_data;
    std::unique_ptr<Table> m_registration;
    std::unique_ptr<Table> m_users;
    std::unique_ptr<ScriptedUiServices> m_ui;
};

// Each test starts from reset process-wide state and a new set of tables. TovrinCommon::LastError
// is cleared here because several tests later compare it with an empty string or with the start of
// a message.
void TestCommonTables::init()
{
    AppState::instance().reset();
    TovrinCommon::LastError.clear();
    m_ui = std::make_unique<ScriptedUiServices>();
    m_data = std::make_unique<TestDatabase>(QStringLiteral("sesSetUp"));
    Database *common = m_data->addDatabase(QStringLiteral("DBCommon"));
    Database *security = m_data->addDatabase(QStringLiteral("DBSecurity"));
    // The tables come from the catalogue's own definitions, not from a list in the test, so a
    // table added to DBCommon there is built here too.
    for (const TableDef *table : Catalogue::tablesOf(QStringLiteral("DBCommon")))
        common->ensureTable(*table);
    for (const TableDef *table : Catalogue::tablesOf(QStringLiteral("DBSecurity")))
        security->ensureTable(*table);
    // The same code goes into the Product field of the Registration row in
    // exitMergesOptionsWithAnotherProgram. Change both together.
    ShareState::instance().ProductCode = QStringLiteral("HR");
}

void TestCommonTables::cleanup()
{
    // The open tables are released before the database that m_data holds, since they were opened
    // through its session.
    m_registration.reset();
    m_users.reset();
    m_data.reset();
    m_ui.reset();
    // The option stores are shared by the whole process, so keys written by one exit test would
    // otherwise still be there when the next module is destroyed.
    OptionsStore::OptionsIni().clear();
    OptionsStore::UserIni().clear();
    AppState::instance().reset();
}

LocationSettings TestCommonTables::settings(const QString &commonDir) const
{
    // An explicit folder wins even when the backend is PostgreSQL. missingFolderGivesC29 depends
    // on this: without the second condition it would get the working server location and creation
    // would not fail.
    if (m_data->isPostgres() && commonDir.isEmpty())
        return HrFixture::serverLocation(*m_data);
    LocationSettings location;
    location.CommonDir = commonDir.isEmpty() ? m_data->folder() : commonDir;
    return location;
}

std::unique_ptr<Table> TestCommonTables::openTable(const QString &name, const QString &database)
{
    // Each call makes a cursor of its own that the caller owns. Two calls for Registration
    // therefore behave like two programs on one table, each with its own current row.
    auto table = std::make_unique<Table>();
    table->setDatabase(m_data->session().databaseByName(database));
    table->setTableName(name);
    table->open();
    return table;
}

std::unique_ptr<TCommonTables> TestCommonTables::newModule(const LocationSettings &location)
{
    // The module gets plain pointers, null when the test opened no such table. A test must
    // therefore fill m_registration or m_users before this call, and the tables must outlive the
    // module. They do, since modules are locals and the tables go in cleanup.
    TCommonTables::Security security;
    security.registration = m_registration.get();
    security.userList = m_users.get();
    return std::make_unique<TCommonTables>(location, security);
}

void TestCommonTables::createsAndOpensInOrder()
{
    auto module = newModule(settings());
    QStringList opened;
    // Registered before create(), because the opening that fires it happens inside create().
    // Afterwards the list holds the dataset names in the order they were opened.
    module->registerHandler(QStringLiteral("SplashUpdate"), [&opened](DataSet &dataSet) { opened << dataSet.name(); });
    QVERIFY(module->create());
    QVERIFY(!AppState::instance().databaseError);
    QCOMPARE(module->unboundHandlers(), QStringList());
    // The order is part of the check here, unlike the sorted comparison below.
    QCOMPARE(opened, QStringList({"TcomAddress", "FcomAddressWork", "TcomPhone", "FcomPhoneWork", "TcomCompany",
                                  "FcomCompanyWork", "TcomContact", "FcomContact", "FcomContactWork",
                                  "FcomContactLookup", "TcomCountryAll", "TcomTableList", "TcomTableCode",
                                  "TcomAttachment", "TcomReport", "TcomReportField", "QcomSuburb", "QcomTitle"}));
    // Both lists are sorted, so only membership counts. The wired list has 22 names and the opened
    // one 18: TcomCheckKey, the two import definitions and QLeaveExportReportItems have the
    // handler but are not opened by create().
    QStringList splash = module->splashTables();
    splash.sort();
    QStringList wired = {"TcomCompany", "TcomAddress", "TcomPhone", "TcomContact", "FcomContact", "FcomCompanyWork",
                         "FcomAddressWork", "FcomPhoneWork", "FcomContactWork", "FcomContactLookup", "TcomTableList",
                         "TcomTableCode", "TcomCountryAll", "TcomAttachment", "TcomCheckKey", "QcomSuburb",
                         "QcomTitle", "TcomReport", "TcomReportField", "TcomImportDefinition",
                         "FcomImportDefinition", "QLeaveExportReportItems"};
    wired.sort();
    QCOMPARE(splash, wired);
    // QcomContMisc and memContact are active although the opened list above does not have them, so
    // being open cannot be read from the splash names alone.
    for (const char *name : {"TcomAddress", "FcomContactLookup", "QcomSuburb", "QcomContMisc", "memContact"})
        QVERIFY2(module->dataSet(QLatin1String(name)).isActive(), name);
    for (const char *name : {"TcomCheckKey", "TcomReportDefault", "QLeaveExportReportItems", "TcomImportDefinition"})
        QVERIFY2(!module->dataSet(QLatin1String(name)).isActive(), name);
    // The lookup cursor carries the contact table's fields, '@' fields included.
    QVERIFY(module->dataSet(QStringLiteral("FcomContactLookup")).findField(QStringLiteral("@CompanyName")));
    QVERIFY(module->dataSet(QStringLiteral("QcomSuburb")).fieldByName(QStringLiteral("@State"))->isCalculated());
    QCOMPARE(module->dataSet(QStringLiteral("QcomAddressC")).tag(), 50);
    // A later cursor on a file has the same fields as the first one, which alone read the file.
    const auto fieldsOf = [&](const char *name) {
        // Each field becomes one string of name, type, size, kind, required flag and label, so a
        // failed comparison prints the differing field. The position in the list also makes the
        // field order count.
        QStringList fields;
        const Engine::DataSet &cursor = module->dataSet(QLatin1String(name));
        for (int i = 0; i < cursor.fieldCount(); ++i) {
            const Engine::Field &field = *cursor.field(i);
            fields << QStringLiteral("%1 %2 %3 %4 %5 %6")
                          .arg(field.fieldName())
                          .arg(int(field.dataType()))
                          .arg(field.size())
                          .arg(int(field.fieldKind()))
                          .arg(field.isRequired())
                          .arg(field.displayLabel());
        }
        return fields;
    };
    // The first entry spells out std::pair so that the element type can be deduced; the braced
    // entries after it take that type.
    for (const auto &[first, later] : {std::pair{"TcomContact", "FcomContactWork"}, {"TcomCountryAll", "QcomSuburb"},
                                       {"TcomTableCode", "QcomContMisc"}, {"TcomCompany", "FcomCompanyWork"}}) {
        // Two empty lists would compare equal, so this first makes sure the cursor really has
        // fields.
        QVERIFY2(fieldsOf(first).size() > 3, first);
        QCOMPARE(fieldsOf(later), fieldsOf(first));
    }
}

// Marks left by the windows of an earlier module do not survive a new one.
void TestCommonTables::creationClearsWindowMarks()
{
    AppState &state = AppState::instance();
    // The loop goes through pointers because it has to change the marks themselves, not copies of
    // them.
    for (bool *mark : {&state.contactWindowOpen, &state.companyWindowOpen, &state.emailWindowOpen,
                       &state.emailDefaultWindowOpen, &state.reportDesignerActive})
        *mark = true;
    AdministrationServices::securityScreen().SecurityScreenOpen = true;
    // Any values other than -1 would do, since -1 is what the new module must leave behind.
    MainWindowServices::values().ContactWindowCode = 7;
    MainWindowServices::values().CompanyWindowCode = 8;
    auto module = newModule(settings());
    QVERIFY(module->create());
    // The braced list copies the marks at this point, so it has to stand after create(). A list
    // built earlier would still hold the old true values.
    for (bool mark : {state.contactWindowOpen, state.companyWindowOpen, state.emailWindowOpen,
                      state.emailDefaultWindowOpen, state.reportDesignerActive,
                      AdministrationServices::securityScreen().SecurityScreenOpen})
        QVERIFY(!mark);
    QCOMPARE(MainWindowServices::values().ContactWindowCode, -1);
    QCOMPARE(MainWindowServices::values().CompanyWindowCode, -1);
}

void TestCommonTables::remoteSessionNamesTheServerDatabase()
{
    LocationSettings remote;
    // Giving a remote host is enough to select remote mode. create() is not called, so the test
    // reads just what the constructor has set up and needs no server that answers.
    remote.RemoteHost = QStringLiteral("db.example");
    auto module = newModule(remote);
    QCOMPARE(module->session()->mode(), Session::Mode::Remote);
    QCOMPARE(module->session()->serverSettings().database, QStringLiteral("PESAF"));
}

void TestCommonTables::missingFolderGivesC29()
{
    // Two levels are missing, so the parent of the named folder does not exist either.
    auto module = newModule(settings(m_data->folder() + QStringLiteral("/missing/deeper")));
    QVERIFY(!module->create());
    QVERIFY(AppState::instance().databaseError);
    QVERIFY2(TovrinCommon::LastError.startsWith(QLatin1String("(C29 Problem Accessing Common Files")),
             qPrintable(TovrinCommon::LastError));
}

void TestCommonTables::missingTableGivesC30()
{
    // init() has built the whole catalogue, so the folder is reachable and one table is gone. That
    // is what separates this failure, C30, from the unreachable folder of C29.
    m_data->session().databaseByName(QStringLiteral("DBCommon"))->dropTable(QStringLiteral("rbFolder"));
    auto module = newModule(settings());
    QVERIFY(!module->create());
    QVERIFY(AppState::instance().databaseError);
    QVERIFY2(TovrinCommon::LastError.startsWith(QLatin1String("(C30) Problem Opening One of the Common Files")),
             qPrintable(TovrinCommon::LastError));
    QVERIFY(module->dataSet(QStringLiteral("TcomFieldDef")).isActive()); // opened before stays open
}

void TestCommonTables::exitMergesOptionsWithAnotherProgram()
{
    // Opened before newModule, which passes this very cursor to the module as its registration
    // table.
    m_registration = openTable(QStringLiteral("Registration"), QStringLiteral("DBSecurity"));
    m_registration->append();
    m_registration->fieldByName(QStringLiteral("Code"))->setAsString(QStringLiteral("1"));
    m_registration->fieldByName(QStringLiteral("Product"))->setAsString(QStringLiteral("HR"));
    m_registration->fieldByName(QStringLiteral("Primary"))->setAsBoolean(true);
    m_registration->fieldByName(QStringLiteral("IniSettings"))->setAsString(QStringLiteral("[Options]\r\nA=1\r\n"));
    m_registration->post();
    // The store reads the row's A=1 into the shared options, then the test adds Ours=x in memory
    // only. Nothing has been written to the table yet, so that key is left for the module to save
    // at its end.
    MemoIniStore ours(OptionsStore::OptionsIni(), *m_registration, QStringLiteral("IniSettings"));
    ours.load();
    OptionsStore::OptionsIni().writeString(QStringLiteral("Options"), QStringLiteral("Ours"), QStringLiteral("x"));

    // Another program saves a different key meanwhile.
    auto other = openTable(QStringLiteral("Registration"), QStringLiteral("DBSecurity"));
    // The second program needs an ini object of its own. Loading into the shared OptionsIni would
    // put both keys in one place and there would be nothing to merge.
    MemIniFile theirsIni;
    MemoIniStore theirs(theirsIni, *other, QStringLiteral("IniSettings"));
    theirs.load();
    theirsIni.writeString(QStringLiteral("Options"), QStringLiteral("Theirs"), QStringLiteral("y"));
    theirs.writeBack();

    // The module is built and destroyed at once, without create(), because the write-back belongs
    // to its end. The row now holds Theirs=y, which the shared options have not seen, so a plain
    // overwrite would lose that key.
    newModule(settings()).reset();
    // The row was last read before the other cursor wrote to it, so it is fetched again before the
    // comparison.
    m_registration->refresh();
    const QString stored = m_registration->fieldByName(QStringLiteral("IniSettings"))->asString();
    QVERIFY2(stored.contains(QLatin1String("Ours=x")) && stored.contains(QLatin1String("Theirs=y")), qPrintable(stored));
}

void TestCommonTables::exitSkipsADeletedUserRow()
{
    m_users = openTable(QStringLiteral("User"), QStringLiteral("DBSecurity"));
    // The User table has no rows, so this code names nobody, while the key written next gives the
    // exit something to save.
    AppState::instance().userCode = QStringLiteral("gone");
    OptionsStore::UserIni().writeString(QStringLiteral("Forms"), QStringLiteral("Left"), QStringLiteral("3"));
    newModule(settings()).reset();
    // The exit must neither add a row for the missing user nor report an error.
    QCOMPARE(m_users->recordCount(), 0);
    QCOMPARE(TovrinCommon::LastError, QString());
}

void TestCommonTables::contactFullName_data()
{
    QTest::addColumn<QStringList>("parts"); // Surname, FirstName, Title
    QTest::addColumn<QString>("fullName");
    // The comma belongs to the first name: without one, "Brown" and "Dr" are joined by a space
    // alone, while "Smith", "John", "Mr" gives "Smith, John Mr".
    QTest::newRow("surname and title") << QStringList{"Brown", "", "Dr"} << "Brown Dr";
    QTest::newRow("all parts") << QStringList{"Smith", "John", "Mr"} << "Smith, John Mr";
}

void TestCommonTables::contactFullName()
{
    QFETCH(QStringList, parts);
    QFETCH(QString, fullName);
    auto module = newModule(settings());
    QVERIFY(module->create());
    // Both cursors are tried, since the full name has to be filled in whichever one posts the
    // contact. They get codes 1 and 2 so that the second row does not repeat the first one's code.
    for (const char *name : {"TcomContact", "FcomContact"}) {
        DataSet &contacts = module->dataSet(QLatin1String(name));
        contacts.append();
        contacts.fieldByName(QStringLiteral("Code"))->setAsInteger(qstrcmp(name, "TcomContact") == 0 ? 1 : 2);
        contacts.fieldByName(QStringLiteral("Surname"))->setAsString(parts[0]);
        contacts.fieldByName(QStringLiteral("FirstName"))->setAsString(parts[1]);
        contacts.fieldByName(QStringLiteral("Title"))->setAsString(parts[2]);
        contacts.post();
        QCOMPARE(contacts.fieldByName(QStringLiteral("FullName"))->asString(), fullName);
    }
}

void TestCommonTables::slotWithoutRowAddsOne()
{
    auto module = newModule(settings());
    QVERIFY(module->create());
    ScriptedWindows windows;
    // The last two arguments are the set code and the type. No address 7 of type 101 exists yet,
    // so the row is added before the window opens, and the default cancel answer makes the call
    // return false.
    QVERIFY(!module->ShowAddressEdit(10, 20, 7, 101));
    QCOMPARE(windows.shown, 1);
    RecordingSlots slotControls;
    bool confirmed = false;
    module->UpdateAddress(slotControls, QStringLiteral("Memo1"), confirmed);
    DataSet &address = module->dataSet(QStringLiteral("TcomAddress"));
    address.refresh();
    QCOMPARE(address.recordCount(), 1); // cancelling keeps the added row
    QVERIFY(address.fieldByName(QStringLiteral("ParentFlag"))->asBoolean());
    QCOMPARE(address.fieldByName(QStringLiteral("Type"))->asInteger(), 101);
}

void TestCommonTables::confirmedEditStoresTheComposedText()
{
    auto module = newModule(settings());
    QVERIFY(module->create());
    ScriptedWindows windows;
    DataSet &phone = module->dataSet(QStringLiteral("TcomPhone"));
    windows.answer = CommonData::ModalOk;
    // Leaves the row in edit without posting, as a data-bound window would. The posting is up to
    // the module, which is why the state is checked for Browse further down.
    windows.typing = [&phone] {
        phone.edit();
        phone.fieldByName(QStringLiteral("CountryCode"))->setAsString(QStringLiteral("61"));
        phone.fieldByName(QStringLiteral("AreaCode"))->setAsString(QStringLiteral("03"));
        phone.fieldByName(QStringLiteral("Number"))->setAsString(QStringLiteral("9555 1234"));
    };
    // ShowPhoneEdit and UpdatePhone go together: the result of the first is handed to the second,
    // which takes it by reference and may change it.
    bool confirmed = module->ShowPhoneEdit(0, 0, 8, 105);
    QVERIFY(confirmed);
    RecordingSlots slotControls;
    module->UpdatePhone(slotControls, QStringLiteral("Edit1"), confirmed);
    QVERIFY(confirmed);
    // Country code 61, area code 03 and the number are composed as "+61 (03) 9555 1234". The same
    // text goes to the control and, as SetPhone shows below, is what a later read returns.
    QCOMPARE(slotControls.texts.value(QStringLiteral("Edit1")), QStringLiteral("+61 (03) 9555 1234"));
    QVERIFY(slotControls.readOnlyOf.value(QStringLiteral("Edit1")));
    QCOMPARE(phone.state(), DataSetState::Browse);
    QCOMPARE(module->SetPhone(QStringLiteral("Company"), 8, 105), QStringLiteral("+61 (03) 9555 1234"));
}

void TestCommonTables::confirmedWithoutChangesKeepsTheText()
{
    auto module = newModule(settings());
    QVERIFY(module->create());
    DataSet &address = module->dataSet(QStringLiteral("TcomAddress"));
    address.append();
    address.fieldByName(QStringLiteral("Code"))->setAsInteger(9);
    address.fieldByName(QStringLiteral("Type"))->setAsInteger(110);
    // The memo deliberately does not match the street, so composing it again from the parts would
    // show up as a changed text.
    address.fieldByName(QStringLiteral("Street2"))->setAsString(QStringLiteral("1 Main Rd"));
    address.fieldByName(QStringLiteral("AddressMemo"))->setAsString(QStringLiteral("kept as it was"));
    address.post();
    ScriptedWindows windows;
    windows.answer = CommonData::ModalOk;
    bool confirmed = module->ShowAddressEdit(0, 0, 9, 110);
    RecordingSlots slotControls;
    // Stands for what the window shows already; UpdateAddress must leave it alone. The user said
    // OK but typed nothing, so confirmed has to come back false.
    slotControls.texts[QStringLiteral("Memo1")] = QStringLiteral("kept as it was");
    module->UpdateAddress(slotControls, QStringLiteral("Memo1"), confirmed);
    QVERIFY(!confirmed);
    QCOMPARE(slotControls.texts.value(QStringLiteral("Memo1")), QStringLiteral("kept as it was"));
    QCOMPARE(module->SetAddress(QStringLiteral("Company"), 9, 110), QStringLiteral("kept as it was"));
}

void TestCommonTables::slotTextOfMissingContactIsEmpty()
{
    auto module = newModule(settings());
    QVERIFY(module->create());
    // Covers an owner that does not exist, contact 404, and on the next line an owner kind that is
    // not known. Both give an empty text and leave no error message.
    QCOMPARE(module->SetAddress(QStringLiteral("Contact"), 404, 100), QString());
    QCOMPARE(module->SetPhone(QStringLiteral("Somebody"), 1, 105), QString());
    QCOMPARE(TovrinCommon::LastError, QString());
}

void TestCommonTables::enableDisableBySlot()
{
    auto module = newModule(settings());
    RecordingSlots slotControls;
    // Just the first lookup has text, so Memo1 is enabled. The third has none, so Edit1 is
    // disabled and its old number is emptied. Memo2 must not be touched at all, which is why the
    // last check asks for a missing entry, not for false.
    slotControls.lookups[QStringLiteral("wwDBLookupCombo1")] = QStringLiteral("Home");
    slotControls.texts[QStringLiteral("Edit1")] = QStringLiteral("old number");
    module->AddressPhoneEnableDisable(QStringLiteral("wwDBLookupCombo3"), slotControls);
    QCOMPARE(slotControls.enabledOf.value(QStringLiteral("Memo1")), true);
    QCOMPARE(slotControls.enabledOf.value(QStringLiteral("Edit1")), false);
    QCOMPARE(slotControls.texts.value(QStringLiteral("Edit1")), QString());
    QVERIFY(!slotControls.enabledOf.contains(QStringLiteral("Memo2")));
}

void TestCommonTables::executeQuerySelectors()
{
    auto module = newModule(settings());
    QVERIFY(module->create());
    QString result = QStringLiteral("unchanged");
    // No company has been added, so the query finds no row. The result must then be emptied, not
    // left at its earlier value.
    module->ExecuteQuery(QStringLiteral("select Name from Company where Code = :Code"), QStringLiteral("Name"), 1,
                         result, {{QStringLiteral("Code"), 1}});
    QCOMPARE(result, QString());
    try {
        // An unknown selector has to throw, and the message has to name it. Reaching QFAIL means
        // that the call returned normally.
        module->ExecuteQuery(QStringLiteral("select 1"), QString(), 3, result);
        QFAIL("selector 3 must fail");
    } catch (const EngineError &error) {
        QVERIFY2(QString::fromUtf8(error.what()).contains(QLatin1String("3")), error.what());
    }
}

QTEST_GUILESS_MAIN(TestCommonTables)
#include "tst_commontables.moc"
