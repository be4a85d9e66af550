/*
 * Exercises data modules, whose datasets are built from a list of declarations. The tests cover
 * finding components, binding events to handlers by name, preparing the tables with
 * RefreshDatasets, and tearing down modules that use different sessions. init creates a database
 * under the same session and database names that TestModule passes to its base class, so it must
 * run before a module is built. The modules are local to a test function and are gone before
 * cleanup frees that database.
 */
#include "shared/CommonDataShare.h"
#include "shared/DataModule.h"
#include "shared/ShareError.h"
#include "shared/TtvnDBISAMTable.h"

#include "TestBackend.h"
#include "TestDatabase.h"
#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/Schema.h"
#include "platform/AppState.h"

#include <QTest>

namespace {

Engine::TableDef tableDef(const QString &name, const QList<Engine::ColumnDef> &columns)
{
    Engine::TableDef def;
    def.name = name;
    def.columns = columns;
    // The primary index is on Code, so the columns passed in must include one of that name.
    def.indexes = {Engine::IndexDef{QString(), {QStringLiteral("Code")}, {Engine::IndexOption::Primary}}};
    return def;
}

// The order counts: components() returns the datasets in this order, and a test expects
// FPeopleWork at index 1. An events string holds Event=Handler pairs parted by semicolons. A
// setting that is left out, such as audit for TPeople, falls back to the default of the table
// class.
const ComponentDecl declarations[] = {
    {.name = "TPeople", .table = "People", .events = "BeforePost=PeopleBeforePost;AfterScroll=PeopleLater"},
    {.name = "FPeopleWork", .table = "People", .email = ComponentDecl::Off, .audit = ComponentDecl::Off, .editError = "WorkEditError"},
    {.name = "TLeaveExport", .table = "LeaveExport"},
    {.name = "qCount", .kind = ComponentDecl::Query, .table = "SELECT COUNT(*) AS N FROM People"},
    {.name = "TNotes", .table = "Notes", .master = "TPeople:Code:PersonCode"},
};

class TestModule : public DataModule
{
public:
    // Raised by the BeforePost handler, so a test can tell that the handler was bound and how
    // often it ran.
    int beforePosts = 0;

    TestModule()
        : DataModule(QStringLiteral("TestModule"), QStringLiteral("sesModule"), QStringLiteral("DBModule"))
    {
        // Written in lower case while the declaration says PeopleBeforePost: handler names match
        // in any case.
        registerHandler(QStringLiteral("peoplebeforepost"), [this](Engine::DataSet &) { ++beforePosts; });
        // PeopleLater has no handler. Being marked as pending keeps it out of unboundHandlers(),
        // which then reports WorkEditError alone.
        markPending({QStringLiteral("PeopleLater")});
        build(declarations);
    }
};

// A module on a session of its own, as the product modules are.
class OwningModule : public DataModule
{
public:
    // The base class reads session->name() while the pointer still holds the session; the move
    // follows in the body. Moving it any earlier would leave a null pointer to read from.
    explicit OwningModule(std::unique_ptr<Engine::Session> session)
        : DataModule(QStringLiteral("OwningModule"), session->name(), QStringLiteral("DBOwned"))
    {
        adoptSession(std::move(session));
    }
};

} // namespace

class TestDataModule : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_data;

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    void init()
    {
        m_data = std::make_unique<TestDatabase>(QStringLiteral("sesModule"));
        Engine::Database *db = m_data->addDatabase(QStringLiteral("DBModule"));
        using Engine::ColumnDef;
        using Engine::FieldType;
        // The Created columns are the ones the record stamp is concerned with. People and
        // LeaveExport both have them, so the different treatment of the two in refreshDatasets()
        // does not come from their columns.
        const QList<ColumnDef> stamped = {
            Engine::columnDef(QStringLiteral("Code"), FieldType::Integer), Engine::columnDef(QStringLiteral("Name"), FieldType::String, 20),
            Engine::columnDef(QStringLiteral("CreatedBy"), FieldType::String, 20),
            Engine::columnDef(QStringLiteral("CreatedByEmployee"), FieldType::String, 100),
            Engine::columnDef(QStringLiteral("CreatedWhen"), FieldType::DateTime)};
        db->ensureTable(tableDef(QStringLiteral("People"), stamped));
        db->ensureTable(tableDef(QStringLiteral("LeaveExport"), stamped));
        db->ensureTable(tableDef(QStringLiteral("Notes"), {Engine::columnDef(QStringLiteral("Code"), FieldType::Integer),
                                                           Engine::columnDef(QStringLiteral("PersonCode"), FieldType::Integer)}));
        // AppState is shared by the whole process and refreshDatasets() writes a user code into
        // it, so it is reset on both sides of a test.
        AppState::instance().reset();
    }
    void cleanup()
    {
        m_data.reset();
        AppState::instance().reset();
    }

    void componentsInOrderByNameInAnyCase()
    {
        TestModule module;
        QStringList names;
        for (Engine::DataSet *component : module.components())
            names << component->name();
        QCOMPARE(names, (QStringList{"TPeople", "FPeopleWork", "TLeaveExport", "qCount", "TNotes"}));
        QCOMPARE(module.component(QStringLiteral("fpeoplework")), module.components().at(1));
        // component() answers an unknown name with null. table() throws NotFound for qCount, which
        // does exist but is a query and not a table.
        QVERIFY(!module.component(QStringLiteral("Missing")));
        QVERIFY(!module.table(QStringLiteral("FPeopleWork")).Email);
        // Compared with a freshly made table instead of a fixed value, so the test still holds if
        // the class default changes.
        QCOMPARE(module.table(QStringLiteral("TPeople")).Audit, TtvnDBISAMTable().Audit); // the class's own
        QVERIFY_THROWS_EXCEPTION(Engine::NotFound, module.table(QStringLiteral("qCount")));
        QCOMPARE(module.database(), m_data->session().database(QStringLiteral("DBModule")));
    }

    void handlersBindByName()
    {
        TestModule module;
        QCOMPARE(module.unboundHandlers(), QStringList{QStringLiteral("WorkEditError")});
        // A handler may also be registered after build() has run; the name then leaves the unbound
        // list. An error handler gives its answer by setting action.
        module.registerErrorHandler(QStringLiteral("WorkEditError"), [](Engine::DataSet &, const Engine::EngineError &,
                                                                         Engine::DataAction &action) {
            action = Engine::DataAction::Abort;
        });
        QVERIFY(module.unboundHandlers().isEmpty());

        TtvnDBISAMTable &people = module.table(QStringLiteral("TPeople"));
        people.open();
        people.append();
        people.fieldByName(QStringLiteral("Code"))->setAsInteger(1);
        people.post();
        QCOMPARE(module.beforePosts, 1);
    }

    // Fields for every stored column, the stamp's labels and hook, the leave export left as it is.
    void refreshDatasets()
    {
        TestModule module;
        TtvnDBISAMTable &people = module.table(QStringLiteral("TPeople"));
        TtvnDBISAMTable &leave = module.table(QStringLiteral("TLeaveExport"));
        // One field object on each table stands for a field list fixed in advance, which
        // RefreshDatasets has to complete. TNotes gets none and must still have none afterwards.
        for (TtvnDBISAMTable *table : {&people, &leave})
            table->addField(QStringLiteral("Code"), Engine::FieldType::Integer);
        people.open();

        CommonDataShare::RefreshDatasets(module);
        // The refresh closes a table that was open, so a caller has to open it again.
        QVERIFY(!people.isActive());
        // The one field has grown to five, in the order of the stored columns.
        QCOMPARE(people.fieldNames(), (QStringList{"Code", "Name", "CreatedBy", "CreatedByEmployee", "CreatedWhen"}));
        // The label is the field name with a blank before each inner capital, so CreatedWhen
        // becomes "Created When".
        QCOMPARE(people.fieldByName(QStringLiteral("CreatedByEmployee"))->displayLabel(), QStringLiteral("Created By Employee"));
        QCOMPARE(people.fieldByName(QStringLiteral("CreatedWhen"))->displayLabel(), QStringLiteral("Created When"));
        QCOMPARE(leave.fieldNames(), QStringList{QStringLiteral("Code")});
        QCOMPARE(module.table(QStringLiteral("TNotes")).fieldCount(), 0); // makes its own on open

        // Has to be set before the append below, since the stamp takes the value for CreatedBy
        // from here.
        AppState::instance().userCode = QStringLiteral("ADMIN");
        // The leave export keeps its single Code field but still receives the hook. Its append
        // must therefore succeed without any field object for the stamp to fill.
        for (TtvnDBISAMTable *table : {&people, &leave}) {
            table->open();
            table->append();
            QVERIFY(table->NewRecordHook);
            table->cancel();
        }
        people.append();
        QCOMPARE(people.fieldByName(QStringLiteral("CreatedBy"))->asString(), QStringLiteral("ADMIN"));
        people.cancel();
    }

    void refreshFailureNamesTheComponent()
    {
        TestModule module;
        TtvnDBISAMTable &people = module.table(QStringLiteral("TPeople"));
        people.addField(QStringLiteral("Code"), Engine::FieldType::Integer);
        // No table of this name is stored. TPeople is the first component, so the refresh fails
        // before it reaches FPeopleWork.
        people.setTableName(QStringLiteral("Gone"));
        try {
            CommonDataShare::RefreshDatasets(module);
            QFAIL("no error");
        } catch (const ShareError &error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("(PRG) CommonDataShare.RefreshDatasets: TPeople\r\r")),
                     qPrintable(error.message()));
        }
        QVERIFY(!module.table(QStringLiteral("FPeopleWork")).NewRecordHook); // the rest is not prepared
    }

    // A cursor of one module pointed at another module's session (a key draw's check cursor) is
    // closed when that module goes first, so the cursor's own module can still be freed.
    void cursorLentToAnotherModulesSessionClosesWithIt()
    {
        auto module = std::make_unique<TestModule>();
        // A second session with a database of its own name, which OwningModule then takes over and
        // frees together with itself.
        std::unique_ptr<Engine::Session> own = m_data->newSession(QStringLiteral("sesOwned"));
        own->addDatabase(QStringLiteral("DBOwned"), m_data->folder())->open();
        auto owning = std::make_unique<OwningModule>(std::move(own));

        Engine::Table &lent = module->table(QStringLiteral("FPeopleWork"));
        // DBOwned is known only to sesOwned, so the session name and the database name have to
        // change together before the open.
        lent.setSessionName(QStringLiteral("sesOwned"));
        lent.setDatabaseName(QStringLiteral("DBOwned"));
        lent.open();
        Engine::Table &home = module->table(QStringLiteral("TPeople"));
        home.open();

        // The session goes while lent is still open on it and still belongs to the other module,
        // which is the order of destruction under test.
        owning.reset();
        QVERIFY(!lent.isActive());
        QVERIFY(home.isActive()); // its own session's cursors stay
        module.reset();
    }
};

QTEST_GUILESS_MAIN(TestDataModule)
#include "tst_datamodule.moc"
