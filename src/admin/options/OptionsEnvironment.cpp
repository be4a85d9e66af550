/*
 * Gathers what the option pages need into one OptionsEnvironment: module pointers, a separate
 * TableCode cursor and callbacks for reading lists and writing settings. fromModules looks up the
 * running program's modules, then hands the common database to completeFrom, which adds the
 * list-reading callbacks. A source that is not found leaves its member null or its callback empty,
 * or makes the write callback do nothing. The callbacks keep bare pointers, so the modules and
 * databases must outlive them.
 */
#include "OptionsEnvironment.h"

#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "foundation/OptionsStore.h"
#include "platform/AppState.h"
#include "screens/main/TFMain.h"
#include "shared/DataModule.h"
#include "shared/ShareState.h"
#include "shared/TtvnDBISAMTable.h"

namespace Admin {

namespace {

// The statement must return columns called Name and Code. Parameters are bound by name before the
// query opens; no rows gives an empty list.
OptionPage::Items itemsOf(Engine::Database &database, const QString &sql, const QVariantMap &parameters = {})
{
    Engine::Query query;
    query.setDatabase(&database);
    query.setSql(sql);
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        query.setParam(it.key(), it.value());
    query.open();
    OptionPage::Items items;
    for (query.first(); !query.eof(); query.next())
        items.append({query.fieldByName(QStringLiteral("Name"))->asString(), query.fieldByName(QStringLiteral("Code"))->asInteger()});
    return items;
}

// A null data set, or one that is not an Engine::Table, gives nullptr, because dynamic_cast passes
// null through.
Engine::Database *databaseOf(Engine::DataSet *dataSet)
{
    auto *table = dynamic_cast<Engine::Table *>(dataSet);
    return table ? table->database() : nullptr;
}

} // namespace

void OptionsEnvironment::completeFrom(Engine::Database &commonDatabase)
{
    Engine::Database *common = &commonDatabase;
    // Each call opens a fresh cursor, so one page's position or filter does not disturb another's.
    // List 821, for instance, gives the name QOptionList821 and the filter "ParentCode = 821".
    codeListCursor = [common](int list) -> std::unique_ptr<Engine::DataSet> {
        auto cursor = std::make_unique<TtvnDBISAMTable>();
        cursor->setName(QStringLiteral("QOptionList%1").arg(list));
        cursor->setDatabase(common);
        cursor->setTableName(QStringLiteral("TableCode"));
        cursor->setIndexName(QStringLiteral("idx_TableCodeLongDesc"));
        cursor->setFilter(QStringLiteral("ParentCode = %1").arg(list));
        cursor->setFiltered(true);
        cursor->setTag(list);
        cursor->open();
        return cursor;
    };
    // custom must be set before this runs. Without it webProfiles stays empty, and calling an
    // empty std::function throws, so test it first.
    if (Engine::Database *product = custom)
        webProfiles = [product] { return itemsOf(*product, QStringLiteral("SELECT Code, Name FROM WebProfiles ORDER BY Name")); };
}

OptionsEnvironment OptionsEnvironment::fromModules()
{
    OptionsEnvironment environment;
    environment.productCode = ShareState::instance().ProductCode;
    environment.common = dynamic_cast<TCommonTables *>(DataModule::named(QStringLiteral("TCommonTables")));
    environment.product = TCustomTables::instance();
    if (DataModule *security = DataModule::named(QStringLiteral("SecurityTables")))
        environment.registration = security->component(QStringLiteral("FcomRegistration"));
    // A cursor of its own: the common module's may be filtered on a list by another screen.
    if (Engine::Database *common = environment.common ? environment.common->database() : nullptr) {
        // Shared ownership keeps this cursor alive for every copy of the environment; codes is
        // only the bare pointer to the same object.
        auto codes = std::make_shared<TtvnDBISAMTable>();
        codes->setName(QStringLiteral("TOptionCounters"));
        codes->setDatabase(common);
        codes->setTableName(QStringLiteral("TableCode"));
        codes->open();
        environment.ownCodes = codes;
        environment.codes = codes.get();
    }
    if (environment.product)
        environment.custom = environment.product->database();
    if (TFMain *main = TFMain::instance())
        environment.payrollTimer = &main->payrollTimer();
    // Copied into locals so that the callback captures values and not the environment, a local of
    // this function.
    Engine::DataSet *registration = environment.registration;
    const QString productCode = environment.productCode;
    environment.writeOptions = [registration, productCode] {
        if (registration && OptionsStore::locatePrimaryRow(*registration, productCode))
            MemoIniStore(OptionsStore::OptionsIni(), *registration, QStringLiteral("IniSettings")).writeBack();
    };
    Engine::DataSet *users = nullptr;
    if (DataModule *security = DataModule::named(QStringLiteral("SecurityTables")))
        users = security->component(QStringLiteral("QUserList"));
    // The user code is read when the callback runs, whereas the product code above is fixed when
    // the environment is built.
    environment.writeUserSettings = [users] {
        if (users && users->isActive() && users->locate(QStringLiteral("Code"), AppState::instance().userCode))
            MemoIniStore(OptionsStore::UserIni(), *users, QStringLiteral("IniSettings")).writeBack();
    };
    // Without a codes cursor there is no database here, and both codeListCursor and webProfiles
    // stay empty.
    if (Engine::Database *common = databaseOf(environment.codes))
        environment.completeFrom(*common);
    return environment;
}

} // namespace Admin
