#include "HrFixture.h"
#include "TestBackend.h"

#include "shared/TtvnDBISAMTable.h"
#include "platform/EventLog.h"
#include "weblib/TDMDLL.h"
#include "weblib/WebUserExports.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The library copied into a folder of its own (where it looks for its location file), run by
// the C host or the ctypes host in a process of its own.
class Host
{
public:
    Host(const QString &kind, const QByteArray &locationFile = {})
    {
        const QString library = m_dir.filePath(QStringLiteral("libTovlink.so"));
        QFile::copy(QStringLiteral(TOVLINK_LIBRARY), library);
        if (!locationFile.isEmpty()) {
            QFile ini(m_dir.filePath(QStringLiteral("HR_Loc.ini")));
            ini.open(QIODevice::WriteOnly);
            ini.write(locationFile);
        }
        if (kind == QLatin1String("python"))
            m_process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(TOVLINK_PY_HOST), library});
        else
            m_process.start(QStringLiteral(TOVLINK_C_HOST), {library});
        m_process.waitForStarted();
    }
    ~Host()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }

    // The export's result; a null argument is sent without a tab.
    QString call(const QString &name, const QString &argument = QString())
    {
        QByteArray line = name.toUtf8();
        if (!argument.isNull())
            line += '\t' + argument.toUtf8();
        m_process.write(line + '\n');
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(20000)) {
                qWarning() << m_process.readAllStandardError();
                return QStringLiteral("<no answer>");
            }
        }
        return QString::fromUtf8(m_process.readLine()).chopped(1);
    }
    int exitCode()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(10000);
        return m_process.exitCode();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

// A location file that points at the fixture's data.
QByteArray locationFile(HrFixture &m)
{
    const LocationSettings location = m.locationSettings();
    if (!m.data().isPostgres())
        return "[Location]\nCommon=" + location.CommonDir.toUtf8() + "\n";
    qputenv("PESAF_SERVER_PASSWORD", location.serverPassword.toUtf8());
    return "[Server]\nRemoteHost=" + location.RemoteHost.toUtf8() + "\nPort=" + QByteArray::number(location.serverPort)
           + "\nUser=" + location.serverUser.toUtf8() + "\nDatabase=" + location.serverDatabase.toUtf8() + "\n";
}

void setStored(HrFixture &m, const QString &tableName, const QVariant &code, const HrFixture::Values &values)
{
    TtvnDBISAMTable &table = m.table(tableName);
    table.refresh();
    QVERIFY(table.locate(QStringLiteral("Code"), code));
    table.edit();
    for (const auto &[field, value] : values)
        table.fieldByName(field)->setValue(value);
    table.post();
}

} // namespace

class TestWebLib : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<HrFixture> m;

    void hosts()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("C") << QStringLiteral("c");
        QTest::newRow("ctypes") << QStringLiteral("python");
    }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    void init()
    {
        m = std::make_unique<HrFixture>();
        for (const char *database : {"DBSecurity", "DBCommon", "DBCustom", "DBEmail", "DBPayLink"})
            m->createTables(QLatin1String(database));
        setStored(*m, QStringLiteral("Staff"), HrFixture::StaffSmith, {{"LinkingKey", "A17"}, {"SecurityLevel", 3}});
        setStored(*m, QStringLiteral("Staff"), HrFixture::StaffBrown, {{"LinkingKey", "B20"}, {"SecurityLevel", 2}});
        setStored(*m, QStringLiteral("Staff"), HrFixture::StaffNguyen, {{"SecurityLevel", 3}});
        for (int counter : {302, 304, 365, 826})
            m->addRow(QStringLiteral("TableCode"), {{"Code", counter}, {"ParameterNumber1", 20000}});
        m->addRow(QStringLiteral("PLSetting"), {{"CompanyId", HrFixture::RegistrationCode}, {"TemplateId", "T1"}});
        for (const char *gated : {"Gender", "Surname", "BirthDate", "ResidentialStreet1", "HourlyRate", "payBankActive1"})
            m->addRow(QStringLiteral("PLRule"), {{"TemplateId", "T1"}, {"DatasetName", "Employee"}, {"PayrollFields", gated},
                                                 {"IsActive", true}});
    }
    void cleanup() { m.reset(); }

    void connectionTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("remote");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host");
        QTest::newRow("folder") << "/data/hr" << false << "/data/hr" << "" << "";
        QTest::newRow("drive") << "C:\\hr;x" << false << "C:\\hr" << "" << "";
        QTest::newRow("address") << "PESAF;127.0.0.1" << true << "" << "127.0.0.1" << "";
        QTest::newRow("host name") << "PESAF;db.local" << true << "" << "" << "db.local";
        QTest::newRow("not all digits") << "PESAF;10.a.1.2" << true << "" << "" << "10.a.1.2";
        QTest::newRow("UNC") << "\\\\srv\\share" << true << "" << "" << "";
        QTest::newRow("no separator") << "PESAF" << true << "" << "" << "";
    }
    void connectionTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, remote);
        QFETCH(QString, directory);
        QFETCH(QString, address);
        QFETCH(QString, host);
        const TDMDLL::Target target = TDMDLL::parseConnectionText(text);
        QCOMPARE(target.remote, remote);
        QCOMPARE(target.directory, directory);
        QCOMPARE(target.remoteAddress, address);
        QCOMPARE(target.remoteHost, host);
        if (target.remote)
            QCOMPARE(target.remoteDatabase, text.section(QLatin1Char(';'), 0, 0));
    }

    void disconnected_data() { hosts(); }
    void disconnected()
    {
        QFETCH(QString, host);
        Host library(host);
        QCOMPARE(library.call(QStringLiteral("Test1")), QStringLiteral("123"));
        QCOMPARE(library.call(QStringLiteral("TestReg"), QStringLiteral("x")), QString());
        QCOMPARE(library.call(QStringLiteral("EmployeeGetData"), QStringLiteral("netCode~A17")),
                 QStringLiteral("Cannot connect to DB"));
        QCOMPARE(library.call(QStringLiteral("SaveLeaveRequest"), QStringLiteral("StaffCode^1001")),
                 QStringLiteral("Cannot connect to DB"));
        QCOMPARE(library.call(QStringLiteral("EmployeeUpdate"), QStringLiteral("netCode~A17")), QStringLiteral("-2"));
        QCOMPARE(library.call(QStringLiteral("EmployeeNew"), QString()), QStringLiteral("-1"));
        QCOMPARE(library.call(QStringLiteral("RetrieveKeys")), QString());
        QCOMPARE(library.call(QStringLiteral("GetWebUserEmployees"), QStringLiteral("own")), QString());
        // A folder that is not there: the message, and still disconnected.
        QVERIFY(library.call(QStringLiteral("SetConnection"), QStringLiteral("/no/such/folder")).contains("/no/such/folder"));
        QCOMPARE(library.call(QStringLiteral("TestReg")), QString());
        QCOMPARE(library.exitCode(), 0);
    }

    void badPort()
    {
        Host library(QStringLiteral("c"), "[Location]\nCommon=" + m->data().folder().toUtf8() + "\n[Server]\nPort=99999\n");
        QCOMPARE(library.call(QStringLiteral("TestReg")), QString());
    }

    void employees_data() { hosts(); }
    void employees()
    {
        QFETCH(QString, host);
        Host library(host, locationFile(*m));
        QCOMPARE(library.call(QStringLiteral("TestReg"), QString()), QStringLiteral("test 12345"));
        QCOMPARE(library.call(QStringLiteral("GetStaffAccess"), QStringLiteral("x")), QStringLiteral("test 12345"));

        const QString smith = library.call(QStringLiteral("EmployeeGetData"), QStringLiteral("User~web1^netCode~a17"));
        QVERIFY2(smith.startsWith(QStringLiteral("User~^hrCode~1001^netCode~A17^")), qPrintable(smith));
        QCOMPARE(smith.count(QLatin1Char('^')), 47);
        // The name is matched exactly, and a netCode inside another value is refused.
        QCOMPARE(library.call(QStringLiteral("EmployeeGetData"), QStringLiteral("User~u^xnetCode~A17")), QStringLiteral("-1"));
        QCOMPARE(library.call(QStringLiteral("EmployeeGetData"), QStringLiteral("empSurname~xnetCode~A17")),
                 QStringLiteral("-2"));
        QCOMPARE(library.call(QStringLiteral("EmployeeUpdate"), QStringLiteral("netCode~A17")), QStringLiteral("1"));
        QCOMPARE(library.call(QStringLiteral("EmployeeUpdate"), QStringLiteral("netCode~ZZ")), QStringLiteral("-1"));
        QCOMPARE(library.call(QStringLiteral("EmployeeUpdate"), QStringLiteral("netCode~A17^empSurname~Sm~ith")),
                 QStringLiteral("The value of \"empSurname\" holds the separator '~'"));

        QCOMPARE(library.call(QStringLiteral("EmployeeUpdate"),
                              QStringLiteral("User~web1^netCode~A17^empGender~M^empBirthDate~1980-02-29^"
                                             "bnkAcctUsed1~Y^empHomeStreet~12 Side St^empTitle~Dr")),
                 QStringLiteral("1"));
        QCOMPARE(m->stored(QStringLiteral("Staff"), HrFixture::StaffSmith, QStringLiteral("Sex")).toString(),
                 QStringLiteral("Male"));
        QCOMPARE(m->stored(QStringLiteral("Staff"), HrFixture::StaffSmith, QStringLiteral("BirthDate")).toDate(),
                 QDate(1980, 2, 29));
        const QString after = library.call(QStringLiteral("EmployeeGetData"), QStringLiteral("netCode~A17"));
        QVERIFY2(after.contains(QStringLiteral("^empGender~M^")), qPrintable(after));
        QVERIFY2(after.contains(QStringLiteral("^empBirthDate~1980-02-29^")), qPrintable(after));
        QVERIFY2(after.contains(QStringLiteral("^empHomeStreet~12 Side St^")), qPrintable(after));
        // Title is no payroll field of the company: not written.
        QVERIFY2(!after.contains(QStringLiteral("^empTitle~Dr^")), qPrintable(after));

        // "X" leaves the gender alone; an empty date clears; a bad date fails and writes nothing.
        QCOMPARE(library.call(QStringLiteral("EmployeeUpdate"), QStringLiteral("netCode~A17^empGender~X^empBirthDate~")),
                 QStringLiteral("1"));
        QCOMPARE(m->stored(QStringLiteral("Staff"), HrFixture::StaffSmith, QStringLiteral("Sex")).toString(),
                 QStringLiteral("Male"));
        QVERIFY(m->stored(QStringLiteral("Staff"), HrFixture::StaffSmith, QStringLiteral("BirthDate")).isNull());
        const QString refused = library.call(QStringLiteral("EmployeeUpdate"),
                                             QStringLiteral("netCode~A17^empSurname~Changed^empBirthDate~31/02/1980"));
        QVERIFY2(refused.contains(QStringLiteral("BirthDate")), qPrintable(refused));
        QCOMPARE(m->stored(QStringLiteral("Staff"), HrFixture::StaffSmith, QStringLiteral("Surname")).toString(),
                 QStringLiteral("Smith"));

        const QString code = library.call(QStringLiteral("EmployeeNew"), QStringLiteral("netCode~N1^empSurname~Newman"));
        QVERIFY2(code.toLongLong() > HrFixture::StaffNguyen, qPrintable(code));
        QCOMPARE(m->stored(QStringLiteral("Staff"), code.toLongLong(), QStringLiteral("Surname")).toString(),
                 QStringLiteral("Newman"));
        QCOMPARE(library.call(QStringLiteral("EmployeeNew"), QStringLiteral("netCode~N1")), QStringLiteral("-1"));
        const QString keys = library.call(QStringLiteral("RetrieveKeys"));
        QVERIFY2(keys.contains(QStringLiteral("A17~1001")) && keys.contains(QStringLiteral("N1~") + code), qPrintable(keys));
        QCOMPARE(library.exitCode(), 0);
    }

    void webUsers()
    {
        m->addRow(QStringLiteral("WebProfiles"), {{"Code", 1}, {"Name", "Staff"}, {"AccessViewOwn", true}});
        auto login = [this](const char *name, qint64 staff, HrFixture::Values rights) {
            rights.append({{"UserName", name}, {"StaffCode", staff}, {"ProfileCode", 1}});
            m->addRow(QStringLiteral("WebLogin"), rights);
        };
        login("own", HrFixture::StaffNguyen, {});
        login("sub", HrFixture::StaffSmith, {{"AccessEmpProfileOverride", true}, {"AccessViewSub", true}});
        login("level", HrFixture::StaffBrown,
              {{"AccessEmpProfileOverride", true}, {"AccessViewLevel", true}, {"AccessViewLevelNbr", 3}});
        login("areas", 9999, {{"AccessOHSProfileOverride", true}, {"AccessAreaCode", HrFixture::Workshop},
                              {"AccessEmpProfileOverride", true}, {"AccessViewLocation", true},
                              {"AccessViewLocationCode", HrFixture::Factory}});
        Host library(QStringLiteral("c"), locationFile(*m));
        QCOMPARE(library.call(QStringLiteral("GetWebUserEmployees"), QStringLiteral("own")), QStringLiteral("1003"));
        QCOMPARE(library.call(QStringLiteral("GetWebUserEmployees"), QStringLiteral("sub")), QStringLiteral("1001,1002,1003,0"));
        // (Jones holds a position below without a staff row: 0.)
        QCOMPARE(library.call(QStringLiteral("GetWebUserEmployees"), QStringLiteral("level")), QStringLiteral("1001,1003"));
        QCOMPARE(library.call(QStringLiteral("GetWebUserEmployees"), QStringLiteral("nobody")), QString());
        QCOMPARE(library.call(QStringLiteral("GetWebUserAreas"), QStringLiteral("areas")), QStringLiteral("31,32"));
        QCOMPARE(library.call(QStringLiteral("GetWebUserLocations"), QStringLiteral("areas")), QStringLiteral("11,12"));
        QCOMPARE(library.call(QStringLiteral("GetWebUserAreas"), QStringLiteral("own")), QString());
        QCOMPARE(library.call(QStringLiteral("GetWebUserAreas"), QStringLiteral("nobody")), QStringLiteral("-1"));
        QCOMPARE(library.call(QStringLiteral("GetWebUserLocations"), QStringLiteral("nobody")), QStringLiteral("-1"));
    }

    void leave()
    {
        Host library(QStringLiteral("c"), locationFile(*m));
        QCOMPARE(library.call(QStringLiteral("SaveLeaveApproval"), QStringLiteral("ApprovedBy^3001")),
                 QStringLiteral("\"Code\" field is not found"));
        QCOMPARE(library.call(QStringLiteral("SaveLeaveRequest"), QStringLiteral("Code^77~StaffCode^1001")),
                 QStringLiteral("Leave record \"Code = 77\" is not found"));
        QCOMPARE(library.call(QStringLiteral("SaveLeaveRequest"), QStringLiteral("Code^x")),
                 QStringLiteral("Invalid value for field 'Code'"));
        QCOMPARE(library.call(QStringLiteral("SaveLeaveRequest"), QStringLiteral("StaffCode^1001~ApprovedBy^0")),
                 QStringLiteral("There is no Contact for ApprovedBy = 0"));
        QCOMPARE(library.call(QStringLiteral("SaveLeaveRequest"),
                              QStringLiteral("StaffCode^1001~StartDate^2024-03-10~FinishDate^2024-03-08")),
                 QStringLiteral("The FinishDate is before the StartDate"));
        // An empty word shifts nothing; the duration is reckoned in hours by its unit.
        QCOMPARE(library.call(QStringLiteral("SaveLeaveRequest"),
                              QStringLiteral("StaffCode^1001~~LeaveCode^10011~StartDate^2024-03-10~FinishDate^2024-03-12~"
                                             "DurationType^10002~Duration^2")),
                 QString());
        TtvnDBISAMTable &leave = m->table(QStringLiteral("Leave"));
        leave.refresh();
        QVERIFY(leave.locate(QStringLiteral("StaffCode"), QVariant(HrFixture::StaffSmith)));
        QCOMPARE(leave.fieldValue(QStringLiteral("LeaveCode")).toLongLong(), HrFixture::AnnualLeave);
        QCOMPARE(leave.fieldValue(QStringLiteral("DurationHours")).toDouble(), 16.0);
        const qint64 code = leave.fieldValue(QStringLiteral("Code")).toLongLong();
        QCOMPARE(library.call(QStringLiteral("SaveLeaveApproval"), QStringLiteral("Code^%1~ApprovedBy^3002").arg(code)),
                 QString());
        QCOMPARE(m->stored(QStringLiteral("Leave"), code, QStringLiteral("ApprovedBy")).toLongLong(), HrFixture::ContactBrown);
    }

    // A leave request raises the alert for the program's merge pass once per record, and only
    // while alerts are on in a mode other than 2.
    void leaveAlerts_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("queued");
        QTest::newRow("mode 1") << 1 << 1;
        QTest::newRow("mode 2") << 2 << 0;
    }
    void leaveAlerts()
    {
        QFETCH(int, mode);
        QFETCH(int, queued);
        setStored(*m, QStringLiteral("Registration"), HrFixture::RegistrationCode,
                  {{"IniSettings", QStringLiteral("[OptionsCustom]\r\nEmailFlag=1\r\nemailMode=%1\r\n").arg(mode)}});
        m->addRow(QStringLiteral("EmailDefault"),
                  {{"Code", 50}, {"UseTable", "Leave.DAT"}, {"UseField", "Code"}, {"Level", 3}, {"Trigger", "V"},
                   {"EnableFlag", true}, {"ChangeFields", "*** ALL FIELDS"}, {"recNew", true}, {"recModify", true},
                   {"Description", "Leave"}});
        Host library(QStringLiteral("c"), locationFile(*m));
        const QString request = QStringLiteral("StaffCode^1001~LeaveCode^10011~StartDate^2024-03-10~FinishDate^2024-03-12");
        QCOMPARE(library.call(QStringLiteral("SaveLeaveRequest"), request), QString());
        TtvnDBISAMTable &leave = m->table(QStringLiteral("Leave"));
        leave.refresh();
        QVERIFY(leave.locate(QStringLiteral("StaffCode"), QVariant(HrFixture::StaffSmith)));
        const qint64 code = leave.fieldValue(QStringLiteral("Code")).toLongLong();
        QCOMPARE(library.call(QStringLiteral("SaveLeaveRequest"), QStringLiteral("Code^%1~FinishDate^2024-03-13").arg(code)),
                 QString());
        TtvnDBISAMTable &events = m->table(QStringLiteral("EmailProcess"));
        events.refresh();
        QCOMPARE(events.recordCount(), queued);
        if (queued)
            QCOMPARE(events.fieldValue(QStringLiteral("EmailKey")).toLongLong(), code);
    }

    void saves()
    {
        setStored(*m, QStringLiteral("Registration"), HrFixture::RegistrationCode,
                  {{"IniSettings", QStringLiteral("[OptionsCustom]\r\nAutoNumberIncident=1\r\nemailSettings=pw\r\n")}});
        const QList<std::tuple<int, int, const char *, const char *>> codes{
            {10201, 856, "HD", "Head"}, {10202, 856, "AR", "Arm"}, {3, 343, "P", "Partner"},
            {5, 343, "F", "Friend"}, {7, 343, "N", "Neighbour"}};
        for (const auto &[code, list, shortText, longText] : codes)
            m->addRow(QStringLiteral("TableCode"), {{"Code", code}, {"ParentCode", list}, {"DescriptionShort", shortText},
                                                    {"DescriptionLong", longText}});
        Host library(QStringLiteral("c"), locationFile(*m));
        // The e-mail settings carry a password: never handed out.
        QCOMPARE(library.call(QStringLiteral("GetIniOptionsCustom"), QStringLiteral("AutoNumberIncident")), QStringLiteral("1"));
        QCOMPARE(library.call(QStringLiteral("GetIniOptionsCustom"), QStringLiteral("emailSettings")), QString());
        const QString contact = library.call(QStringLiteral("SaveContactDetails"),
                                             QStringLiteral("surname^Green~Address*Type^101~Address*Street1^1 Main St~"
                                                            "Address*Type^110~Address*Street1^PO Box 3"));
        QVERIFY2(contact.startsWith(QStringLiteral("Code^")), qPrintable(contact));
        const qint64 contactCode = contact.mid(5).toLongLong();
        QCOMPARE(m->stored(QStringLiteral("Contact"), contactCode, QStringLiteral("Type")).toString(), QStringLiteral("HROther"));
        QCOMPARE(m->stored(QStringLiteral("Contact"), contactCode, QStringLiteral("Surname")).toString(), QStringLiteral("Green"));
        TtvnDBISAMTable &addresses = m->table(QStringLiteral("Address"));
        addresses.refresh();
        const QVariant set = m->stored(QStringLiteral("Contact"), contactCode, QStringLiteral("AddressCode"));
        QVERIFY(addresses.locate(QStringLiteral("Code;Type"), {set, 110}));
        QCOMPARE(addresses.fieldValue(QStringLiteral("Street1")).toString(), QStringLiteral("PO Box 3"));

        QCOMPARE(library.call(QStringLiteral("SaveContactDetails"), QStringLiteral("Code^x~Surname^A")),
                 QStringLiteral("Invalid value for field 'Code'"));
        QCOMPARE(library.call(QStringLiteral("SaveContactDetails"), QStringLiteral("Code^%1~Surname^Gr^een").arg(contactCode)),
                 QStringLiteral("The value of field 'Surname' holds the separator '^'"));
        QCOMPARE(m->stored(QStringLiteral("Contact"), contactCode, QStringLiteral("Surname")).toString(), QStringLiteral("Green"));
        QCOMPARE(library.call(QStringLiteral("SaveHazardDetails"), QStringLiteral("Code^42~Notes^n")),
                 QStringLiteral("Hazard record \"Code = 42\" is not found"));
        QCOMPARE(library.call(QStringLiteral("SaveContactDetails"), QStringLiteral("Address*Street1^x")),
                 QStringLiteral("\"Address Type\" field is not found"));

        // A new incident keeps its case number, even when the call blanks it; its victim is named.
        const QString incident = library.call(QStringLiteral("SaveIncidentDetails"),
                                              QStringLiteral("CaseCode^~IncidentEmployee*Code^0~"
                                                             "IncidentEmployee*ContactCode^3004"));
        QCOMPARE(incident, QStringLiteral("CaseCode^42"));
        TtvnDBISAMTable &incidents = m->table(QStringLiteral("Incident"));
        incidents.refresh();
        QVERIFY(incidents.locate(QStringLiteral("CaseCode"), QStringLiteral("IN000042")));
        QVERIFY2(incidents.fieldValue(QStringLiteral("Victim")).toString().contains(QStringLiteral("Jones")),
                 qPrintable(incidents.fieldValue(QStringLiteral("Victim")).toString()));

        // The codes a record names must exist; body parts are named by their short codes.
        QCOMPARE(library.call(QStringLiteral("SaveEmployeeDetails"), QStringLiteral("Code^1001~LocationCode^17")),
                 QStringLiteral("There is no Location for LocationCode = 17"));
        QCOMPARE(library.call(QStringLiteral("SaveIncidentDetails"),
                              QStringLiteral("IncidentEmployee*Code^0~IncidentEmployee*BodyPartsShort^HD,XX")),
                 QStringLiteral("There is no Body part XX"));
        QCOMPARE(library.call(QStringLiteral("SaveIncidentDetails"),
                              QStringLiteral("Code^6101~IncidentEmployee*Code^6202~IncidentEmployee*BodyPartsShort^HD,AR")),
                 QString());
        QCOMPARE(m->stored(QStringLiteral("IncidentEmployee"), HrFixture::VictimJones, QStringLiteral("BodyParts")).toString(),
                 QStringLiteral("Head,Arm"));

        // Emergency types fill the staff row's free slot once.
        setStored(*m, QStringLiteral("Staff"), HrFixture::StaffSmith, {{"SetEmergencyType1", 3}, {"SetEmergencyType2", 0}});
        QCOMPARE(library.call(QStringLiteral("SaveEmployeeDetails"),
                              QStringLiteral("Code^1001~Emergency*Type^5~Emergency*ContactCode^3004")),
                 QString());
        QCOMPARE(m->stored(QStringLiteral("Staff"), HrFixture::StaffSmith, QStringLiteral("SetEmergencyType2")).toLongLong(), 5);
        QCOMPARE(library.call(QStringLiteral("SaveEmployeeDetails"), QStringLiteral("Code^1001~Emergency*Type^7")), QString());
        QCOMPARE(m->stored(QStringLiteral("Staff"), HrFixture::StaffSmith, QStringLiteral("SetEmergencyType1")).toLongLong(), 3);
        QCOMPARE(m->stored(QStringLiteral("Staff"), HrFixture::StaffSmith, QStringLiteral("SetEmergencyType2")).toLongLong(), 5);

        const QString education = library.call(QStringLiteral("SaveEducationDetails"),
                                               QStringLiteral("User^JSMITH~StaffCode^1001~StartDate^2024-04-01"));
        QCOMPARE(education, QString());
        TtvnDBISAMTable &courses = m->table(QStringLiteral("Education"));
        courses.refresh();
        QVERIFY(courses.locate(QStringLiteral("StaffCode"), QVariant(HrFixture::StaffSmith)));
        QCOMPARE(courses.fieldValue(QStringLiteral("RequestBy")).toLongLong(), HrFixture::ContactSmith);
    }

    // In the test's own process: every handler the declarations name is bound, and the web-user
    // and leave exports write their failures to the error log.
    void moduleInProcess()
    {
        m.reset();
        m = std::make_unique<HrFixture>(QStringLiteral("sesWebTest"));
        for (const char *database : {"DBSecurity", "DBCommon", "DBCustom", "DBEmail", "DBPayLink"})
            m->createTables(QLatin1String(database));
        QTemporaryDir libraryDir;
        QFile ini(libraryDir.filePath(QStringLiteral("HR_Loc.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(locationFile(*m));
        ini.close();
        QList<QPair<QString, QString>> entries;
        EventLog::setSink([&entries](const QString &ident, const QString &message) { entries.append({ident, message}); });
        {
            TDMDLL dm;
            QCOMPARE(dm.unboundHandlers(), QStringList());
            dm.setLibraryDir(libraryDir.path());
            const QString target = m->data().isPostgres() ? QStringLiteral("%1;%2").arg(m->data().serverSettings().database,
                                                                                        m->data().serverSettings().host)
                                                          : m->data().folder();
            QCOMPARE(dm.SetConnectionText(target), QString());
            QVERIFY(dm.connected());
            QCOMPARE(WebUserExports::SaveLeave(dm, QStringLiteral("ApprovedBy^3001"), true),
                     QStringLiteral("\"Code\" field is not found"));
        }
        EventLog::setSink(nullptr);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().first, QStringLiteral("Tovlink.dll"));
        QCOMPARE(entries.first().second, QStringLiteral("\"Code\" field is not found"));
    }
};

QTEST_GUILESS_MAIN(TestWebLib)
#include "tst_weblib.moc"
