#pragma once

#include "data/contacts/ContactAssociations.h"
#include "data/staffpay/Remuneration.h"
#include "data/edits/EditHandlers.h"
#include "shared/DataModule.h"
#include "shared/LocationFile.h"

#include <QDate>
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
namespace StaffPay {
struct Requirement;
struct SkillCursors;
struct WorkCursors;
struct Neighbours;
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
        qint64 deletedStaffCode = 0;         // the StaffCode of the employment entry being deleted
        // Posting rules.
        qint64 initialReviewCode = 0;      // the performance entry made for a new employee
        qint64 initialTrainingCode = 0;    // the education entry made for a new employee
        qint64 newPositionStaffCode = 0;   // the holding made for a new employee
        qint64 pendingPositionStart = 0;   // the holding whose Start the staff post sets, 0 for none
        bool locationLevelsChanged = false; // Level1..Level10 of a posted location changed
        bool locationNameChanged = false;   // Name of a posted location changed
        bool incidentPersonChanged = false; // ContactCode or BodyParts of a posted incident person changed
        qint64 previousEmploymentStaff = 0; // the employee of the employment entry being edited
        bool terminateDateChanged = false;  // TerminateDate of a posted staff row changed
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
    // The level-1 location of the company the common module's company table is on: its code, 0
    // when it had one already, -1 after a failure (reported).
    qint64 AddNewRegistration();
    void UpdateIncumbentFld(const QString &mode, Engine::DataSet &table, const QString &name, qint64 code);
    void StaffEmploymentCompanyUpdate(qint64 locationCode, qint64 positionCode, qint64 companyCode);
    QString GetParentDesc(Engine::DataSet &dataSet);
    void TreeNameChange(Engine::Field &sender);
    void TreeParentCodeChange(Engine::Field &sender);
    void TLocationParentCodeValidate(Engine::Field &sender);
    void TPositionParentCodeValidate(Engine::Field &sender);
    void TAreaParentCodeValidate(Engine::Field &sender);
    void TCommitteeParentCodeValidate(Engine::Field &sender);
    bool DependenciesFound(const QString &kind, qint64 code, bool silent, const QString &scope);
    void AssociatedList(qint64 code, const QString &kind, QString &list, const QString &mode);
    void TPositionStaffBeforeDelete(Engine::DataSet &dataSet);
    void TStaffEmploymentBeforeDelete(Engine::DataSet &dataSet);
    // The second module's twin, on its own assignment work cursor.
    void FStaffEmploymentWorkBeforeDelete(Engine::DataSet &dataSet);
    void SynchronizeAddressPhone(int slot);
    void ChangeCompanyName(qint64 companyCode, const QString &name);
    void SynchronizeEmergency(Engine::DataSet &table, qint64 staffCode, qint64 type);
    void ConsiderChangeRec(qint64 staffCode, qint64 type, Engine::DataSet &table);
    void SetEmergencyTypeValidate(Engine::Field &field);
    void EmergencyConTypeValidate(Engine::Field &field);
    void TStaffEmergencyConAfterPost(Engine::DataSet &dataSet);

    // Posting rules (src/data/posting): linked entries, incidents, areas and timesheets, locations,
    // positions and staff.
    void IncidentCompensationHandle(bool showInCompensation);
    void IncidentHistoryHandle(bool showInHistory);
    void IncidentLeaveHandle(bool showInLeave);
    void IncidentRTWHistoryHandle(bool include);
    void JoinBodyParts();
    void ShowIncidentRegisterWarning();
    void AreaContactChildren(qint64 areaCode, qint64 contactType, qint64 contactCode);
    void AreaTimesheetRollUp(Engine::DataSet &timesheet, const QString &field, double amount);
    void AreaTimesheetAddToParents(Engine::DataSet &timesheet, const QString &field, bool memoryCopy, double amount);
    void AreaTimesheetAddToChildren(Engine::DataSet &timesheet, const QString &field, bool memoryCopy, double amount);
    qint64 GetParentAreaCode(Engine::DataSet &areas, qint64 areaCode);
    qint64 GetChildAreaCode(Engine::DataSet &areas, qint64 areaCode);
    void AddAreaTimeSheetDefault(qint64 newAreaCode, Engine::DataSet &timesheets);
    void AreaTimesheetSubtractFromParents(qint64 ancestorCode, qint64 removedCode);
    void CreateAutoInitReview(qint64 staffCode);
    void CreateAutoInitTrain(qint64 staffCode);
    // False after a failure (reported): no employee was changed then.
    bool RegistrationChange(qint64 companyCode, const QString &companyName, const QString &registrationCode);
    Engine::DataSet *AssignIndexTable(int indexKind);
    static QVariant StrToVariantOrNull(const QString &text);

    // Staff pay, skills, termination, positions and employment (src/data/staffpay): the
    // module's own cursors handed to the rules there.
    // The remuneration entry rule for the changed field of an entry, with the calculation cursor
    // over the employee's entries; the bulk processing's dataset plays no part in it.
    void RemunerationChangeProcess(Engine::DataSet &calc, Engine::DataSet *second, Engine::Field &changed);
    // Rebuilds the employee's remuneration totals on the staff row.
    void RemunerationTotalCalc(Engine::DataSet &calc, Engine::DataSet *second, bool includeAll, qint64 staffCode,
                               qint64 entryCode, const StaffPay::PaySums &start = {});
    // Skill analysis; each reports its own failure ("(PRG) CustomData." and its name).
    void CalculateSkillAnalysis(qint64 staffCode, qint64 skillCode, qint64 &largestPercent, qint64 &largestNumber,
                                qint64 excludedPosition);
    void SkillChange(qint64 staffCode, qint64 positionCode, qint64 requiredPercent, qint64 requiredNumber,
                     qint64 skillCode);
    void SkillChange(qint64 staffCode, qint64 positionCode, const StaffPay::Requirement &required, qint64 skillCode);
    void PositionGetSkills(QString &list, qint64 positionCode);
    void PositionAssignSkills(const QString &list, const QString &mode);
    void TStaffSkillAchieveChange(Engine::Field &changed);
    // The termination process: mode 0 moves a termination to the new date, 1 undoes it, 2
    // performs it. An invalid date is no date.
    void HRTerminateProcess(qint64 staffCode, int mode, const QString &reason, const QDate &previousDate,
                            const QDate &newDate);
    void TStaffTerminateDateChange(Engine::Field &terminateDate);
    // Positions and employment: the location rule of a position row, the date rule of an
    // assignment row, the location descriptions of a row's location field (with the company of
    // the position's employment entries when asked), the previous-position copy of a staff row,
    // and the position summary of the employees of an employment entry ("AfterPost",
    // "AfterDelete" or another event).
    void TPositionLocationCodeChange(Engine::Field &locationCode);
    void TPositionStaffStartFinishChange(Engine::Field &changed);
    void SetLocationDescriptions(Engine::Field &locationField, bool updateCompany);
    void AssignPosLocPrevious(Engine::DataSet &staff);
    void EmploymentChange(Engine::DataSet &employment, const QString &event);
    // Staff field rules, one each for TStaff and the staff work cursor (the record window's
    // effects for TStaff only).
    void TStaffCompanyCodeChange(Engine::Field &companyCode);
    void TStaffNameChange(Engine::Field &changed);
    void TStaffBirthDateChange(Engine::Field &birthDate);
    void TStaffHireDateChange(Engine::Field &hireDate);
    void TStaffEmploymentTypeChange(Engine::Field &employmentType);
    void TStaffSpouseCodeChange(Engine::Field &spouseCode);
    void TPositionStaffContactCodeValidate(Engine::Field &contactCode);
    // Position and assignment rules of the record windows' tables and the work cursors.
    void TPositionChange(Engine::Field &changed);
    void TPositionDateChange(Engine::Field &changed);
    void TPositionAscoCodeChange(Engine::Field &ascoCode);
    void TPositionStaffContactCodeChange(Engine::Field &contactCode);

    // --- Leave accruals, web logins and the payroll import doors (src/data/accruals, weblogins,
    // imports) ---
    // The default accrual rows of one employee, of every employee (with progress), and one
    // type's row for every employee (unit 0: none). Errors reach the caller.
    void AddEmployeeLeaveAccrualDefaults(qint64 staffCode);
    void AddEmployeeLeaveAccrualDefaultsAll();
    void AddLeaveAccrual(qint64 leaveType, qint64 unitCode);
    // Total and the hour columns of the changed field's accrual row.
    static void CalcLeaveAccrualHours(Engine::Field &changed);
    // The automatic web login of a program user's employee; reports its own failure.
    void CreateWebLoginForUser(const QString &userCode);
    // The proposed user name for the staff row's employee; raises for a blank payroll key.
    QString MakeWebLoginName(Engine::DataSet &staff);
    // Appends or updates a login (password stored hashed); raises "Login cannot be blank".
    void SaveWebLogin(const QString &name, const QString &previousName, bool append, qint64 staffCode,
                      const QString &password);
    bool WebLoginExists(const QString &name);
    void UpdateWebLoginDisableDate(qint64 staffCode);
    QString GetWebPasswordPolicy();
    static QString IntToStrOrEmpty(qint64 number);
    // The payroll import's helpers and the options screen's superannuation recalculations.
    static QString AppendWithSeparator(const QString &text, const QString &separator, const QString &value);
    void RecalcSuperTotals(bool flag);
    void RecalcSuperAmounts(double percentage);
    static void SetFormControlsEnabled(const QString &form, const QString &key, bool enabled);

    // The work cursors of the termination, position and employment rules, for passes that run
    // those rules inside a unit of their own.
    StaffPay::WorkCursors workCursors() const;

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

    StaffPay::PayCursors payCursors(Engine::DataSet &calc) const;
    StaffPay::SkillCursors skillCursors() const;
    StaffPay::Neighbours staffNeighbours();

    LocationSettings m_settings;
    EditErrors m_editErrors;
    Marks m_marks;
    std::unique_ptr<DataModule> m_second;
    std::vector<std::unique_ptr<Toolkit::DataSource>> m_sources;
    QHash<QString, Toolkit::DataSource *> m_sourcesByName; // upper case
    QHash<QString, std::shared_ptr<DataChangeEvent>> m_dataChangeHandlers; // upper case
};
