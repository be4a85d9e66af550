// The companies window and the country tree offscreen, over the shared HR fixture: deletions the
// registration and the contacts refuse, registering and renaming whole or not at all, the
// commands under the administrator right, the company's address reaching its locations, and the
// country tree's numbers and deletions.

#include "RecordWindowFixture.h"
#include "TestBackend.h"
#include "WidgetShot.h"

#include "data/contacts/SetEditWindows.h"
#include "data/modules/CustomTables.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/ErrorReport.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "platform/AppState.h"
#include "screens/companies/CompanyRegistration.h"
#include "screens/companies/TFCompany.h"
#include "screens/contacts/SlotPanel.h"
#include "screens/countries/CountryRules.h"
#include "screens/countries/TFCountry.h"
#include "shared/ShareState.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using HR = HrFixture;

namespace {

QStringList errorsOf(const ScriptedUiServices &ui)
{
    QStringList texts;
    for (const DialogRequest &dialog : ui.dialogs)
        texts << dialog.text;
    return texts;
}

// The address window as a user who types a new street and presses OK.
class TypingAddressWindow : public CommonData::SetEditWindows
{
public:
    explicit TypingAddressWindow(Engine::DataSet &address) : m_address(address) {}
    // The row may already be in edit state when the window is asked for, so edit is called only if
    // it is not. The change is left unposted: the window answers ModalOk and saving is up to the
    // caller.
    int showAddress(int, int) override
    {
        if (!m_address.isEditing())
            m_address.edit();
        m_address.fieldByName(QStringLiteral("Street1"))->setAsString(QStringLiteral("1 New Road"));
        return CommonData::ModalOk;
    }

private:
    Engine::DataSet &m_address;
};

} // namespace

class TestCompanies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init();
    void cleanup();

    void deletionsTheRegistrationAndContactsRefuse();
    void registeringMakesCompanyRegistrationAndLocation();
    void anExistingCodeReusesItsCompany();
    void renamingReachesCompanyRegistrationAndEmployees();
    void aFailingLocationLeavesNoCompany();
    void commandsNeedTheAdministratorRight();
    void badInputIsRefused_data();
    void badInputIsRefused();
    void aStreetAddressChangeReachesTheLocations();

    void aStateBeforeAnyCountryHangsAtTheTop();
    void deletingACountryTakesItsStatesAndSuburbs();
    void aLockedSuburbStopsTheWholeDeletion();
    void twoCursorsDrawTwoNumbers();
    void screenshots();

private:
    HR &f() { return *m_fixture; }
    void openWindow()
    {
        m_window = std::make_unique<TFCompany>(m_fixture->common(), &m_fixture->custom(), *m_registration);
        m_window->show();
    }
    bool locate(qint64 code)
    {
        return m_window->companies().locate(QStringLiteral("Code"), code);
    }
    // A missing number gives an invalid QVariant, which toLongLong turns into 0 just like a real
    // ParentCode of 0. A check on the parent therefore needs a second one on a text field to prove
    // that the row exists.
    QVariant country(qint64 number, const char *field)
    {
        auto cursor = f().newCursor(QStringLiteral("Country"));
        return cursor->locate(QStringLiteral("Number"), number) ? cursor->fieldByName(QLatin1String(field))->value()
                                                               : QVariant();
    }
    // Reads the table on a cursor of its own, so the count does not depend on the window's
    // position or filter. A null filter counts the whole table.
    int rowsOf(const QString &table, const QString &filter)
    {
        auto cursor = f().newCursor(table);
        cursor->setFilter(filter);
        cursor->setFiltered(true);
        return cursor->recordCount();
    }
    void addCountryRows();
    std::unique_ptr<TFCountry> countryWindow();

    std::unique_ptr<RecordWindowFixture> m_fixture;
    std::unique_ptr<TtvnDBISAMTable> m_registration;
    std::unique_ptr<TFCompany> m_window;
};

void TestCompanies::init()
{
    m_fixture = std::make_unique<RecordWindowFixture>();
    // The cursor comes before the modules because the security settings hand them a bare pointer
    // to it. It sees only rows of product HR, the same product that ProductCode names below.
    m_registration = f().newCursor(QStringLiteral("Registration"));
    m_registration->setFilter(QStringLiteral("Product = 'HR'"));
    m_registration->setFiltered(true);
    TCommonTables::Security security;
    security.registration = m_registration.get();
    QVERIFY(m_fixture->createModules(security));
    ShareState::instance().ProductCode = QStringLiteral("HR");
}

void TestCompanies::cleanup()
{
    // Order matters here. The window goes while its modules and the registration cursor still
    // exist. An installed address window was a local of its test and is gone by now, so the
    // pointer to it is dropped. The fixture with the modules goes before the cursor they were
    // given.
    m_window.reset();
    CommonData::SetEditWindows::install(nullptr);
    MainWindowServices::values() = {};
    ShareState::instance().ProductCode.clear();
    m_fixture.reset();
    m_registration.reset();
}

void TestCompanies::deletionsTheRegistrationAndContactsRefuse()
{
    openWindow();
    // Acme is registered and Bolt is not, so Acme meets the registration's refusal and Bolt gets
    // past it to the check for contacts.
    QVERIFY(locate(HR::Acme));
    m_window->deleteCompany();
    QVERIFY(errorsOf(f().ui).contains("(C5) Cannot delete a registered Company!"));
    QVERIFY(locate(HR::Bolt));
    // Added while the window is open: the check has to look in the contact table at the moment of
    // deletion.
    m_fixture->addRow("Contact", {{"Code", 3999}, {"Surname", "Bolt"}, {"Type", "HROther"}, {"CompanyCode", HR::Bolt}});
    m_window->deleteCompany();
    QVERIFY(errorsOf(f().ui).contains("(C6) Cannot delete a Company with linked Contacts!"));
    QVERIFY(f().stored("Company", HR::Bolt, "Name").isValid());
}

void TestCompanies::registeringMakesCompanyRegistrationAndLocation()
{
    openWindow();
    // The result is the new company's code; a result of 0 or less means that nothing was
    // registered.
    const qint64 company = m_window->RegisterCompany("NW01", "Northwind Traders", "12 345");
    QVERIFY(company > 0);
    QCOMPARE(f().stored("Company", company, "Name").toString(), QStringLiteral("Northwind Traders"));
    QCOMPARE(rowsOf("Registration", QStringLiteral("(Code = 'NW01') and (CompanyCode = %1)").arg(company)), 1);
    QCOMPARE(rowsOf("Location", QStringLiteral("(CompanyCode = %1) and (Level = 1)").arg(company)), 1);
    // The window shows the new company with its name and ABN locked.
    QCOMPARE(m_window->companies().fieldByName("Code")->asInteger(), company);
    // The name of a registered company is not typed over in its edit field. The rename command is
    // the way to change it, so the field is locked and the button enabled.
    QVERIFY(!m_window->findChild<QLineEdit *>("wwDBEdit1")->isEnabled());
    QVERIFY(m_window->findChild<QPushButton *>("btnRenameRegisteredCompany")->isEnabled());
}

void TestCompanies::anExistingCodeReusesItsCompany()
{
    openWindow();
    // Counted before the call, since registering under a code already in use may add neither a
    // company nor a level 1 location. What changes is the registration, which takes the new name.
    const int companies = rowsOf("Company", QString()), locations = rowsOf("Location", QStringLiteral("Level = 1"));
    QCOMPARE(m_window->RegisterCompany(HR::RegistrationCode, "Acme Group", "99"), HR::Acme);
    QCOMPARE(rowsOf("Company", QString()), companies);
    QCOMPARE(rowsOf("Location", QStringLiteral("Level = 1")), locations);
    QCOMPARE(rowsOf("Registration", QStringLiteral("CompanyName = 'Acme Group'")), 1);
}

void TestCompanies::renamingReachesCompanyRegistrationAndEmployees()
{
    openWindow();
    QVERIFY(locate(HR::Acme));
    QVERIFY(m_window->RenameRegisteredCompany("Acme Pty Ltd", "004 085 617"));
    QCOMPARE(f().stored("Company", HR::Acme, "Name").toString(), QStringLiteral("Acme Pty Ltd"));
    QCOMPARE(f().stored("Company", HR::Acme, "ACN").toString(), QStringLiteral("004 085 617"));
    QCOMPARE(rowsOf("Registration", QStringLiteral("CompanyName = 'Acme Pty Ltd'")), 1);
    // Compares all of Acme's employees with those who carry the new name and the code AC01; equal
    // counts mean that none was missed. The check for more than 0 below keeps two empty counts
    // from passing.
    QCOMPARE(rowsOf("Staff", QStringLiteral("CompanyCode = %1").arg(HR::Acme)),
             rowsOf("Staff", QStringLiteral("(CompanyCode = %1) and (CompanyNameBase = 'Acme Pty Ltd') and "
                                            "(CompanyRegCode = 'AC01')")
                                 .arg(HR::Acme)));
    QVERIFY(rowsOf("Staff", QStringLiteral("CompanyNameBase = 'Acme Pty Ltd'")) > 0);
    // An unregistered company is not renamed.
    QVERIFY(locate(HR::Bolt));
    QVERIFY(!m_window->RenameRegisteredCompany("Bolt Ltd", ""));
    QCOMPARE(f().stored("Company", HR::Bolt, "Name").toString(), QStringLiteral("Bolt Contractors"));
}

void TestCompanies::aFailingLocationLeavesNoCompany()
{
    const int companies = rowsOf("Company", QString());
    Engine::Table &company = m_fixture->common().table("TcomCompany");
    TovrinCommon::CheckTableOpen(&company);
    // Takes the place of the location step: it reports an error and returns false, as if the disk
    // were full once the company row was made.
    const auto failing = [&](qint64) {
        TovrinCommon::CallError(QStringLiteral("(PRG) CustomData.AddNewRegistration\r\rdisk full"));
        return false;
    };
    // registerCompany takes its steps as functions, so a single one can be made to fail. The
    // company row still comes from the real CompanyNewEntry, which means that there is a row to
    // take back.
    Companies::RegistrationTables tables{*m_registration, company, QStringLiteral("HR"),
                                         [&](const QString &name) { return m_fixture->common().CompanyNewEntry(name); },
                                         failing, [](qint64) {}, {}};
    QVERIFY(Companies::registerCompany(tables, "ZZ01", "Zenith", "") <= 0);
    QCOMPARE(rowsOf("Company", QString()), companies);
    QCOMPARE(rowsOf("Registration", QStringLiteral("Code = 'ZZ01'")), 0);

    // A failing registration row takes back the company and its new location: another
    // workstation takes the code meanwhile.
    tables.newCompany = [&](const QString &name) {
        // Runs only when the company is made, so ZZ02 was still free when registering began and is
        // taken by the time its own row is to be written. By then a company and a location exist,
        // and both have to go.
        f().addRow("Registration", {{"Code", "ZZ02"}, {"CompanyCode", HR::Bolt}, {"Product", "HR"}});
        return m_fixture->common().CompanyNewEntry(name);
    };
    tables.addLocation = [&](qint64 code) { return code > 0; };
    int removed = 0;
    tables.removeLocation = [&](qint64) { ++removed; };
    QVERIFY(Companies::registerCompany(tables, "ZZ02", "Zenith", "") <= 0);
    QCOMPARE(rowsOf("Company", QString()), companies);
    QCOMPARE(removed, 1);
}

void TestCompanies::commandsNeedTheAdministratorRight()
{
    // All rights but one are on, so what is refused below is refused for want of the administrator
    // right. They are set before the window opens.
    QString rights = Rights::all(true);
    rights[Rights::AdministratorRights] = u'N';
    AdministrationServices::values().UserRights = rights;
    openWindow();
    QVERIFY(locate(HR::Acme));
    m_window->AfterScroll();
    QVERIFY(!m_window->findChild<QPushButton *>("btnRegisterCompany")->isEnabled());
    QVERIFY(!m_window->findChild<QPushButton *>("btnRenameRegisteredCompany")->isEnabled());
    // Called past the disabled buttons: both commands check the right themselves and change
    // nothing.
    QVERIFY(!m_window->RenameRegisteredCompany("Acme Pty Ltd", ""));
    QVERIFY(m_window->RegisterCompany("NW01", "Northwind", "") <= 0);
    QCOMPARE(f().stored("Company", HR::Acme, "Name").toString(), QStringLiteral("Acme Manufacturing"));
}

void TestCompanies::badInputIsRefused_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("abn");
    // The first three rows are one character over the limits of 6, 50 and 15: ABCDEFG has 7
    // letters. The last one lacks the code.
    QTest::newRow("code over 6") << "ABCDEFG" << "Northwind" << "";
    QTest::newRow("name over 50") << "NW01" << QString(51, u'N') << "";
    QTest::newRow("abn over 15") << "NW01" << "Northwind" << QString(16, u'1');
    QTest::newRow("no code") << "" << "Northwind" << "";
}

void TestCompanies::badInputIsRefused()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, abn);
    QVERIFY(!Companies::registrationInputProblem(code, name, abn).isEmpty());
    // The other side of the limits: exactly 50 characters of name and 15 of ABN pass.
    QVERIFY(Companies::registrationInputProblem("NW01", QString(50, u'N'), QString(15, u'1')).isEmpty());
    openWindow();
    const int companies = rowsOf("Company", QString());
    QVERIFY(m_window->RegisterCompany(code, name, abn) <= 0);
    QCOMPARE(rowsOf("Company", QString()), companies);
}

void TestCompanies::aStreetAddressChangeReachesTheLocations()
{
    f().addLocationSets();
    openWindow();
    QVERIFY(locate(HR::Acme));
    m_window->AfterScroll();
    // Has to live until editSlot returns, because install is given only its address.
    TypingAddressWindow typing(m_fixture->common().dataSet("TcomAddress"));
    CommonData::SetEditWindows::install(&typing);
    // Editing address slot 1 runs the installed window, which types the street and answers OK. The
    // new text then has to reach the memo and the locations that share the set.
    QVERIFY(m_window->slotPanel().editSlot(SlotPanel::Kind::Address, 1));
    QVERIFY(m_window->findChild<QWidget *>("Memo1")->property("plainText").toString().contains("1 New Road"));
    // Head Office shares Acme's set and shows the new street; the Factory keeps its own.
    QVERIFY(f().stored("Location", HR::HeadOffice, "AddressPhysical").toString().contains("1 New Road"));
    QVERIFY(!f().stored("Location", HR::Factory, "AddressPhysical").toString().contains("1 New Road"));
}

// Nine rows: country 1 has states 2 and 3, with suburbs 4 and 5 under state 2 and 6 to 8 under
// state 3, and country 9 has nothing below it. The counter stands at 9, so the next number drawn
// is 10.
void TestCompanies::addCountryRows()
{
    f().addRow("Country", {{"Number", 1}, {"Type", "C"}, {"Name", "Australia"}, {"ParentCode", 0}});
    for (qint64 state : {2, 3})
        f().addRow("Country", {{"Number", state}, {"Type", "S"}, {"Name", QStringLiteral("State %1").arg(state)},
                               {"ParentCode", 1}});
    for (qint64 suburb = 4; suburb <= 8; ++suburb)
        f().addRow("Country", {{"Number", suburb}, {"Type", "B"}, {"Name", QStringLiteral("Suburb %1").arg(suburb)},
                               {"ParentCode", suburb < 6 ? 2 : 3}});
    f().addRow("Country", {{"Number", 9}, {"Type", "C"}, {"Name", "New Zealand"}, {"ParentCode", 0}});
    f().addRow("TableCode", {{"Code", Countries::CountryCounter}, {"ParameterNumber1", 9}});
}

std::unique_ptr<TFCountry> TestCompanies::countryWindow()
{
    return std::make_unique<TFCountry>(CodeTables::liveModules());
}

void TestCompanies::aStateBeforeAnyCountryHangsAtTheTop()
{
    f().addRow("TableCode", {{"Code", Countries::CountryCounter}, {"ParameterNumber1", 9}});
    auto window = countryWindow();
    // With the counter at 9 and no country in the table, the state gets number 10 and parent 0.
    // The country added next is 11 and the suburb 12.
    window->BtnAddStateClick();
    QCOMPARE(country(10, "ParentCode").toLongLong(), 0);
    QCOMPARE(country(10, "Type").toString(), QStringLiteral("S"));
    // The suburb button is off on a country and on on a state.
    window->BtnAddCountryClick();
    QVERIFY(window->focusNumber(11));
    QVERIFY(!window->findChild<QPushButton *>("BtnAddSuburb")->isEnabled());
    QVERIFY(window->focusNumber(10));
    QVERIFY(window->findChild<QPushButton *>("BtnAddSuburb")->isEnabled());
    // A suburb goes under the last state chosen, a state under the last country.
    window->BtnAddSuburbClick();
    QCOMPARE(country(12, "ParentCode").toLongLong(), 10);
    QCOMPARE(country(12, "Type").toString(), QStringLiteral("B"));
}

void TestCompanies::deletingACountryTakesItsStatesAndSuburbs()
{
    addCountryRows();
    auto window = countryWindow();
    QVERIFY(window->focusNumber(1));
    window->deleteFocused();
    QCOMPARE(f().ui.deleteDialogs.size(), 1);
    QCOMPARE(f().ui.deleteDialogs.first().message, QStringLiteral("Delete items contained in and below Australia?"));
    // The synopsis counts what lies below Australia: 2 states and 5 suburbs. The country goes too,
    // so 8 of the 9 rows disappear and New Zealand is left.
    QCOMPARE(f().ui.deleteDialogs.first().synopsis, QStringLiteral("7 table entries will be deleted\r"));
    QCOMPARE(f().ui.deleteDialogs.first().warning, QStringLiteral("Please ensure you REALLY want to do this!"));
    QCOMPARE(rowsOf("Country", QString()), 1);
}

void TestCompanies::aLockedSuburbStopsTheWholeDeletion()
{
    addCountryRows();
    auto other = f().newCursor("Country");
    QVERIFY(other->locate("Number", 7));
    // Suburb 7 lies under state 3, two levels below the country to be deleted. The open edit keeps
    // its row locked, so the deletion fails inside the branch and not at its top.
    other->edit(); // another workstation edits a suburb
    auto window = countryWindow();
    QVERIFY(window->focusNumber(1));
    window->deleteFocused();
    // Ends the edit before the count. All nine rows must be there, also the ones that were not
    // locked.
    other->cancel();
    QCOMPARE(rowsOf("Country", QString()), 9);
    QVERIFY(!TovrinCommon::LastError.isEmpty());
}

void TestCompanies::twoCursorsDrawTwoNumbers()
{
    addCountryRows();
    auto first = countryWindow();
    // Both windows exist before either adds a country, so the second may hold an old view of the
    // counter. It has to take the number as it stands now: otherwise both would draw 10.
    auto second = countryWindow();
    first->BtnAddCountryClick();
    second->BtnAddCountryClick();
    QCOMPARE(rowsOf("Country", QStringLiteral("Number > 9")), 2);
    QCOMPARE(rowsOf("Country", QStringLiteral("Number = 10")), 1);
    QCOMPARE(rowsOf("Country", QStringLiteral("Number = 11")), 1);
}

void TestCompanies::screenshots()
{
    openWindow();
    m_window->resize(1100, 760);
    QVERIFY(locate(HR::Acme));
    m_window->AfterScroll();
    QVERIFY(TestSupport::grabToPng(*m_window, "companies"));
    addCountryRows();
    auto window = countryWindow();
    window->show();
    // Expanded so that the picture shows the states and suburbs, which a closed tree would hide.
    window->findChild<QTreeWidget *>("TableTreeView")->expandAll();
    QVERIFY(window->focusNumber(2));
    QVERIFY(TestSupport::grabToPng(*window, "countries"));
}

QTEST_MAIN(TestCompanies)
#include "tst_companies.moc"
