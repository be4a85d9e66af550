#pragma once

#include "shared/DataModule.h"

#include <QList>
#include <QString>

#include <functional>

namespace Engine {
class Query;
class Table;
} // namespace Engine

class TCommonTables;

// The second data module of the HR and safety record: the work cursors (F + table + Work), through
// which the rules of both custom modules read and change rows without moving the cursors the
// record windows show; the web-access tables, the user-access rows, the checklist queries, some
// incident code lists, the security filters' memory lists and the payroll-link settings table.
// One instance, made by the custom data module at the end of its own creation, lives until exit.
//
// Nothing opens at creation: the work cursors open on demand, through the opening rules and the
// rules that use them.
class TCustomTables1 : public DataModule
{
public:
    // What the module needs of the modules made before it. The custom module is reached by
    // component name (FContactStaff, TInoculation, QAccrualType).
    struct Neighbours
    {
        ErrorEvent masterEditError; // the security module's, for the main tables
        ErrorEvent dbisamEditError; // the security module's, for the work cursors
        TCommonTables *common = nullptr;
        DataModule *custom = nullptr;
        // TCustomTables.AddEmployeeLeaveAccrualDefaults; empty until the leave-accrual rules exist.
        std::function<void(qint64 staffCode)> addEmployeeLeaveAccrualDefaults;
    };

    // On the custom module's session sesDBCustom, which must hold DBCustom. The inoculation work
    // cursor takes over TInoculation's post rules and every table gets its fields; errors reach the
    // caller, whose creation step reports them.
    explicit TCustomTables1(const Neighbours &neighbours);
    ~TCustomTables1() override;

    // The one live instance (CustomTables1), or nullptr.
    static TCustomTables1 *instance();

    // The screens' data sources over the module's datasets: (data source, dataset).
    struct DataSourceName
    {
        const char *dataSource;
        const char *dataSet;
    };
    static const QList<DataSourceName> &dataSources();

    // Checklists of a record kind's tab (form and tab numbers of the form catalogue).
    bool QuestionsExist(int formCode, int tabCode);
    void MandatoryQuestionCheck(int formCode, int tabCode, qint64 key);
    void OpenQuestions(int formCode, int tabCode, qint64 key);

    // Gives the contact's phone set a row of the type from the staff row's flat phone text, once.
    void AddContactPhone(Engine::DataSet &staff, qint64 contactCode, int phoneType);

private:
    void declare();
    void defineMemoryLists();
    void registerHandlers();
    void registerKeyDefaults();
    void registerPending();
    void takeOverInoculationRules();
    void prepareTables();
    void bindFieldEvents();
    Engine::Query &query(const char *name) const;

    Neighbours m_neighbours;
    bool m_questionCountPrepared = false;
};
