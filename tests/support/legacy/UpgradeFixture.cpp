/*
 * Gives upgrade tests a database, a fixed clock and the location settings that lead to the same
 * database. The constructor creates all catalogue tables; a test may then switch to an older
 * layout, insert rows, open the upgrade session and check the outcome by query.
 */
#include "UpgradeFixture.h"

#include "LegacyLayout.h"
#include "TestBackend.h"

#include "admin/upgrade/UpgradeRunner.h"
#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "engine/Session.h"
#include "platform/Clock.h"
#include "shared/ShareState.h"
#include "shared/catalogue/Catalogue.h"

#include <QStringList>

UpgradeFixture::UpgradeFixture()
{
    ShareState::instance().ProductCode = QStringLiteral("HR");
    // A fixed moment makes dates and times written during a test predictable.
    Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(22, 30)));
    m_data = std::make_unique<TestDatabase>(QStringLiteral("sesUpgradeTest"));
    m_db = m_data->addDatabase(QStringLiteral("DBCommon"));
    for (const Engine::TableDef &table : Catalogue::tables())
        m_db->ensureTable(table);
    // On a server the location repeats the connection settings; otherwise the common and custom
    // folders are the same one.
    if (m_data->isPostgres()) {
        const Engine::ServerSettings &server = m_data->serverSettings();
        m_location.RemoteHost = server.host;
        m_location.serverPort = server.port;
        m_location.serverDatabase = server.database;
        m_location.serverUser = server.user;
        m_location.serverPassword = server.password;
    } else {
        m_location.CommonDir = m_location.CustomDir = m_data->folder();
    }
    // These are shared by the whole process, so values from an earlier test are cleared.
    Custom::UpgradeVersion.clear();
    Custom::LastUpgradeStep = 0;
}

UpgradeFixture::~UpgradeFixture()
{
    // The session and the database pointer are let go before the object that supplied them.
    m_upgradeSession.reset();
    m_db = nullptr;
    m_data.reset();
    Clock::setFixed(QDateTime());
}

// Rebuilds tables, so call it before inserting rows.
void UpgradeFixture::useLayoutOf(const Upgrade::Version &stored)
{
    LegacyLayout::build(*m_db, stored);
}

void UpgradeFixture::openUpgradeSession()
{
    m_upgradeSession = m_data->newSession(Custom::UpgradeSessionName);
    // Both database names are opened on the same folder.
    for (const QString &name : {Custom::UpgradeDatabaseName, Custom::UpgradeCommonName})
        TestBackend::openDatabase(*m_upgradeSession, name, m_data->folder());
}

QList<QList<QVariant>> UpgradeFixture::rows(const QString &sql, const QVariantMap &values)
{
    // A parameter that is not in the values is passed as null.
    return Engine::DatabaseSql::run(*m_db, sql, [&](const QString &name) { return values.value(name); }, true).rows;
}

QVariant UpgradeFixture::value(const QString &sql, const QVariantMap &values)
{
    const auto found = rows(sql, values);
    // Only the first column of the first row is returned; no row gives an invalid QVariant.
    return found.isEmpty() ? QVariant() : found.first().value(0);
}

void UpgradeFixture::exec(const QString &sql, const QVariantMap &values)
{
    Engine::DatabaseSql::run(*m_db, sql, [&](const QString &name) { return values.value(name); }, false);
}

void UpgradeFixture::insert(const QString &table, const QVariantMap &values)
{
    // One loop fills both lists, so names and parameters stay in step: Code and Name become
    // ("Code", "Name") and (:Code, :Name).
    QStringList names, parameters;
    for (auto it = values.begin(); it != values.end(); ++it) {
        names << QStringLiteral("\"%1\"").arg(it.key());
        parameters << QLatin1Char(':') + it.key();
    }
    // NOAUTOINC keeps the given key values instead of generating new ones.
    exec(QStringLiteral("INSERT INTO \"%1\" NOAUTOINC (%2) VALUES (%3)")
             .arg(table, names.join(QStringLiteral(", ")), parameters.join(QStringLiteral(", "))),
         values);
}
