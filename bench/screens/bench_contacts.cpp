// The contacts window's first showing over 20,000 contacts (its cursor closed, the window made,
// shown and painted: the first grid page, the counter, the slots and the attachment count of the
// first contact) beside the raw first page and COUNT of the contact table. Offscreen, SQLite;
// e-mail off (the Emails page is hidden), and again with the e-mail module and alerts on (the
// Master page shown, the Emails page behind it).

#include "BenchRows.h"
#include "RecordWindowFixture.h"

#include "email/EmailModuleServices.h"
#include "email/TEmailTables.h"
#include "engine/Database.h"
#include "engine/Table.h"
#include "foundation/neighbours/EmailServices.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "platform/AppState.h"
#include "screens/contacts/TFContact.h"
#include "screens/main/TFMain.h"

#include <QApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

constexpr int Contacts = 20000;
constexpr qint64 FirstContact = 100000;
constexpr int Page = 100;

struct Data
{
    RecordWindowFixture fixture;

    Data()
    {
        Engine::Database &common = *fixture.database(QStringLiteral("DBCommon"));
        common.startTransaction();
        BenchSupport::insertRows(common, QStringLiteral("Contact"), {"Code", "Type", "Surname", "FirstName", "FullName"},
                                 Contacts, [](int row) {
                                     return QVariantList{FirstContact + row, QStringLiteral("HROther"),
                                                         QStringLiteral("Surname%1").arg(row),
                                                         QStringLiteral("First%1").arg(row % 97),
                                                         QStringLiteral("Surname%1, First%2").arg(row).arg(row % 97)};
                                 });
        common.commit();
        if (!fixture.createModules())
            qFatal("the data modules were not made");
    }
};

// Made on first use; no window outlives a run.
Data &data()
{
    static Data made;
    return made;
}

void showFirstTime(benchmark::State &state, Data &made)
{
    for (auto _ : state) {
        state.PauseTiming();
        made.fixture.common().table(QStringLiteral("TcomContact")).close();
        MainWindowServices::values().ContactWindowCode = -1;
        state.ResumeTiming();
        auto window = std::make_unique<TFContact>(made.fixture.common());
        window->show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        state.counters["rows"] = double(window->contacts().recordCount());
        window->FormCloseQuery();
        window.reset();
        state.ResumeTiming();
    }
}

void BM_ContactsFirstShowing(benchmark::State &state)
{
    showFirstTime(state, data());
}
BENCHMARK(BM_ContactsFirstShowing)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ContactsFirstShowingWithEmail(benchmark::State &state)
{
    Data &made = data();
    static const bool emailTables = (made.fixture.createTables(QStringLiteral("DBEmail")), true);
    Q_UNUSED(emailTables);
    TEmailTables email;
    QString message;
    if (email.OpenEmailDatabase(made.fixture.locationSettings(), message))
        qFatal("the e-mail module was not opened: %s", qPrintable(message));
    EmailModuleServices::install();
    AppState::instance().userCode = HrFixture::UserCode;
    TFMain::values().EmailActive = true;
    TFMain::values().EmailMode = MainWindowServices::ManualEmailMode;
    showFirstTime(state, made);
    TFMain::values() = {};
    EmailServices::install(nullptr);
}
BENCHMARK(BM_ContactsFirstShowingWithEmail)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RawContactsFirstPage(benchmark::State &state)
{
    Data &made = data();
    QSqlDatabase connection = made.fixture.database(QStringLiteral("DBCommon"))->connection();
    for (auto _ : state) {
        QSqlQuery page(connection);
        page.exec(QStringLiteral("SELECT * FROM \"Contact\" ORDER BY \"Code\" LIMIT %1").arg(Page));
        while (page.next())
            benchmark::DoNotOptimize(page.value(0));
        QSqlQuery count(connection);
        count.exec(QStringLiteral("SELECT COUNT(*) FROM \"Contact\""));
        count.next();
        state.counters["rows"] = count.value(0).toDouble();
    }
}
BENCHMARK(BM_RawContactsFirstPage)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
