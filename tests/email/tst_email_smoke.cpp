// Screenshots on a real X server: the record e-mail window with its picker open and recipients
// in every state (sent green, cancelled red, a contact without an address red), the alert choice
// before it, and the alert definition screen on a leave alert.

#include "EmailTestData.h"
#include "HrFixture.h"
#include "TestBackend.h"
#include "WidgetShot.h"

#include "email/TEmailTables.h"
#include "email/record/TFEmail.h"
#include "email/record/TFEmailChoice.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "platform/Clock.h"
#include "screens/catalogue/FormCatalogue.h"
#include "shared/EmailDataShare.h"
#include "shared/MemIniFile.h"
#include "shared/OptionValues.h"

#include <QPushButton>
#include <QTest>

namespace {

constexpr qint64 LeaveFolder = 162;
constexpr qint64 ChangedAlert = 21, ByHandAlert = 22;
constexpr qint64 LeaveOfNguyen = 7001;
const QString LeaveGroup = QStringLiteral("HRStaffBiog_8");

} // namespace

class TestEmailSmoke : public QObject
{
    Q_OBJECT
    std::unique_ptr<HrFixture> m;

    // Builds one EmailDefault row from shared defaults, then appends the caller's pairs. Neither
    // caller repeats a key that is already in the defaults, so a new call should add fields rather
    // than rely on overriding one.
    void definition(qint64 code, const char *description, const HrFixture::Values &values)
    {
        HrFixture::Values all{{"Code", code},          {"EmailGroup", LeaveGroup}, {"ParentCode", LeaveFolder},
                              {"UseTable", "Leave.DAT"}, {"UseField", "Code"},    {"Level", 3},
                              {"EnableFlag", true},    {"DefaultMerge", "Leave Request"},
                              {"DescriptionShort", "Lv"}, {"Description", description}, {"Trigger", "V"}};
        all += values;
        m->addRow(QStringLiteral("EmailDefault"), all);
    }
    // The row is added without a Code, so the number the table gave it is read back by locating
    // Group and EmailKey. That pair must be unique: a second e-mail for the same alert would make
    // the returned Code ambiguous, because EmailKey is the same leave in each call.
    qint64 addEmail(qint64 alert)
    {
        m->addRow(QStringLiteral("Email"), {{"EmailGroup", LeaveGroup}, {"Group", alert}, {"EmailKey", LeaveOfNguyen},
                                            {"Description", "Changed"}, {"MergeChosen", "Leave Request"},
                                            {"QueueFlag", true}, {"QueueDate", QDate(2024, 3, 4)},
                                            {"QueueTime", QTime(14, 30)}, {"Status", "1 of 3 Completed"},
                                            {"Content", "{\\rtf1 Leave of Nguyen has changed.}"}});
        auto emails = m->newCursor(QStringLiteral("Email"));
        emails->locate(QStringLiteral("Group;EmailKey"), {alert, LeaveOfNguyen});
        return emails->fieldByName(QStringLiteral("Code"))->asInteger();
    }
    // The sent and cancelled flags decide how the window shows the recipient; leaving both false
    // gives an open entry. NbrTries follows the sent flag, so a sent entry has one try and the
    // others have none.
    void addEntry(qint64 emailCode, qint64 contact, const char *type, bool sent, bool cancelled)
    {
        m->addRow(QStringLiteral("EmailHistory"),
                  {{"EmailCode", emailCode}, {"ContactCode", contact},
                   {"EmailAddress", QStringLiteral("c%1@acme.example").arg(contact)},
                   {"EmailAlias", QStringLiteral("<Contact %1>").arg(contact)}, {"SendType", type},
                   {"Description", "Changed"}, {"QueueDate", QDate(2024, 3, 4)}, {"QueueTime", QTime(14, 30)},
                   {"SuccessFlag", sent}, {"CancelFlag", cancelled}, {"OverriddenFlag", false},
                   {"RemergeFlag", false}, {"NbrTries", sent ? 1 : 0}});
    }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init()
    {
        m = std::make_unique<HrFixture>();
        EmailTestData::prepare(*m);
        // A direct recipient line has four parts separated by ^, with the contact's code last and
        // the two middle parts empty.
        const QString smith = QStringLiteral("D^^^%1").arg(HrFixture::ContactSmith);
        definition(ChangedAlert, "Changed", {{"recModify", true}, {"ToFld", smith}, {"ChangeFields", "Reason"}});
        definition(ByHandAlert, "By hand", {});
        OptionValues::setInteger(m->options(), QStringLiteral("emailMode"), 1);
    }
    void cleanup()
    {
        // This needs the EmailDefault table, which belongs to the fixture, so it has to run before
        // m is reset.
        EmailDataShare::DummyEmailDB().EmailTriggersLoad(m->table(QStringLiteral("EmailDefault")));
        m.reset();
        Clock::setFixed(QDateTime());
    }

    void recordEmailWindow()
    {
        Engine::DataSet &leave = m->table(QStringLiteral("Leave"));
        leave.append();
        leave.fieldByName(QStringLiteral("Code"))->setAsInteger(LeaveOfNguyen);
        leave.fieldByName(QStringLiteral("StaffCode"))->setAsInteger(HrFixture::StaffNguyen);
        leave.fieldByName(QStringLiteral("Reason"))->setAsString(QStringLiteral("Holiday"));
        leave.post();
        const qint64 email = addEmail(ChangedAlert);
        addEntry(email, HrFixture::ContactBrown, "To", false, false);
        addEntry(email, 3005, "To", true, false);
        addEntry(email, 3006, "CC", false, true);

        // The window holds on to this module, so the module is declared first and is destroyed
        // after the window.
        TEmailTables module;
        QString message;
        // OpenEmailDatabase returns true when it fails and puts the reason in message, hence the
        // negation.
        QVERIFY2(!module.OpenEmailDatabase(m->locationSettings(), message), qPrintable(message));
        TFEmail window(module);
        // Stands in for running the choice dialog modally, which would wait for a user. It grabs
        // the dialog, moves its list to the alert that already has an e-mail, and answers Accepted
        // so that Execute carries on.
        window.runChoice = [](TFEmailChoice &choice) {
            // QVERIFY expands to a plain return on failure, which would not compile in a lambda
            // returning int. The inner void lambda takes that return; the failure is still
            // recorded and the choice goes on.
            [&] { QVERIFY(TestSupport::showAndGrab(choice, QStringLiteral("recordemail_choice"))); }();
            choice.hide();
            choice.choices().locate(QStringLiteral("GroupCode"), ChangedAlert);
            return int(QDialog::Accepted);
        };
        // Execute receives the data set as well as the key, so the cursor is put on the same leave
        // first.
        QVERIFY(leave.locate(QStringLiteral("Code"), LeaveOfNguyen));
        QVERIFY(window.Execute(QStringLiteral("Email for Staff - Nguyen - Leave"), LeaveGroup, &leave, LeaveOfNguyen));
        // The button is found by its object name, so renaming it in the form breaks this step.
        window.findChild<QPushButton *>(QStringLiteral("btnEmailAdd"))->click();
        QVERIFY(TestSupport::showAndGrab(window, QStringLiteral("recordemail")));
        window.hide();
    }

    void alertDefinitionScreen()
    {
        Engine::MemTable memForm, memTab;
        FormCatalogue::defineFormTable(memForm);
        FormCatalogue::defineTabTable(memTab);
        FormCatalogue::load(memForm, memTab, MemIniFile());
        const QString kept = AdministrationServices::values().UserRights;
        // The rights are shared by the whole process, so they are filled with Y for the screen and
        // the kept value is put back once the screen has gone.
        AdministrationServices::values().UserRights = QString(571, QLatin1Char('Y'));
        m->addRow(QStringLiteral("rbField"), {{"TableName", "Leave.DAT"}, {"FieldName", "Reason"},
                                               {"UserAlias", "Reason"}, {"DataType", "dtString"}});
        m->addRow(QStringLiteral("rbTable"), {{"TableName", "leave.dat"}, {"KeyFieldName", "Code"}});
        {
            // The block ends the screen's life before the rights are restored and before memForm
            // and memTab go.
            TFEmailDefault screen(EmailTestData::definitionScreenLinks(*m));
            // The alert's node is addressed by its code negated, here -21.
            QVERIFY(screen.gotoNode(-ChangedAlert));
            QVERIFY(TestSupport::showAndGrab(screen, QStringLiteral("alertdefinition")));
            screen.hide();
        }
        AdministrationServices::values().UserRights = kept;
    }
};

QTEST_MAIN(TestEmailSmoke)
#include "tst_email_smoke.moc"
