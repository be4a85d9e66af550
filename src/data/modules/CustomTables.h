#pragma once

#include "data/contacts/ContactAssociations.h"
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
namespace OrganisationTrees {
struct TreeCursors;
struct TreeDescriptor;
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
        bool areaContactsSyncing = false;    // area contact rows are being appended
        qint64 lastSynchronisedStaff = 0;    // the employee shown at the last synchronisation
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

    // Contacts, associations, dependencies and organisation trees: the rules live in
    // src/data/contacts, associations and trees; these forward with the module's cursors.
    qint64 FindStaffFromContact(qint64 contactCode);
    qint64 FindContactFromStaff(qint64 staffCode);
    void ContactChange(Engine::Field &field);
    void ContactChangeDo(const QString &fieldName, const QVariant &value);
    void CompanyCodeValidate(Engine::Field &field);
    void AssignEmpDefaultCompany(const QString &kind, qint64 staffCode, qint64 positionCode);
    void AssignEmpDefaultClear(qint64 staffCode);
    bool AssociatedPhoneAddress(const QString &kind, const QString &owner, qint64 code);
    void LocationAddressPhoneUpdateCheck(Engine::DataSet &dataSet);
    // The structure form raises them when a location's address or phone slot is edited.
    ContactAssociations::LocationMarks &locationMarks() { return m_locationMarks; }
    void AddNewRegistration();
    void UpdateIncumbentFld(const QString &mode, Engine::DataSet &table, const QString &name, qint64 code);
    void StaffEmploymentCompanyUpdate(qint64 locationCode, qint64 positionCode, qint64 companyCode);
    QString GetParentDesc(Engine::DataSet &dataSet);
    void TreeNameChange(Engine::Field &sender);
    void TreeParentCodeChange(Engine::Field &sender);
    void TLocationParentCodeValidate(Engine::Field &sender);
    void TPositionParentCodeValidate(Engine::Field &sender);
    void TAreaParentCodeValidate(Engine::Field &sender);
    void TCommitteeParentCodeValidate(Engine::Field &sender);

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
    // Contacts, associations, dependencies and organisation trees.
    DataModule &commonModule() const;
    DataModule &workModule() const;
    ContactAssociations::Cursors associationCursors() const;
    OrganisationTrees::TreeCursors treeCursors(const OrganisationTrees::TreeDescriptor &tree) const;
    void parentCodeValidate(Engine::Field &sender);
    ContactAssociations::LocationMarks m_locationMarks;

    LocationSettings m_settings;
    EditErrors m_editErrors;
    Marks m_marks;
    std::unique_ptr<DataModule> m_second;
    std::vector<std::unique_ptr<Toolkit::DataSource>> m_sources;
    QHash<QString, Toolkit::DataSource *> m_sourcesByName; // upper case
    QHash<QString, std::shared_ptr<DataChangeEvent>> m_dataChangeHandlers; // upper case
};
