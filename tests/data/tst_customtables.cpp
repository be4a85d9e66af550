// TCustomTables on a database built from the catalogue: the inventory of its datasets and code-list
// cursors, the handlers bound or pending, creation (nothing opened, the product folder, the
// failure of a missing folder), the data sources, and the calculated-field frames.

#include "HrFixture.h"
#include "ScriptedUiServices.h"
#include "TestBackend.h"
#include "TestDatabase.h"

#include "data/calc/CustomCalcBindings.h"
#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "data/modules/CustomTables1.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Session.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "platform/AppState.h"
#include "shared/TtvnDBISAMTable.h"
#include "shared/catalogue/CalculatedFields.h"
#include "shared/catalogue/Catalogue.h"
#include "toolkit/DataSource.h"

#include <QDir>
#include <QTest>

using namespace Engine;

namespace {

QString text(const char *value)
{
    return value ? QString::fromUtf8(value) : QString();
}

// The declaration's events as "Event=Handler" pairs in name order.
QString sortedEvents(const ComponentDecl &decl)
{
    QStringList pairs = text(decl.events).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    pairs.sort();
    return pairs.join(QLatin1Char(';'));
}

QString orderOf(const ComponentDecl &decl)
{
    if (!text(decl.indexFields).isEmpty())
        return QStringLiteral("fields:") + text(decl.indexFields);
    if (!text(decl.index).isEmpty())
        return QStringLiteral("index:") + text(decl.index);
    return QString();
}

QString linkOf(const ComponentDecl &decl)
{
    QStringList parts;
    if (decl.filtered && text(decl.filter).isEmpty())
        parts << QStringLiteral("runtime");
    if (!text(decl.filter).isEmpty())
        parts << QStringLiteral("filter:") + text(decl.filter);
    if (!text(decl.master).isEmpty())
        parts << QStringLiteral("master:") + text(decl.master);
    return parts.join(QLatin1Char(';'));
}

} // namespace

class TestCustomTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void inventory_data();
    void inventory();
    void codeListCursors_data();
    void codeListCursors();
    void lookupsAndQueries();
    void everyHandlerBoundOrPending();
    void createsWithoutOpening();
    void productFolderIsNotTheCommonFolder();
    void missingProductFolderGives28();
    void secondModuleFailureGives28();
    void openTablesNeedsTheOtherModules();
    void dataSources_data();
    void dataSources();
    void failingRoutineNamesTheHandler_data();
    void failingRoutineNamesTheHandler();

private:
    LocationSettings settings(const QString &customDir = QString()) const;
    std::unique_ptr<TCustomTables> newModule(const LocationSettings &location);

    // The raw text of the last error reported (the status panel's).
    QString reported() const { return m_ui->statusTexts.isEmpty() ? QString() : m_ui->statusTexts.last(); }

    std::unique_ptr<TestDatabase> m_data;
    std::unique_ptr<Session> m_common; // the common module's session, which the staff contacts use
    std::unique_ptr<TCommonTables> m_commonModule; // made before the custom module, as at start-up
    std::unique_ptr<ScriptedUiServices> m_ui;
};

// One database for the whole program: the modules only read its structure, and the rows a test
// writes are its own.
void TestCustomTables::initTestCase()
{
    PS_REQUIRE_BACKEND();
    m_data = std::make_unique<TestDatabase>(QStringLiteral("sesSetUp"));
    // Both databases in one folder, as a first start makes them: the product database reads the
    // code lists and the contacts through its own name.
    Database *custom = m_data->addDatabase(QStringLiteral("DBCustom"));
    for (const QString &home : {QStringLiteral("DBCustom"), QStringLiteral("DBCommon")})
        for (const TableDef *table : Catalogue::tablesOf(home))
            custom->ensureTable(*table);
    m_common = m_data->newSession(QStringLiteral("sesDBCommon"));
    m_common->addDatabase(QStringLiteral("DBCommon"), m_data->isPostgres() ? QString() : m_data->folder());
}

void TestCustomTables::cleanupTestCase()
{
    m_common.reset();
    m_data.reset();
}

void TestCustomTables::init()
{
    AppState::instance().reset();
    TovrinCommon::LastError.clear();
    MainWindowServices::values() = MainWindowServices::Values();
    TCustomTables::setSecondModuleFactory({});
    m_ui = std::make_unique<ScriptedUiServices>();
    m_commonModule = std::make_unique<TCommonTables>(TCommonTables::Security{});
}

void TestCustomTables::cleanup()
{
    TCustomTables::setSecondModuleFactory({});
    m_commonModule.reset();
    m_ui.reset();
    AppState::instance().reset();
}

LocationSettings TestCustomTables::settings(const QString &customDir) const
{
    if (m_data->isPostgres() && customDir.isEmpty())
        return HrFixture::serverLocation(*m_data);
    LocationSettings location;
    location.CommonDir = m_data->folder(QStringLiteral("common"));
    location.CustomDir = customDir.isEmpty() ? m_data->folder() : customDir;
    return location;
}

std::unique_ptr<TCustomTables> TestCustomTables::newModule(const LocationSettings &location)
{
    return std::make_unique<TCustomTables>(location);
}

// The datasets of the record kinds as the module's inventory lists them: file, database, order,
// filter or master link, switches, before-open and edit-error handlers and the other events.
void TestCustomTables::inventory_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("audit");
    QTest::addColumn<QString>("beforeOpen");
    QTest::addColumn<QString>("editError");
    QTest::addColumn<QString>("events");
    QTest::newRow("TStaff") << "DBCustom" << "Staff.DAT" << "fields:Code" << "" << "on" << "on" << "OpenTablesBefore" << "MasterEditError" << "AfterCancel=AllAfterCancel;AfterOpen=OpenTablesRely;AfterPost=AllAfterPost;AfterScroll=AllAfterScroll;BeforePost=AllBeforePost;BeforeScroll=AllBeforeScroll;OnCalcFields=TStaffCalcFields;OnNewRecord=TStaffNewRecord";
    QTest::newRow("FStaff") << "DBCustom" << "Staff.DAT" << "index:idx_2" << "" << "on" << "off" << "SplashUpdate" << "DBISAMEditError" << "OnCalcFields=FStaffCalcFields";
    QTest::newRow("TStaffPosition") << "DBCustom" << "PositionStaff.DAT" << "" << "runtime" << "on" << "off" << "SplashUpdate" << "DBISAMEditError" << "OnCalcFields=TStaffPositionCalcFields";
    QTest::newRow("TStaffTerminate") << "DBCustom" << "StaffTerminated.DAT" << "" << "" << "on" << "off" << "SplashUpdate" << "DBISAMEditError" << "";
    QTest::newRow("FStaffProcess") << "DBCustom" << "Staff.DAT" << "" << "" << "on" << "off" << "SplashUpdate" << "DBISAMEditError" << "";
    QTest::newRow("FContactStaff") << "DBCommon" << "Contact.DAT" << "" << "filter:Type = 'HRStaff'" << "on" << "off" << "OpenTablesBefore" << "DBISAMEditError" << "AfterOpen=OpenTablesRely;BeforePost=ContacfBeforePost;OnCalcFields=FContactStaffCalcFields";
    QTest::newRow("FContactStaffLookup") << "DBCommon" << "Contact.DAT" << "index:idx_Contact_Surname" << "filter:Type = 'HRStaff'" << "on" << "off" << "SplashUpdate" << "DBISAMEditError" << "BeforePost=ContacfBeforePost;OnCalcFields=FContactStaffLookupCalcFields";
    QTest::newRow("FContactStaffLookup2") << "DBCommon" << "Contact.DAT" << "index:idx_Contact_Surname" << "filter:Type = 'HRStaff'" << "on" << "off" << "SplashUpdate" << "DBISAMEditError" << "BeforePost=ContacfBeforePost;OnCalcFields=FContactStaffLookupCalcFields";
    QTest::newRow("TStaffPassport") << "DBCustom" << "Passport.DAT" << "" << "master:TStaff:Code:Code" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "AfterDelete=spinDeleteRecord;AfterPost=TStaffMultiAfterPost;BeforePost=TStaffMultiBeforePost;OnNewRecord=spinNewRecord;OnPostError=TStaffMultiPostError";
    QTest::newRow("TStaffEmergency") << "DBCustom" << "Emergency.DAT" << "" << "" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "";
    QTest::newRow("TStaffEmergency2") << "DBCustom" << "Emergency.DAT" << "" << "" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "";
    QTest::newRow("TStaffEmergencyCon") << "DBCustom" << "EmergencyConsideration.DAT" << "" << "" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "AfterPost=TStaffEmergencyConAfterPost;OnCalcFields=TStaffEmergencyConCalcFields";
    QTest::newRow("TStaffEmergencyCon2") << "DBCustom" << "EmergencyConsideration.DAT" << "" << "" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "AfterPost=TStaffEmergencyConAfterPost";
    QTest::newRow("TStaffEmergencyCon3") << "DBCustom" << "EmergencyConsideration.DAT" << "" << "" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "AfterPost=TStaffEmergencyConAfterPost";
    QTest::newRow("TStaffEducation") << "DBCustom" << "Education.DAT" << "" << "runtime" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "BeforePost=AllBeforePost;OnCalcFields=TStaffEducationCalcFields;OnNewRecord=TStaffEducationNewRecord";
    QTest::newRow("TStaffEmployment") << "DBCustom" << "Employment.DAT" << "" << "runtime" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "AfterDelete=TStaffEmploymentAfterDelete;AfterOpen=OpenTablesRely;AfterPost=EmploymentAfterPost;BeforeDelete=TStaffEmploymentBeforeDelete;BeforeEdit=TStaffEmploymentBeforeEdit;BeforePost=EmploymentBeforePost;OnCalcFields=TStaffEmploymentCalcFields;OnNewRecord=TStaffEmploymentNewRecord";
    QTest::newRow("TStaffPerformance") << "DBCustom" << "Performance.DAT" << "" << "runtime" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "BeforePost=AllSubBeforePost;OnCalcFields=TStaffPerformanceCalcFields;OnNewRecord=TStaffPerformanceNewRecord";
    QTest::newRow("TStaffMembership") << "DBCustom" << "Membership.DAT" << "" << "runtime" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "AfterOpen=TStaffMembershipAfterOpen;BeforePost=AllSubBeforePost;OnCalcFields=TStaffMembershipCalcFields;OnNewRecord=TStaffMembershipNewRecord";
    QTest::newRow("TStaffSkill") << "DBCustom" << "Skill.DAT" << "fields:STAFFCODE;CODE" << "runtime" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "AfterOpen=TStaffSkillAfterOpen;BeforePost=AllSubBeforePost;OnCalcFields=TStaffSkillCalcFields;OnNewRecord=TStaffSkillNewRecord";
    QTest::newRow("TStaffIssue") << "DBCustom" << "Issue.DAT" << "" << "runtime" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "BeforePost=AllSubBeforePost;OnCalcFields=TStaffIssueCalcFields;OnNewRecord=TStaffIssueNewRecord";
    QTest::newRow("TStaffRemuneration") << "DBCustom" << "Remuneration.DAT" << "fields:StaffCode;Code" << "runtime" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "AfterDelete=TStaffRemunerationAfterDelete;AfterOpen=OpenTablesRely;BeforeDelete=TStaffRemunerationBeforeDelete;BeforePost=AllSubBeforePost;OnCalcFields=TStaffRemunerationCalcFields;OnNewRecord=TStaffRemunerationNewRecord";
    QTest::newRow("TLocation") << "DBCustom" << "Location.DAT" << "index:IDXPARENT_CODE" << "" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "AfterCancel=AllAfterScroll;AfterOpen=OpenTablesRely;AfterPost=TLocationAfterPost;AfterScroll=AllAfterScroll;BeforePost=TLocationBeforePost;BeforeScroll=AllBeforeScroll;OnCalcFields=TLocationCalcFields;OnNewRecord=AllNewRecord";
    QTest::newRow("TPosition") << "DBCustom" << "Position.DAT" << "index:IDXPARENT_CODE" << "" << "on" << "off" << "OpenTablesBefore" << "MasterEditError" << "AfterOpen=OpenTablesRely;AfterPost=TPositionAfterPost;AfterScroll=AllAfterScroll;BeforePost=TPositionBeforePost;BeforeScroll=AllBeforeScroll;OnCalcFields=TPositionCalcFields;OnNewRecord=TPositionNewRecord";
    QTest::newRow("FPosition") << "DBCustom" << "Position.DAT" << "index:idxPosition_Description" << "runtime" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "AfterPost=TPositionAfterPost;BeforePost=FPositionBeforePost;OnCalcFields=TPositionCalcFields";
    QTest::newRow("TPositionStaff") << "DBCustom" << "PositionStaff.DAT" << "" << "runtime" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "AfterCancel=AllAfterCancel;BeforeDelete=TPositionStaffBeforeDelete;OnCalcFields=TPositionStaffCalcFields";
    QTest::newRow("TPositionSkill") << "DBCustom" << "PositionSkill.DAT" << "" << "runtime" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "BeforeDelete=TPositionSkillBeforeDelete;BeforePost=AllSubBeforePost;OnCalcFields=TPositionSkillCalcFields;OnNewRecord=TPositionSkillNewRecord";
    QTest::newRow("TPositionSuccessor") << "DBCustom" << "PositionSuccessor.DAT" << "" << "runtime" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "BeforePost=AllSubBeforePost;OnCalcFields=TPositionSuccessorCalcFields";
    QTest::newRow("FSuccessorRequired") << "DBCustom" << "PositionSkill.DAT" << "" << "runtime" << "off" << "off" << "SplashUpdate" << "MasterEditError" << "OnCalcFields=FSuccessorRequiredCalcFields";
    QTest::newRow("FLocationLookup") << "DBCustom" << "Location.DAT" << "index:idxLocation_Name" << "" << "on" << "off" << "SplashUpdate" << "DBISAMEditError" << "OnCalcFields=TLocationCalcFields";
    QTest::newRow("FPositionLookup") << "DBCustom" << "Position.DAT" << "index:idxPosition_Description" << "" << "on" << "off" << "SplashUpdate" << "DBISAMEditError" << "OnCalcFields=FPositionLookupCalcFields";
    QTest::newRow("FStaffRemunerationCalc") << "DBCustom" << "Remuneration.DAT" << "" << "runtime" << "on" << "off" << "SplashUpdate" << "DBISAMEditError" << "";
    QTest::newRow("FStaffEmploymentLookup") << "DBCustom" << "Employment.DAT" << "" << "" << "on" << "off" << "SplashUpdate" << "DBISAMEditError" << "OnCalcFields=TStaffEmploymentCalcFields";
    QTest::newRow("TStaffChildren") << "DBCustom" << "Children.DAT" << "" << "master:TStaff:Code:Code" << "on" << "off" << "" << "MasterEditError" << "AfterDelete=spinDeleteRecord;AfterPost=TStaffMultiAfterPost;BeforePost=TStaffMultiBeforePost;OnCalcFields=TStaffChildrenCalcFields;OnNewRecord=spinNewRecord;OnPostError=TStaffMultiPostError";
    QTest::newRow("TStaffVisa") << "DBCustom" << "Visa.DAT" << "" << "master:TStaff:Code:Code" << "on" << "off" << "" << "MasterEditError" << "AfterDelete=spinDeleteRecord;AfterPost=TStaffMultiAfterPost;BeforePost=TStaffMultiBeforePost;OnNewRecord=spinNewRecord;OnPostError=TStaffMultiPostError";
    QTest::newRow("TStaffCitizenship") << "DBCustom" << "Citizenship.DAT" << "" << "master:TStaff:Code:Code" << "on" << "off" << "" << "MasterEditError" << "AfterDelete=spinDeleteRecord;AfterPost=TStaffMultiAfterPost;BeforePost=TStaffMultiBeforePost;OnNewRecord=spinNewRecord;OnPostError=TStaffMultiPostError";
    QTest::newRow("TMedical") << "DBCustom" << "Medical.DAT" << "" << "filter:Indicator = 'A';master:TStaff:Code:Code" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "AfterDelete=spinDeleteRecord;AfterInsert=TMedicalAfterInsert;AfterPost=TStaffMultiAfterPost;BeforePost=TStaffMultiBeforePost;OnCalcFields=TMedicalCalcFields;OnNewRecord=spinNewRecord;OnPostError=TStaffMultiPostError";
    QTest::newRow("TMedical2") << "DBCustom" << "Medical.DAT" << "" << "filter:Indicator = 'L';master:TStaff:Code:Code" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "AfterDelete=spinDeleteRecord;AfterInsert=TMedicalAfterInsert;AfterPost=TStaffMultiAfterPost;BeforePost=TStaffMultiBeforePost;OnCalcFields=TMedicalCalcFields;OnNewRecord=spinNewRecord;OnPostError=TStaffMultiPostError";
    QTest::newRow("TMedical3") << "DBCustom" << "Medical.DAT" << "" << "filter:Indicator = 'D';master:TStaff:Code:Code" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "AfterDelete=spinDeleteRecord;AfterInsert=TMedicalAfterInsert;AfterPost=TStaffMultiAfterPost;BeforePost=TStaffMultiBeforePost;OnCalcFields=TMedicalCalcFields;OnNewRecord=spinNewRecord;OnPostError=TStaffMultiPostError";
    QTest::newRow("TInoculation") << "DBCustom" << "Inoculation.DAT" << "" << "master:TStaff:Code:Code" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "AfterDelete=spinDeleteRecord;AfterInsert=TInoculationAfterInsert;AfterPost=TStaffMultiAfterPost;BeforePost=TStaffMultiBeforePost;OnNewRecord=spinNewRecord;OnPostError=TStaffMultiPostError";
    QTest::newRow("TMedicalHistory") << "DBCustom" << "MedicalHistory.DAT" << "" << "runtime" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "BeforeDelete=AllSubBeforeDelete;BeforePost=AllSubBeforePost;OnCalcFields=TMedicalHistoryCalcFields;OnNewRecord=TMedicalHistoryNewRecord";
    QTest::newRow("THazard") << "DBCustom" << "Hazard.DAT" << "fields:Code" << "" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "AfterOpen=OpenTablesRely;AfterScroll=AllAfterScroll;BeforePost=AllBeforePost;BeforeScroll=AllBeforeScroll;OnCalcFields=THazardCalcFields;OnNewRecord=THazardNewRecord";
    QTest::newRow("THazardAction") << "DBCustom" << "HazardAction.DAT" << "" << "runtime" << "on" << "off" << "OpenTablesBefore" << "MasterEditError" << "BeforePost=AllSubBeforePost;OnCalcFields=THazardActionCalcFields;OnNewRecord=THazardActionNewRecord";
    QTest::newRow("TEquipment") << "DBCustom" << "Equipment.DAT" << "fields:Code" << "" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "AfterOpen=OpenTablesRely;AfterScroll=AllAfterScroll;BeforePost=AllBeforePost;BeforeScroll=AllBeforeScroll;OnCalcFields=TEquipmentCalcFields;OnNewRecord=TEquipmentNewRecord";
    QTest::newRow("TEquipmentHistory") << "DBCustom" << "EquipmentHistory.DAT" << "" << "runtime" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "BeforePost=AllSubBeforePost;OnCalcFields=TEquipmentHistoryCalcFields";
    QTest::newRow("TArea") << "DBCustom" << "Area.DAT" << "index:idxParentCode" << "" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "AfterOpen=OpenTablesRely;AfterScroll=AllAfterScroll;BeforePost=AllBeforePost;BeforeScroll=AllBeforeScroll;OnCalcFields=TAreaCalcFields;OnNewRecord=AllNewRecord";
    QTest::newRow("TAreaContact") << "DBCustom" << "AreaContact.DAT" << "" << "runtime" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "AfterPost=TAreaContactAfterPost;OnCalcFields=TAreaContactCalcFields";
    QTest::newRow("TAreaGuideline") << "DBCustom" << "AreaGuideline.DAT" << "" << "runtime" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "AfterScroll=AllSubAfterScroll;BeforeDelete=AllSubBeforeDelete;BeforePost=AllSubBeforePost;OnCalcFields=TAreaGuidelineCalcFields;OnNewRecord=TAreaGuidelineNewRecord";
    QTest::newRow("TCommittee") << "DBCustom" << "Committee.DAT" << "index:idxParentCode" << "" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "AfterOpen=OpenTablesRely;AfterScroll=AllAfterScroll;BeforePost=AllBeforePost;BeforeScroll=AllBeforeScroll;OnCalcFields=TCommitteeCalcFields;OnNewRecord=AllNewRecord";
    QTest::newRow("TCommitteePosition") << "DBCustom" << "CommitteePosition.DAT" << "" << "runtime" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "OnCalcFields=TCommitteePositionCalcFields;OnNewRecord=TCommitteePositionNewRecord";
    QTest::newRow("TCommitteeMeeting") << "DBCustom" << "CommitteeMeeting.DAT" << "" << "runtime" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "AfterScroll=AllSubAfterScroll;BeforePost=AllSubBeforePost;OnCalcFields=TCommitteeMeetingCalcFields;OnNewRecord=TCommitteeMeetingNewRecord";
    QTest::newRow("TCommitteeAudit") << "DBCustom" << "CommitteeAudit.DAT" << "" << "runtime" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "BeforePost=AllSubBeforePost;OnCalcFields=TCommitteeAuditCalcFields;OnNewRecord=TCommitteeAuditNewRecord";
    QTest::newRow("TCommitteeIssue") << "DBCustom" << "CommitteeIssue.DAT" << "" << "runtime" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "BeforePost=AllSubBeforePost;OnCalcFields=TCommitteeIssueCalcFields;OnNewRecord=TCommitteeIssueNewRecord";
    QTest::newRow("TIncident") << "DBCustom" << "Incident.DAT" << "fields:Code" << "" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "AfterOpen=OpenTablesRely;AfterScroll=AllAfterScroll;BeforePost=AllBeforePost;BeforeScroll=AllBeforeScroll;OnCalcFields=TIncidentCalcFields;OnNewRecord=TIncidentNewRecord";
    QTest::newRow("TIncidentAction") << "DBCustom" << "IncidentAction.DAT" << "" << "runtime" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "BeforeDelete=AllSubBeforeDelete;BeforePost=AllSubBeforePost;OnCalcFields=TIncidentActionCalcFields;OnNewRecord=TIncidentActionNewRecord";
    QTest::newRow("TIncidentCompensation") << "DBCustom" << "IncidentCompensation.DAT" << "" << "runtime" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "AfterScroll=AllSubAfterScroll;BeforeDelete=AllSubBeforeDelete;BeforePost=AllSubBeforePost;OnCalcFields=TIncidentCompensationCalcFields;OnNewRecord=TIncidentCompensationNewRecord";
    QTest::newRow("TIncidentEmployee") << "DBCustom" << "IncidentEmployee.DAT" << "" << "runtime" << "on" << "off" << "OpenTablesBefore" << "MasterEditError" << "AfterDelete=TIncidentEmployeeAfterDelete;AfterOpen=OpenTablesRely;AfterPost=TIncidentEmployeeAfterPost;AfterScroll=TIncidentEmployeeAfterScroll;BeforePost=AllSubBeforePost;BeforeScroll=TIncidentEmployeeBeforeScroll;OnCalcFields=TIncidentEmployeeCalcFields";
    QTest::newRow("FAreaLookup") << "DBCustom" << "Area.DAT" << "index:idxName" << "" << "on" << "off" << "FAreaLookupBeforeOpen" << "DBISAMEditError" << "OnCalcFields=TAreaCalcFields";
    QTest::newRow("FCommitteeLookup") << "DBCustom" << "Committee.DAT" << "index:idxName" << "" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "OnCalcFields=TCommitteeCalcFields";
    QTest::newRow("FIncidentEmployeeLookup") << "DBCustom" << "IncidentEmployee.DAT" << "" << "" << "on" << "off" << "SplashUpdate" << "DBISAMEditError" << "OnCalcFields=TIncidentEmployeeCalcFields";
    QTest::newRow("FIncidentBodyParts") << "Memory" << "BodyParts.DAT" << "" << "" << "n/a" << "n/a" << "FIncidentBodyPartsBeforeOpen" << "MasterEditError" << "AfterDelete=spinDeleteRecord;AfterPost=FIncidentBodyPartsAfterPost;OnNewRecord=spinNewRecord";
    QTest::newRow("TAreaContact2") << "DBCustom" << "AreaContact.DAT" << "" << "runtime" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "AfterPost=TAreaContactAfterPost;OnCalcFields=TAreaContactCalcFields";
    QTest::newRow("FHazardLookup") << "DBCustom" << "Hazard.DAT" << "" << "" << "on" << "off" << "SplashUpdate" << "DBISAMEditError" << "OnCalcFields=THazardCalcFields";
    QTest::newRow("FEquipmentLookup") << "DBCustom" << "Equipment.DAT" << "fields:Description" << "" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "OnCalcFields=TEquipmentCalcFields";
    QTest::newRow("FIncidentLookup") << "DBCustom" << "Incident.DAT" << "" << "" << "on" << "off" << "SplashUpdate" << "DBISAMEditError" << "OnCalcFields=TIncidentCalcFields";
    QTest::newRow("TIncidentHazard") << "DBCustom" << "Incident.DAT" << "" << "runtime" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "AfterScroll=AllSubAfterScroll;OnCalcFields=TIncidentCalcFields";
    QTest::newRow("TLocationPolicy") << "DBCustom" << "LocationPolicy.DAT" << "" << "runtime" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "AfterScroll=AllSubAfterScroll;BeforeDelete=AllSubBeforeDelete;BeforePost=AllSubBeforePost;OnCalcFields=TLocationPolicyCalcFields;OnNewRecord=TLocationPolicyNewRecord";
    QTest::newRow("TPrescription") << "DBCustom" << "Prescription.DAT" << "index:StaffCode" << "master:TStaff:Code:StaffCode" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "BeforePost=AllSubBeforePost;BeforeScroll=AllBeforeScroll;OnCalcFields=TPrescriptionCalcFields;OnNewRecord=AllNewRecord";
    QTest::newRow("TStaffLeaveAccrual") << "DBCustom" << "LeaveAccrual.DAT" << "" << "runtime" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "BeforeDelete=AllSubBeforeDelete;BeforePost=AllSubBeforePost;OnCalcFields=TStaffLeaveAccrualCalcFields";
    QTest::newRow("TStaffLeave") << "DBCustom" << "Leave.DAT" << "" << "runtime" << "on" << "off" << "OpenTablesBefore" << "MasterEditError" << "AfterScroll=AllSubAfterScroll;BeforeDelete=AllSubBeforeDelete;BeforePost=AllSubBeforePost;OnCalcFields=TStaffLeaveCalcFields;OnNewRecord=TStaffLeaveNewRecord";
    QTest::newRow("FStaffLeaveExportTemp") << "DBCustom" << "LeaveExport.DAT" << "" << "runtime" << "on" << "on" << "" << "" << "";
    QTest::newRow("TAreaTimesheet") << "DBCustom" << "AreaTimesheet.DAT" << "" << "runtime" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "BeforePost=AllSubBeforePost;OnCalcFields=TAreaTimesheetCalcFields";
    QTest::newRow("FAreaTimesheetWork") << "DBCustom" << "AreaTimesheet.DAT" << "" << "runtime" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "";
    QTest::newRow("TPositionEducation") << "DBCustom" << "PositionEducation.DAT" << "" << "runtime" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "BeforePost=AllSubBeforePost;OnCalcFields=TPositionEducationCalcFields;OnNewRecord=TPositionEducationNewRecord";
    QTest::newRow("TIncidentRTW") << "DBCustom" << "IncidentRTW.DAT" << "" << "runtime" << "on" << "off" << "SplashUpdate" << "MasterEditError" << "BeforePost=AllSubBeforePost;OnCalcFields=TIncidentRTWCalcFields";
}

void TestCustomTables::inventory()
{
    QFETCH(QString, database);
    QFETCH(QString, file);
    QFETCH(QString, order);
    QFETCH(QString, link);
    QFETCH(QString, email);
    QFETCH(QString, audit);
    QFETCH(QString, beforeOpen);
    QFETCH(QString, editError);
    QFETCH(QString, events);

    auto module = newModule(settings());
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    DataSet *component = module->component(name);
    QVERIFY(component);
    const ComponentDecl *decl = module->declarationOf(component);
    QVERIFY(decl);
    auto *table = dynamic_cast<Table *>(component);
    QVERIFY(table);
    QCOMPARE(table->databaseName(), database);
    QCOMPARE(table->sessionName(), database == QLatin1String("DBCommon") ? QStringLiteral("sesDBCommon")
                                                                          : QStringLiteral("sesDBCustom"));
    QCOMPARE(table->tableName(), file);
    QCOMPARE(orderOf(*decl), order);
    QCOMPARE(linkOf(*decl), link);
    QCOMPARE(component->isFiltered(), !link.isEmpty() && !link.startsWith(QLatin1String("master:")));
    auto *classTable = dynamic_cast<TtvnDBISAMTable *>(component);
    if (email == QLatin1String("n/a")) {
        QVERIFY2(!classTable, "a plain table without the table class's hooks");
    } else {
        QVERIFY(classTable);
        QCOMPARE(classTable->Email ? QStringLiteral("on") : QStringLiteral("off"), email);
        QCOMPARE(classTable->Audit ? QStringLiteral("on") : QStringLiteral("off"), audit);
    }
    QCOMPARE(text(decl->beforeOpen), beforeOpen);
    QCOMPARE(text(decl->editError), editError);
    QCOMPARE(sortedEvents(*decl), events);

    // What the declaration names exists in the catalogue's table.
    if (database == QLatin1String("Memory"))
        return;
    const TableDef *stored = Catalogue::findTable(file);
    QVERIFY2(stored, qPrintable(file));
    if (order.startsWith(QLatin1String("index:")))
        QVERIFY2(stored->index(order.mid(6)), qPrintable(order));
    if (order.startsWith(QLatin1String("fields:")))
        for (const QString &field : order.mid(7).split(QLatin1Char(';')))
            QVERIFY2(stored->column(field), qPrintable(field));
    if (!text(decl->master).isEmpty())
        QVERIFY(stored->column(text(decl->master).section(QLatin1Char(':'), 2)));
}

void TestCustomTables::codeListCursors_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("beforeOpen");
    QTest::addColumn<QString>("editError");
    QTest::addColumn<QString>("events");
    QTest::newRow("QEmployType") << 323 << "DBCommon" << "idx_TableCodeLongDesc" << "on" << "SplashUpdate" << "" << "";
    QTest::newRow("QResidency") << 327 << "DBCommon" << "idx_TableCodeLongDesc" << "on" << "SplashUpdate" << "" << "";
    QTest::newRow("QBloodType") << 341 << "DBCommon" << "idx_TableCodeLongDesc" << "on" << "SplashUpdate" << "" << "";
    QTest::newRow("QConsider") << 342 << "DBCommon" << "idx_TableCodeLongDesc" << "on" << "SplashUpdate" << "" << "";
    QTest::newRow("QCourseDur1") << 352 << "DBCustom" << "idx_TableCodeLongDesc" << "on" << "SplashUpdate" << "" << "";
    QTest::newRow("QCourseSub") << 351 << "DBCommon" << "idx_TableCodeLongDesc" << "on" << "SplashUpdate" << "" << "";
    QTest::newRow("QTermReason") << 361 << "DBCommon" << "idx_TableCodeLongDesc" << "on" << "SplashUpdate" << "" << "";
    QTest::newRow("QAchieveLev") << 353 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QJobFamily") << 362 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QPerfType") << 371 << "DBCommon" << "idx_TableCodeLongDesc" << "on" << "SplashUpdate" << "" << "";
    QTest::newRow("QSkillType") << 391 << "DBCommon" << "idx_TableCodeLongDesc" << "on" << "SplashUpdate" << "" << "OnNewRecord=QSkillTypeNewRecord";
    QTest::newRow("QMembType") << 381 << "DBCommon" << "idx_TableCodeLongDesc" << "on" << "SplashUpdate" << "" << "";
    QTest::newRow("QGenItem") << 401 << "DBCommon" << "idx_TableCodeLongDesc" << "on" << "" << "" << "";
    QTest::newRow("QClothItem") << 411 << "DBCommon" << "idx_TableCodeLongDesc" << "on" << "" << "" << "";
    QTest::newRow("QRemComp") << 421 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "" << "" << "";
    QTest::newRow("QContType") << 343 << "DBCommon" << "idx_TableCodeLongDesc" << "on" << "" << "" << "";
    QTest::newRow("QAchieveMet") << 392 << "DBCommon" << "idx_TableCodeLongDesc" << "on" << "" << "" << "";
    QTest::newRow("QRole") << 521 << "DBCommon" << "idx_TableCodeLongDesc" << "on" << "" << "" << "";
    QTest::newRow("QCourseCat") << 354 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "" << "" << "";
    QTest::newRow("QSkillCat") << 393 << "DBCommon" << "idx_TableCodeLongDesc" << "on" << "" << "" << "";
    QTest::newRow("QClass") << 325 << "DBCommon" << "idx_TableCodeLongDesc" << "on" << "SplashUpdate" << "" << "";
    QTest::newRow("QRemInd") << 423 << "DBCommon" << "idx_TableCodeLongDesc" << "on" << "" << "" << "";
    QTest::newRow("QRemReason") << 425 << "DBCommon" << "idx_TableCodeLongDesc" << "on" << "" << "" << "";
    QTest::newRow("QAllergy") << 344 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QAilment") << 345 << "DBCommon" << "idx_TableCodeLongDesc" << "on" << "SplashUpdate" << "" << "";
    QTest::newRow("QInoculatn") << 346 << "DBCommon" << "idx_TableCodeLongDesc" << "on" << "SplashUpdate" << "" << "";
    QTest::newRow("QDisability") << 347 << "DBCommon" << "idx_TableCodeLongDesc" << "on" << "SplashUpdate" << "" << "";
    QTest::newRow("QMedAction") << 348 << "DBCommon" << "idx_TableCodeLongDesc" << "on" << "SplashUpdate" << "" << "";
    QTest::newRow("QHzdCat") << 850 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QHzdAction") << 851 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QIncBody") << 856 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QIncAction") << 857 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QIncReason") << 858 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QIncComp") << 859 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QEqpCat") << 865 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QEqpAction") << 866 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QComPos") << 870 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QComRole") << 871 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QComMeet") << 872 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QComAudit") << 873 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QComIssue") << 874 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QAreContact") << 880 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QAreGuide") << 881 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QAreTarget") << 882 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QEqpWarrant") << 867 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QComPrior") << 875 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QHzdCat2") << 852 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QHzdCat3") << 853 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QHzdActCat") << 854 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QLocPolicy") << 456 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QIncActCat") << 864 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QEqpHistCat") << 868 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QAreGdCat") << 883 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QComAudCat") << 876 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QComIssCat") << 877 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QComIssCat2") << 878 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QMedCat") << 349 << "DBCommon" << "idx_TableCodeLongDesc" << "on" << "SplashUpdate" << "" << "";
    QTest::newRow("QPolicyCat") << 457 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QPolicyTarget") << 458 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QHzdPriority") << 849 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QHzdRisk") << 890 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QMedicationType") << 331 << "DBCustom" << "idx_TableCodeLongDesc" << "on" << "SplashUpdate" << "" << "";
    QTest::newRow("QDosageType") << 335 << "DBCustom" << "" << "on" << "SplashUpdate" << "" << "";
    QTest::newRow("QDosageMethod") << 333 << "DBCustom" << "" << "on" << "SplashUpdate" << "" << "";
    QTest::newRow("QFrequencyType") << 334 << "DBCustom" << "" << "on" << "SplashUpdate" << "" << "OnNewRecord=QFrequencyTypeNewRecord";
    QTest::newRow("FMedication") << 331 << "DBCustom" << "" << "on" << "SplashUpdate" << "MasterEditError" << "OnCalcFields=FMedicationCalcFields";
    QTest::newRow("QAccrualType") << 365 << "DBCommon" << "idx_TableCodeLongDesc" << "on" << "SplashUpdate" << "" << "BeforePost=QAccrualTypeBeforePost;OnNewRecord=QAccrualTypeNewRecord";
    QTest::newRow("QLeaveCategory") << 366 << "DBCommon" << "idx_TableCodeLongDesc" << "on" << "SplashUpdate" << "" << "";
    QTest::newRow("QLeaveReason") << 367 << "DBCommon" << "idx_TableCodeLongDesc" << "on" << "SplashUpdate" << "" << "";
    QTest::newRow("QRemAwards") << 426 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "" << "" << "";
    QTest::newRow("QCourseDur") << 352 << "DBCommon" << "idx_TableCodeLongDesc" << "on" << "SplashUpdate" << "" << "OnNewRecord=QCourseDurNewRecord";
    QTest::newRow("QVisa") << 321 << "DBCommon" << "idx_TableCodeLongDesc" << "on" << "SplashUpdate" << "" << "";
    QTest::newRow("QPassport") << 322 << "DBCommon" << "idx_TableCodeLongDesc" << "on" << "SplashUpdate" << "" << "";
    QTest::newRow("QASCO") << 233 << "DBCommon" << "idx_TableCodeLongDesc" << "on" << "SplashUpdate" << "" << "";
    QTest::newRow("QGender") << 35 << "DBCommon" << "idx_TableCodeLongDesc" << "on" << "" << "" << "";
    QTest::newRow("QHzdCat4") << 891 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QIncProportionWorked") << 896 << "DBCommon" << "idx_TableCodeLongDesc" << "off" << "SplashUpdate" << "" << "";
    QTest::newRow("QEdRequestReason") << 898 << "DBCustom" << "idx_TableCodeLongDesc" << "on" << "SplashUpdate" << "" << "";
    QTest::newRow("QEdApprovedReason") << 899 << "DBCustom" << "idx_TableCodeLongDesc" << "on" << "SplashUpdate" << "" << "";
    QTest::newRow("QSkillType2") << 394 << "DBCommon" << "idx_TableCodeLongDesc" << "on" << "" << "" << "";
}

void TestCustomTables::codeListCursors()
{
    QFETCH(int, list);
    QFETCH(QString, database);
    QFETCH(QString, index);
    QFETCH(QString, email);
    QFETCH(QString, beforeOpen);
    QFETCH(QString, editError);
    QFETCH(QString, events);

    auto module = newModule(settings());
    TtvnDBISAMTable &cursor = module->table(QString::fromLatin1(QTest::currentDataTag()));
    const ComponentDecl *decl = module->declarationOf(&cursor);
    QCOMPARE(cursor.tableName(), QStringLiteral("TableCode.DAT"));
    QCOMPARE(cursor.tag(), list);
    QCOMPARE(cursor.filter(), QStringLiteral("ParentCode = %1").arg(list));
    QVERIFY(cursor.isFiltered());
    QCOMPARE(cursor.databaseName(), database);
    QCOMPARE(cursor.sessionName(), database == QLatin1String("DBCommon") ? QStringLiteral("sesDBCommon")
                                                                          : QStringLiteral("sesDBCustom"));
    QCOMPARE(cursor.indexName(), index);
    QCOMPARE(cursor.Email ? QStringLiteral("on") : QStringLiteral("off"), email);
    QVERIFY(!cursor.Audit);
    QCOMPARE(text(decl->beforeOpen), beforeOpen);
    QCOMPARE(text(decl->editError), editError);
    QCOMPARE(sortedEvents(*decl), events);
}

void TestCustomTables::lookupsAndQueries()
{
    auto module = newModule(settings());
    TtvnDBISAMTable &asco = module->table(QStringLiteral("QAsco_"));
    QCOMPARE(asco.tableName(), QStringLiteral("ASCO.DAT"));
    QCOMPARE(asco.databaseName(), QStringLiteral("DBCustom"));
    QCOMPARE(asco.indexName(), QStringLiteral("idxParent"));
    QCOMPARE(asco.filter(), QStringLiteral("Type = 5"));
    QVERIFY(asco.isFiltered());
    QVERIFY(!asco.Email);
    QCOMPARE(sortedEvents(*module->declarationOf(&asco)), QStringLiteral("OnCalcFields=QAsco_CalcFields"));
    for (const char *name : {"QReviewedBy", "QPrescribedBy", "QSignedBy"}) {
        TtvnDBISAMTable &people = module->table(QLatin1String(name));
        QCOMPARE(people.tableName(), QStringLiteral("contact.DAT"));
        QCOMPARE(people.databaseName(), QStringLiteral("DBCustom"));
        QVERIFY2(people.isFiltered() && people.filter().isEmpty(), name);
    }
    const QStringList queries = {"qWork", "qryAddressImport", "qryPhoneImport", "qryAccrualLeave", "qryDurationTypes",
                                 "qryInoculation", "qryMembership", "qryEducation", "qryEmpSkills"};
    for (const QString &name : queries) {
        DataSet *query = module->component(name);
        QVERIFY2(query && module->declarationOf(query)->kind == ComponentDecl::Query, qPrintable(name));
        QCOMPARE(module->databaseOf(query), QStringLiteral("DBCustom"));
    }
    // 157 datasets of the table class, one plain memory table, the queries.
    int classTables = 0;
    for (DataSet *component : module->components())
        classTables += dynamic_cast<TtvnDBISAMTable *>(component) ? 1 : 0;
    QCOMPARE(classTables, 157);
    QCOMPARE(int(module->components().size()), 157 + 1 + int(queries.size()));
}

void TestCustomTables::everyHandlerBoundOrPending()
{
    auto module = newModule(settings());
    QCOMPARE(module->unboundHandlers(), QStringList());
    const QStringList declared = module->declaredHandlers();
    for (const char *name : {"OpenTablesBefore", "OpenTablesRely", "AllOnDataChange", "SPrescriptionDataChange",
                             "TStaffCalcFields", "QAsco_CalcFields", "MasterEditError", "DBISAMEditError"})
        QVERIFY2(declared.contains(QLatin1String(name)), name);
}

void TestCustomTables::createsWithoutOpening()
{
    AppState::instance().fieldChangeRunning = true;
    auto module = newModule(settings());
    module->marks().edits.sync.lastStaff = 1001;
    QVERIFY(module->create());
    QVERIFY(!AppState::instance().databaseError);
    QCOMPARE(reported(), QString());
    QCOMPARE(TCustomTables::instance(), module.get());
    QVERIFY(!AppState::instance().fieldChangeRunning);
    QCOMPARE(module->marks().edits.sync.lastStaff, 0);
    QCOMPARE(MainWindowServices::values().NewContactType, QStringLiteral("HROther"));
    QVERIFY(dynamic_cast<TCustomTables1 *>(module->secondModule()));
    QCOMPARE(module->secondModule()->unboundHandlers(), QStringList());
    for (const DataModule *each : {static_cast<DataModule *>(module.get()), module->secondModule()})
        for (DataSet *component : each->components())
            QVERIFY2(!component->isActive(), qPrintable(each->name() + QLatin1Char('.') + component->name()));

    // Every table gets its stored fields and its '@' fields, except the cursors that take their
    // master's when it opens.
    for (DataSet *component : module->components()) {
        auto *table = dynamic_cast<TtvnDBISAMTable *>(component);
        if (!table)
            continue;
        if (TCustomTables::fieldsFromMaster().contains(table->name())) {
            QVERIFY2(table->fieldCount() == 0, qPrintable(table->name()));
            continue;
        }
        if (Engine::tableBaseName(table->tableName()) == QLatin1String("LeaveExport"))
            continue;
        QVERIFY2(table->fieldCount() > 0, qPrintable(table->name()));
        for (const Catalogue::CalculatedField *field : Catalogue::calculatedFieldsOf(table->tableName())) {
            Field *made = table->findField(QLatin1String(field->name));
            QVERIFY2(made && made->isCalculated(), qPrintable(table->name() + QLatin1Char('.') + field->name));
        }
    }
    QCOMPARE(module->table(QStringLiteral("TStaff")).fieldByName(QStringLiteral("@PeriodOfService"))->displayLabel(),
             QStringLiteral("Period of Service"));
    QVERIFY(module->table(QStringLiteral("QAsco_")).findField(QStringLiteral("@AscoCombined")));

    module.reset();
    QCOMPARE(TCustomTables::instance(), nullptr);
}

void TestCustomTables::productFolderIsNotTheCommonFolder()
{
    auto module = newModule(settings());
    QVERIFY(module->create());
    Database *custom = module->database();
    QVERIFY(custom && custom->isOpen());
    if (m_data->isPostgres()) {
        QCOMPARE(module->session()->mode(), Session::Mode::Remote);
        QCOMPARE(module->session()->serverSettings().database, m_data->serverSettings().database);
        return;
    }
    QCOMPARE(QDir::cleanPath(custom->directory()), QDir::cleanPath(m_data->folder()));
    QVERIFY(QDir::cleanPath(custom->directory()) != QDir::cleanPath(m_data->folder(QStringLiteral("common"))));
    QVERIFY(module->session()->privateDir().endsWith(QLatin1Char('/')));
}

void TestCustomTables::missingProductFolderGives28()
{
    auto module = newModule(settings(m_data->folder() + QStringLiteral("/missing/deeper")));
    QVERIFY(!module->create());
    QVERIFY(AppState::instance().databaseError);
    const QString lead = QStringLiteral("(28) CustomData.CustomTablesCreate\rProblem Accessing Custom Files\r\r");
    QVERIFY2(reported().startsWith(lead) && reported().size() > lead.size(), qPrintable(reported()));
    QVERIFY(!module->secondModule());
}

void TestCustomTables::secondModuleFailureGives28()
{
    TCustomTables *handed = nullptr;
    TCustomTables::setSecondModuleFactory([&handed](TCustomTables &first) {
        handed = &first;
        return std::make_unique<DataModule>(QStringLiteral("TCustomTables1"), QStringLiteral("sesDBCustom"),
                                            QStringLiteral("DBCustom"));
    });
    auto module = newModule(settings());
    QVERIFY(module->create());
    QCOMPARE(handed, module.get());
    QVERIFY(module->secondModule());
    QCOMPARE(module->secondModule()->name(), QStringLiteral("TCustomTables1"));

    TCustomTables::setSecondModuleFactory(
        [](TCustomTables &) -> std::unique_ptr<DataModule> { throw EngineError(QStringLiteral("no work cursors")); });
    auto failing = newModule(settings());
    QVERIFY(!failing->create());
    QVERIFY(AppState::instance().databaseError);
    QCOMPARE(reported(),
             QStringLiteral("(28) CustomData.CustomTablesCreate\rProblem Accessing Custom Files\r\rno work cursors"));
}

void TestCustomTables::openTablesNeedsTheOtherModules()
{
    TCustomTables::setSecondModuleFactory([](TCustomTables &) { return std::unique_ptr<DataModule>(); });
    auto alone = newModule(settings());
    QVERIFY(alone->create());
    alone->OpenTables(QStringLiteral("Screen"), 2);
    QVERIFY2(reported().startsWith(QLatin1String("(PRG) CustomData.OpenTables\r\r")), qPrintable(reported()));
    QVERIFY(!alone->dataSet(QStringLiteral("TStaff")).isActive());
    alone.reset();

    m_ui->statusTexts.clear();
    TCustomTables::setSecondModuleFactory({});
    auto module = newModule(settings());
    QVERIFY(module->create());
    module->OpenTables(QStringLiteral("Screen"), 0); // no kind: nothing opens, nothing reported
    QCOMPARE(reported(), QString());
    QCOMPARE(module->unboundHandlers(), QStringList());
}

void TestCustomTables::dataSources_data()
{
    QTest::addColumn<QString>("dataSet");
    QTest::addColumn<QString>("source"); // empty: none shows it
    QTest::newRow("staff") << "TStaff" << "SStaff";
    QTest::newRow("code list") << "QEmployType" << "SEmployType";
    QTest::newRow("F cursor keeps its letter") << "FStaff" << "SFStaff";
    QTest::newRow("second staff lookup") << "FContactStaffLookup2" << "SFContactStaffLookup2";
    QTest::newRow("body parts") << "FIncidentBodyParts" << "SFIncidentBodyParts";
    QTest::newRow("location lookup") << "FLocationLookup" << "SLocationLookup";
    QTest::newRow("area lookup") << "FAreaLookup" << "SAreaLookup";
    QTest::newRow("successors") << "FSuccessorRequired" << "SSuccessorRequired";
    QTest::newRow("leave export") << "FStaffLeaveExportTemp" << "sStaffLeaveExportTemp";
    QTest::newRow("durations") << "QCourseDur1" << "SCourseDur";
    QTest::newRow("occupations") << "QAsco_" << "SAsco";
    QTest::newRow("prescribed by") << "QPrescribedBy" << "SPrescribedBy";
    for (const char *none : {"FStaffProcess", "FStaffRemunerationCalc", "FStaffEmploymentLookup", "FAreaTimesheetWork",
                             "FMedication", "QCourseDur", "QASCO", "QRemAwards", "qWork", "qryEmpSkills"})
        QTest::newRow(none) << none << "";
}

void TestCustomTables::dataSources()
{
    QFETCH(QString, dataSet);
    QFETCH(QString, source);
    auto module = newModule(settings());
    DataSet *shown = module->component(dataSet);
    QVERIFY(shown);
    if (source.isEmpty()) {
        for (const QString &name : module->dataSourceNames())
            QVERIFY2(module->dataSource(name)->dataSet() != shown, qPrintable(name));
        return;
    }
    Toolkit::DataSource *found = module->dataSource(source);
    QVERIFY(found);
    QCOMPARE(found->objectName(), source);
    QCOMPARE(found->dataSet(), shown);
}

void TestCustomTables::failingRoutineNamesTheHandler_data()
{
    QTest::addColumn<QString>("dataSet");
    QTest::addColumn<QString>("tag");
    QTest::newRow("staff lookup") << "FStaff" << "(PRG) CustomData.FStaffCalcFields";
    QTest::newRow("staff") << "TStaff" << "(PRG) CustomData.TStaffCalcFields";
    QTest::newRow("position lookup") << "FPositionLookup" << "(PRG) CustomData.FPositionLookupCalcFields";
    QTest::newRow("filtered positions") << "FPosition" << "(PRG) CustomData.TPositionCalcFields";
    QTest::newRow("location lookup") << "FLocationLookup" << "(PRG) CustomData.TLocationCalcFields";
    QTest::newRow("leave accruals") << "TStaffLeaveAccrual" << "(PRG) CustomData.StaffLeaveAccrualCalcFields";
    QTest::newRow("second module's committees") << "CustomTables1.FCommitteeWork"
                                                 << "(PRG) CustomData.TCommitteeCalcFields";
}

// One routine serves a table and its lookups; the report names the handler of the dataset whose
// row failed, and the row is still shown.
void TestCustomTables::failingRoutineNamesTheHandler()
{
    QFETCH(QString, dataSet);
    QFETCH(QString, tag);
    auto module = newModule(settings());
    QVERIFY(module->create());
    QList<CustomCalc::CalcBinding> failing = CustomCalc::calcBindings();
    for (CustomCalc::CalcBinding &binding : failing) {
        binding.routine = [](DataSet &) { throw EngineError(QStringLiteral("no such field")); };
        binding.then = nullptr;
    }
    CustomCalc::bindCalcFields(*module, failing);
    CustomCalc::bindCalcFields(*module->secondModule(), failing);

    const bool second = dataSet.startsWith(QLatin1String("CustomTables1."));
    TtvnDBISAMTable &table = second ? module->secondModule()->table(dataSet.section(QLatin1Char('.'), 1))
                                    : module->table(dataSet);
    Table writer;
    writer.setDatabase(module->database());
    writer.setTableName(table.tableName());
    writer.open();
    writer.append();
    static int nextCode = 7;
    const int code = nextCode++;
    writer.fieldByName(QStringLiteral("Code"))->setAsInteger(code);
    writer.post();
    if (table.fieldCount() == 0) { // as its master's fields would come when the master opens
        table.addFieldsForStoredColumns();
        Catalogue::addCalculatedFields(table, table.tableName());
    }
    m_ui->statusTexts.clear();
    table.open(); // a master's opening goes on to its lookup cursors, which report after it
    QVERIFY(!m_ui->statusTexts.isEmpty());
    QCOMPARE(m_ui->statusTexts.first(), tag + QStringLiteral("\r\rno such field"));
    QVERIFY(table.isActive());
    QVERIFY(table.locate(QStringLiteral("Code"), code));
}

QTEST_GUILESS_MAIN(TestCustomTables)
#include "tst_customtables.moc"
