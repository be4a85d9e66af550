// The send pass against a local mail server, the rich-text bodies, the merge pass with its date
// alerts, and the run log both passes write.

#include "HrFixture.h"
#include "MailServer.h"
#include "TestBackend.h"

#include "email/DeliveredTemplates.h"
#include "email/TEmailTables.h"
#include "email/log/RunLog.h"
#include "email/merge/AlertDates.h"
#include "email/send/RtfToHtml.h"
#include "engine/Field.h"
#include "foundation/neighbours/EmailServices.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "reportengine/Report.h"
#include "reportengine/TemplateFormat.h"
#include "reportengine/TemplateStore.h"
#include "shared/EmailDataShare.h"
#include "shared/OptionValues.h"

#include <QTest>

namespace {

// Used both as the folder the Birthday template is saved in and as ParentCode of the alert rows
// that name a template in DefaultMerge.
constexpr qint64 LeaveFolder = 162;

// Builds times on the fixture's own day, the same day addEntry puts in QueueDate, so that at(11,
// 0) is 45 minutes after an entry's due time whatever the real date is.
QDateTime at(int hour, int minute)
{
    return QDateTime(HrFixture::now().date(), QTime(hour, minute));
}

// Keeps the line end of the last header by adding 2 to the position of the blank line, so a check
// for a header with its "\r\n" also works on the last one. For "A: b\r\n\r\nhi" the position is 4
// and the result is "A: b\r\n".
QByteArray headers(const QByteArray &message)
{
    return message.left(message.indexOf("\r\n\r\n") + 2);
}

// Skips all four bytes of the separator. For "A: b\r\n\r\nhi" that is position 4 plus 4, which
// leaves "hi".
QByteArray body(const QByteArray &message)
{
    return message.mid(message.indexOf("\r\n\r\n") + 4);
}

} // namespace

// Qt Test calls init and cleanup around each test and each row of a _data function, so every case
// starts with a new fixture and a new module. A test usually queues rows, runs a pass on the
// module, then compares three witnesses: what MailServer received, what the tables hold and what
// RunLog says. The clock, AppState, EmailServices and RunLog are reached as process-wide state and
// outlive a case, so whatever a test leaves there is seen by the next one unless it is set again.
class TestEmailSend : public QObject
{
    Q_OBJECT
    std::unique_ptr<HrFixture> m;
    // Declared after m because members are destroyed in reverse order: the module goes before the
    // fixture it was opened on, as in cleanup.
    std::unique_ptr<TEmailTables> module;

    // Starts from default settings, so that a user name or password set by an earlier test does
    // not carry over. Tests that log in must therefore set those after this call. The port comes
    // from the running server, which is why the tests check server.ready() first.
    void useServer(const MailServer &server)
    {
        SmtpSendSettings &settings = EmailServices::instance().sendSettings;
        settings = SmtpSendSettings();
        settings.server = QStringLiteral("127.0.0.1");
        settings.port = server.port();
        settings.senderName = QStringLiteral("HR Office");
        settings.senderAddress = QStringLiteral("hr@acme.example");
    }
    // Decides whether a pass waits for the queue time: dueTimes expects an entry due at 10:15 to
    // stay at 10:14 in mode 1 and to go in mode 2. init sets 1.
    void setMode(int mode) { OptionValues::setInteger(m->options(), QStringLiteral("emailMode"), mode); }
    // The leave template's fields, one row per employee, saved as "Birthday".
    void saveBirthdayTemplate()
    {
        m->table(QStringLiteral("Leave")); // the template reads it
        ReportEngine::Report report;
        ReportEngine::TemplateFormat::load(report, DeliveredTemplates::text(DeliveredTemplates::items().constFirst()));
        // A reference, so the replacements below change the report that is saved, not a copy of
        // its query.
        QString &sql = report.dataViews[0].sql;
        // The match is on exact text, and QString::replace leaves the string as it is when nothing
        // matches. If the delivered template's query is reworded, these two calls must follow, or
        // the template goes on reading one row per leave.
        sql.replace(QStringLiteral("SELECT Leave.Code,"), QStringLiteral("SELECT Staff.Code,"));
        // Staff moves to the left of the outer join, so an employee without any leave still gives
        // a row.
        sql.replace(QStringLiteral("FROM Leave LEFT OUTER JOIN Staff ON Staff.Code = Leave.StaffCode"),
                    QStringLiteral("FROM Staff LEFT OUTER JOIN Leave ON Leave.StaffCode = Staff.Code"));
        ReportEngine::TemplateStore(m->database(QStringLiteral("DBCommon"))).save(report, QStringLiteral("Birthday"), LeaveFolder);
    }

    // An open entry due at 10:15 today.
    void addEntry(qint64 code, const HrFixture::Values &values)
    {
        // Every field the tests rely on gets a default here; EmailCode 50 is the Email row that
        // init adds. A test names just the fields it wants different.
        HrFixture::Values all{{"Code", code},          {"EmailCode", 50},
                              {"ContactCode", 0},      {"EmailAddress", "nguyen@acme.example"},
                              {"EmailAlias", "Nguyen"}, {"SendType", "To"},
                              {"Description", "Leave request"}, {"QueueDate", HrFixture::now().date()},
                              {"QueueTime", QTime(10, 15)}, {"SuccessFlag", false},
                              {"CancelFlag", false},   {"OverriddenFlag", false},
                              {"RemergeFlag", false},  {"NbrTries", 0},
                              {"Content", "Leave of Nguyen\r\nStarts on 2 April."}};
        // Overrides replace a default by field name. {{"EmailCode", 51}} changes that one value
        // and keeps the rest, while a name that is not in the list above is dropped without
        // notice, so a new field needs a default first.
        for (const auto &value : values)
            for (auto &slot : all)
                if (slot.first == value.first)
                    slot.second = value.second;
        m->addRow(QStringLiteral("EmailHistory"), all);
    }
    QVariant entry(qint64 code, const QString &field) { return m->stored(QStringLiteral("EmailHistory"), code, field); }
    // Fixes the clock before running, since the due check depends on it. The clock stays at that
    // time after the return, so a later direct call such as SendHistoryEntry runs at the time of
    // the last pass. The message is copied out only for callers that pass a pointer.
    TEmailTables::SendResult pass(const QDateTime &when, QString *problem = nullptr)
    {
        Clock::setFixed(when);
        QString text;
        TEmailTables::SendResult result = module->SendPendingEmails(text);
        if (problem)
            *problem = text;
        return result;
    }

private slots:
    // Qt Test runs this once ahead of the others, and a failure or skip raised here keeps all of
    // them from running.
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    // Order matters: the tables and delivered templates are in place before the module is created
    // and opened on the fixture's settings, and the clock is fixed before any of them can ask for
    // the time.
    void init()
    {
        m = std::make_unique<HrFixture>();
        Clock::setFixed(at(10, 0));
        AppState::instance().userCode = HrFixture::UserCode;
        AppState::instance().reportDesignerActive = false;
        m->createTables(QStringLiteral("DBEmail"));
        m->table(QStringLiteral("rbItem"));
        DeliveredTemplates::Load(m->database(QStringLiteral("DBCommon")));
        // The parent of the default queue entry. dueTimes reads its Status after a send, and the
        // tests that count Email rows have to include it.
        m->addRow(QStringLiteral("Email"), {{"Code", 50}, {"Group", 9}, {"EmailKey", 1}});
        setMode(1);
        module = std::make_unique<TEmailTables>();
        QString message;
        // A false return means the database opened; on true, message holds the text to show.
        QVERIFY2(!module->OpenEmailDatabase(m->locationSettings(), message), qPrintable(message));
        // Done last, so that the log holds just the runs the test itself starts and
        // ids().constLast() is the run under test.
        RunLog::instance().clear();
    }
    // The module is dropped first because it was opened on the fixture's databases. The trigger
    // reload needs the fixture's EmailDefault table, so it has to come before m is reset.
    void cleanup()
    {
        module.reset();
        EmailDataShare::DummyEmailDB().EmailTriggersLoad(m->table(QStringLiteral("EmailDefault")));
        m.reset();
        // Replaces the time the test fixed, so it does not reach whatever runs next.
        Clock::setFixed(QDateTime());
    }

    // The entry falls due at 10:15, so 10:14 and 10:20 lie on either side of it. The third row
    // repeats the early time in mode 2 to show that the mode, not the clock, lets it go.
    void dueTimes_data()
    {
        QTest::addColumn<QTime>("passAt");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("sent");
        QTest::newRow("before due") << QTime(10, 14) << 1 << false;
        QTest::newRow("after due") << QTime(10, 20) << 1 << true;
        QTest::newRow("manual mode sends at once") << QTime(10, 14) << 2 << true;
    }
    void dueTimes()
    {
        QFETCH(QTime, passAt);
        QFETCH(int, mode);
        QFETCH(bool, sent);
        MailServer server(QStringLiteral("accept"));
        QVERIFY(server.ready());
        useServer(server);
        setMode(mode);
        addEntry(1, {});
        // Each row's outcome is checked in four places that must agree: the returned count, the
        // server, SuccessFlag and NbrTries. An entry that is not due yet must not count as tried.
        const TEmailTables::SendResult result = pass(QDateTime(HrFixture::now().date(), passAt));
        QCOMPARE(result.sent, sent ? 1 : 0);
        QCOMPARE(server.messages().size(), sent ? 1 : 0);
        QCOMPARE(entry(1, QStringLiteral("SuccessFlag")).toBool(), sent);
        QCOMPARE(entry(1, QStringLiteral("NbrTries")).toInt(), sent ? 1 : 0);
        // Without a send the message list is empty and constFirst() would have nothing to return,
        // so the headers are read only in this branch.
        if (sent) {
            const QByteArray message = server.messages().constFirst();
            QVERIFY2(headers(message).contains("From: HR Office <hr@acme.example>\r\n"), message.constData());
            QVERIFY(headers(message).contains("Reply-To: hr@acme.example\r\n"));
            QCOMPARE(m->stored(QStringLiteral("Email"), 50, QStringLiteral("Status")).toString(), QStringLiteral("All Completed"));
        }
        // The latest run is the last id in the log.
        const int run = RunLog::instance().ids().constLast();
        // One arg call fills both places, giving "Tried 1. Sent 1." or "Tried 0. Sent 0.".
        QCOMPARE(RunLog::instance().summary(run), QStringLiteral("Tried %1. Sent %1.").arg(sent ? 1 : 0));
        // Also expected for the row where nothing is sent: the entry counts as processed before
        // its due time is looked at. The leading "\r" is there because the log puts one in front
        // of each detail.
        QCOMPARE(RunLog::instance().details(run), QStringLiteral("\rProcessing 1 records."));
    }

    // A refused message fails its entry only; the pass reports it instead of success.
    void refusedMessages()
    {
        MailServer server(QStringLiteral("refuse"));
        QVERIFY(server.ready());
        useServer(server);
        addEntry(1, {});
        // Twelve passes from 11:00 to 11:11, all after the due time. A refused entry stays open,
        // so each pass picks it up again and has one try and one failure.
        for (int i = 0; i < 12; ++i) {
            const TEmailTables::SendResult result = pass(at(11, i));
            QCOMPARE(result.tried, 1);
            QCOMPARE(result.sent, 0);
            QCOMPARE(result.failures.size(), 1);
            QVERIFY2(result.failures.constFirst().startsWith(QLatin1String("Could not send email: ")),
                     qPrintable(result.failures.constFirst()));
        }
        // TriedDateTime collects one line per attempt, joined with CR LF: the time followed by the
        // error.
        QStringList lines = entry(1, QStringLiteral("TriedDateTime")).toString().split(QStringLiteral("\r\n"));
        // Twelve attempts leave ten lines while NbrTries counts all twelve. The pass limits the
        // text but not the counter, so the number of tries can't be taken from the lines.
        QCOMPARE(lines.size(), 10);
        QCOMPARE(entry(1, QStringLiteral("NbrTries")).toInt(), 12);
        for (const QString &line : lines)
            QVERIFY2(line.contains(QLatin1String("Could not send email: ")), qPrintable(line));
        // The newest attempt stands last, and i = 11 made it 11:11. The time is formatted with the
        // default locale here too, so the check holds under any regional setting.
        QVERIFY(lines.constLast().startsWith(QLocale().toString(at(11, 11), QLocale::ShortFormat)));
        QVERIFY(!entry(1, QStringLiteral("SuccessFlag")).toBool());

        addEntry(2, {});
        // The same refusal through the single-entry call, which returns false and gives its error
        // in the argument.
        for (int i = 0; i < 12; ++i) {
            QString problem;
            QVERIFY(!module->SendHistoryEntry(problem, 2));
            QVERIFY(problem.startsWith(QLatin1String("Could not send email: ")));
        }
        // Twelve lines here against ten above: sending one entry by its code does not trim the
        // text as the pass does.
        lines = entry(2, QStringLiteral("TriedDateTime")).toString().split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 12);
    }

    void unreachableServer()
    {
        SmtpSendSettings &settings = EmailServices::instance().sendSettings;
        settings.server = QStringLiteral("127.0.0.1");
        // The test counts on nothing listening on this port, so the connection itself fails.
        settings.port = 1;
        addEntry(1, {});
        QString problem;
        const TEmailTables::SendResult result = pass(at(11, 0), &problem);
        // The failure comes before the first entry is taken up. Nothing counts as tried and
        // NbrTries stays 0, so a server that is down does not use up an entry's tries.
        QCOMPARE(result.tried, 0);
        QVERIFY(!problem.isEmpty());
        // The log summary holds the first 60 characters of the message; left(60) gives the whole
        // text when it is shorter.
        QCOMPARE(RunLog::instance().summary(RunLog::instance().ids().constLast()), problem.left(60));
        QCOMPARE(entry(1, QStringLiteral("NbrTries")).toInt(), 0);
    }

    // A password never goes in clear: a server without TLS gets no login and no message.
    void loginNeedsTls()
    {
        MailServer server(QStringLiteral("accept"));
        QVERIFY(server.ready());
        useServer(server);
        // Set after useServer, which would otherwise clear them again.
        EmailServices::instance().sendSettings.userName = QStringLiteral("hr");
        EmailServices::instance().sendSettings.password = QStringLiteral("hunter2");
        addEntry(1, {});
        QString problem;
        // The pass gives up at the login, before any entry, so the entry is not counted as tried.
        QCOMPARE(pass(at(11, 0), &problem).tried, 0);
        QVERIFY(!problem.isEmpty());
        QVERIFY(!problem.contains(QLatin1String("hunter2")));
        QCOMPARE(server.messages().size(), 0);
    }

    // The login goes over STARTTLS to a server whose certificate the option "emailCAFile" vouches
    // for; a wrong password, or a certificate nobody vouches for, sends nothing and shows no password.
    void secureLogin_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("problemNames"); // the mail library's words
        QTest::newRow("right password") << QStringLiteral("hunter2") << true << true << QString();
        // The two failing rows each change one thing against the good one: here the password is
        // wrong and the certificate is vouched for, in the next row it is the other way round.
        // That ties each error text to its own cause.
        QTest::newRow("wrong password") << QStringLiteral("hunter3") << true << false << QStringLiteral("Login");
        QTest::newRow("certificate not trusted") << QStringLiteral("hunter2") << false << false << QStringLiteral("certificate");
    }
    void secureLogin()
    {
        QFETCH(QString, password);
        QFETCH(bool, trusted);
        QFETCH(bool, sent);
        QFETCH(QString, problemNames);
        MailServer server(QStringLiteral("secure"));
        QVERIFY(server.ready());
        useServer(server);
        EmailServices::instance().sendSettings.userName = QStringLiteral("hr");
        EmailServices::instance().sendSettings.password = password;
        // An empty option stands for the case where nobody vouches for the certificate.
        OptionValues::setText(m->options(), QStringLiteral("emailCAFile"), trusted ? server.certificateFile() : QString());
        addEntry(1, {});
        QString problem;
        const TEmailTables::SendResult result = pass(at(11, 0), &problem);
        // Cleared before the checks, because a failed QCOMPARE returns from the function at once
        // and would skip this line.
        OptionValues::setText(m->options(), QStringLiteral("emailCAFile"), QString());
        QCOMPARE(result.sent, sent ? 1 : 0);
        QCOMPARE(server.messages().size(), sent ? 1 : 0);
        QCOMPARE(entry(1, QStringLiteral("SuccessFlag")).toBool(), sent);
        // An empty problemNames is contained in any text, so on the successful row only the second
        // half tests something: the message must be empty exactly when the e-mail was sent.
        QVERIFY2(problem.contains(problemNames) && problem.isEmpty() == sent, qPrintable(problem));
        // Looks for the row's own password, so the wrong one must not show up in the error either.
        QVERIFY2(!problem.contains(password), qPrintable(problem));
        if (sent)
            QVERIFY(body(server.messages().constFirst()).startsWith("Leave of Nguyen\r\n"));
    }

    void blankAddresses()
    {
        MailServer server(QStringLiteral("accept"));
        QVERIFY(server.ready());
        useServer(server);
        // Five blank entries, one more than the message names.
        for (int i = 1; i <= 5; ++i)
            addEntry(i, {{"EmailAddress", ""}, {"EmailAlias", QStringLiteral("Alias%1").arg(i)}});
        // No address of its own, but its contact has one now.
        addEntry(6, {{"EmailAddress", " "}, {"ContactCode", HrFixture::ContactSmith}});
        // The address is given to the contact in its own table; entry 6 holds just a space. The
        // pass must treat that space as blank and look the address up through ContactCode while
        // sending.
        auto contacts = m->newCursor(QStringLiteral("Contact"));
        QVERIFY(contacts->locate(QStringLiteral("Code"), HrFixture::ContactSmith));
        contacts->edit();
        contacts->fieldByName(QStringLiteral("EmailAddress"))->setAsString(QStringLiteral("smith@acme.example"));
        contacts->post();

        QString problem;
        const TEmailTables::SendResult result = pass(at(11, 0), &problem);
        // The count covers all five, but four are named, the later ones in front: Alias1, then
        // "Alias2, Alias1", and so on up to Alias4. Alias5 is covered by "and there are more".
        // Lines are separated by a bare "\r".
        QCOMPARE(problem, QStringLiteral("There are 5 whose email address is blank\rAlias4, Alias3, Alias2, Alias1, "
                                         "and there are more"));
        // Blank entries do not stop the pass: entry 6 comes after them and is still sent.
        QCOMPARE(result.sent, 1);
        QCOMPARE(result.failures.size(), 5);
        // The attempt is noted on the entry as the time, a space and the reason.
        QVERIFY(entry(1, QStringLiteral("TriedDateTime")).toString().endsWith(QLatin1String(" Email address is blank")));
        QCOMPARE(server.messages().size(), 1);
        QVERIFY(headers(server.messages().constFirst()).contains("To: smith@acme.example\r\n"));

        QString single;
        // The single-entry call has its own wording, with a capital A in "Address". It also does
        // not count a blank address as a try: NbrTries keeps the 1 from the pass before.
        QVERIFY(!module->SendHistoryEntry(single, 1));
        QCOMPARE(single, QStringLiteral("Email Address is blank"));
        QCOMPARE(entry(1, QStringLiteral("NbrTries")).toInt(), 1);
        // A code with no entry returns false with a message of its own.
        QVERIFY(!module->SendHistoryEntry(single, 999));
        QCOMPARE(single, QStringLiteral("Problem accessing email in history"));
    }

    void blankNamesUpToFour()
    {
        MailServer server(QStringLiteral("accept"));
        QVERIFY(server.ready());
        useServer(server);
        addEntry(1, {{"EmailAddress", ""}, {"EmailAlias", "Brown"}});
        addEntry(2, {{"EmailAddress", ""}, {"EmailAlias", "Jones"}});
        QString problem;
        pass(at(11, 0), &problem);
        // With up to four blanks all the names are listed, later ones first, and each is followed
        // by ", ". The separator after the last name is part of the expected text.
        QCOMPARE(problem, QStringLiteral("The following have email address blank Jones, Brown, "));
    }

    void recipientKinds_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("to") << "To" << QByteArray("To: nguyen@acme.example\r\n");
        QTest::newRow("cc") << "CC" << QByteArray("Cc: nguyen@acme.example\r\n");
        // The empty header means that no recipient header may appear at all.
        QTest::newRow("bcc") << "BC" << QByteArray();
    }
    void recipientKinds()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, header);
        MailServer server(QStringLiteral("accept"));
        QVERIFY(server.ready());
        useServer(server);
        addEntry(1, {{"SendType", type}});
        QCOMPARE(pass(at(11, 0)).sent, 1);
        // value(0) gives an empty array when no message arrived, so the comparisons fail normally
        // instead of reading past the list.
        const QByteArray head = headers(server.messages().value(0));
        // Each of the three headers must be present exactly when the row expects it; for "CC" that
        // is Cc alone. The name has to stand at the start of a line, otherwise "To: " would also
        // be found inside "Reply-To: ".
        for (const char *name : {"To: ", "Cc: ", "Bcc: "})
            QCOMPARE(head.contains("\r\n" + QByteArray(name)) || head.startsWith(name), header.startsWith(name));
        // The server did receive the message for a blind copy, but the address must not stand
        // anywhere in its headers.
        QCOMPARE(head.contains("nguyen@acme.example"), !header.isEmpty());
    }

    void bodies_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("sentBody");
        QTest::newRow("plain, Latin-1") << QStringLiteral("Caf\u00e9 opens\r\n.at nine") << QByteArray("text/plain; charset=\"iso-8859-1\"")
                                        << QByteArray("Caf\xe9 opens\r\n.at nine");
        // The euro sign has no place in ISO 8859-1, so the whole text goes out as UTF-8, where it
        // takes the three bytes E2 82 AC.
        QTest::newRow("plain, wider") << QStringLiteral("\u20ac 5") << QByteArray("text/plain; charset=\"UTF-8\"")
                                      << QByteArray("\xe2\x82\xac 5");
        // RTF content goes out as HTML. \fs20 counts half points and gives 10pt. \b0 ends the bold
        // run, so a second FONT starts there; the first space after it only ends the control word,
        // and the second one is the space kept before "there".
        QTest::newRow("rich text") << QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 \\b Hi\\b0  there\\par}")
                                   << QByteArray("text/html; charset=\"iso-8859-1\"")
                                   << QByteArray("<P align=left style=margin-left:0pt;margin-right:0pt;text-indent:0pt;"
                                                 "margin-top:0.01pt;margin-bottom:0.01pt;><FONT color=000000 face=\"Arial\" "
                                                 "STYLE=text-decoration:none;font-size:10pt><B>Hi</B></FONT><FONT "
                                                 "color=000000 face=\"Arial\" STYLE=text-decoration:none;font-size:10pt> "
                                                 "there<BR></FONT></P>");
    }
    void bodies()
    {
        QFETCH(QString, content);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, sentBody);
        MailServer server(QStringLiteral("accept"));
        QVERIFY(server.ready());
        useServer(server);
        addEntry(1, {{"Content", content}});
        QCOMPARE(pass(at(11, 0)).sent, 1);
        const QByteArray message = server.messages().value(0);
        QVERIFY2(headers(message).contains("Content-Type: " + contentType + "\r\n"), message.constData());
        QCOMPARE(body(message), sentBody + "\r\n"); // the last line's end, as the protocol has it
    }

    void unsendableEntries_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("attempt");
        QTest::newRow("empty content") << "Content" << "" << "Email content is empty";
        // Written out as it is, the second half of this value would become a header line of its
        // own, so the message is refused as a whole.
        QTest::newRow("line break in the subject") << "Description" << "Leave\r\nBcc: all@acme.example"
                                                   << "Could not send email: The Subject field holds a line break";
        // A bare line feed is refused as well, not just CR LF.
        QTest::newRow("line break in the address") << "EmailAddress" << "a@acme.example\nb@acme.example"
                                                   << "Could not send email: The To field holds a line break";
    }
    void unsendableEntries()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, attempt);
        MailServer server(QStringLiteral("accept"));
        QVERIFY(server.ready());
        useServer(server);
        addEntry(1, {{field, value}});
        const TEmailTables::SendResult result = pass(at(11, 0));
        QCOMPARE(result.sent, 0);
        // The result holds the reason alone, while the stored TriedDateTime has the time in front
        // of it, hence endsWith below.
        QCOMPARE(result.failures, QStringList{attempt});
        QVERIFY2(entry(1, QStringLiteral("TriedDateTime")).toString().endsWith(attempt),
                 qPrintable(entry(1, QStringLiteral("TriedDateTime")).toString()));
        // Refused before anything reaches the server.
        QCOMPARE(server.messages().size(), 0);
    }

    void onlyOneEmail()
    {
        MailServer server(QStringLiteral("accept"));
        QVERIFY(server.ready());
        useServer(server);
        addEntry(1, {});
        // EmailCode 51 has no row in the Email table here, and the entry is still sent.
        addEntry(2, {{"EmailCode", 51}});
        // Both entries are due by now, so it is the code and not the time that holds entry 1 back.
        // The call is made directly because pass() has no argument for the code.
        Clock::setFixed(at(11, 0));
        QString problem;
        QCOMPARE(module->SendPendingEmails(problem, 51).sent, 1);
        QVERIFY(!entry(1, QStringLiteral("SuccessFlag")).toBool());
        QVERIFY(entry(2, QStringLiteral("SuccessFlag")).toBool());
    }

    void richText_data()
    {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<QString>("html");
        // The %2 marker stands twice, so one value fills both margin-left and text-indent. The
        // calls below pass all arguments at once, which keeps a % inside inserted text from being
        // taken for a marker.
        const QString p = QStringLiteral("<P align=%1 style=margin-left:%2pt;margin-right:%3pt;text-indent:%2pt;"
                                         "margin-top:0.01pt;margin-bottom:0.01pt;>%4</P>");
        const QString font = QStringLiteral("<FONT color=%1 face=\"%2\" STYLE=text-decoration:none;font-size:%3pt>%4</FONT>");
        // \cf1 picks the entry after the empty first one: 255, 0, 16 becomes FF0010. \fs24 is
        // 12pt. The style tags close in the reverse of the order they open, and &, <, > and the
        // quotes are escaped, while the tab turns into plain spaces.
        QTest::newRow("styles, colour, escapes")
            << QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}{\\colortbl ;\\red255\\green0\\blue16;}"
                              "\\f1\\fs24\\cf1\\b\\i\\ul\\strike A&B<\"c\">\\tab x\\par}")
            << p.arg("left", "0", "0",
                     font.arg("FF0010", "Times New Roman", "12",
                              "<B><I><U><S>A&amp;B&lt;&quot;c&quot;&gt;        x<BR></S></U></I></B>"));
        // RTF measures indents in twentieths of a point: \fi-360 gives -18 and \ri40 gives 2. The
        // \pntext group makes the paragraph a list item and its own bullet text is dropped. \pard
        // ends all that, so the second paragraph has no LI and no indents. Without \fs the size is
        // 12pt.
        QTest::newRow("indents, alignment, bullet, two spaces")
            << QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt}\\fi-360\\li720\\ri40\\qc "
                              "Item\\par\\pard\\qr\\fs20   \\par}")
            << QStringLiteral("<LI>") + p.arg("center", "-18", "2", font.arg("000000", "Arial", "12", "Item<BR>"))
                   + QStringLiteral("</LI>") + p.arg("right", "0", "0", font.arg("000000", "Arial", "10", "  <BR>"));
        // \b takes one of the three spaces as its end, which leaves a run of exactly two; that run
        // becomes "&nbsp; " so a browser does not fold it into one. In the row above, the two
        // spaces share their run with a line break and stay as they are.
        QTest::newRow("exactly two spaces")
            << QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}}a\\b   \\b0 b}")
            << p.arg("left", "0", "0",
                     font.arg("000000", "Arial", "12", "a") + font.arg("000000", "Arial", "12", "<B>&nbsp; </B>")
                         + font.arg("000000", "Arial", "12", "b"));
    }
    void richText()
    {
        QFETCH(QString, rtf);
        QFETCH(QString, html);
        QCOMPARE(RtfToHtml(rtf), html);
    }

    // The first letter of the type gives the unit and the second the direction. Months keep the
    // day where they can and otherwise stop at the month's last day, so 31 January plus one month
    // is 29 February in 2024 and 28 February in 2023. Two fortnights are 28 days: 1 March becomes
    // 29 March.
    void alertDates_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("units");
        QTest::addColumn<QDate>("alert");
        QTest::newRow("two weeks before") << QDate(2024, 3, 20) << "WB" << 2 << QDate(2024, 3, 6);
        QTest::newRow("a month after the 31st") << QDate(2024, 1, 31) << "MA" << 1 << QDate(2024, 2, 29);
        QTest::newRow("a month after, other year") << QDate(2023, 1, 31) << "MA" << 1 << QDate(2023, 2, 28);
        QTest::newRow("a month before the 31st") << QDate(2023, 3, 31) << "MB" << 1 << QDate(2023, 2, 28);
        QTest::newRow("fortnights after") << QDate(2024, 3, 1) << "FA" << 2 << QDate(2024, 3, 29);
        QTest::newRow("days before") << QDate(2024, 3, 1) << "DB" << 1 << QDate(2024, 2, 29);
        QTest::newRow("on the day ignores the number") << QDate(2024, 3, 1) << "OD" << 5 << QDate(2024, 3, 1);
    }
    void alertDates()
    {
        QFETCH(QDate, date);
        QFETCH(QString, type);
        QFETCH(int, units);
        QFETCH(QDate, alert);
        QCOMPARE(AlertDates::alertDate(QDateTime(date, QTime(0, 0)), type, units).date(), alert);
    }

    // Every row is checked with 2 units and an ignore-after window of 7 days. For 20 March and
    // "WB" the alert date is 6 March, and the alert is due from the 6th up to and including the
    // 13th.
    void dueDates_data()
    {
        QTest::addColumn<bool>("recurring");
        QTest::addColumn<QVariant>("date");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("due");
        const QVariant march20 = QDate(2024, 3, 20);
        QTest::newRow("before the alert date") << false << march20 << "WB" << QDate(2024, 3, 5) << false;
        QTest::newRow("on the alert date") << false << march20 << "WB" << QDate(2024, 3, 6) << true;
        QTest::newRow("last day of the window") << false << march20 << "WB" << QDate(2024, 3, 13) << true;
        QTest::newRow("after the window") << false << march20 << "WB" << QDate(2024, 3, 14) << false;
        // The day being checked counts from midnight, so 09:00 on the same date still lies ahead.
        QTest::newRow("a time of day waits a day") << false << QVariant(QDateTime(QDate(2024, 3, 6), QTime(9, 0))) << "OD"
                                                   << QDate(2024, 3, 6) << false;
        QTest::newRow("no date") << false << QVariant() << "OD" << QDate(2024, 3, 6) << false;
        // A recurring date is moved into the current year; 29 February 1980 falls on 28 February
        // in 2023.
        QTest::newRow("recurring on 29 February") << true << QVariant(QDate(1980, 2, 29)) << "OD" << QDate(2023, 2, 28) << true;
        QTest::newRow("recurring, the day before") << true << QVariant(QDate(1980, 2, 29)) << "OD" << QDate(2023, 2, 27) << false;
        QTest::newRow("recurring yesterday is made up") << true << QVariant(QDate(1980, 6, 9)) << "OD" << QDate(2023, 6, 10) << true;
        // The latest occurrence can lie in the year before: on 2 January 2024 it is 30 December
        // 2023, three days back and within the window.
        QTest::newRow("recurring over new year") << true << QVariant(QDate(1980, 12, 30)) << "OD" << QDate(2024, 1, 2) << true;
        QTest::newRow("recurring, older than the window") << true << QVariant(QDate(1980, 6, 1)) << "OD" << QDate(2023, 6, 10)
                                                          << false;
    }
    void dueDates()
    {
        QFETCH(bool, recurring);
        QFETCH(QVariant, date);
        QFETCH(QString, type);
        QFETCH(QDate, today);
        QFETCH(bool, due);
        QCOMPARE(AlertDates::isDue(recurring, 2, date, type, today, 7), due);
    }

    // The pass selects only the dates of candidateDates' window: every due date must lie in it,
    // across 29 February, new year and the ignore-after window, for every kind of trigger.
    void candidateWindowHoldsEveryDueDate_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("units");
        // "MB" 13 reaches across more than a year and "DA" 5000 across more than thirteen, so a
        // window that reckons with just the current year would show up.
        for (const auto &[type, units] : {std::pair{"OD", 0}, {"DB", 3}, {"DA", 40}, {"WB", 2}, {"FA", 3}, {"MA", 1},
                                          {"MB", 13}, {"DA", 5000}})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(type)).arg(units))) << QString::fromLatin1(type)
                                                                                                  << units;
    }
    void candidateWindowHoldsEveryDueDate()
    {
        QFETCH(QString, type);
        QFETCH(int, units);
        const QList<QDate> todays{QDate(2023, 2, 28), QDate(2024, 2, 29), QDate(2024, 3, 1), QDate(2024, 1, 2),
                                  QDate(2023, 12, 31), QDate(2025, 6, 15)};
        // 0 leaves just the day itself, and 400 is longer than a year, where recurring occurrences
        // overlap.
        for (const QDate &today : todays)
            for (int ignore : {0, 7, 400})
                for (bool recurring : {false, true}) {
                    const AlertDates::DateWindow window = AlertDates::candidateDates(recurring, units, type, today, ignore);
                    // Fifteen years back is enough for the farthest case: 5000 days plus 400 to
                    // ignore are 5400, and fifteen years have about 5479. If a larger number of
                    // units is added above, this range must grow with it.
                    for (QDate date = today.addYears(-15); date <= today.addYears(1); date = date.addDays(1))
                        if (AlertDates::isDue(recurring, units, date, type, today, ignore) && !window.contains(date))
                            QFAIL(qPrintable(QStringLiteral("%1 due on %2 (ignore %3, %4) lies outside the window")
                                                 .arg(date.toString(Qt::ISODate), today.toString(Qt::ISODate))
                                                 .arg(ignore)
                                                 .arg(recurring ? "recurring" : "once")));
                }
    }

    // The pass's own selection on the back end: dates at the window's edges made or skipped as
    // the due rule says.
    void dateAlertEdges_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("born");
        QTest::addColumn<bool>("recurring");
        QTest::addColumn<int>("ignoreAfter");
        QTest::addColumn<bool>("made");
        // With an ignore-after of 0 the alert is due on its day alone. In 2023 that day is 28
        // February; in the leap year of the next row it is the 29th, so the 28th makes nothing.
        QTest::newRow("29 February in a common year") << QDate(2023, 2, 28) << QDate(1980, 2, 29) << true << 0 << true;
        QTest::newRow("29 February in a leap year") << QDate(2024, 2, 28) << QDate(1980, 2, 29) << true << 0 << false;
        QTest::newRow("over new year") << QDate(2024, 1, 2) << QDate(1980, 12, 30) << true << 7 << true;
        // 30 December to 10 January is 11 days, more than the 7 allowed; the row above has 3.
        QTest::newRow("older than the window") << QDate(2024, 1, 10) << QDate(1980, 12, 30) << true << 7 << false;
        QTest::newRow("once, last day of the window") << QDate(2024, 3, 13) << QDate(2024, 3, 6) << false << 7 << true;
        QTest::newRow("once, after the window") << QDate(2024, 3, 14) << QDate(2024, 3, 6) << false << 7 << false;
    }
    void dateAlertEdges()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, born);
        QFETCH(bool, recurring);
        QFETCH(int, ignoreAfter);
        QFETCH(bool, made);
        // Replaces the time set by init, and has to happen before the timer call, which takes
        // today from it.
        Clock::setFixed(QDateTime(today, QTime(10, 0)));
        // The alert row names this template in DefaultMerge, so it has to be stored before the
        // run.
        saveBirthdayTemplate();
        OptionValues::setInteger(m->options(), QStringLiteral("emailIgnoreAfter"), ignoreAfter);
        auto staff = m->newCursor(QStringLiteral("Staff"));
        QVERIFY(staff->locate(QStringLiteral("Code"), HrFixture::StaffNguyen));
        staff->edit();
        staff->fieldByName(QStringLiteral("BirthDate"))->setAsDate(born);
        staff->post();
        // Counted after the edit, so that Nguyen's new date is included. Working the expected
        // totals out from the table keeps the test right when the fixture gains employees.
        int dated = 0;
        for (staff->first(); !staff->eof(); staff->next())
            dated += staff->fieldByName(QStringLiteral("BirthDate"))->isNull() ? 0 : 1;
        m->addRow(QStringLiteral("EmailDefault"),
                  {{"Code", 3}, {"EmailGroup", "HRStaffBiog_1"}, {"ParentCode", LeaveFolder}, {"UseTable", "Staff.DAT"},
                   {"UseField", "Code"}, {"Description", "Birthday"}, {"EnableFlag", true}, {"AutoSendFlag", true},
                   {"DefaultMerge", "Birthday"}, {"ToFld", "I^Code^S^-3"}, {"Trigger", "D"},
                   {"TriggerBase", "BirthDate"}, {"TriggerType", "OD"}, {"TriggerNbr", 0}, {"RecurFlag", recurring}});
        // Runs the merge pass as the timer would, and it is finished when the call returns, so its
        // log entry can be read straight away.
        module->tmEmailProcessTimer();
        const int run = RunLog::instance().ids().constLast();
        auto emails = m->newCursor(QStringLiteral("Email"));
        // An e-mail made by an alert is found by the alert's code in Group and the source record's
        // code in EmailKey.
        QVERIFY2(emails->locate(QStringLiteral("Group;EmailKey"), {3, HrFixture::StaffNguyen}) == made, qPrintable(RunLog::instance().details(run)));
        // Other employees may be due on the same day, so the e-mails of this alert are counted
        // instead of assuming one or none. Group 3 leaves out the row from init, which has 9.
        int created = 0;
        for (emails->first(); !emails->eof(); emails->next())
            created += emails->fieldByName(QStringLiteral("Group"))->asInteger() == 3 ? 1 : 0;
        // Every dated row counts as selected, read or not; those not made are skipped.
        QVERIFY2(RunLog::instance().details(run).contains(QStringLiteral("Processing %1 records. Table: Staff").arg(dated)),
                 qPrintable(RunLog::instance().details(run)));
        // If 3 employees had a date and 1 e-mail was made, this would read "Created/Edited 1
        // records. Skipped 2 records."
        QCOMPARE(RunLog::instance().summary(run),
                 QStringLiteral("Created/Edited %1 records. Skipped %2 records.").arg(created).arg(dated - created));
    }

    void unknownTriggerType()
    {
        // A type with an unknown unit letter raises an error rather than giving some date, so a
        // bad alert row cannot pass for one that is due.
        QVERIFY_THROWS_EXCEPTION(Engine::EngineError,
                                 AlertDates::alertDate(QDateTime(QDate(2024, 1, 1), QTime(0, 0)), QStringLiteral("XA"), 1));
    }

    void runLog()
    {
        RunLog &log = RunLog::instance();
        const int first = log.AddEntry(QStringLiteral("Create email records"));
        log.AddDetail(first, QStringLiteral("one"));
        log.AddDetail(first, QStringLiteral("two"));
        log.SetSummary(first, QStringLiteral("done"));
        // Each detail is put behind a "\r", including the first, so the text of a run with details
        // begins with one.
        QCOMPARE(log.details(first), QStringLiteral("\rone\rtwo"));
        const int second = log.AddEntry(QStringLiteral("Send All Past EMails"));
        QCOMPARE(second, first + 1);
        log.DeleteEntry(second);
        // Writing to an entry that has been deleted does nothing: no error, and no new entry, as
        // the list of ids shows.
        log.AddDetail(second, QStringLiteral("ignored"));
        log.SetSummary(second, QStringLiteral("ignored"));
        QCOMPARE(log.ids(), QList<int>{first});
        log.clear();
        // clear() empties the log but the numbering goes on, so an id kept from before cannot
        // point at a later run.
        QCOMPARE(log.AddEntry(QStringLiteral("Create email records")), second + 1);
        QCOMPARE(log.headerData(RunLog::RunTime, Qt::Horizontal).toString(), QStringLiteral("Date/Time"));
        QCOMPARE(log.headerData(RunLog::TimerType, Qt::Horizontal).toString(), QStringLiteral("Timer Type"));
    }

    void designerActive()
    {
        AppState::instance().reportDesignerActive = true;
        // While the report designer is open, both timers return without doing their work, but
        // every call still leaves its own log entry with the reason as summary and no details.
        module->tmEmailProcessTimer();
        module->tmEmailProcessTimer();
        module->tmEmailSendTimer();
        const QList<int> ids = RunLog::instance().ids();
        QCOMPARE(ids.size(), 3);
        QCOMPARE(ids.constLast(), ids.constFirst() + 2);
        for (int id : ids) {
            QCOMPARE(RunLog::instance().summary(id), QStringLiteral("User is currently using ReportBuilder"));
            QCOMPARE(RunLog::instance().details(id), QString());
        }
        // A pass that stops early must leave none of these flags set, or later passes would find
        // the module still occupied.
        QVERIFY(!module->mergeRunning() && !module->sendRunning() && !EmailServices::instance().busy);
        AppState::instance().reportDesignerActive = false;
    }

    void busyMergeRemovesItsEntry()
    {
        // Unlike the designer case, a merge that finds the services busy leaves no trace in the
        // log. The flag is taken back before the check, because a failed QVERIFY returns at once
        // and the flag is shared by all tests.
        EmailServices::instance().busy = true;
        module->tmEmailProcessTimer();
        EmailServices::instance().busy = false;
        QVERIFY(RunLog::instance().ids().isEmpty());
    }

    // A library event of a record deleted since makes no e-mail, and one of an unknown column is
    // reported and removed; neither stops the run.
    void libraryEvents()
    {
        m->addRow(QStringLiteral("EmailDefault"),
                  {{"Code", 1}, {"EmailGroup", "HRStaffBiog_8"}, {"ParentCode", LeaveFolder}, {"UseTable", "Leave.DAT"},
                   {"UseField", "Code"}, {"Description", "Request"}, {"EnableFlag", true},
                   {"DefaultMerge", "Leave Request"}, {"ToFld", "I^StaffCode^S^-3"}, {"Trigger", "V"}});
        // UseField holds SQL text where a column name belongs. It has to be treated as one quoted
        // name, which no column has, so the lookup fails and the Leave table stays.
        m->addRow(QStringLiteral("EmailDefault"),
                  {{"Code", 2}, {"UseTable", "Leave.DAT"}, {"UseField", "Code; DROP TABLE Leave"},
                   {"Description", "Broken"}, {"EnableFlag", true}, {"Trigger", "V"}});
        // Three events, each going nowhere for a different reason: a record that no longer exists,
        // the broken alert 2, and a Group for which no alert was added.
        m->addRow(QStringLiteral("EmailProcess"), {{"Group", 1}, {"EmailKey", 7999}, {"Add", true}});
        m->addRow(QStringLiteral("EmailProcess"), {{"Group", 2}, {"EmailKey", 7001}, {"Add", true}});
        m->addRow(QStringLiteral("EmailProcess"), {{"Group", 77}, {"EmailKey", 7001}, {"Add", true}});
        module->tmEmailProcessTimer();
        const int run = RunLog::instance().ids().constLast();
        // None of the three counts as created or as skipped, though the details below give all
        // three as processed.
        QCOMPARE(RunLog::instance().summary(run), QStringLiteral("Created/Edited 0 records. Skipped 0 records."));
        const QString details = RunLog::instance().details(run);
        QVERIFY2(details.startsWith(QLatin1String("\rProcessing 3 records. Table: EmailProcess.\r\n")), qPrintable(details));
        QVERIFY2(details.contains(QLatin1String("Alert 2, record 7001 failed and was removed: ")), qPrintable(details));
        // The queue is empty after the run, so a failing event is not tried again on every timer
        // call.
        QCOMPARE(m->newCursor(QStringLiteral("EmailProcess"))->recordCount(), 0);
        QCOMPARE(m->newCursor(QStringLiteral("Email"))->recordCount(), 1); // the fixture's own
        QVERIFY(m->newCursor(QStringLiteral("Leave"))->recordCount() >= 0); // the quoted name stayed a name
    }

    // A recurring birthday alert: due today for the one employee born on this day, skipped for
    // the others; the second run refreshes the same e-mail.
    void birthdayAlert()
    {
        saveBirthdayTemplate();
        auto staff = m->newCursor(QStringLiteral("Staff"));
        for (qint64 born : {HrFixture::StaffNguyen, HrFixture::StaffBrown}) {
            QVERIFY(staff->locate(QStringLiteral("Code"), born));
            staff->edit();
            // Exactly thirty years before the fixture's day, so the yearly occurrence falls on
            // today for these two.
            staff->fieldByName(QStringLiteral("BirthDate"))->setAsDate(HrFixture::now().date().addYears(-30));
            staff->post();
        }
        // Counts the whole Staff table, and the log counts only rows with a birth date as
        // selected, so an employee without one in the fixture would upset the skipped figure
        // below.
        const int employees = staff->recordCount();
        m->addRow(QStringLiteral("EmailDefault"),
                  {{"Code", 3}, {"EmailGroup", "HRStaffBiog_1"}, {"ParentCode", LeaveFolder}, {"UseTable", "Staff.DAT"},
                   {"UseField", "Code"}, {"Description", "Birthday"}, {"EnableFlag", true}, {"AutoSendFlag", true},
                   {"DefaultMerge", "Birthday"}, {"ToFld", "I^Code^S^-3"}, {"Trigger", "D"}, {"TriggerBase", "BirthDate"},
                   {"TriggerType", "OD"}, {"TriggerNbr", 0}, {"TriggerTime", QTime(9, 30)}, {"RecurFlag", true}});
        // The second run must report the same figures as the first: two e-mails edited this time
        // instead of created.
        for (int run = 0; run < 2; ++run) {
            module->tmEmailProcessTimer();
            const int id = RunLog::instance().ids().constLast();
            QCOMPARE(RunLog::instance().summary(id),
                     QStringLiteral("Created/Edited 2 records. Skipped %1 records.").arg(employees - 2));
            QVERIFY2(RunLog::instance().details(id).startsWith(QLatin1String("\rscrolling through 1 email templates.\r")),
                     qPrintable(RunLog::instance().details(id)));
        }
        auto emails = m->newCursor(QStringLiteral("Email"));
        QVERIFY(emails->locate(QStringLiteral("Group;EmailKey"), {3, HrFixture::StaffNguyen}));
        // The e-mail is queued for the day of the alert at the alert's own TriggerTime, not at the
        // time of the run, which is 10:00.
        QCOMPARE(emails->fieldByName(QStringLiteral("QueueDate"))->asDate(), HrFixture::now().date());
        QCOMPARE(emails->fieldByName(QStringLiteral("QueueTime"))->value().toTime(), QTime(9, 30));
        QVERIFY(emails->fieldByName(QStringLiteral("Content"))->asString().contains(QLatin1String("Nguyen")));
        QVERIFY(!emails->fieldByName(QStringLiteral("Content"))->asString().contains(QLatin1String("Brown")));
        // The pass reads the template once; each e-mail still prints its own employee.
        QVERIFY(emails->locate(QStringLiteral("Group;EmailKey"), {3, HrFixture::StaffBrown}));
        QVERIFY(emails->fieldByName(QStringLiteral("Content"))->asString().contains(QLatin1String("Brown")));
        QVERIFY(!emails->fieldByName(QStringLiteral("Content"))->asString().contains(QLatin1String("Nguyen")));
        // The row from init plus one for each of the two employees; a second run that added
        // instead of refreshing would make it 5.
        QCOMPARE(emails->recordCount(), 3);
    }
};

// Written out because the tests need an application object but no GUI. It has to exist before
// qExec, whose return value, the number of failed tests, becomes the exit code. The moc include
// below is needed because the Q_OBJECT class is defined in a source file.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TestEmailSend test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_emailsend.moc"
