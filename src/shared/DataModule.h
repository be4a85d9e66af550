#pragma once

#include "engine/DataSet.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace Engine {
class Database;
class Session;
class Table;
}
class TtvnDBISAMTable;

// One component of a data module, as data. Texts may be empty (nullptr or "").
struct ComponentDecl
{
    // Table: the table class of the data modules; PlainTable: the engine's own table (no e-mail
    // or tracking hooks).
    enum Kind { Table, Query, MemoryTable, PlainTable };
    // A table-class switch: as the table class sets it for the table, or on or off.
    enum Switch { Default, On, Off };

    const char *name;
    Kind kind = Table;
    const char *database = nullptr; // empty: the module's database
    const char *table = nullptr;    // Table: the table name; Query: the SQL text
    const char *index = nullptr;    // Table: an index name
    const char *indexFields = nullptr; // Table: a ';' list of fields to order by instead
    const char *filter = nullptr;   // set and switched on
    bool filtered = false;          // switched on without a text: the code sets it at run time
    const char *master = nullptr;   // "Component:MasterFields:DetailFields"
    Switch email = Default;         // the table class's Email and Audit switches
    Switch audit = Default;
    const char *beforeOpen = nullptr; // handler names, bound from the module's registry
    const char *editError = nullptr;
    const char *events = nullptr;     // "AfterPost=Name;BeforeScroll=Name"
    const char *session = nullptr;    // empty: the module's session for its own database, else
                                      // the module session of the named database
    int tag = 0;
};

// The base of the system's data modules: an ordered list of named components built from a
// declaration table, the module's session and database, and the registry through which the
// components' events are bound to the module's handlers by name.
//
// Components are made in declaration order and found by name in any case. A handler name that
// no registered handler answers is either listed as pending (its rule comes later) or reported
// by unboundHandlers(), which a test of each module expects to be empty.
class DataModule
{
public:
    using Event = Engine::DataSet::Event;
    using ErrorEvent = Engine::DataSet::ErrorEvent;
    using FieldEvent = std::function<void(Engine::Field &)>;

    DataModule(const QString &name, const QString &sessionName, const QString &databaseName);
    virtual ~DataModule();
    DataModule(const DataModule &) = delete;
    DataModule &operator=(const DataModule &) = delete;

    const QString &name() const { return m_name; }
    const QString &sessionName() const { return m_sessionName; }
    const QString &databaseName() const { return m_databaseName; }

    // The module's session: owned once handed over, or one that lives elsewhere (tests). The
    // components find it by name either way.
    void adoptSession(std::unique_ptr<Engine::Session> session);
    Engine::Session *session() const;
    Engine::Database *database() const; // nullptr until the session has the module's database

    // Components in creation order, and by name in any case (nullptr when there is none).
    const std::vector<Engine::DataSet *> &components() const { return m_order; }
    Engine::DataSet *component(const QString &name) const;
    // The named component as a table-class table; throws NotFound naming the module otherwise.
    TtvnDBISAMTable &table(const QString &name) const;
    Engine::DataSet &dataSet(const QString &name) const;
    // The declaration a component was built from.
    const ComponentDecl *declarationOf(const Engine::DataSet *component) const;

    // The database a component lives in (its declaration's, else the module's); empty for a
    // memory table.
    QString databaseOf(const Engine::DataSet *component) const;

    // The modules alive, in creation order: the dump and the walks over every dataset go
    // module by module in this order.
    static const std::vector<DataModule *> &modules();
    // The live module of that name, compared in any case: nullptr, or NotFound from existing(),
    // when there is none.
    static DataModule *named(const QString &name);
    static DataModule &existing(const QString &name);

    // Handlers by name, compared in any case; registered before or after build(). A declared
    // name without a handler does nothing when its event comes.
    void registerHandler(const QString &name, Event handler);
    void registerErrorHandler(const QString &name, ErrorEvent handler);
    void registerFieldHandler(const QString &name, FieldEvent handler);
    void markPending(const QStringList &names);
    // Binds a field's "OnChange" or "OnValidate" to the named handler; the name counts among the
    // declared ones, so unboundHandlers() sees it.
    void bindFieldEvent(Engine::Field &field, const QString &event, const QString &handler);
    // Declared names that have no handler and are not pending; a module's test expects none.
    QStringList unboundHandlers() const;
    // Declared names that have a handler and are still listed as pending; the pending lists are
    // trimmed when the rules arrive, so a module's test expects none.
    QStringList boundAndPending() const;
    // Every handler name declared, in declaration order, once each.
    QStringList declaredHandlers() const;

protected:
    // Makes the components of the table and binds their handlers; called once by the
    // derived module's constructor.
    void build(const ComponentDecl *begin, const ComponentDecl *end);
    template<size_t N>
    void build(const ComponentDecl (&declarations)[N])
    {
        build(declarations, declarations + N);
    }
    // A handler name that something other than a component's event calls (a data source's, a
    // field's); it counts as declared for unboundHandlers().
    void declareHandler(const QString &name);
    // Whether the module binds the name through a registry of its own.
    virtual bool boundElsewhere(const QString &name) const;
    bool isBound(const QString &name) const;

private:
    std::unique_ptr<Engine::DataSet> makeComponent(const ComponentDecl &decl) const;
    void bindEvents(Engine::DataSet &component, const ComponentDecl &decl);
    void bindMaster(Engine::DataSet &component, const ComponentDecl &decl);
    void bindOne(Engine::DataSet &component, const QString &event, const QString &handler);
    std::shared_ptr<Event> eventSlot(const QString &handler);
    std::shared_ptr<ErrorEvent> errorSlot(const QString &handler);
    std::shared_ptr<FieldEvent> fieldSlot(const QString &handler);

    QString m_name;
    QString m_sessionName;
    QString m_databaseName;
    std::unique_ptr<Engine::Session> m_ownedSession;
    std::vector<std::unique_ptr<Engine::DataSet>> m_components;
    std::vector<Engine::DataSet *> m_order;
    std::vector<const ComponentDecl *> m_declarations;
    QHash<QString, Engine::DataSet *> m_byName;
    QHash<QString, std::shared_ptr<Event>> m_handlers; // by upper-case name
    QHash<QString, std::shared_ptr<ErrorEvent>> m_errorHandlers;
    QHash<QString, std::shared_ptr<FieldEvent>> m_fieldHandlers;
    QStringList m_declared; // handler names in declaration order
    QStringList m_pending;  // upper case
};
