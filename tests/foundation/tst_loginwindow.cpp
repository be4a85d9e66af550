/*
 * Tests how the log-in window is created through a replaceable factory, and how the load time is
 * stored once someone has logged in. The factory, the log-in values and the user options are
 * shared by the tests, so cleanup puts them back after each one.
 */
#include "foundation/OptionsStore.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/LoginWindow.h"

#include <QTest>

using namespace AdministrationServices;

namespace {

// Records what the start-up asks of the window.
class RecordingWindow : public LoginWindow
{
public:
    // The list belongs to the test and must outlive the window, which only keeps the pointer.
    explicit RecordingWindow(QStringList *calls) : m_calls(calls) {}
    Result Login() override
    {
        m_calls->append(QStringLiteral("Login"));
        return Result::Accepted;
    }
    void ShowProgress() override { m_calls->append(QStringLiteral("ShowProgress")); }
    void Progress(const QString &text) override { m_calls->append(text); }
    void Finish() override { m_calls->append(QStringLiteral("Finish")); }

private:
    QStringList *m_calls;
};

} // namespace

class TestLoginWindow : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        setLoginWindowFactory({});
        values() = Values();
        OptionsStore::UserIni().clear();
    }

    void defaultLogsNobodyIn()
    {
        std::unique_ptr<LoginWindow> window = createLoginWindow();
        QCOMPARE(window->Login(), LoginWindow::Result::Cancelled);
        // An invalid timer stands for "nobody logged in", which is the state StoreLoadTime checks
        // for.
        QVERIFY(!window->LoginMoment().isValid());
    }

    void installedWindowIsCreatedUntilReset()
    {
        QStringList calls;
        setLoginWindowFactory([&calls] { return std::make_unique<RecordingWindow>(&calls); });
        std::unique_ptr<LoginWindow> window = createLoginWindow();
        QCOMPARE(window->Login(), LoginWindow::Result::Accepted);
        window->ShowProgress();
        window->Progress(QStringLiteral("Common Tables"));
        window->Finish();
        QCOMPARE(calls, (QStringList{QStringLiteral("Login"), QStringLiteral("ShowProgress"),
                                     QStringLiteral("Common Tables"), QStringLiteral("Finish")}));

        // A factory that makes nothing, or none at all, falls back to the default.
        setLoginWindowFactory([] { return std::unique_ptr<LoginWindow>(); });
        QCOMPARE(createLoginWindow()->Login(), LoginWindow::Result::Cancelled);
        setLoginWindowFactory({});
        QCOMPARE(createLoginWindow()->Login(), LoginWindow::Result::Cancelled);
    }

    void loadTimeOnlyAfterALogin()
    {
        MemIniFile &settings = OptionsStore::UserIni();
        settings.writeInteger(QStringLiteral("History"), QStringLiteral("LoadTime"), 42);
        // The timer was never started, so the stored 42 has to survive.
        StoreLoadTime(QElapsedTimer());
        QCOMPARE(settings.readInteger(QStringLiteral("History"), QStringLiteral("LoadTime")), 42);

        // Counted in hundred-thousandths of a day.
        QCOMPARE(loadTimeUnits(863), qint64(0));
        // A day of 86,400,000 ms divided into 100,000 units makes 864 ms a unit, with the
        // remainder dropped: 863 gives 0 and 60000 / 864 = 69.4 gives 69.
        QCOMPARE(loadTimeUnits(864), qint64(1));
        QCOMPARE(loadTimeUnits(60000), qint64(69));
        QCOMPARE(loadTimeUnits(86400000), qint64(100000));

        // The moment comes from the log-in values; a start-up of well under a second is 0.
        values().sinceLogin.start();
        StoreLoadTime(DefaultLoginWindow().LoginMoment());
        // The default of -1 tells a stored 0 from an entry that was never written.
        QCOMPARE(settings.readInteger(QStringLiteral("History"), QStringLiteral("LoadTime"), -1), 0);
    }
};

// The window here is only an interface and nothing is drawn, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestLoginWindow)
#include "tst_loginwindow.moc"
