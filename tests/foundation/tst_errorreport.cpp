/*
 * Checks how errors, questions and progress reach the user, and that a failure while reporting
 * neither escapes nor repeats without end. Each test creates a ScriptedUiServices, which is not
 * passed on: the routines find it, and it records what they show and supplies the answers. Three
 * variants throw from one service each to make the reporting itself fail. LastError, AppState and
 * ShareState are program-wide, so tests that change them depend on their being cleared.
 */
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "foundation/ProgramLocations.h"
#include "foundation/Progress.h"
#include "foundation/TextHelpers.h"

#include "ScriptedUiServices.h"
#include "engine/Errors.h"
#include "platform/AppState.h"
#include "shared/ShareState.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

// A call of one of the text routines.
using TextCall = std::function<QString()>;
// Lets a std::function travel through a QVariant, which addColumn and QFETCH need for a table
// column that holds calls.
Q_DECLARE_METATYPE(TextCall)

using namespace TovrinCommon;

namespace {

// A message box that cannot be shown at all.

class BrokenDialogs : public ScriptedUiServices
{
public:
    // The throwing showDialog never reaches the base class, so dialogs stays empty and this count
    // is the only trace of a try.
    int attempts = 0;
    DialogAnswer showDialog(const DialogRequest &) override
    {
        ++attempts;
        throw std::runtime_error("no display");
    }
};

// A status bar that fails, and a beep that fails.
class BrokenStatusBar : public ScriptedUiServices
{
public:
    // Only this call fails. Boxes and beeps are still recorded by the base class.
    void setStatusText(const QString &) override { throw std::runtime_error("status bar gone"); }
};
class BrokenBeep : public ScriptedUiServices
{
public:
    void beep() override { throw std::runtime_error("no sound"); }
};

// Stands between the routine's name and the message in each reported error, as in (PRG)
// TovrinCommon.CallError, two returns, no sound.
const QString CR2 = QStringLiteral("\r\r");

} // namespace

class TestErrorReport : public QObject
{
    Q_OBJECT
private slots:
    // Left uncleared, an earlier test's text would break the check that an empty error leaves
    // LastError empty.
    void init() { LastError.clear(); }

    void callErrorShowsEverything()
    {
        ScriptedUiServices ui;
        // The first argument names the control at fault. One call uses every channel once: status
        // panel, focus, error colour, beep and box.
        CallError(QStringLiteral("edtSurname"), QStringLiteral("(C1) Bad"));
        QCOMPARE(ui.statusTexts, QStringList{"(C1) Bad"});
        QCOMPARE(ui.focused, QStringList{"edtSurname"});
        QCOMPARE(ui.errorColoured, QStringList{"edtSurname"});
        QCOMPARE(ui.beeps, 1);
        QCOMPARE(ui.dialogs.size(), 1);
        QCOMPARE(ui.dialogs.first().kind, DialogKind::Error);
        QCOMPARE(ui.dialogs.first().caption, QStringLiteral("Error!"));
        QCOMPARE(ui.dialogs.first().lines, (QStringList{"", "(C1) Bad", ""}));
        QCOMPARE(LastError, QStringLiteral("(C1) Bad. ")); // as the error box keeps it
    }

    void emptyTextOnlyClearsTheStatusPanel()
    {
        ScriptedUiServices ui;
        CallError(QString(), QString());
        // One entry holding an empty text: the panel was written to, not left alone.
        QCOMPARE(ui.statusTexts, QStringList{QString()});
        QVERIFY(ui.dialogs.isEmpty());
        QCOMPARE(ui.beeps, 0);
        QVERIFY(LastError.isEmpty());
    }

    void emptyTextClearsTheControlsErrorColour()
    {
        ScriptedUiServices ui;
        CallError(QStringLiteral("edtSurname"), QStringLiteral("wrong"));
        // Empty text for a named control takes its colour off again without opening a box, so the
        // count stays at the one from the first call.
        CallError(QStringLiteral("edtSurname"), QString());
        QVERIFY(ui.errorColoured.isEmpty());
        QCOMPARE(ui.dialogs.size(), 1);
    }

    void disabledControlIsNeitherFocusedNorColoured()
    {
        ScriptedUiServices ui;
        // A disabled control cannot take the focus, but the user must still hear and see the
        // error.
        ui.disabledControls << QStringLiteral("edtSurname");
        CallError(QStringLiteral("edtSurname"), QStringLiteral("wrong"));
        QVERIFY(ui.focused.isEmpty());
        QVERIFY(ui.errorColoured.isEmpty());
        QCOMPARE(ui.beeps, 1);
        QCOMPARE(ui.dialogs.size(), 1);
    }

    void callErrorLastShowsTheLastErrorAgain()
    {
        ScriptedUiServices ui;
        // Set by hand, so the box can only have got its text from LastError.
        LastError = QStringLiteral("earlier");
        CallErrorLast();
        QCOMPARE(ui.dialogs.size(), 1);
        QCOMPARE(ui.dialogs.first().lines.at(1), QStringLiteral("earlier"));
    }

    void failingStatusBarStillShowsTheBox()
    {
        BrokenStatusBar ui;
        CallError(QStringLiteral("boom"));
        // Exactly one box: the status bar's own failure is swallowed and does not open a second
        // one.
        QCOMPARE(ui.dialogs.size(), 1);
    }

    void ownFailureIsReportedOnce()
    {
        BrokenBeep ui;
        // Must come before the call. Qt Test also fails the test if the announced warning never
        // arrives, so this line checks that the second failure ends in the log.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("TovrinCommon.CallError"));
        CallError(QStringLiteral("boom"));
        // The failure of the first report is reported through the box; its own beep fails
        // again and ends there.
        QVERIFY(ui.dialogs.isEmpty());
        // The panel is written before the beep and the beep comes before the box. Both rounds
        // therefore leave a status text, boom and then the report, but no box.
        QCOMPARE(ui.statusTexts.size(), 2);
        QCOMPARE(ui.statusTexts.last(), "(PRG) TovrinCommon.CallError" + CR2 + "no sound");
    }

    void boxThatCannotBeShownEndsAfterOneReport()
    {
        BrokenDialogs ui;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("TovrinCommon.DisplayDialog"));
        QVariant value;
        // A question that could not be asked counts as cancelled (2), so the caller does not go
        // ahead.
        QCOMPARE(DisplayDialog(0, QString(), QStringLiteral("Sure?"), QString(), QString(), false, value), 2);
        QCOMPARE(ui.attempts, 2); // the question, then the box reporting that it failed
        QCOMPARE(ui.statusTexts, QStringList{"(PRG) TovrinCommon.DisplayDialog" + CR2 + "no display"});
    }

    void dialogKinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("dialogKind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("result");
        // The results are fixed numbers: 1 for OK, 2 for Cancel, 6 for Yes and 7 for No. Answers
        // without a number of their own are mapped to one of these, Back to 2 and Continue to 6.
        QTest::newRow("0 yes") << 0 << int(DialogKind::YesNo) << "" << int(DialogResult::Yes) << 6;
        QTest::newRow("0 no") << 0 << int(DialogKind::YesNo) << "" << int(DialogResult::No) << 7;
        QTest::newRow("1 ok") << 1 << int(DialogKind::OkCancel) << "" << int(DialogResult::Ok) << 1;
        QTest::newRow("1 cancel") << 1 << int(DialogKind::OkCancel) << "" << int(DialogResult::Cancel) << 2;
        QTest::newRow("2 no") << 2 << int(DialogKind::YesNoCancel) << "" << int(DialogResult::No) << 7;
        QTest::newRow("3 back is cancel") << 3 << int(DialogKind::YesNoBack) << "" << int(DialogResult::Back) << 2;
        QTest::newRow("5 ok") << 5 << int(DialogKind::Ok) << "" << int(DialogResult::Ok) << 1;
        QTest::newRow("6 error") << 6 << int(DialogKind::Error) << "Error!" << int(DialogResult::Cancel) << 2;
        QTest::newRow("7 delete") << 7 << int(DialogKind::DeleteConfirm) << "Delete?" << int(DialogResult::Ok) << 1;
        // The delete kinds answer in OK terms, so Yes becomes 1 here and not 6 as for kind 0.
        QTest::newRow("7 delete answered yes") << 7 << int(DialogKind::DeleteConfirm) << "Delete?"
                                               << int(DialogResult::Yes) << 1;
        QTest::newRow("8 delete detail") << 8 << int(DialogKind::DeleteConfirmDetail) << "Delete?"
                                         << int(DialogResult::Cancel) << 2;
        QTest::newRow("10 picture") << 10 << int(DialogKind::OkPicture) << "" << int(DialogResult::Ok) << 1;
        QTest::newRow("11 continue is yes") << 11 << int(DialogKind::ContinueCancel) << ""
                                            << int(DialogResult::Continue) << 6;
        // Closing the box without choosing counts as Cancel, even for a kind that has no Cancel
        // button.
        QTest::newRow("closed with the close box") << 0 << int(DialogKind::YesNo) << "" << int(DialogResult::None) << 2;
    }
    void dialogKinds()
    {
        QFETCH(int, kind);
        QFETCH(int, dialogKind);
        QFETCH(QString, caption);
        QFETCH(int, answer);
        QFETCH(int, result);
        ScriptedUiServices ui;
        // The answer has to be queued before the call, which takes it as soon as the box would be
        // shown.
        ui.answers << DialogAnswer{DialogResult(answer), QString()};
        QVariant value;
        QCOMPARE(DisplayDialog(kind, QString(), "A", "B", "", false, value), result);
        QCOMPARE(ui.dialogs.size(), 1);
        QCOMPARE(int(ui.dialogs.first().kind), dialogKind);
        QCOMPARE(ui.dialogs.first().caption, caption);
    }

    void unknownKindIsReported()
    {
        ScriptedUiServices ui;
        QVariant value;
        // No row above uses 4. The call cancels, and the single box recorded is the error report,
        // not the question.
        QCOMPARE(DisplayDialog(4, QString(), "A", QString(), QString(), false, value), 2);
        QCOMPARE(ui.dialogs.size(), 1);
        QCOMPARE(ui.dialogs.first().kind, DialogKind::Error);
        QVERIFY(ui.dialogs.first().text.startsWith("(PRG) TovrinCommon.DisplayDialog"));
    }

    void captionReplacesTheKindsCaption()
    {
        ScriptedUiServices ui;
        QVariant value;
        // Kind 6 shows Error! when the caption is empty. A caption given by the caller takes its
        // place.
        DisplayDialog(6, QStringLiteral("Warning"), QString(), QStringLiteral("Careful"), QString(), false, value);
        QCOMPARE(ui.dialogs.first().caption, QStringLiteral("Warning"));
    }

    void texts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("unchanged") << 0 << QStringList{"a", "", "c"} << QStringList{"a", "", "c"};
        // For kind 7 the first two texts are a name and a table, joined into one sentence on the
        // middle line.
        QTest::newRow("delete") << 7 << QStringList{"Smith", "Staff", ""}
                                << QStringList{"", "Delete  Smith  from  Staff  table?", ""};
        // Kind 8 puts the same sentence on the last line, with the third text after an empty line.
        QTest::newRow("delete with detail")
            << 8 << QStringList{"Smith", "Staff", "3 entries go with it"}
            << QStringList{"", "", "Delete  Smith  from  Staff  table?\r\r3 entries go with it"};
    }
    void texts()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, lines);
        ScriptedUiServices ui;
        QVariant value;
        DisplayDialog(kind, QString(), texts.at(0), texts.at(1), texts.at(2), false, value);
        QCOMPARE(ui.dialogs.first().lines, lines);
    }

    void errorBoxKeepsItsTextsAsTheLastError()
    {
        ScriptedUiServices ui;
        QVariant value;
        DisplayDialog(6, QString(), QStringLiteral("A"), QStringLiteral("B"), QString(), false, value);
        // Each text that is not empty is followed by a full stop and a blank, so A, B and an empty
        // third give two parts, not three.
        QCOMPARE(LastError, QStringLiteral("A. B. "));
        // A carriage return inside a text splits it in the same way.
        DisplayDialog(6, QString(), QStringLiteral("one\rtwo"), QString(), QString(), false, value);
        QCOMPARE(LastError, QStringLiteral("one. two. "));
    }

    void entryField()
    {
        ScriptedUiServices ui;
        ui.answers << DialogAnswer{DialogResult::Ok, QStringLiteral("typed")};
        // The value works both ways: it fills the entry field before the box opens and holds the
        // typed text afterwards. DialogValue receives the same text.
        QVariant value(QStringLiteral("initial"));
        QCOMPARE(DisplayDialog(1, QString(), QStringLiteral("Name?"), QString(), QString(), true, value), 1);
        QVERIFY(ui.dialogs.first().withEntry);
        QCOMPARE(ui.dialogs.first().entryText, QStringLiteral("initial"));
        QCOMPARE(value.toString(), QStringLiteral("typed"));
        QCOMPARE(DialogValue.toString(), QStringLiteral("typed"));

        // With a second text there is no entry field, and the second line is hidden.
        QVariant other(QStringLiteral("initial"));
        DisplayDialog(1, QString(), QStringLiteral("Name?"), QStringLiteral("hidden"), QString(), true, other);
        QVERIFY(!ui.dialogs.last().withEntry);
        QCOMPARE(ui.dialogs.last().entryText, QString());
        QCOMPARE(ui.dialogs.last().lines.at(1), QString());
    }

    void progress()
    {
        ScriptedUiServices ui;
        ProgressBarDo(ProgressStart, 1, 0, 0, QStringLiteral("Loading"), true);
        QCOMPARE(ui.busyDepth, 1);
        QCOMPARE(ui.progress, (QList<QPair<int, int>>{{0, 100}}));
        QCOMPARE(ui.progressPanels, (QList<QPair<QString, bool>>{{"Loading", true}}));
        // The position is a rounded percentage of the total: 1 of 3 gives 33, 2 of 3 gives 67.
        // Cutting off the decimals would give 66.
        ProgressBarDo(ProgressPosition, 0, 1, 3, QString(), true);
        QCOMPARE(ui.progress.last(), qMakePair(33, 100));
        ProgressBarDo(ProgressPosition, 0, 2, 3, QString(), true);
        QCOMPARE(ui.progress.last(), qMakePair(67, 100));
        ProgressBarDo(ProgressFinish, 0, 0, 0, QString(), true);
        // Each start must be paired with a finish, or the busy count stays up. The finish also
        // hides the panel.
        QCOMPARE(ui.busyDepth, 0);
        QCOMPARE(ui.progressPanels.last().second, false);
        QVERIFY(ui.dialogs.isEmpty());
    }

    void progressGaugeStart()
    {
        ScriptedUiServices ui;
        // The second argument sets where the gauge begins: 1 gave 0 of 100 in the test above, 2
        // gives it full.
        ProgressBarDo(ProgressStart, 2, 0, 0, QString(), false);
        QCOMPARE(ui.progress, (QList<QPair<int, int>>{{100, 100}}));
        ProgressBarDo(ProgressStart, 0, 0, 0, QString(), false);
        QCOMPARE(ui.progress.size(), 1); // other values leave the gauge
        QCOMPARE(ui.busyDepth, 0);
    }

    void progressWithZeroTotalIsReported()
    {
        ScriptedUiServices ui;
        // A total of 0 cannot give a percentage. The failure is shown as a reported error and does
        // not reach the caller.
        ProgressBarDo(ProgressPosition, 0, 1, 0, QString(), false);
        QCOMPARE(ui.dialogs.size(), 1);
        QCOMPARE(ui.dialogs.first().lines.at(1), "(PRG) TovrinCommon.ProgressBarDo" + CR2 + "Division by zero");
    }

    void guardedReportsUnderTheRoutinesName()
    {
        ScriptedUiServices ui;
        // Guarded gives false when the call throws and true when it runs through. The name passed
        // in heads the report, so it should be the routine the user was in.
        QVERIFY(!Guarded(QStringLiteral("SecurityData.CloseCurrentUser"),
                         [] { throw Engine::LockConflict(QStringLiteral("Record locked by another user")); }));
        QCOMPARE(ui.dialogs.first().lines.at(1),
                 "(PRG) SecurityData.CloseCurrentUser" + CR2 + "Record locked by another user");
        QVERIFY(Guarded(QStringLiteral("X.Y"), [] {}));
        QVERIFY(!Guarded(QStringLiteral("X.Y"), [] { throw Engine::Abort(); }));
        QCOMPARE(ui.dialogs.size(), 1); // the silent abort shows nothing
    }

    void locationFileAtStartUp()
    {
        ScriptedUiServices ui;
        // The product code forms the name of the file looked for, here HR_Loc.ini in the folders
        // given.
        ShareState::instance().ProductCode = QStringLiteral("HR");
        ShareState::instance().ProductName = QStringLiteral("Dunsvale");
        QTemporaryDir folder;
        QVERIFY(!ProgramLocations::load({folder.path()}));
        QVERIFY(AppState::instance().databaseError);
        QCOMPARE(ui.dialogs.size(), 1);
        QCOMPARE(ui.dialogs.first().lines.at(1), "(C16) Sorry! There is no " + folder.filePath("HR_Loc.ini") + " file");

        // Clears the database error flag that the failed load set. Otherwise the check after the
        // second load could not tell a success from the old state.
        AppState::instance().reset();
        QFile file(folder.filePath("HR_Loc.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Location]\r\nCommon=/data/hr\r\n");
        file.close();
        QVERIFY(ProgramLocations::load({folder.path()}));
        // The key Common in the file arrives as CustomDir.
        QCOMPARE(ProgramLocations::settings().CustomDir, QStringLiteral("/data/hr"));
        QVERIFY(!AppState::instance().databaseError);
        // The product code and name would otherwise carry over into later tests.
        ShareState::instance().reset();
    }

    void textWrappersGiveTheirResults()
    {
        ScriptedUiServices ui;
        AppState::instance().userCode = QStringLiteral("ADMIN");
        // The colon goes with the marker, while the quotes around it stay.
        QCOMPARE(SubstituteUserId(QStringLiteral("User = ':UserId'")), QStringLiteral("User = 'ADMIN'"));
        AppState::instance().reset();
        QCOMPARE(BuildLocaleMoney(QLocale(QLocale::English, QLocale::Australia)), QStringLiteral("$#,##0.00"));
        // A currency without decimals keeps the separator (display formats drop it unshown).
        QCOMPARE(BuildLocaleMoney(QLocale(QLocale::Japanese, QLocale::Japan)), QStringLiteral("￥#,##0."));
        // The empty part is left out together with its comma, so no double comma appears.
        QCOMPARE(AddressArrayToString(QStringLiteral("Single"), {"1 Main St", "", "Carlton"}),
                 QStringLiteral("1 Main St, Carlton"));
        QVERIFY(ui.dialogs.isEmpty());
    }

    void wrappersReportTheirFailures_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<TextCall>("call");
        // A value that has no text form cannot go into an address or a phone.
        const QVariant noText = QVariantMap{{QStringLiteral("a"), 1}};
        QTest::newRow("address") << "TovrinCommon.AddressArrayToString"
                                 << TextCall([noText] {
                                        return AddressArrayToString(QStringLiteral("Single"), {"1 Main St", noText});
                                    });
        QTest::newRow("phone") << "TovrinCommon.PhoneArrayToString"
                               << TextCall([noText] { return PhoneArrayToString({"61", noText}); });
    }
    void wrappersReportTheirFailures()
    {
        QFETCH(QString, routine);
        QFETCH(TextCall, call);
        ScriptedUiServices ui;
        // A failed wrapper gives an empty text, so callers can carry on, and reports itself once.
        QCOMPARE(call(), QString());
        QCOMPARE(ui.dialogs.size(), 1);
        // Only the start is compared: the routine's name is what matters, and the message after it
        // is left open.
        QVERIFY2(ui.dialogs.first().lines.at(1).startsWith("(PRG) " + routine + CR2),
                 qPrintable(ui.dialogs.first().lines.at(1)));
    }
};

// No widgets are created, since boxes and the status bar go to the scripted services. A core
// application without a display is enough.
QTEST_GUILESS_MAIN(TestErrorReport)
#include "tst_errorreport.moc"
