/*
 * Builds a module's datasets from a declaration table and connects their events to handlers by
 * name. For each declaration build() makes the component, binds its master and events, and only
 * then files it for lookup. Events and handlers meet in shared slots: the component's event holds
 * the slot and registerHandler fills it, so either side may come first. Live modules also stand in
 * one common list, which named() searches and the destructor walks to close cursors that other
 * modules hold on its session.
 */
#include "DataModule.h"

#include "ModuleSessions.h"
#include "TtvnDBISAMTable.h"

#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/Query.h"
#include "engine/Session.h"

namespace {

QString text(const char *value)
{
    // Null and "" both come out as an empty text, so callers need only test isEmpty().
    return value ? QString::fromUtf8(value) : QString();
}

QString key(const QString &name)
{
    // The hashes are keyed by this upper-case form, which is what makes lookups ignore case.
    return name.toUpper();
}

using Event = Engine::DataSet::Event;
using ErrorEvent = Engine::DataSet::ErrorEvent;

struct EventMember
{
    const char *name;
    Event Engine::DataSet::*member;
};

// Pairs the event names used in declarations with the DataSet members they set; bindOne() searches
// this table first, then errorMembers.
const EventMember eventMembers[] = {
    {"BeforeOpen", &Engine::DataSet::beforeOpen},       {"AfterOpen", &Engine::DataSet::afterOpen},
    {"BeforeClose", &Engine::DataSet::beforeClose},     {"AfterClose", &Engine::DataSet::afterClose},
    {"BeforeInsert", &Engine::DataSet::beforeInsert},   {"AfterInsert", &Engine::DataSet::afterInsert},
    {"BeforeEdit", &Engine::DataSet::beforeEdit},       {"AfterEdit", &Engine::DataSet::afterEdit},
    {"BeforePost", &Engine::DataSet::beforePost},       {"AfterPost", &Engine::DataSet::afterPost},
    {"BeforeCancel", &Engine::DataSet::beforeCancel},   {"AfterCancel", &Engine::DataSet::afterCancel},
    {"BeforeDelete", &Engine::DataSet::beforeDelete},   {"AfterDelete", &Engine::DataSet::afterDelete},
    {"BeforeScroll", &Engine::DataSet::beforeScroll},   {"AfterScroll", &Engine::DataSet::afterScroll},
    {"BeforeRefresh", &Engine::DataSet::beforeRefresh}, {"AfterRefresh", &Engine::DataSet::afterRefresh},
    {"OnNewRecord", &Engine::DataSet::onNewRecord},     {"OnCalcFields", &Engine::DataSet::onCalcFields},
};

struct ErrorMember
{
    const char *name;
    ErrorEvent Engine::DataSet::*member;
};

const ErrorMember errorMembers[] = {
    {"OnEditError", &Engine::DataSet::onEditError},
    {"OnPostError", &Engine::DataSet::onPostError},
    {"OnDeleteError", &Engine::DataSet::onDeleteError},
};

std::vector<DataModule *> &liveModules()
{
    // Being local to the function, the list is made on first use, so it is ready even for a module
    // constructed during static initialisation.
    static std::vector<DataModule *> modules;
    return modules;
}

// A cursor of another module may have been pointed at this module's session (the key draw's
// check cursor stands on the table it draws for); it must not outlive the session it reads.
void closeLentComponents(const QString &sessionName)
{
    for (DataModule *module : liveModules())
        for (Engine::DataSet *component : module->components()) {
            // Stays empty for a component that is neither a Table nor a Query, so such a component
            // matches only an empty session name.
            QString standsOn;
            if (const auto *table = dynamic_cast<const Engine::Table *>(component))
                standsOn = table->sessionName();
            else if (const auto *query = dynamic_cast<const Engine::Query *>(component))
                standsOn = query->sessionName();
            if (component->isActive() && standsOn.compare(sessionName, Qt::CaseInsensitive) == 0)
                component->close();
        }
}

} // namespace

DataModule::DataModule(const QString &name, const QString &sessionName, const QString &databaseName)
    : m_name(name)
    , m_sessionName(sessionName)
    , m_databaseName(databaseName)
{
    liveModules().push_back(this);
}

DataModule::~DataModule()
{
    // Leaving the list first keeps closeLentComponents() below to the other modules, and named()
    // no longer finds this one while it is torn down.
    std::erase(liveModules(), this);
    // Components go first (detail before master), then the session they live on.
    while (!m_components.empty()) {
        m_components.back()->close();
        m_components.pop_back();
    }
    // Only an owned session ends with the module. It is still alive here, because members are
    // destroyed after this body, so the foreign cursors close while their session exists.
    if (m_ownedSession)
        closeLentComponents(m_ownedSession->name());
}

void DataModule::adoptSession(std::unique_ptr<Engine::Session> session)
{
    m_ownedSession = std::move(session);
}

Engine::Session *DataModule::session() const
{
    // Without an owned session the name is looked up on each call, so a session that appears later
    // is found; database() passes a null result on.
    return m_ownedSession ? m_ownedSession.get() : Engine::Session::find(m_sessionName);
}

Engine::Database *DataModule::database() const
{
    Engine::Session *own = session();
    return own ? own->database(m_databaseName) : nullptr;
}

Engine::DataSet *DataModule::component(const QString &name) const
{
    return m_byName.value(key(name));
}

Engine::DataSet &DataModule::dataSet(const QString &name) const
{
    Engine::DataSet *found = component(name);
    if (!found)
        throw Engine::NotFound(QStringLiteral("%1 has no component %2").arg(m_name, name));
    return *found;
}

TtvnDBISAMTable &DataModule::table(const QString &name) const
{
    // A PlainTable component is a bare Engine::Table, so it fails this cast and throws just as a
    // query does.
    auto *found = dynamic_cast<TtvnDBISAMTable *>(&dataSet(name));
    if (!found)
        throw Engine::NotFound(QStringLiteral("%1.%2 is not a table").arg(m_name, name));
    return *found;
}

const ComponentDecl *DataModule::declarationOf(const Engine::DataSet *component) const
{
    // build() appends to m_order and m_declarations together, so one index serves both. The match
    // is by address: a component of another module gives nullptr.
    for (size_t i = 0; i < m_order.size(); ++i)
        if (m_order[i] == component)
            return m_declarations[i];
    return nullptr;
}

const std::vector<DataModule *> &DataModule::modules()
{
    return liveModules();
}

DataModule *DataModule::named(const QString &name)
{
    // If two live modules share a name, the one created first is returned.
    for (DataModule *module : liveModules())
        if (module->name().compare(name, Qt::CaseInsensitive) == 0)
            return module;
    return nullptr;
}

DataModule &DataModule::existing(const QString &name)
{
    if (DataModule *module = named(name))
        return *module;
    throw Engine::NotFound(QStringLiteral("The data module %1 is not there").arg(name));
}

QString DataModule::databaseOf(const Engine::DataSet *component) const
{
    // A component that this module did not build has no declaration and gives an empty text, as a
    // memory table does.
    const ComponentDecl *decl = declarationOf(component);
    if (!decl || decl->kind == ComponentDecl::MemoryTable)
        return QString();
    return text(decl->database).isEmpty() ? m_databaseName : text(decl->database);
}

// Fills the slot instead of replacing it, so components bound earlier call the new handler too.
// Registering a name again replaces the handler for every component that uses it.
void DataModule::registerHandler(const QString &name, Event handler)
{
    *eventSlot(name) = std::move(handler);
}

void DataModule::registerErrorHandler(const QString &name, ErrorEvent handler)
{
    *errorSlot(name) = std::move(handler);
}

void DataModule::registerFieldHandler(const QString &name, FieldEvent handler)
{
    *fieldSlot(name) = std::move(handler);
}

void DataModule::bindFieldEvent(Engine::Field &field, const QString &event, const QString &handler)
{
    FieldEvent Engine::Field::*member = nullptr;
    if (event.compare(QLatin1String("OnChange"), Qt::CaseInsensitive) == 0)
        member = &Engine::Field::onChange;
    else if (event.compare(QLatin1String("OnValidate"), Qt::CaseInsensitive) == 0)
        member = &Engine::Field::onValidate;
    else
        throw Engine::EngineError(QStringLiteral("%1.%2: unknown field event %3").arg(m_name, field.fieldName(), event));
    m_declared << handler;
    std::shared_ptr<FieldEvent> slot = fieldSlot(handler);
    // The lambda shares ownership of the slot and looks into it at each change, so a handler
    // registered after this binding still runs.
    field.*member = [slot](Engine::Field &changed) {
        if (*slot)
            (*slot)(changed);
    };
}

void DataModule::markPending(const QStringList &names)
{
    for (const QString &name : names)
        m_pending << key(name);
}

bool DataModule::isBound(const QString &name) const
{
    // value() yields a null pointer for an unknown name and creates no slot. A slot can also exist
    // with nothing in it, when a component declared the name but no handler was registered, hence
    // the two tests for each kind.
    const auto event = m_handlers.value(key(name));
    const auto error = m_errorHandlers.value(key(name));
    const auto field = m_fieldHandlers.value(key(name));
    return (event && *event) || (error && *error) || (field && *field) || boundElsewhere(name);
}

QStringList DataModule::unboundHandlers() const
{
    QStringList unbound;
    // m_declared holds a name once for each binding, so a handler shared by three components
    // occurs three times and has to be reported once.
    for (const QString &name : m_declared) {
        if (!isBound(name) && !m_pending.contains(key(name)) && !unbound.contains(name))
            unbound << name;
    }
    return unbound;
}

QStringList DataModule::boundAndPending() const
{
    QStringList both;
    for (const QString &name : m_declared) {
        if (isBound(name) && m_pending.contains(key(name)) && !both.contains(name))
            both << name;
    }
    return both;
}

QStringList DataModule::declaredHandlers() const
{
    QStringList names;
    // The first spelling met is the one kept; later ones that differ only in case are dropped.
    for (const QString &name : m_declared)
        if (!names.contains(name, Qt::CaseInsensitive))
            names << name;
    return names;
}

void DataModule::declareHandler(const QString &name)
{
    m_declared << name;
}

bool DataModule::boundElsewhere(const QString &) const
{
    // The base knows no further registry; a derived module that has one overrides this, and
    // isBound() then counts its names.
    return false;
}

std::shared_ptr<Event> DataModule::eventSlot(const QString &handler)
{
    // operator[] adds a null entry for a new name, which is filled at once. Whoever asks first,
    // the registration or the binding, creates the slot, and the other gets the same one.
    auto &slot = m_handlers[key(handler)];
    if (!slot)
        slot = std::make_shared<Event>();
    return slot;
}

std::shared_ptr<ErrorEvent> DataModule::errorSlot(const QString &handler)
{
    auto &slot = m_errorHandlers[key(handler)];
    if (!slot)
        slot = std::make_shared<ErrorEvent>();
    return slot;
}

std::shared_ptr<DataModule::FieldEvent> DataModule::fieldSlot(const QString &handler)
{
    auto &slot = m_fieldHandlers[key(handler)];
    if (!slot)
        slot = std::make_shared<FieldEvent>();
    return slot;
}

void DataModule::build(const ComponentDecl *begin, const ComponentDecl *end)
{
    // m_declarations keeps pointers into this table, so the table must outlive the module. A
    // master has to be declared before its details, since bindMaster() finds only components
    // already filed.
    for (const ComponentDecl *decl = begin; decl != end; ++decl) {
        std::unique_ptr<Engine::DataSet> component = makeComponent(*decl);
        component->setName(text(decl->name));
        component->setTag(decl->tag);
        if (!text(decl->filter).isEmpty())
            component->setFilter(text(decl->filter));
        if (decl->filtered || !text(decl->filter).isEmpty())
            component->setFiltered(true);
        bindMaster(*component, *decl);
        bindEvents(*component, *decl);
        // With a repeated name the later component replaces the earlier one here, while m_order
        // keeps both.
        m_byName.insert(key(component->name()), component.get());
        m_order.push_back(component.get());
        m_declarations.push_back(decl);
        m_components.push_back(std::move(component));
    }
}

std::unique_ptr<Engine::DataSet> DataModule::makeComponent(const ComponentDecl &decl) const
{
    const QString database = text(decl.database).isEmpty() ? m_databaseName : text(decl.database);
    QString sessionName = text(decl.session);
    // A "Memory" table is kept by the module's own session, beside its database.
    const bool ownSession = database.compare(m_databaseName, Qt::CaseInsensitive) == 0
                            || database.compare(QLatin1String("Memory"), Qt::CaseInsensitive) == 0;
    // A session named in the declaration wins. Otherwise, in a module on database "Main", a
    // component on "main" or "Memory" gets the module's own session, and one on "Other" gets the
    // session ModuleSessions names for it.
    if (sessionName.isEmpty())
        sessionName = ownSession ? m_sessionName : ModuleSessions::sessionNameOf(database);
    switch (decl.kind) {
    case ComponentDecl::Query: {
        auto query = std::make_unique<Engine::Query>();
        query->setSessionName(sessionName);
        query->setDatabaseName(database);
        query->setSql(text(decl.table));
        return query;
    }
    case ComponentDecl::MemoryTable:
        // A memory table takes no session, database or table name from the declaration.
        return std::make_unique<Engine::MemTable>();
    // Only the table name and index are taken over here; indexFields, email and audit apply to the
    // Table kind alone.
    case ComponentDecl::PlainTable: {
        auto table = std::make_unique<Engine::Table>();
        table->setSessionName(sessionName);
        table->setDatabaseName(database);
        table->setTableName(text(decl.table));
        table->setIndexName(text(decl.index));
        return table;
    }
    case ComponentDecl::Table:
        break;
    }
    auto table = std::make_unique<TtvnDBISAMTable>();
    table->setSessionName(sessionName);
    table->setDatabaseName(database);
    table->setTableName(text(decl.table));
    // A field list takes precedence: when both are declared, the index name is not used.
    if (!text(decl.indexFields).isEmpty())
        table->setIndexFieldNames(text(decl.indexFields));
    else
        table->setIndexName(text(decl.index));
    // Set after the table name, so an explicit On or Off has the last word; Default leaves the
    // member untouched.
    if (decl.email != ComponentDecl::Default)
        table->Email = decl.email == ComponentDecl::On;
    if (decl.audit != ComponentDecl::Default)
        table->Audit = decl.audit == ComponentDecl::On;
    return table;
}

void DataModule::bindMaster(Engine::DataSet &component, const ComponentDecl &decl)
{
    // "Orders:Code:OrderCode" gives the master component, its fields and the detail's fields. An
    // empty text splits into one empty part, so a component without a master leaves at the count
    // test.
    const QStringList parts = text(decl.master).split(QLatin1Char(':'));
    if (parts.size() != 3)
        return;
    // The detail must be an Engine::Table, while the master may be any dataset already built.
    auto *detail = dynamic_cast<Engine::Table *>(&component);
    Engine::DataSet *master = this->component(parts.at(0));
    if (!detail || !master)
        throw Engine::NotFound(QStringLiteral("%1.%2: no master %3").arg(m_name, text(decl.name), parts.at(0)));
    detail->setMasterSource(master, parts.at(1), parts.at(2));
}

void DataModule::bindEvents(Engine::DataSet &component, const ComponentDecl &decl)
{
    // These two members are bound before the events list, so an entry there for the same event
    // replaces them.
    if (!text(decl.beforeOpen).isEmpty())
        bindOne(component, QStringLiteral("BeforeOpen"), text(decl.beforeOpen));
    if (!text(decl.editError).isEmpty())
        bindOne(component, QStringLiteral("OnEditError"), text(decl.editError));
    // Empty parts are skipped, so a trailing ';' does no harm.
    for (const QString &pair : text(decl.events).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // In "AfterPost=CheckRow" the sign is at 9: left(9) gives the event and mid(10) the
        // handler. Without a sign the index is -1 and the build stops with an error.
        const int equals = pair.indexOf(QLatin1Char('='));
        if (equals < 0)
            throw Engine::EngineError(QStringLiteral("%1.%2: event without a handler: %3").arg(m_name, text(decl.name), pair));
        bindOne(component, pair.left(equals).trimmed(), pair.mid(equals + 1).trimmed());
    }
}

void DataModule::bindOne(Engine::DataSet &component, const QString &event, const QString &handler)
{
    // Recorded whether or not a handler exists yet, which is how unboundHandlers() can later tell
    // what is missing.
    m_declared << handler;
    for (const EventMember &entry : eventMembers)
        if (event.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) {
            std::shared_ptr<Event> slot = eventSlot(handler);
            // Assigning the member drops whatever was bound to this event before; one event holds
            // one handler.
            component.*entry.member = [slot](Engine::DataSet &dataSet) {
                if (*slot)
                    (*slot)(dataSet);
            };
            return;
        }
    for (const ErrorMember &entry : errorMembers)
        if (event.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) {
            std::shared_ptr<ErrorEvent> slot = errorSlot(handler);
            // The action is passed by reference for the handler to change; with an empty slot it
            // keeps the value the engine gave it.
            component.*entry.member = [slot](Engine::DataSet &dataSet, const Engine::EngineError &error,
                                             Engine::DataAction &action) {
                if (*slot)
                    (*slot)(dataSet, error, action);
            };
            return;
        }
    throw Engine::EngineError(QStringLiteral("%1.%2: unknown event %3").arg(m_name, component.name(), event));
}
