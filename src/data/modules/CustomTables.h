#pragma once

#include "data/edits/EditHandlers.h"
#include "shared/DataModule.h"
#include "shared/LocationFile.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace Engine {
class Field;
}
namespace Toolkit {
class DataSource;
}
namespace CustomData {
struct KindTableHooks;
}

// The data module of the HR and safety record: every dataset the record windows of record kinds
// 1 to 12 show, their code-list cursors, the person lookups and the scratch and import queries,
// on the product database DBCustom (session sesDBCustom). Nothing opens when it is created; the
// tables of a record kind open when a window, the report screen or a wizard needs them.
//
// One instance lives from the start-up step "Custom Tables" to the end of the program
// (instance()); creating it makes the second custom module, which holds the work cursors.
class TCustomTables : public DataModule
{
public:
    // The edit-error handlers the module passes its tables' edit failures to; an empty one
    // passes them to the security data module's handler of the same name.
    struct EditErrors
    {
        ErrorEvent masterEditError; // main and detail tables
        ErrorEvent dbisamEditError; // second cursors
    };
    // Makes the second custom module at creation in place of TCustomTables1 (tests).
    using SecondModuleFactory = std::function<std::unique_ptr<DataModule>(TCustomTables &)>;
    // A data source's change: the field that changed, or none for a scroll or a new row.
    using DataChangeEvent = std::function<void(Toolkit::DataSource &, Engine::Field *)>;

    // The module's marks that its rules keep between events.
    struct Marks
    {
        bool positionStaffDeleting = false;  // a position-staff entry is being deleted
        CustomData::EditMarks edits;         // the panels' emptied entry, the last synchronisation
        bool incidentRegisterWarningPending = false;
        bool positionDescriptionsChanged = false; // a posted position's level descriptions changed
    };

    // The session sesDBCustom is made now and configured from the settings at creation.
    explicit TCustomTables(const LocationSettings &settings, const EditErrors &editErrors = {});
    ~TCustomTables() override;

    // The one module of the program (CustomTables), nullptr while there is none.
    static TCustomTables *instance();

    // CustomTablesCreate: clears the marks, connects DBCustom, makes the second module and
    // prepares every table's fields; opens no table. A failure to reach the product database is
    // reported with code 28 and sets the program's start-up error flag; returns false then.
    bool create();

    // The second custom module (CustomTables1, a TCustomTables1 over this module and the live
    // common module) once creation made it.
    DataModule *secondModule() const { return m_second.get(); }
    static void setSecondModuleFactory(SecondModuleFactory factory);

    // The data sources the screens and master links show, by name in any case (nullptr when
    // there is none), in component order.
    Toolkit::DataSource *dataSource(const QString &name) const;
    QStringList dataSourceNames() const;
    // Binds a data source's change handler by name, like the components' handlers.
    void registerDataChangeHandler(const QString &name, DataChangeEvent handler);

    // The lookup and work cursors that get their fields from their master when it opens; they
    // keep none of their own until then.
    static const QStringList &fieldsFromMaster();

    Marks &marks() { return m_marks; }

    // OpenTables: opens (mode "Screen", once per kind) or refreshes ("Report") the datasets of a
    // record kind, over the common module and the second module; see CustomData::KindTables.
    void OpenTables(const QString &mode, int kind);

    // SplashUpdate: keeps the start-up window's clock moving while tables open.
    static void SplashUpdate(Engine::DataSet &dataSet);
    // AllNewRecord: the shared new-record step that the position, equipment, incident and hazard
    // defaults call first; it sets nothing.
    static void AllNewRecord(Engine::DataSet &dataSet);

    // Edits that hold: the custom tables' step of TCommonTables::TransactionProcess, and the
    // restricted views (1: staff, positions, locations and contacts; 2: areas and the safety
    // records tied to them) over the second module's visible-code lists.
    DataRules::PostOutcome TransactionProcess(const QString &step, bool &errorFlag, QString &errorText);
    int SecurityFiltersOn(int which);

protected:
    bool boundElsewhere(const QString &name) const override;

private:
    void declare();
    void declareDataSources();
    void registerHandlers();
    void clearMarks();
    void connectDatabase(const LocationSettings &settings);
    void prepareFields();
    void bindKindTables();
    void makeSecondModule();
    void passEditError(bool secondCursor, Engine::DataSet &dataSet, const Engine::EngineError &error,
                       Engine::DataAction &action);
    CustomData::KindTableHooks kindTableHooks();

    LocationSettings m_settings;
    EditErrors m_editErrors;
    Marks m_marks;
    std::unique_ptr<DataModule> m_second;
    std::vector<std::unique_ptr<Toolkit::DataSource>> m_sources;
    QHash<QString, Toolkit::DataSource *> m_sourcesByName; // upper case
    QHash<QString, std::shared_ptr<DataChangeEvent>> m_dataChangeHandlers; // upper case
};
