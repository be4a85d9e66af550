// Medical history moved into leave history: the work form's lists and their edits, the move
// with new leave types, the ignore-before date, the payrolled stamp and the incident link, the
// refusals that leave everything as it was, and the wizard's four steps with a return to step 1.

#include "HrFixture.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/MemTable.h"
#include "engine/Query.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "platform/AppState.h"
#include "processes/medical/HistoryMove.h"
#include "processes/medical/HistoryToLeaveWizard.h"
#include "processes/wizard/WizardCatalogue.h"
#include "processes/wizard/WizardNavigator.h"
#include "shared/TtvnDBISAMTable.h"
#include "toolkit/DataGrid.h"

#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <limits>

using namespace HistoryMove;

namespace {

// TableCode rows that init adds under these codes. The medical entries carry them as ActionCode,
// and the ticking and mapping helpers find their rows by the same numbers.
constexpr qint64 Physio = 9701, DoctorVisit = 9702, Dental = 9703;
constexpr qint64 PhysioAction = 9801;
// MedicalHistory keys. The first two also fix the order expected of the new leave rows: entry 9601
// becomes leave 9901 and entry 9602 becomes 9902, although 9602 starts a day earlier.
constexpr qint64 EntryPhysio = 9601, EntryDoctor = 9602, EntryDental = 9603;
constexpr qint64 ShownAction = 9811;
// Values the tests expect the first leave row and the first created leave type to be given.
// Changing the counter rows in init means changing these too.
constexpr qint64 FirstLeaveKey = 9901, FirstListCode = 10101;
constexpr int HistoryType = 4;

} // namespace

// Most tests drive the HistoryMove functions directly: buildLists fills the in-memory lists, mapTo
// pairs a medical type with a leave type, and move commits the pairs to the fixture's database.
// theWizardSteps instead goes through the wizard, whose work form is checked through its own
// lists, and shares only the database cursors. Qt Test calls init before and cleanup after each
// test function on one object, so members outlive a single test unless these two reset them.
class TestHistoryMove : public QObject
{
    Q_OBJECT

    std::unique_ptr<HrFixture> fixture;
    // All of these are opened on the fixture's databases, so init creates them after the fixture
    // and cleanup drops them before it.
    std::unique_ptr<TtvnDBISAMTable> medicalTypes, leaveTypes, durations, actionTypes, staffWork, accrualWork;
    std::unique_ptr<Engine::Query> work;
    std::unique_ptr<CommonDataShare::KeyCursors> keys;
    // Stages of one flow: types holds the ticks, toMap the ticked types with their chosen leave
    // type, mapping the leave types to choose from.
    Engine::MemTable types, toMap, mapping;
    // Hold the global user code and rights that init displaces, so cleanup can put them back.
    QString keptUser, keptRights;

    Engine::Database *custom() { return fixture->database(QStringLiteral("DBCustom")); }
    // Dereferences the members, so it may be called only between init and cleanup. The leave type
    // cursor goes in twice, on its own and inside the nested group, so both places work on the
    // same cursor.
    Cursors cursors()
    {
        return {*custom(), *leaveTypes, {*work, *staffWork, *accrualWork, *leaveTypes, *keys}, *durations, *actionTypes};
    }
    QVariant leave(qint64 code, const char *field)
    {
        return fixture->stored(QStringLiteral("Leave"), code, QLatin1String(field));
    }
    // Reads the key column itself: a row that exists has a key, so a null can only mean that the
    // entry is gone.
    bool medicalKept(qint64 code)
    {
        return !fixture->stored(QStringLiteral("MedicalHistory"), code, QStringLiteral("Code")).isNull();
    }
    // Expects a statement with a single number as its result. A missing row or column falls back
    // to a default value and reads as 0.
    qint64 count(const QString &sql)
    {
        Engine::Query query;
        query.setDatabase(custom());
        query.setSql(sql);
        query.open();
        return query.rowsAt(1, 1).value(0).values.value(0).toLongLong();
    }
    void runSql(Engine::Database *database, const QString &sql)
    {
        Engine::Query query;
        query.setDatabase(database);
        query.setSql(sql);
        query.execSql();
    }
    // Only the arguments differ between entries; the rest is fixed so that the tests can check
    // where each value lands in the leave row. Results and notes are separate because the move
    // joins them into one Notes text.
    void medical(qint64 code, qint64 staff, qint64 type, const QDate &start, const char *results, const char *notes)
    {
        fixture->addRow(QStringLiteral("MedicalHistory"),
                        {{"Code", code}, {"StaffCode", staff}, {"ActionCode", type}, {"Category", "Work"},
                         {"StartDate", start}, {"FinishDate", start.addDays(2)}, {"Duration", 2.0},
                         {"DurationType", "Days"}, {"Cost", 100.0}, {"Reason", "Back strain"},
                         {"Results", results}, {"Notes", notes}, {"PerformedBy", HrFixture::ContactJones}});
    }
    // The ticked types' lists built, the leave types listed.
    void buildLists(const QList<qint64> &ticked)
    {
        // Passing false brings the types in unticked, so exactly the codes asked for end up
        // ticked.
        FillMedHistItems(types, *medicalTypes, false);
        for (qint64 code : ticked) {
            QVERIFY(types.locate(QStringLiteral("ActionCode"), code));
            types.edit();
            types.fieldByName(QStringLiteral("selFlag"))->setAsBoolean(true);
            types.post();
        }
        // This has to come before the leave types are listed, because AddItemsToMap also empties
        // mapping. In the other order there would be nothing left to map to.
        AddItemsToMap(types, toMap, mapping);
        FillLveHistItems(mapping, *leaveTypes);
    }
    void mapTo(qint64 type, const QString &leaveType)
    {
        // mapCurrent takes no codes, it pairs the current rows of the two lists. Both must
        // therefore be positioned first.
        QVERIFY(toMap.locate(QStringLiteral("ActionCode"), type));
        QVERIFY(mapping.locate(QStringLiteral("LeaveTypeName"), leaveType));
        mapCurrent(toMap, mapping);
    }
    // Leaves the new row unposted, as when a user is still typing. theLists posts it itself, while
    // the other tests go straight to mapTo and expect the name to be found there.
    void typeNewLeaveType(const QString &name)
    {
        addLeaveType(mapping);
        mapping.fieldByName(QStringLiteral("LeaveTypeName"))->setAsString(name);
    }
    // Without options no entry is too old to move and no leave row is stamped as payrolled.
    Result move(const Options &options = {})
    {
        return CommitToActiveData(cursors(), mappingsOf(toMap, mapping), options);
    }

private slots:
    void init()
    {
        fixture = std::make_unique<HrFixture>();
        fixture->createTables(QStringLiteral("DBCustom"));
        // std::exchange sets the test's value and hands back the old one in a single step. The
        // user code set here is the one expected later in PayrolledBy.
        keptUser = std::exchange(AppState::instance().userCode, HrFixture::UserCode);
        keptRights = std::exchange(AdministrationServices::values().UserRights, Rights::all(true));
        // "Physio" is in two lists under different codes, 9701 as a medical type and 9801 as an
        // incident action. theLists expects three medical types, so the second one must not show
        // up among them.
        for (const auto &[code, list, name] : {std::tuple{Physio, 348, "Physio"}, {DoctorVisit, 348, "Doctor Visit"},
                                               {Dental, 348, "Dental"}, {PhysioAction, 857, "Physio"}})
            fixture->addRow(QStringLiteral("TableCode"), {{"Code", code}, {"ParentCode", list}, {"DescriptionLong", name}});
        fixture->addRow(QStringLiteral("TableCode"), {{"Code", 317}, {"ParameterNumber1", 9000}});
        // The counter holds the last key used, not the next: it starts at 9900, the first leave
        // row takes 9901, and after two rows it stands at 9902.
        fixture->addRow(QStringLiteral("TableCode"), {{"Code", LeaveCounter}, {"ParameterNumber1", FirstLeaveKey - 1}});
        // The two entries of StaffBrown start on either side of a midnight, 30 June and 1 July,
        // which lets an ignore-before date of 1 July separate them. The third belongs to another
        // employee. The empty results and notes exercise the joining of the texts.
        medical(EntryPhysio, HrFixture::StaffBrown, Physio, QDate(2024, 7, 1), "Improving", "See again");
        medical(EntryDoctor, HrFixture::StaffBrown, DoctorVisit, QDate(2024, 6, 30), "", "Checkup");
        medical(EntryDental, HrFixture::StaffNguyen, Dental, QDate(2024, 8, 1), "Filled", "");
        // Points at the physio entry through HistoryCode and at the employee through the contact.
        // Moving that entry has to carry the link over to the leave row.
        fixture->addRow(QStringLiteral("IncidentAction"),
                        {{"Code", ShownAction}, {"IncidentCode", HrFixture::Incident}, {"ActionCode", PhysioAction},
                         {"ContactCode", HrFixture::ContactBrown}, {"ShowInHistoryFlag", true},
                         {"HistoryCode", EntryPhysio}});
        // The payrolled stamp is expected to copy this key into the leave row.
        runSql(custom(), QStringLiteral("UPDATE Staff SET PayrollKey = 'B100' WHERE Code = %1").arg(HrFixture::StaffBrown));
        medicalTypes = fixture->listCursor(MedicalTypeList);
        leaveTypes = fixture->listCursor(LeaveTypeList);
        // New leave types draw their codes as the program's list cursor does, by its names.
        leaveTypes->setDatabaseName(QStringLiteral("DBCommon"));
        leaveTypes->setSessionName(fixture->session().name());
        durations = fixture->listCursor(DurationTypeList);
        actionTypes = fixture->listCursor(IncidentActionList);
        staffWork = fixture->newCursor(QStringLiteral("Staff"));
        accrualWork = fixture->newCursor(QStringLiteral("LeaveAccrual"));
        work = std::make_unique<Engine::Query>();
        work->setDatabase(custom());
        keys = std::make_unique<CommonDataShare::KeyCursors>(fixture->keyCursors());
        // The lists are plain members and still have the fields of the previous test. They are
        // closed and stripped before the define calls below add the fields afresh; taking field 0
        // each time works because the remaining fields move up.
        for (Engine::MemTable *list : {&types, &toMap, &mapping}) {
            list->close();
            while (list->fieldCount() > 0)
                list->removeField(list->field(0)->fieldName());
        }
        defineTypeList(types);
        defineItemsToMap(toMap);
        defineMapping(mapping);
    }
    void cleanup()
    {
        // Replaces the factory theWizardSteps registers, which captures this object and reaches
        // its cursors. It runs after the other tests as well, where there is nothing to replace.
        WizardCatalogue::registerType(HistoryType, {});
        AppState::instance().userCode = keptUser;
        AdministrationServices::values().UserRights = keptRights;
        for (Engine::MemTable *list : {&types, &toMap, &mapping})
            list->close();
        // The key cursors, the query and the table cursors go first and the fixture last, since
        // they work on its databases.
        keys.reset();
        work.reset();
        medicalTypes.reset();
        leaveTypes.reset();
        durations.reset();
        actionTypes.reset();
        staffWork.reset();
        accrualWork.reset();
        fixture.reset();
    }

    void theLists()
    {
        FillMedHistItems(types, *medicalTypes, true);
        QCOMPARE(types.recordCount(), 3);
        // The list is in name order and stands on its first row: Dental comes first although it
        // has the highest code and was added last.
        QCOMPARE(types.fieldByName(QStringLiteral("MedicalHistTypeName"))->asString(), QStringLiteral("Dental"));
        GridSelect(types, false);
        QVERIFY(!anyTicked(types));
        buildLists({Physio, DoctorVisit});
        QCOMPARE(toMap.recordCount(), 2);
        // Entering the mapping step again lists each leave type once.
        QCOMPARE(FillLveHistItems(mapping, *leaveTypes), 3);
        QCOMPARE(mapping.recordCount(), 3);
        QVERIFY(!anyMapped(toMap));
        mapTo(Physio, QStringLiteral("Sick Leave"));
        QVERIFY(anyMapped(toMap));
        // One of the two types is mapped, the case where the two checks must disagree.
        QVERIFY(!allMapped(toMap));
        QCOMPARE(toMap.fieldByName(QStringLiteral("MappedValue"))->asString(), QStringLiteral("Sick Leave"));
        removeCurrent(toMap);
        QVERIFY(!anyMapped(toMap));
        // A leave type of a medical type's name moves the types to map to it.
        typeNewLeaveType(QStringLiteral("Physio"));
        mapping.post();
        // Starts from the other type, so that ending on Physio shows followLeaveType really moved
        // the row.
        QVERIFY(toMap.locate(QStringLiteral("ActionCode"), DoctorVisit));
        QVERIFY(followLeaveType(toMap, mapping));
        QCOMPARE(toMap.fieldByName(QStringLiteral("ActionCode"))->asInteger(), Physio);
        // Deletes the current row, still the Physio just typed, which takes the list from four
        // back to the three stored leave types.
        deleteLeaveType(mapping);
        QCOMPARE(mapping.recordCount(), 3);
        // Rebuilding the types to map empties the leave types and maps nothing twice.
        AddItemsToMap(types, toMap, mapping);
        QCOMPARE(toMap.recordCount(), 2);
        QVERIFY(mapping.isEmpty());
    }

    // Two types mapped to one typed leave type: the type is made with every employee's accrual
    // row, both types' entries move into it and the unticked type's entry stays.
    void twoTypesIntoANewLeaveType()
    {
        buildLists({Physio, DoctorVisit});
        typeNewLeaveType(QStringLiteral("Workers Comp"));
        mapTo(Physio, QStringLiteral("Workers Comp"));
        mapTo(DoctorVisit, QStringLiteral("Workers Comp"));
        QVERIFY(allMapped(toMap));
        const Result result = move();
        QCOMPARE(result.moved, 2);
        // One type is created although two medical types name it.
        QCOMPARE(result.newLeaveTypes, 1);

        QVERIFY(leaveTypes->locate(QStringLiteral("DescriptionLong"), QStringLiteral("Workers Comp")));
        const qint64 newType = leaveTypes->fieldByName(QStringLiteral("Code"))->asInteger();
        QCOMPARE(newType, FirstListCode);
        // Compared with the Staff table rather than a fixed number, so the check holds whatever
        // employees the fixture supplies.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM LeaveAccrual WHERE LeaveCode = %1").arg(newType)),
                 count(QStringLiteral("SELECT COUNT(*) FROM Staff")));

        // Keys of the leave counter, in the entries' order; the counter stepped.
        QCOMPARE(leave(FirstLeaveKey, "LeaveCode").toLongLong(), newType);
        QCOMPARE(leave(FirstLeaveKey + 1, "LeaveCode").toLongLong(), newType);
        QCOMPARE(fixture->stored(QStringLiteral("TableCode"), LeaveCounter, QStringLiteral("ParameterNumber1")).toLongLong(),
                 FirstLeaveKey + 1);
        QCOMPARE(leave(FirstLeaveKey, "StartDate").toDate(), QDate(2024, 7, 1));
        QCOMPARE(leave(FirstLeaveKey, "StaffCode").toLongLong(), HrFixture::StaffBrown);
        // The medical entry stores its unit as the text "Days", while the leave row stores the
        // code of that unit.
        QCOMPARE(leave(FirstLeaveKey, "DurationType").toLongLong(), HrFixture::UnitDays);
        QCOMPARE(leave(FirstLeaveKey, "Cost").toDouble(), 100.0);
        QCOMPARE(leave(FirstLeaveKey, "Reason").toString(), QStringLiteral("Back strain"));
        QCOMPARE(leave(FirstLeaveKey, "ApprovedBy").toLongLong(), HrFixture::ContactJones);
        // Results come first, then two carriage returns, then the notes. The doctor entry has no
        // results, so its text is the notes alone with no separator in front.
        QCOMPARE(leave(FirstLeaveKey, "Notes").toString(), QStringLiteral("Improving\r\rSee again"));
        QCOMPARE(leave(FirstLeaveKey + 1, "Notes").toString(), QStringLiteral("Checkup")); // no empty part
        for (const char *flag : {"ApprovedYes", "TakenYes"})
            QVERIFY(leave(FirstLeaveKey, flag).toBool());
        for (const char *flag : {"ApprovedNo", "TakenNo", "PayrolledFlag"})
            QVERIFY(!leave(FirstLeaveKey, flag).toBool());
        QVERIFY(leave(FirstLeaveKey, "PayrolledBy").isNull());
        QVERIFY(!medicalKept(EntryPhysio));
        QVERIFY(!medicalKept(EntryDoctor));
        QVERIFY(medicalKept(EntryDental));

        // The incident action that showed the physio entry in the history now shows its leave row.
        QVERIFY(leave(FirstLeaveKey, "IsAction").toBool());
        QVERIFY(!leave(FirstLeaveKey + 1, "IsAction").toBool());
        auto action = [&](const char *field) {
            return fixture->stored(QStringLiteral("IncidentAction"), ShownAction, QLatin1String(field));
        };
        // The link changes sides completely: HistoryCode 9601 is cleared and LeaveHistoryCode
        // becomes 9901, with the two show flags swapped to match.
        QCOMPARE(action("LeaveHistoryCode").toLongLong(), FirstLeaveKey);
        QVERIFY(action("ShowInLeaveFlag").toBool());
        QVERIFY(!action("ShowInHistoryFlag").toBool());
        QVERIFY(action("HistoryCode").isNull());
    }

    void ignoreBeforeAndPayrolled()
    {
        buildLists({Physio, DoctorVisit});
        mapTo(Physio, QStringLiteral("Sick Leave"));
        mapTo(DoctorVisit, QStringLiteral("Sick Leave"));
        const QDate payrolled(2024, 3, 4);
        // The first date is the ignore-before limit, the second the payrolled date. Both types are
        // mapped yet the result is 1, because moved counts entries and only the one starting on 1
        // July passes.
        QCOMPARE(move({QDate(2024, 7, 1), payrolled}).moved, 1);
        QVERIFY(!medicalKept(EntryPhysio)); // starts on the date
        QVERIFY(medicalKept(EntryDoctor));  // the day before
        QCOMPARE(leave(FirstLeaveKey, "LeaveCode").toLongLong(), HrFixture::SickLeave);
        QVERIFY(leave(FirstLeaveKey, "PayrolledFlag").toBool());
        QCOMPARE(leave(FirstLeaveKey, "PayrolledBy").toString(), HrFixture::UserCode);
        QCOMPARE(leave(FirstLeaveKey, "PayrolledDate").toDate(), payrolled);
        // The date comes from the options but the time from the fixture's clock.
        QCOMPARE(leave(FirstLeaveKey, "PayrolledTime").toTime(), HrFixture::now().time());
        QCOMPARE(leave(FirstLeaveKey, "PayrollProcessNbr").toInt(), -1);
        QCOMPARE(leave(FirstLeaveKey, "PayrollKey").toString(), QStringLiteral("B100"));
    }

    void noContactNoIncidentLink()
    {
        // The incident action names a contact, so without one on the employee there is nothing to
        // match it by. The entry must still move, and the action must keep showing the medical
        // entry.
        runSql(custom(), QStringLiteral("UPDATE Staff SET ContactCode = NULL WHERE Code = %1").arg(HrFixture::StaffBrown));
        buildLists({Physio});
        mapTo(Physio, QStringLiteral("Sick Leave"));
        QCOMPARE(move().moved, 1);
        QVERIFY(!leave(FirstLeaveKey, "IsAction").toBool());
        QVERIFY(fixture->stored(QStringLiteral("IncidentAction"), ShownAction, QStringLiteral("ShowInHistoryFlag")).toBool());
    }

    // A listed leave type deleted since it was mapped, and an entry another cursor holds: the
    // run is refused and nothing is written.
    void refusalsWriteNothing_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::newRow("leave type gone") << false;
        QTest::newRow("entry locked") << true;
    }
    void refusalsWriteNothing()
    {
        QFETCH(bool, locked);
        buildLists({Physio, DoctorVisit});
        // A new leave type is part of both refused runs, so the test also shows that no such type
        // is left behind.
        typeNewLeaveType(QStringLiteral("Workers Comp"));
        mapTo(Physio, QStringLiteral("Workers Comp"));
        mapTo(DoctorVisit, QStringLiteral("Sick Leave"));
        // The address of this variable identifies the lock's owner, so the same address must be
        // passed when unlocking.
        const int holder = 0;
        const QString stored = custom()->storedTableName(QStringLiteral("MedicalHistory"));
        if (locked)
            QVERIFY(custom()->tryLockRecord(stored, QString::number(EntryDoctor), &holder));
        else
            runSql(fixture->database(QStringLiteral("DBCommon")),
                   QStringLiteral("DELETE FROM TableCode WHERE Code = %1").arg(HrFixture::SickLeave));
        try {
            move();
            QFAIL("the move ran");
        } catch (const Engine::EngineError &error) {
            // The message has to name what stopped the run: entry 9602 when it is locked, the
            // leave type's name when it is gone.
            QVERIFY2(error.message().contains(locked ? QString::number(EntryDoctor) : QStringLiteral("Sick Leave")),
                     qPrintable(error.message()));
        }
        if (locked)
            custom()->unlockRecord(stored, QString::number(EntryDoctor), &holder);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Leave")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MedicalHistory")), 3);
        // Rereads the table first, so the lookup judges what is stored and not rows the cursor
        // already had.
        leaveTypes->refresh();
        QVERIFY(!leaveTypes->locate(QStringLiteral("DescriptionLong"), QStringLiteral("Workers Comp")));
    }

    // The four steps through the shell's rules; a return to step 1 builds the types to map again.
    void theWizardSteps()
    {
        // The outer function builds the wizard type; the inner one supplies the cursors when the
        // wizard asks for them, so they must still be open at that time.
        WizardCatalogue::registerType(HistoryType, [this] {
            return std::make_unique<HistoryToLeaveWizard>([this] {
                HistoryToLeaveSources sources;
                sources.medicalTypes = medicalTypes.get();
                sources.cursors.emplace(cursors());
                return sources;
            });
        });
        WizardNavigator wizard(work.get());
        wizard.Execute(HistoryType, QString(), false, QString());
        auto *type = dynamic_cast<HistoryToLeaveWizard *>(wizard.currentType());
        QVERIFY(type);
        QCOMPARE(wizard.pageTitle(), QStringLiteral("Step 1: Choose Medical History Types"));
        QCOMPARE(type->workForm()->memMedHistItems().recordCount(), 3);

        type->rbNone()->click();
        wizard.Next();
        QCOMPARE(wizard.activeIndex(), 0);
        QCOMPARE(fixture->ui.dialogs.last().text, HistoryToLeaveWizard::NoItemText);

        type->rbAll()->click();
        const auto shown = fixture->ui.dialogs.size();
        // Answers are queued before the step that raises the dialog, since the question is asked
        // inside Next.
        fixture->ui.answers << DialogAnswer{DialogResult::No, {}};
        wizard.Next();
        QCOMPARE(wizard.activeIndex(), 0); // No refuses without a message
        QCOMPARE(fixture->ui.dialogs.size(), shown + 1);
        QCOMPARE(fixture->ui.dialogs.last().lines.value(0), HistoryToLeaveWizard::LossText);

        // Leaving step 1 asks the data loss question on each pass, so each needs its own Yes. The
        // counts of three on the second pass show that going back adds no duplicates.
        auto toMapping = [&] {
            fixture->ui.answers << DialogAnswer{DialogResult::Yes, {}};
            wizard.Next();
            QCOMPARE(wizard.activeIndex(), 1);
            QCOMPARE(type->workForm()->memItemsToMap().recordCount(), 3);
            QCOMPARE(type->workForm()->memMapping().recordCount(), 3);
        };
        toMapping();
        // Nothing is mapped yet, so the wizard stays on step 2 and shows a message.
        wizard.Next();
        QCOMPARE(wizard.activeIndex(), 1);
        QCOMPARE(fixture->ui.dialogs.last().text.contains(QStringLiteral("proceeeding")), true);

        wizard.Previous();
        QCOMPARE(wizard.activeIndex(), 0);
        toMapping();
        TFHistToLeaveHist *form = type->workForm();
        // Leaving the leave type grid posts the name being typed.
        QWidget *window = form->Panel1()->window();
        // Focus changes reach widgets only in an active window, and the posting checked below
        // depends on them.
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        form->btnAddClick();
        form->memMapping().fieldByName(QStringLiteral("LeaveTypeName"))->setAsString(QStringLiteral("Chiro"));
        // Focus enters the grid while the row is still being edited, then moves to a button. The
        // check in between proves that it is leaving the grid that posts the row.
        form->gridMappedItems()->setFocus();
        QVERIFY(form->memMapping().isEditing());
        form->btnOff()->setFocus();
        QVERIFY(!form->memMapping().isEditing());
        QCOMPARE(form->memMapping().recordCount(), 4);
        form->btnDeleteClick();
        QCOMPARE(form->memMapping().recordCount(), 3);
        window->hide();
        // btnOffClick maps the current pair, so both lists are positioned before each call. All
        // three types must be mapped for Next to go on.
        for (qint64 code : {Physio, DoctorVisit, Dental}) {
            QVERIFY(form->memItemsToMap().locate(QStringLiteral("ActionCode"), code));
            QVERIFY(form->memMapping().locate(QStringLiteral("LeaveTypeName"), QStringLiteral("Sick Leave")));
            form->btnOffClick();
        }
        QVERIFY(form->btnOn()->isEnabled());
        wizard.Next();
        QCOMPARE(wizard.activeIndex(), 2);
        QCOMPARE(type->dtPayrolledOn()->date(), HrFixture::now().date());
        wizard.Next();
        QCOMPARE(wizard.activeIndex(), 3);
        QVERIFY(!wizard.previousVisible());
        // Runs the move. The three rows with process number -1 show that the payrolled stamp
        // chosen in step 3 reached each entry, and the disabled button afterwards keeps the same
        // run from being started again.
        wizard.ProcessChoice();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MedicalHistory")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Leave WHERE LeaveCode = %1 AND PayrollProcessNbr = -1")
                           .arg(HrFixture::SickLeave)),
                 3);
        QVERIFY(!wizard.processEnabled());
    }
};

// Supplies main with an application object, which the wizard's widgets need. The class is declared
// in a source file, so its generated moc code has to be included after it.
QTEST_MAIN(TestHistoryMove)
#include "tst_historymove.moc"
