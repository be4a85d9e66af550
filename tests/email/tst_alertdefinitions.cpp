// The alert definition screen: the tree with the stored definitions under their groups, a new
// alert's defaults, the checks before an alert is left, the recipients, the change fields, and
// what is written through to EmailDefault.

#include "EmailTestData.h"
#include "HrFixture.h"
#include "TestBackend.h"

#include "email/alerts/AlertDefinitionRules.h"
#include "email/alerts/TFEmailDefault.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "platform/AppState.h"
#include "screens/catalogue/FormCatalogue.h"
#include "shared/MemIniFile.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

using namespace AlertDefinitions;

namespace {

constexpr qint64 LeaveGroup = 162, ChildrenGroup = 115;
constexpr qint64 Request = 110; // a definition code that is also a node's
constexpr qint64 Orphan = 5;    // under a folder the tree does not have

QStringList items(QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

} // namespace

// Each test runs on its own fixture and its own screen, built in init() and dropped in cleanup(),
// so a test may delete rows or leave the screen on an alert it could not save.
class TestAlertDefinitions : public QObject
{
    Q_OBJECT
    std::unique_ptr<HrFixture> m;
    // Works on tables owned by m, which it reaches through plain pointers, so it must be destroyed
    // first. The member order gives that too.
    std::unique_ptr<TFEmailDefault> screen;

    // contactType and contactAlias are filled only for columns that hold a person's code, such as
    // StaffCode; these are the fields that turn up as recipients like Employee or Approver.
    void addField(const char *table, const char *field, const char *alias, const char *type,
                  const char *contactType = "", const char *contactAlias = "")
    {
        m->addRow(QStringLiteral("rbField"), {{"TableName", table}, {"FieldName", field}, {"UserAlias", alias},
                                               {"DataType", type}, {"ContactType", contactType},
                                               {"ContactTypeAlias", contactAlias}});
    }

    void open()
    {
        screen = std::make_unique<TFEmailDefault>(EmailTestData::definitionScreenLinks(*m));
    }

    // The list behind the tree. shown() reads its current row, so move with gotoNode() before
    // calling it.
    Engine::MemTable &list() { return screen->optionList(); }
    QString shown(const char *field) { return list().fieldByName(QLatin1String(field))->asString(); }
    // Reads the EmailDefault table rather than the screen's list, so a value found here has really
    // been posted. The result is an invalid QVariant once the row is gone.
    QVariant storedDefinition(qint64 code, const char *field)
    {
        return m->stored(QStringLiteral("EmailDefault"), code, QLatin1String(field));
    }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    void init()
    {
        m = std::make_unique<HrFixture>();
        m->createTables(QStringLiteral("DBEmail"));
        Engine::MemTable memForm, memTab;
        FormCatalogue::defineFormTable(memForm);
        FormCatalogue::defineTabTable(memTab);
        // Loaded from an empty settings object, so no stored setting changes the catalogue and the
        // node counts below stay fixed.
        FormCatalogue::load(memForm, memTab, MemIniFile());
        // Every right is granted; a refused one would take nodes out of the tree and upset the
        // record count.
        AdministrationServices::values().UserRights = QString(571, QLatin1Char('Y'));
        QVERIFY(m->addEmailAddresses({HrFixture::ContactSmith, HrFixture::ContactBrown}));
        addField("Leave.DAT", "StartDate", "Start Date", "dtDate");
        addField("Leave.DAT", "FinishDate", "Finish Date", "dtDate");
        addField("Leave.DAT", "Reason", "Reason", "dtString");
        addField("Leave.DAT", "StaffCode", "Employee", "dtInteger", "S", "Employee");
        addField("Leave.DAT", "ApprovedBy", "Approver", "dtInteger", "S", "Approver");
        addField("Leave.DAT", "Notes", "[Notes]", "dtMemo");
        addField("Children.DAT", "FirstName", "First Name", "dtString");
        m->addRow(QStringLiteral("rbTable"), {{"TableName", "leave.dat"}, {"KeyFieldName", "Code"}});
        // A stored recipient is one line with parts separated by ^, and lines are separated by CR
        // LF. A contact is D^^^ and the contact's code; a person named by a column of the record
        // is written like I^StaffCode^S^-3.
        const QString smith = QStringLiteral("D^^^%1").arg(HrFixture::ContactSmith);
        const QString nguyen = QStringLiteral("D^^^%1").arg(HrFixture::ContactNguyen); // no address
        m->addRow(QStringLiteral("EmailDefault"),
                  {{"Code", Request}, {"SortDisplay", 1}, {"EmailGroup", "HRStaffBiog_8"}, {"ParentCode", LeaveGroup},
                   {"UseTable", "Leave.DAT"}, {"UseField", "Code"}, {"Level", 3}, {"Description", "Request"},
                   {"DescriptionShort", "Req"}, {"EnableFlag", true}, {"ToFld", smith + "\r\nI^StaffCode^S^-3"},
                   {"CCFld", nguyen + "\r\n1^ApprovedBy^S^-2"}, {"Trigger", "V"}, {"recNew", true},
                   {"recModify", true}, {"ChangeFields", "Reason,StartDate"}});
        // No node has the code 999, so this definition has no place in the tree.
        m->addRow(QStringLiteral("EmailDefault"),
                  {{"Code", Orphan}, {"ParentCode", 999}, {"Level", 3}, {"Description", "Lost"}});
        // One queued e-mail whose Group is the alert's code; the delete question counts it.
        m->addRow(QStringLiteral("Email"), {{"Group", Request}, {"EmailKey", 7001}, {"Description", "Request"}});
        // Comes last because the screen is built over the rows added above.
        open();
    }

    void cleanup()
    {
        // The screen goes before the fixture whose tables it points to.
        screen.reset();
        m.reset();
    }

    void treeHoldsNodesAndTheirDefinitions()
    {
        QVERIFY(AppState::instance().emailDefaultWindowOpen);
        // The 61 nodes of the full standard tree plus the Request alert; the orphan adds nothing.
        QCOMPARE(list().recordCount(), 62);
        // Definitions are addressed by their negated code and nodes by the plain one. Code 110 is
        // both, so -110 finds the Request alert and 110 the Staff - Biographical node.
        QVERIFY(screen->gotoNode(-Request));
        QCOMPARE(shown("Description"), QStringLiteral("Request"));
        QCOMPARE(list().fieldByName(QStringLiteral("TreeParent"))->asInteger(), LeaveGroup);
        QVERIFY(screen->gotoNode(Request)); // the node of the same code is still there
        QCOMPARE(shown("Description"), QStringLiteral("Staff - Biographical"));
        QVERIFY(!screen->gotoNode(-Orphan));
        // Destroying the screen must also clear the flag that says its window is open.
        screen.reset();
        QVERIFY(!AppState::instance().emailDefaultWindowOpen);
    }

    // Follows recipients from the stored text into the To, CC and BCC lists and back. Restoring a
    // list also takes its rows out of the contact grid, so the grid's count shows whether a row
    // was matched.
    void recipientsRestoredAndWrittenBack()
    {
        QVERIFY(screen->gotoNode(-Request));
        QCOMPARE(items(screen->recipientList(TFEmailDefault::To)),
                 (QStringList{QStringLiteral("Smith, John <smith@acme.example>"), QStringLiteral("Employee")}));
        const QStringList cc = items(screen->recipientList(TFEmailDefault::CC));
        QCOMPARE(cc.size(), 2);
        QVERIFY(cc.at(0).startsWith(QStringLiteral("(invalid) D^^^"))); // the contact has no address now
        QCOMPARE(cc.at(1), QStringLiteral("Manager"));
        // Placed rows leave the grid: Smith, Employee and Manager; Brown, Approver and Manager's Manager stay.
        QCOMPARE(screen->contactList().recordCount(), 3);
        // The manager rows go on the last staff field of the table in dictionary order.
        Engine::MemTable &contacts = screen->contactList();
        // The filter hides rows already placed in a list. It is lifted to search the whole set and
        // put back afterwards, because the counts that follow are of the visible rows.
        contacts.setFiltered(false);
        QVERIFY(contacts.locate(QStringLiteral("CodeType"), QStringLiteral("2")));
        QCOMPARE(contacts.fieldByName(QStringLiteral("FldName"))->asString(), QStringLiteral("StaffCode"));
        contacts.setFiltered(true);

        // Row 1 is Employee, after Smith in row 0; the button acts on the selected row.
        screen->recipientList(TFEmailDefault::To)->setCurrentRow(1);
        screen->btnEmailToClick(2); // Employee out of To: back in the grid
        QCOMPARE(screen->contactList().recordCount(), 4);
        // Makes a contact the grid's current row, which is the one the next button moves. Smith is
        // still placed in To and hidden by the filter.
        QVERIFY(screen->contactList().locate(QStringLiteral("CodeType"), QStringLiteral("D")));
        screen->btnEmailToClick(5); // the grid's current row into BCC
        QCOMPARE(screen->recipientList(TFEmailDefault::BCC)->count(), 1);
        QVERIFY(screen->gotoNode(LeaveGroup)); // leaving posts the alert
        // With Employee taken out, only Smith's line is left of the two stored at the start.
        QCOMPARE(storedDefinition(Request, "ToFld").toString(), QStringLiteral("D^^^%1").arg(HrFixture::ContactSmith));
        const QString storedCc = storedDefinition(Request, "CCFld").toString();
        // Nguyen's line is kept although it was shown as invalid. The manager line came in as
        // 1^ApprovedBy and goes out as 1^StaffCode, the field the grid's manager rows carry.
        QVERIFY2(storedCc.startsWith(QStringLiteral("D^^^%1\r\n1^StaffCode^S^-2").arg(HrFixture::ContactNguyen)),
                 qPrintable(storedCc));
        QVERIFY(!storedDefinition(Request, "BCFld").toString().isEmpty());
    }

    // Adds an alert under the Leave group, whose table has date columns, so it starts as a date
    // alert (Trigger D). Trigger, timing and flags are defaults; EmailGroup comes from the group.
    void newAlertTakesItsGroupsValues()
    {
        QVERIFY(screen->gotoNode(LeaveGroup));
        screen->AddClick();
        QCOMPARE(shown("DescriptionShort"), QStringLiteral("Default"));
        QCOMPARE(shown("Trigger"), QStringLiteral("D"));
        QCOMPARE(shown("TriggerType"), QStringLiteral("DA"));
        QCOMPARE(list().fieldByName(QStringLiteral("TriggerNbr"))->asInteger(), 1);
        QCOMPARE(list().fieldByName(QStringLiteral("TriggerTime"))->value().toTime(), QTime(0, 0));
        QVERIFY(list().fieldByName(QStringLiteral("recModify"))->asBoolean());
        QCOMPARE(shown("UseField"), QStringLiteral("Code"));
        QCOMPARE(shown("EmailGroup"), QStringLiteral("HRStaffBiog_8"));
        QCOMPARE(list().fieldByName(QStringLiteral("Level"))->asInteger(), 3);
        // A date alert needs its date field before it can be left.
        QVERIFY(!screen->gotoNode(1));
        QCOMPARE(m->ui.dialogs.last().text, missingEntriesMessage({QStringLiteral("Trigger On")}));
        list().fieldByName(QStringLiteral("TriggerBase"))->setAsString(QStringLiteral("StartDate"));
        QVERIFY(screen->gotoNode(1));
        // The code is given when the alert is stored and cannot be known beforehand, so the row is
        // found by its default short description.
        auto stored = m->newCursor(QStringLiteral("EmailDefault"));
        QVERIFY(stored->locate(QStringLiteral("DescriptionShort"), QStringLiteral("Default")));
        const qint64 code = stored->fieldByName(QStringLiteral("Code"))->asInteger();
        // The code must be positive, since the tree finds the alert under the negated value, and
        // must not repeat the one already in use.
        QVERIFY(code > 0 && code != Request);
        QVERIFY(screen->gotoNode(-code));
        QCOMPARE(list().fieldByName(QStringLiteral("Code"))->asInteger(), code);
    }

    // Children.DAT has a single string column in the dictionary, so there is no date to trigger
    // on: the alert starts as V and the controls for date alerts are disabled.
    void groupWithoutDatesMakesValueAlerts()
    {
        QVERIFY(screen->gotoNode(ChildrenGroup));
        screen->AddClick();
        QCOMPARE(shown("Trigger"), QStringLiteral("V"));
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("dbTrigger"))->isEnabled());
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("cbAutoAlert"))->isEnabled());
        // Set straight in the list, past the disabled controls. A trigger field is filled in, yet
        // the check still reports Trigger On because the table offers no date.
        list().fieldByName(QStringLiteral("Trigger"))->setAsString(QStringLiteral("D"));
        list().fieldByName(QStringLiteral("TriggerBase"))->setAsString(QStringLiteral("FirstName"));
        QVERIFY(!screen->CheckEntries());
        QCOMPARE(m->ui.dialogs.last().text, missingEntriesMessage({QStringLiteral("Trigger On")}));
    }

    void changeFields()
    {
        QVERIFY(screen->gotoNode(-Request));
        auto *box = screen->findChild<QLineEdit *>(QStringLiteral("edtFields"));
        // The box shows aliases while the table keeps field names: the stored Reason,StartDate
        // reads Reason,Start Date here, and chosenFields() gives the names back.
        QCOMPARE(box->text(), QStringLiteral("Reason,Start Date"));
        auto *all = screen->findChild<QCheckBox *>(QStringLiteral("cbOnAllChg"));
        all->click();
        QCOMPARE(box->text(), AllFields);
        // Unticking brings back the earlier choice instead of leaving the box empty.
        all->click();
        QCOMPARE(box->text(), QStringLiteral("Reason,Start Date"));
        QCOMPARE(screen->chosenFields(), QStringLiteral("Reason,StartDate"));
        QStringList offered;
        // Takes the place of the field picker and records what was offered. It returns an engaged
        // optional holding an empty list, which is an answer with nothing chosen, not the absence
        // of an answer; the alert then watches all fields.
        screen->chooseFields = [&offered](const QStringList &aliases, const QStringList &) {
            offered = aliases;
            return std::optional<QStringList>(QStringList());
        };
        screen->tbFieldsClick();
        // The memo column, whose alias is in brackets, is not among the choices.
        QVERIFY(!offered.contains(QStringLiteral("[Notes]")));
        QCOMPARE(box->text(), AllFields);
        QVERIFY(screen->gotoNode(LeaveGroup));
        QCOMPARE(storedDefinition(Request, "ChangeFields").toString(), AllFields);
    }

    // A field can be valid when picked and gone when the alert is saved, so the names are checked
    // again on saving.
    void unknownChangeFieldRefusedOnSave()
    {
        QVERIFY(screen->gotoNode(-Request));
        screen->chooseFields = [](const QStringList &, const QStringList &) {
            return std::optional<QStringList>(QStringList{QStringLiteral("Reason")});
        };
        screen->tbFieldsClick();
        QCOMPARE(screen->chosenFields(), QStringLiteral("Reason"));
        // The dictionary loses the column before the alert is saved.
        auto fields = m->newCursor(QStringLiteral("rbField"));
        QVERIFY(fields->locate(QStringLiteral("TableName;FieldName"), {QStringLiteral("Leave.DAT"), QStringLiteral("Reason")}));
        fields->deleteRecord();
        // The row was deleted through a separate cursor; the fixture's own table, which the screen
        // reads, has to be refreshed to notice.
        m->table(QStringLiteral("rbField")).refresh();
        QVERIFY(!screen->gotoNode(LeaveGroup));
        QVERIFY(m->ui.dialogs.last().text.contains(QStringLiteral("Reason")));
        // The refused save leaves the earlier stored value untouched.
        QCOMPARE(storedDefinition(Request, "ChangeFields").toString(), QStringLiteral("Reason,StartDate"));
    }

    void deleteAsksFirstAndNamesTheQueue()
    {
        QVERIFY(screen->gotoNode(-Request));
        // Answers are queued before the click because the question is asked and answered inside
        // btnDeleteClick(). No must keep the row and Yes must remove it from both the table and
        // the tree.
        m->ui.answers << DialogAnswer{DialogResult::No, {}};
        screen->btnDeleteClick();
        QCOMPARE(m->ui.dialogs.last().caption, QStringLiteral("Confirm!"));
        QVERIFY(m->ui.dialogs.last().text.contains(QStringLiteral("1 email(s)")));
        QVERIFY(storedDefinition(Request, "Code").isValid());
        m->ui.answers << DialogAnswer{DialogResult::Yes, {}};
        screen->btnDeleteClick();
        QVERIFY(!storedDefinition(Request, "Code").isValid());
        QVERIFY(!screen->gotoNode(-Request));
    }

    // Cases for the check on its own, without screen or tables. Trigger D looks at the time and
    // the date field, V at the ticks and the box; any other trigger requires nothing.
    void missingEntries_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("autoSend");
        QTest::addColumn<bool>("timeEmpty");
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("dates");
        QTest::addColumn<QString>("ticks"); // n, d, c
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("missing");
        QTest::newRow("date complete") << "D" << true << false << "StartDate" << true << "" << "" << QStringList();
        QTest::newRow("auto without time") << "D" << true << true << "StartDate" << true << "" << ""
                                           << QStringList{"Trigger Time"};
        // An empty time is accepted here because autoSend is off, but a named date field does not
        // count when the table has no dates.
        QTest::newRow("no date field") << "D" << false << true << "StartDate" << false << "" << ""
                                       << QStringList{"Trigger On"};
        // Both gaps are reported in one go, time before date field; the comparison depends on that
        // order.
        QTest::newRow("both") << "D" << true << true << "" << true << "" << "" << QStringList{"Trigger Time", "Trigger On"};
        // Ticking Change alone is not enough: with an empty box it is unknown which fields to
        // watch. The new only row below passes with the same empty box.
        QTest::newRow("change without fields") << "V" << false << false << "" << false << "c" << ""
                                               << QStringList{"All or Particular Fields"};
        QTest::newRow("nothing ticked") << "V" << false << false << "" << false << "" << ""
                                        << QStringList{"Tick one of New, Delete, Change"};
        QTest::newRow("new only") << "V" << false << false << "" << false << "n" << "" << QStringList();
        QTest::newRow("other trigger") << "X" << true << true << "" << false << "" << "" << QStringList();
    }

    void missingEntries()
    {
        QFETCH(QString, trigger);
        QFETCH(bool, autoSend);
        QFETCH(bool, timeEmpty);
        QFETCH(QString, base);
        QFETCH(bool, dates);
        QFETCH(QString, ticks);
        QFETCH(QString, box);
        QFETCH(QStringList, missing);
        // Filled by position, so the order must follow the struct. The ticks text becomes three
        // flags in the order new, delete, change: "c" gives false, false, true.
        AlertEntries entries{trigger, autoSend, timeEmpty, base, dates, ticks.contains('n'), ticks.contains('d'),
                             ticks.contains('c'), box};
        QCOMPARE(AlertDefinitions::missingEntries(entries), missing);
    }
};

// The screen is made of widgets, so the test needs the full application object.
QTEST_MAIN(TestAlertDefinitions)
#include "tst_alertdefinitions.moc"
