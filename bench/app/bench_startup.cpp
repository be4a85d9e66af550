// The whole start-up to the visible main window and the shut-down after it, on an embedded
// database that a first start has set up: security module, log-in (one password check),
// common and e-mail modules, payroll stand-in, main, address and phone windows. Offscreen.

#include "app/ApplicationContext.h"

#include "admin/firsttime/FirstTime.h"
#include "admin/login/ConfirmIdPassword.h"
#include "foundation/OptionsStore.h"
#include "foundation/SecurityData.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/FirstTimeSetup.h"
#include "foundation/neighbours/LoginWindow.h"
#include "platform/AppState.h"

#include "ScriptedUiServices.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Prepares a temporary installation, replaces the log-in window by one that answers by itself, and
// then starts and stops the application again and again in one process. The first start runs off
// the clock, since it sets the database up. The password here is written to the location file and
// later typed by the log-in, so both must use this one constant.
const QString Password = QStringLiteral("BENCH-PASSWORD");

class BenchLogin : public AdministrationServices::LoginWindow
{
public:
    Result Login() override
    {
        // The security tables must exist by the time the log-in is asked for, as the instance is
        // used at once.
        TSecurityTables &security = *TSecurityTables::instance();
        Admin::ConfirmIdPassword login({security.dataSet("TcomUser"), security.dataSet("FcomUserLookup"),
                                        security.dataSet("FcomRegistration")},
                                       QStringLiteral("BENCH"));
        return login.attempt(QStringLiteral("ADMIN"), Password) ? Result::Accepted : Result::Cancelled;
    }
    void ShowProgress() override {}
    void Progress(const QString &) override {}
    void Finish() override {}
};

// Sets process-wide hooks that refer to its folders, so it must live until the last start has
// ended.
struct Installation
{
    TestDatabase data;
    QTemporaryDir locationDir;
    ScriptedUiServices ui;

    Installation()
    {
        QFile file(locationDir.filePath(QStringLiteral("HR_Loc.ini")));
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("location file");
        // Both values go in with one arg() call, which fills every %1 with the same folder and
        // never rescans inserted text for markers.
        file.write(QStringLiteral("[Location]\nCommon=%1\nEmail=%1\nDunsvale=%1\n[FirstTime]\nAdminPassword=%2\n")
                       .arg(data.folder(), Password)
                       .toUtf8());
        file.close();
        TSecurityTables::Environment &environment = TSecurityTables::environment();
        environment.locationFolders = {locationDir.path()};
        // Fixed, so that window sizes do not depend on the machine.
        environment.screenSize = [] { return QSize(1280, 1024); };
        environment.screenDpi = [] { return 96.0; };
        FirstTimeCommon::install();
        FirstTimeSetup::askPassword() = nullptr;
        AdministrationServices::setLoginWindowFactory([] { return std::make_unique<BenchLogin>(); });
    }
};

bool startOnce()
{
    // Clears what the previous start left in the global state, before the new context can read it.
    AppState::instance().reset();
    ApplicationContext context;
    // The result is taken first, then the context is destroyed, so the shut-down falls within the
    // timed pass.
    return context.Start();
}

void BM_StartUpToMainWindow(benchmark::State &state)
{
    Installation installation;
    if (!startOnce()) { // the first start sets the database up
        state.SkipWithError("the first start failed");
        return;
    }
    for (auto _ : state) {
        if (!startOnce()) {
            state.SkipWithError("a start failed");
            // Leaving the loop early is allowed only once the error has been reported.
            return;
        }
    }
}
BENCHMARK(BM_StartUpToMainWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
