/*
 * Runs the first-time set-up against a small test database and checks the rows, messages and
 * rollback it leaves. Before each test init builds the databases and tables, puts a marker value
 * into the counters and prepares a SetUp record; the test then alters that record or the tables
 * where it needs to and calls InitDatabases, in some tests twice to show that nothing is doubled.
 * Results are read back through newly opened tables or SQL, and messages through the scripted
 * dialogs and the progress texts. The order in init matters: databases come before their tables
 * and before the SetUp record that points to them.
 */
#include "admin/firsttime/FirstTime.h"
#include "admin/login/ConfirmIdPassword.h"
#include "admin/upgrade/UpgradeBaseline.h"

#include "ScriptedUiServices.h"
#include "TestBackend.h"
#include "TestDatabase.h"
#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "foundation/OptionsStore.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/FirstTimeSetup.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "shared/ShareState.h"
#include "shared/catalogue/Catalogue.h"
#include "shared/catalogue/StandardReports.h"

#include <QTest>

namespace {

const QStringList SeededTables = {"Company", "Contact", "Address", "Phone", "Registration", "TableCode",
                                  "User", "Location", "ImportDefinition", "rbField", "PLGlobal", "PLDisplayCategory", "PLTemplate"};

// Codes 12 to 17, 301 to 316 and 821 to 836, so 6 + 16 + 16 = 38 counters in all.
QList<int> counterCodes()
{
    QList<int> codes = {12, 13, 14, 15, 16, 17};
    for (int code = 301; code <= 316; ++code)
        codes << code;
    for (int code = 821; code <= 836; ++code)
        codes << code;
    return codes;
}

} // namespace

class TestFirstTime : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_data;
    // Points to databases held by m_data, so init fills it anew after m_data is rebuilt, and it
    // must not be used once cleanup has run.
    FirstTimeCommon::SetUp m_setUp;
    QStringList m_progress;

    // Finds the database through the catalogue's entry for the table. The entry is used without a
    // check, so the name must be in the catalogue and its database already added to the session.
    Engine::Database *databaseOf(const QString &table)
    {
        const QString name = Catalogue::findTable(table)->database;
        return m_data->session().database(name);
    }

    // Opens a table of its own on each call, so the count does not depend on a cursor opened
    // before the set-up ran.
    int rows(const QString &name)
    {
        Engine::Table table;
        table.setDatabase(databaseOf(name));
        table.setTableName(name);
        table.open();
        return table.recordCount();
    }

    // Gives -1 for a missing row, because 0 is a value the set-up really writes. A found row also
    // becomes the current one in the table passed in.
    qint64 counter(Engine::Table &codes, int code)
    {
        return codes.locate("Code", code) ? codes.fieldByName("ParameterNumber1")->asInteger() : -1;
    }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    void init()
    {
        AppState::instance().reset();
        ShareState::instance().reset();
        // Values from an earlier test, such as the user rights a login stored, are thrown away
        // before the product settings are applied again.
        AdministrationServices::values() = AdministrationServices::Values();
        AdministrationServices::CustomProductSettings();
        OptionsStore::OptionsIni().clear();
        Clock::setFixed(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
        m_data = std::make_unique<TestDatabase>(QStringLiteral("sesInit"));
        for (const char *name : {"DBSecurity", "DBCommon", "DBCustom", "DBPayLink"})
            m_data->addDatabase(QLatin1String(name));
        for (const QString &name : SeededTables)
            databaseOf(name)->ensureTable(*Catalogue::findTable(name));
        // The delivered counter rows, less row 12.
        Engine::Table codes;
        codes.setDatabase(databaseOf("TableCode"));
        codes.setTableName("TableCode");
        codes.open();
        for (int code : counterCodes()) {
            // Left out so that a test can see whether the set-up adds a missing counter or only
            // updates those present.
            if (code == 12)
                continue;
            codes.append();
            codes.fieldByName("Code")->setAsInteger(code);
            // 555 is a marker unlike any value the tests expect the set-up to write: another value
            // later shows that the counter was written, and 555 again shows that the write was
            // undone.
            codes.fieldByName("ParameterNumber1")->setAsInteger(555);
            codes.post();
        }
        m_progress.clear();
        // Filled by position, so the order of the members counts. The e-mail database and the
        // delivered rows are not given here; the tests that need them set those members
        // themselves.
        m_setUp = FirstTimeCommon::SetUp{databaseOf("User"), databaseOf("Company"), databaseOf("Location"),
                                         QStringLiteral("secret"), QStringLiteral("/opt/pesaf"),
                                         [this](const QString &text) { m_progress << text; }};
    }

    void cleanup()
    {
        m_data.reset();
        Clock::setFixed(QDateTime());
    }

    void seedsANewDatabase()
    {
        ScriptedUiServices ui;
        QVERIFY(FirstTimeCommon::InitDatabases(m_setUp));
        QCOMPARE(ui.dialogs.size(), 0);
        // Checked before the second run, which adds its own texts to the same list.
        QCOMPARE(m_progress.size(), 9);
        QCOMPARE(rows("PLGlobal"), 1);
        QCOMPARE(rows("PLDisplayCategory"), 14);
        QCOMPARE(m_progress.first(), QStringLiteral("Populating Company Table"));
        QCOMPARE(m_progress.last(), QStringLiteral("Populating ImportDefinition Tables"));

        // Twice: the rows are replaced, not duplicated.
        QVERIFY(FirstTimeCommon::InitDatabases(m_setUp));
        QCOMPARE(rows("Company"), 2);
        QCOMPARE(rows("Contact"), 2);
        QCOMPARE(rows("Address"), 2);
        QCOMPARE(rows("Phone"), 2);
        QCOMPARE(rows("User"), 1);
        QCOMPARE(rows("Location"), 1);
        QCOMPARE(rows("ImportDefinition"), 8);

        Engine::Table codes;
        codes.setDatabase(databaseOf("TableCode"));
        codes.setTableName("TableCode");
        codes.open();
        QCOMPARE(codes.recordCount(), counterCodes().size() - 1); // a missing row is left alone
        // Each counter sampled here held 555 before, so 19, 0 and 1 alike show that it was
        // rewritten.
        QCOMPARE(counter(codes, 13), 19);
        QCOMPARE(counter(codes, 17), 0);
        QCOMPARE(counter(codes, 301), 0);
        QCOMPARE(counter(codes, 310), 1);
        QCOMPARE(counter(codes, 836), 0);

        Engine::Table imports;
        imports.setDatabase(databaseOf("ImportDefinition"));
        imports.setTableName("ImportDefinition");
        imports.open();
        QVERIFY(imports.locate("Code", 7));
        QCOMPARE(imports.fieldByName("Description")->asString(), QStringLiteral("HR3"));
        QCOMPARE(imports.fieldByName("DirectoryFileLoc")->asString(), QStringLiteral("/opt/pesaf/Import/HR3.txt"));
        QVERIFY(imports.fieldByName("FieldList")->asString().startsWith("PayrollKey|6,Title|4,"));
        QVERIFY(imports.locate("Code", 1));
        QVERIFY(imports.fieldByName("FieldList")->isNull());
        QCOMPARE(imports.fieldByName("Separator")->asString(), QStringLiteral("^"));

        Engine::Table registration;
        registration.setDatabase(databaseOf("Registration"));
        registration.setTableName("Registration");
        registration.open();
        // Moves registration to the HR row, which the comparison below reads. The whole text is
        // compared, so an extra section or a plain line feed would fail.
        QVERIFY(OptionsStore::locatePrimaryRow(registration, "HR"));
        QCOMPARE(registration.fieldByName("IniSettings")->asString(),
                 QStringLiteral("[Options]\r\nVersion=") + FirstTimeCommon::GetExeVersion() + QStringLiteral("\r\n"));

        // ADMIN logs in with the configured password and every right but two.
        Engine::Table users, lookup;
        for (Engine::Table *table : {&users, &lookup})
            table->setDatabase(databaseOf("User")), table->setTableName("User"), table->open();
        Admin::ConfirmIdPassword login({users, lookup, registration}, QStringLiteral("PC1"));
        // The set-up was given "secret", so this login also shows that the case of name and
        // password does not matter.
        QVERIFY(login.attempt(QStringLiteral("admin"), QStringLiteral("SECRET")));
        const QString rights = AdministrationServices::values().UserRights;
        // Two refusals in total, and the next two lines name them, so no further right may be
        // refused.
        QCOMPARE(rights.count(QLatin1Char('N')), 2);
        QVERIFY(!Rights::granted(rights, Rights::ReportBuilderViewOnly));
        QVERIFY(!Rights::granted(rights, Rights::EmailContactsOnly));
        QCOMPARE(users.fieldByName("OHSecurity")->asString(), Rights::all(true));
        QCOMPARE(users.fieldByName("ParentCode")->asString(), QStringLiteral(" none"));
    }

    // The entries the rules know by code come with every new database, in their lists, once
    // however often the set-up runs.
    void deliveredEntriesComeWithTheDatabase()
    {
        ScriptedUiServices ui;
        databaseOf("Table")->ensureTable(*Catalogue::findTable("Table"));
        for (const char *name : {"Report", "ReportFields", "ReportDefault", "ReportFieldsDefault"})
            databaseOf(name)->ensureTable(*Catalogue::findTable(QLatin1String(name)));
        // Optional for the set-up: the seeding test above runs without it. InitDatabases calls it
        // while it works, so m_data must still be alive then.
        m_setUp.deliveredRows = [this] { FirstTimeSetup::writeDeliveredRows(m_data->session()); };
        QVERIFY(FirstTimeCommon::InitDatabases(m_setUp));
        QVERIFY(FirstTimeCommon::InitDatabases(m_setUp));
        QCOMPARE(ui.dialogs.size(), 0);
        // The standard listing reports, once each, in the reports and their shipped copies.
        for (const char *name : {"Report", "ReportDefault"}) {
            Engine::Table reports;
            reports.setDatabase(databaseOf(name));
            reports.setTableName(QLatin1String(name));
            reports.open();
            // Two runs with duplicates would give twice this number.
            QCOMPARE(reports.recordCount(), int(Catalogue::standardReports().size()));
        }
        Engine::Table codes;
        codes.setDatabase(databaseOf("TableCode"));
        codes.setTableName("TableCode");
        codes.open();
        const struct
        {
            int code, list;
            const char *name;
        } expected[] = {{100, 45, "Business Address"}, {101, 45, "Home Address"}, {105, 46, "Business Phone"},
                        {106, 46, "Home Phone"},       {107, 46, "Mobile Phone"}, {110, 50, "Physical Address"},
                        {111, 50, "Postal Address"},   {115, 51, "Switchboard"},  {116, 51, "Fax"},
                        {1059, 423, "Current"},        {1060, 423, "Not Current"}};
        for (const auto &entry : expected) {
            // A filter and a count are used instead of locate, which would stop at the first match
            // and not show a second row with the same code.
            codes.setFilter(QStringLiteral("Code = %1").arg(entry.code));
            codes.setFiltered(true);
            QCOMPARE(codes.recordCount(), 1);
            QCOMPARE(codes.fieldByName("ParentCode")->asInteger(), qint64(entry.list));
            QCOMPARE(codes.fieldByName("DescriptionLong")->asString(), QString(entry.name));
            QVERIFY(!codes.fieldByName("Protected")->asString().contains('D')); // never deleted
        }
    }

    // A new database gets no upgrade: the rows the version scripts seed come with the set-up,
    // once however often it runs, beside the rows the set-up writes itself.
    void theUpgradeRowsComeWithTheDatabase()
    {
        ScriptedUiServices ui;
        // init does not add this database, so it must be added before databaseOf can find the
        // tables that live in it.
        m_setUp.email = m_data->addDatabase(QStringLiteral("DBEmail"));
        const QMap<QString, QString> delivered = UpgradeBaseline::deliveredFiles();
        QVERIFY(delivered.contains(QStringLiteral("rbFolder")));
        QVERIFY(delivered.contains(QStringLiteral("EmailDefault")));
        for (const QString &table : delivered.keys())
            databaseOf(table)->ensureTable(*Catalogue::findTable(table));
        m_setUp.deliveredRows = [this] { FirstTimeCommon::writeDeliveredRows(m_data->session(), m_setUp); };
        QVERIFY(FirstTimeCommon::InitDatabases(m_setUp));
        QVERIFY(FirstTimeCommon::InitDatabases(m_setUp));
        QCOMPARE(ui.dialogs.size(), 0);
        for (auto file = delivered.begin(); file != delivered.end(); ++file) {
            const Engine::TableDef *declared = Catalogue::findTable(file.key());
            const UpgradeBaseline::Rows rows = UpgradeBaseline::parse(file.key(), file.value());
            QStringList key;
            // Each key field is compared with a parameter named after its column position: a field
            // in column 2 becomes "= :c2".
            for (const QString &field : UpgradeBaseline::presenceKey(*declared, rows.columns))
                key << QStringLiteral("\"%1\" = :c%2").arg(field).arg(rows.columns.indexOf(field));
            const QString sql = QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE %2").arg(declared->name, key.join(QStringLiteral(" AND ")));
            for (const QVariantList &row : rows.values) {
                // The binder gets the name without its colon, drops the "c" and uses the rest as
                // index into the row, so c2 yields the third value.
                const auto found = Engine::DatabaseSql::run(*databaseOf(file.key()), sql,
                                                            [&](const QString &name) { return row.value(name.mid(1).toInt()); }, true);
                // A listing report the set-up writes itself keeps its own fields.
                if (!file.key().startsWith(QLatin1String("ReportFields")))
                    QVERIFY2(found.rows.value(0).value(0).toInt() >= 1, qPrintable(file.key()));
            }
        }
        // Tables only the scripts fill hold the delivered rows and nothing more.
        for (const char *table : {"rbFolder", "EmailDefault", "rbItem"})
            QCOMPARE(rows(QLatin1String(table)), int(UpgradeBaseline::parse(QLatin1String(table), delivered.value(QLatin1String(table))).values.size()));
        const auto title = Engine::DatabaseSql::run(*databaseOf("Report"), QStringLiteral("SELECT Title FROM Report WHERE Number = 6141"),
                                                    [](const QString &) { return QVariant(); }, true);
        QCOMPARE(title.rows.value(0).value(0).toString(), QStringLiteral("Incident RTW Listing"));
    }

    void failingStageLeavesNothing()
    {
        ScriptedUiServices ui;
        // With User gone a later stage of the set-up must fail, after the counters have been
        // written.
        databaseOf("User")->dropTable("User");
        QVERIFY(!FirstTimeCommon::InitDatabases(m_setUp));
        QCOMPARE(ui.dialogs.size(), 1);
        const QString message = ui.dialogs.first().lines.value(1);
        QVERIFY2(message.startsWith("(C28) An error has occurred initializing databases for first-time use.  "
                                    "Product might not work"),
                 qPrintable(message));
        QVERIFY(message.contains("Type1: User.DAT"));
        for (const QString &name : SeededTables) {
            // User no longer exists to be counted, and TableCode holds init's counter rows, which
            // are checked by value below.
            if (name != "User" && name != "TableCode")
                QCOMPARE(rows(name), 0);
        }
        Engine::Table codes;
        codes.setDatabase(databaseOf("TableCode"));
        codes.setTableName("TableCode");
        codes.open();
        QCOMPARE(counter(codes, 13), 555); // the counters were written, then rolled back
    }

    void usersWithoutPrimaryRowAreRefused()
    {
        ScriptedUiServices ui;
        Engine::Table users;
        users.setDatabase(databaseOf("User"));
        users.setTableName("User");
        users.open();
        // A user row that is not the primary one: the set-up has to stop before its first stage
        // and leave the row alone, instead of replacing the table's content as it does on a
        // repeated run.
        users.append();
        users.fieldByName("Code")->setAsString("JOE");
        users.fieldByName("Type")->setAsString("U");
        users.post();
        QVERIFY(!FirstTimeCommon::InitDatabases(m_setUp));
        QCOMPARE(ui.dialogs.size(), 1);
        QVERIFY(ui.dialogs.first().lines.value(1).startsWith("(39) "));
        QVERIFY(m_progress.isEmpty());
        QCOMPARE(rows("User"), 1);
        QCOMPARE(rows("Company"), 0);
    }

    void noAdminPasswordWritesNothing()
    {
        ScriptedUiServices ui;
        // This set-up takes the password straight from the record, so clearing it is enough to
        // leave none.
        m_setUp.adminPassword.clear();
        QVERIFY(!FirstTimeCommon::InitDatabases(m_setUp));
        QCOMPARE(ui.dialogs.size(), 1);
        QVERIFY(ui.dialogs.first().lines.value(1).startsWith("(39) "));
        QVERIFY(m_progress.isEmpty());
        QCOMPARE(rows("Company"), 0);
    }
};

// No window is opened here, since the dialogs are scripted; a core application object is enough.
QTEST_GUILESS_MAIN(TestFirstTime)
#include "tst_firsttime.moc"
