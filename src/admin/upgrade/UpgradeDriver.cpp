/*
 * Runs a database upgrade from the version check to the final version stamp. It opens its own
 * session, takes a lock against other workstations, reads the stored version again, and works
 * through the due items in order, each in its own transaction together with its finished mark. A
 * failing item ends the run by exception before the version is written, so a later run finds the
 * finished items marked and resumes after them. The window is optional: progress goes through
 * shared run state, which must hold the due flags before the progress list is built.
 */
#include "UpgradeDriver.h"

#include "CommonFiles.h"
#include "CustomSteps.h"
#include "DeliveredFiles.h"
#include "StepSupport.h"
#include "TFUpgrade.h"
#include "UpgradeBackup.h"
#include "UpgradeRunner.h"
#include "VersionBookkeeping.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Session.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"
#include "foundation/BuildInfo.h"
#include "foundation/ErrorReport.h"
#include "foundation/OptionsStore.h"
#include "foundation/ProgramLocations.h"
#include "foundation/TableMaintenance.h"
#include "foundation/neighbours/FirstTimeSetup.h"
#include "platform/Clock.h"
#include "shared/MemIniFile.h"
#include "shared/ModuleSessions.h"
#include "shared/ShareState.h"
#include "shared/catalogue/Catalogue.h"

#include <QApplication>
#include <QListWidget>

#include <memory>
#include <vector>

namespace FirstTimeCustom {

namespace {

// The driver's state for the length of one run.
struct Run
{
    std::vector<bool> due; // UpgradeDue, one per item
    int tickIndex = 0;     // UpgradeTickIndex
    // Lets the first tick of a run carry out the table check and later ticks skip it.
    bool tablesChecked = false;
};

Run &run()
{
    static Run state;
    return state;
}

// The one upgrade of a database at a time: a record lock every workstation's driver asks for.
const QString lockTable = QStringLiteral("Upgrade");
const QString lockKey = QStringLiteral("upgrade");

// The product and common databases, each data file once (one server database holds both).
QList<Engine::Database *> upgradeDatabases()
{
    QList<Engine::Database *> databases = {&Custom::UpgradeDatabase()};
    Engine::Database *common = &Custom::UpgradeCommon();
    // Comparing connections, not names, tells whether both are one physical database, which must
    // not be checked or completed twice.
    if (common->connectionObject() != databases.first()->connectionObject())
        databases << common;
    return databases;
}

Upgrade::Version parsedVersion(const QString &text, const Upgrade::Version &otherwise)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() < 3)
        return otherwise;
    quint16 numbers[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const uint value = parts.at(i).trimmed().toUInt(&ok);
        if (!ok || value > 0xFFFF)
            return otherwise;
        numbers[i] = quint16(value);
    }
    return {numbers[0], numbers[1], numbers[2]};
}

// The options of the primary registration row as another workstation may just have left them.
Upgrade::Version storedVersionNow(const Upgrade::Version &given)
{
    Engine::Table registration;
    registration.setDatabase(&Custom::UpgradeCommon());
    registration.setTableName(QStringLiteral("Registration"));
    registration.open();
    const Engine::Field *settings = registration.findField(QStringLiteral("IniSettings"));
    if (!settings || !OptionsStore::locatePrimaryRow(registration, ShareState::instance().ProductCode))
        return given; // a layout that kept its options in a file
    MemIniFile options;
    options.setText(settings->asString());
    const Upgrade::Version stored =
        parsedVersion(options.readString(QStringLiteral("Options"), QStringLiteral("Version")), given);
    // A stored major version of 0 is not taken as real; the caller's version is used instead.
    return stored.major == 0 ? given : stored;
}

void writeProgramVersion(const Upgrade::Version &program)
{
    Engine::Table registration;
    registration.setDatabase(&Custom::UpgradeCommon());
    registration.setTableName(QStringLiteral("Registration"));
    registration.open();
    // Without a primary registration row there is nowhere to keep the version, and nothing is
    // written.
    if (!OptionsStore::locatePrimaryRow(registration, ShareState::instance().ProductCode))
        return;
    MemIniFile options;
    MemoIniStore store(options, registration, QStringLiteral("IniSettings"));
    store.load();
    const QString old = options.readString(QStringLiteral("Options"), QStringLiteral("Version"));
    const QString build = old.section(QLatin1Char('.'), 3);
    options.writeString(QStringLiteral("Options"), QStringLiteral("Version"),
                        program.text() + QLatin1Char('.') + (build.isEmpty() ? QStringLiteral("0") : build));
    store.writeBack();
}

// The session of the upgrade, freed on every way out.
class UpgradeSession
{
public:
    explicit UpgradeSession(const LocationSettings &settings)
        : m_session(Custom::UpgradeSessionName)
    {
        ModuleSessions::configure(m_session, settings, Custom::UpgradeDatabaseName,
                                  ModuleSessions::folderOf(settings, QStringLiteral("DBCustom")),
                                  ModuleSessions::LongLockRetries);
        ModuleSessions::configure(m_session, settings, Custom::UpgradeCommonName,
                                  ModuleSessions::folderOf(settings, QStringLiteral("DBCommon")),
                                  ModuleSessions::LongLockRetries);
        // Both databases are opened here, because the lock and the steps that follow reach them
        // through this session.
        for (Engine::Database *database : m_session.databases())
            database->open();
    }

private:
    Engine::Session m_session;
};

// Holds the upgrade lock for the run; refused when another workstation upgrades.
class UpgradeLock
{
public:
    UpgradeLock()
        : m_held(Custom::UpgradeDatabase().tryLockRecord(lockTable, lockKey, this))
    {
    }
    ~UpgradeLock()
    {
        // A refused lock belongs to another workstation and must not be released from here.
        if (m_held)
            Custom::UpgradeDatabase().unlockRecord(lockTable, lockKey, this);
    }
    bool held() const { return m_held; }

private:
    bool m_held;
};

void checkTables()
{
    for (Engine::Database *database : upgradeDatabases()) {
        const QStringList problems = TovrinCommon::RepairAllTables(*database, QStringLiteral("R"));
        // The first database with problems stops the run, before any item has started or a backup
        // has been made.
        if (!problems.isEmpty())
            throw Engine::EngineError(problems.join(QLatin1Char('\n')));
    }
}

// One item as a unit: its shared step and its step or script, and the row that says it is done.
void runItem(const Upgrade::Item &item)
{
    const QString version = item.version.text();
    Custom::UpgradeErrorLines().clear();
    // The result is dropped on purpose: this empties notes left by an item that failed, which
    // would otherwise be logged under this version.
    Upgrade::takeItemNotes();
    Custom::UpgradeVersion = version;
    Custom::LastUpgradeStep = 0;
    try {
        // One transaction on the product database's connection, which reaches the common folder's
        // tables too: on SQLite a second writing connection would wait for the first's lock.
        Engine::TransactionScope product(&Custom::UpgradeDatabase());
        if (item.sharedStep)
            Upgrade::UpgradeCommonFiles(item.sharedStep);
        // A numbered step takes precedence; the script is run only when there is no such number.
        if (item.customStep)
            Upgrade::UpgradeStep(item.customStep);
        else if (item.script)
            item.script();
        // The mark is written in the same transaction as the changes, so an item cannot be
        // recorded as done without them, nor its changes kept without the mark.
        Upgrade::markItemFinished(version);
        if (const QStringList notes = Upgrade::takeItemNotes(); !notes.isEmpty())
            Upgrade::writeErrorLines(version, notes);
        product.commit();
    } catch (...) {
        // The item's transaction scope has already been left when this handler runs. The error
        // lines therefore get a transaction of their own, so that they outlast the undone item.
        const QStringList lines = Custom::UpgradeErrorLines();
        if (!lines.isEmpty()) {
            try {
                Engine::TransactionScope log(&Custom::UpgradeDatabase());
                Upgrade::writeErrorLines(version, lines);
                log.commit();
            } catch (const Engine::EngineError &) {
                // The item's own failure is the one to report.
            }
        }
        // Passing the failure on keeps later items from running on a database that lacks this
        // one's changes.
        throw;
    }
}

// The catalogue's tables and columns that the items left out, added and named in the log.
void completeTables(const QString &programVersion)
{
    QStringList added;
    for (Engine::Database *database : upgradeDatabases()) {
        // A snapshot of the columns before the table check, in upper case so that a difference in
        // spelling alone does not count as an addition.
        QMap<QString, QStringList> before;
        for (const QString &table : database->tableNames())
            for (const Engine::ColumnDef &column : database->storedColumns(table))
                before[table.toUpper()] << column.name.toUpper();
        TovrinCommon::RepairAllTables(*database, QStringLiteral("U"));
        for (const QString &table : database->tableNames()) {
            const Engine::TableDef *declared = Catalogue::findTable(table);
            // Only columns new to a table that was already in the snapshot are listed.
            if (!declared || !before.contains(table.toUpper()))
                continue;
            for (const Engine::ColumnDef &column : database->storedColumns(table))
                if (!before[table.toUpper()].contains(column.name.toUpper()))
                    added << QStringLiteral("The table check added %1.%2").arg(table, column.name);
        }
    }
    if (added.isEmpty())
        return;
    // Two databases may report the same table and column.
    added.removeDuplicates();
    Engine::TransactionScope log(&Custom::UpgradeDatabase());
    QStringList lines;
    for (const QString &text : added)
        lines << text + QStringLiteral("\r\n");
    Upgrade::writeErrorLines(programVersion, lines);
    log.commit();
}

} // namespace

void UpgradeProgress(bool tick)
{
    Run &state = run();
    Admin::TFUpgrade *window = Admin::TFUpgrade::FUpgrade;
    if (!tick) {
        state.tickIndex = 0;
        if (window) {
            window->clbUpgrade()->clear();
            window->CreateEntry(QStringLiteral("Check tables for errors"));
            const auto items = Upgrade::items();
            // The due flags are read by item position, so they must have been filled for the
            // current item list beforehand.
            for (size_t i = 0; i < items.size(); ++i)
                if (state.due[i] && items[i].entry)
                    window->CreateEntry(QLatin1String(items[i].entry));
        }
        state.tablesChecked = false;
        Admin::TFUpgrade::letPendingEventsRun();
        return;
    }
    if (!state.tablesChecked) {
        checkTables();
        state.tablesChecked = true;
    }
    if (window)
        window->TickEntry(state.tickIndex);
    else
        ++state.tickIndex;
}

// Returns true when the upgrade is refused and false when it has gone through; a failure in
// between leaves as an exception. Versions below 3.1 are turned away before a session is opened.
bool UpgradeDatabaseAt(const LocationSettings &settings, const Upgrade::Version &given, const Upgrade::Version &program)
{
    if (given.major < 3) {
        TovrinCommon::CallError(QStringLiteral("You have V1.x or V2.x of the product.  You must upgrade to V3.0 first"));
        return true;
    }
    if (given.major == 3 && given.minor == 0) {
        TovrinCommon::CallError(QStringLiteral("You have V3.0 of the product.  You must upgrade to V3.1 first"));
        return true;
    }
    UpgradeSession session(settings);
    // Declared after the session, so it is destroyed first and can still unlock through the open
    // database.
    UpgradeLock lock;
    if (!lock.held()) {
        TovrinCommon::CallError(QStringLiteral("The database is being upgraded from another workstation.  Start the "
                                               "program again once that upgrade has finished"));
        return true;
    }
    // Read after the lock is held. If the caller saw 3.1.0 but another workstation has meanwhile
    // upgraded to 3.4.0, due items are judged against 3.4.0.
    const Upgrade::Version stored = storedVersionNow(given);
    const auto items = Upgrade::items();
    Run &state = run();
    state.due.assign(items.size(), false);
    for (size_t i = 0; i < items.size(); ++i)
        state.due[i] = Upgrade::isDue(items[i], stored);

    UpgradeProgress(false);
    // This first tick runs the table check, ahead of the backup and the first item.
    UpgradeProgress(true);
    bool backedUp = false;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!state.due[i])
            continue;
        const Upgrade::Item &item = items[i];
        if (!Upgrade::itemFinished(item.version.text())) {
            // The backup waits for the first item that really has to run, so a run whose due items
            // are all finished makes no copy.
            if (!backedUp) {
                Upgrade::backUp(upgradeDatabases(), settings, Clock::now());
                Upgrade::loadDeliveredFiles(Custom::UpgradeDatabase());
                backedUp = true;
            }
            runItem(item);
        }
        // Items finished in an earlier run are ticked too. The condition must match the one used
        // to build the list, or the ticks would land on the wrong lines.
        if (item.entry)
            UpgradeProgress(true);
    }
    if (backedUp)
        completeTables(program.text());
    Custom::UpgradeStep(QStringLiteral("drop table IF EXISTS upd_rbItem"), 0);
    Custom::UpgradeStep(QStringLiteral("drop table IF EXISTS upd_rbfield"), 0);
    // Comes after the items and the table completion, so an exception in either leaves the old
    // version in place and the upgrade is offered again.
    writeProgramVersion(program);
    if (Admin::TFUpgrade::FUpgrade)
        Admin::TFUpgrade::FUpgrade->DoCompleted();
    return false;
}

bool UpgradeDatabase(quint16 major, quint16 minor, quint16 release)
{
    const Upgrade::Version program = parsedVersion(TovrinCommon::BuildVersionText(), {});
    return UpgradeDatabaseAt(ProgramLocations::settings(), {major, minor, release}, program);
}

void installUpgrade()
{
    // The hook receives the program's version first and the stored one second, while
    // UpgradeDatabaseAt takes them the other way round. The build numbers appear only in the
    // window title.
    FirstTimeSetup::installedUpgradeDatabase() = [](quint16 major, quint16 minor, quint16 release, quint16 build,
                                                    quint16 storedMajor, quint16 storedMinor, quint16 storedRelease,
                                                    quint16 storedBuild) {
        std::unique_ptr<Admin::TFUpgrade> window;
        // Widgets need a QApplication. Without one no window is made, FUpgrade is not set here,
        // and the progress code runs without it.
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            window = std::make_unique<Admin::TFUpgrade>();
            window->setWindowTitle(QStringLiteral("Upgrading from V%1.%2.%3.%4 to V%5.%6.%7.%8")
                                       .arg(storedMajor).arg(storedMinor).arg(storedRelease).arg(storedBuild)
                                       .arg(major).arg(minor).arg(release).arg(build));
            // The window is owned by this call; when it is destroyed, on return or exception, its
            // destructor clears this pointer.
            Admin::TFUpgrade::FUpgrade = window.get();
            window->show();
        }
        return UpgradeDatabaseAt(ProgramLocations::settings(), {storedMajor, storedMinor, storedRelease},
                                 {major, minor, release});
    };
}

} // namespace FirstTimeCustom
