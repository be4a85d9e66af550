/*
 * Finds the live modules and datasets the record rules work on, and wraps the steps those rules
 * share: drawing a key, pausing controls, running SQL and reading a row's value. The common module
 * is looked up afresh on each call, so no pointer to it is kept here between calls. Failures
 * mostly travel as exceptions, which lets a surrounding unit be taken back; drawKey instead hands
 * its number on for the caller to test. The value readers turn a closed or empty dataset and a
 * null field into one neutral result.
 */
#include "RecordSupport.h"

#include "data/associations/Dependencies.h"
#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "data/posting/PostingRules.h"
#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "foundation/KeyGenerator.h"
#include "shared/CommonDataShare.h"
#include "shared/TtvnDBISAMTable.h"

namespace RecordRules {

Posting::RuleContext contextOf(TCustomTables &module)
{
    return PostingRules::context(module);
}

// Walks the list of live modules and takes the first whose dynamic type matches. The reference is
// valid only while that module lives, so fetch it again instead of storing it.
TCommonTables &commonOf()
{
    for (DataModule *module : DataModule::modules())
        if (auto *common = dynamic_cast<TCommonTables *>(module))
            return *common;
    throw Engine::NotFound(QStringLiteral("The common data module is not there"));
}

CommonDataShare::KeyCursors keysOf()
{
    TCommonTables &common = commonOf();
    return {common.table(QStringLiteral("TcomCheckKey")), common.dataSet(QStringLiteral("TcomTableCode"))};
}

// The generator's number is returned untested, so a caller must check for a value below 1 before
// writing it as a key.
qint64 drawKey(TCustomTables &module, int counter, const QString &table)
{
    const CommonDataShare::KeyCursors keys = keysOf();
    const qint64 key = TovrinCommon::NextKey(keys.checkKey, keys.tableCode, counter, table, module.databaseName(),
                                             module.sessionName(), CommonDataShare::NextKey, 1, false);
    // The common module's check cursor must not stay on this module's database, which may go first.
    keys.checkKey.close();
    return key;
}

// Keeps a reference, so the dataset must outlive the guard; the destructor makes the matching
// enable call on early returns and exceptions too.
ControlsDisabled::ControlsDisabled(Engine::DataSet &dataSet)
    : m_dataSet(dataSet)
{
    m_dataSet.disableControls();
}

ControlsDisabled::~ControlsDisabled()
{
    m_dataSet.enableControls();
}

AllControlsDisabled::AllControlsDisabled(const Posting::RuleContext &context, const QStringList &names)
{
    for (const QString &name : names)
        if (Engine::DataSet *dataSet = context.find(name)) {
            dataSet->disableControls();
            // Only datasets actually disabled are remembered, so the destructor's enable calls
            // match the disable calls one for one, even if a name is listed twice.
            m_dataSets << dataSet;
        }
}

AllControlsDisabled::~AllControlsDisabled()
{
    for (Engine::DataSet *dataSet : std::as_const(m_dataSets))
        dataSet->enableControls();
}

void runAfterScroll(Engine::DataSet &dataSet)
{
    // A dataset without a handler is passed over, because calling an empty function object would
    // throw.
    if (dataSet.afterScroll)
        dataSet.afterScroll(dataSet);
}

void runAsOneUnit(TCustomTables &module, const QList<Engine::DataSet *> &touched, const std::function<void()> &body)
{
    Posting::runAsOneUnit(module.database(), touched, body);
}

void execSql(Engine::Database &database, const QString &sql, const QVariantMap &parameters)
{
    Engine::Query query;
    query.setDatabase(&database);
    query.setSql(sql);
    // The parameters are bound by name after the text is set and before it runs, so values never
    // become part of the SQL text.
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        query.setParam(it.key(), it.value());
    query.execSql();
}

void removeAssociatedEntries(TCustomTables &module, qint64 code, const QString &kind)
{
    DataModule *second = module.secondModule();
    const Dependencies::FindDataSet find = [&module, second](const QString &name, const QString &) -> Engine::DataSet & {
        // The custom module's own component wins over one of the same name in the second module.
        if (Engine::DataSet *own = module.component(name))
            return *own;
        if (second)
            return second->dataSet(name);
        throw Engine::NotFound(QStringLiteral("There is no dataset %1").arg(name));
    };
    Engine::DataSet &staffWork = contextOf(module).dataSet(QStringLiteral("FStaffWork"));
    // The call needs a list to fill, but its text is of no use when deleting and is dropped.
    QString list;
    // A false result is turned into an exception, because only that makes the caller's unit roll
    // back.
    if (!Dependencies::associatedList(*module.database(), find, staffWork, code, kind, list, QStringLiteral("Delete")))
        throw Engine::EngineError(QStringLiteral("The entries of %1 could not be deleted").arg(code));
}

// A result of 0 can mean a closed or empty dataset, a null field or a stored 0; callers that must
// tell these apart have to look at the dataset themselves.
qint64 codeOf(const Engine::DataSet &dataSet, const QString &field)
{
    if (!dataSet.isActive() || dataSet.isEmpty())
        return 0;
    const Engine::Field *value = dataSet.fieldByName(field);
    return value->isNull() ? 0 : value->asInteger();
}

QDate dateOf(const Engine::DataSet &dataSet, const QString &field)
{
    if (!dataSet.isActive() || dataSet.isEmpty())
        return {};
    const Engine::Field *value = dataSet.fieldByName(field);
    return value->isNull() ? QDate() : value->asDate();
}

QDate createdOr1990(const QDate &created)
{
    // For example, an invalid date gives 1 January 1990, while 5 March 2004 comes back unchanged.
    return created.isValid() ? created : QDate(1990, 1, 1);
}

} // namespace RecordRules
