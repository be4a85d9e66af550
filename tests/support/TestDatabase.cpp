/*
 * Gives each test its own data and removes it afterwards. Construction creates the server database
 * if one is needed, then the session that points at it; destruction goes the other way round.
 * Further sessions are set up by the same configure step, which is how they reach the same data.
 */
#include "TestDatabase.h"

#include "TestBackend.h"
#include "engine/ConnectionPool.h"
#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Table.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// Runs admin statements on the server's own database through a short-lived connection.
bool runAdmin(const Engine::ServerSettings &server, const QString &statement, QString *error = nullptr)
{
    static int serial = 0;
    // Qt keeps connections by name, so each statement gets a new one and can't replace a
    // connection still in use.
    const QString name = QStringLiteral("testdatabase-admin-%1").arg(++serial);
    bool ok = false;
    {
        QSqlDatabase db = TestBackend::addServerConnection(server, name);
        if (db.open()) {
            QSqlQuery query(db);
            ok = query.exec(statement);
            if (!ok && error)
                *error = query.lastError().text();
        } else if (error) {
            *error = db.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}
} // namespace

TestDatabase::TestDatabase(const QString &sessionName)
    : m_backend(TestBackend::backend())
{
    Q_ASSERT(m_dir.isValid());
    if (isPostgres())
        createServerDatabase();
    // The session comes after the server database because configure passes on m_server, which
    // holds the new name only by then.
    m_session = std::make_unique<Engine::Session>(sessionName);
    configure(*m_session);
    m_session->setPrivateDir(folder(QStringLiteral("private")));
}

TestDatabase::~TestDatabase()
{
    // Ends the session first, as its databases use what is dropped next.
    m_session.reset();
    if (isPostgres())
        dropServerDatabase();
}

void TestDatabase::configure(Engine::Session &session) const
{
    session.setMode(isPostgres() ? Engine::Session::Mode::Remote : Engine::Session::Mode::Local);
    if (isPostgres())
        session.setServerSettings(m_server);
}

void TestDatabase::createServerDatabase()
{
    m_server = TestBackend::serverSettings();
    // The process id keeps test programs running side by side apart, and the random number,
    // written in base 36, separates the databases within one program.
    const QString name = QStringLiteral("pstest_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QRandomGenerator::global()->generate64(), 0, 36);
    QString error;
    // No test can run without its database, so a failure ends the program here with the server's
    // message.
    if (!runAdmin(m_server, QStringLiteral("CREATE DATABASE \"%1\"").arg(name), &error))
        qFatal("TestDatabase: cannot create the test database %s: %s", qPrintable(name), qPrintable(error));
    // Changed only now: the statement above had to connect to a database that already existed.
    m_server.database = name;
}

void TestDatabase::dropServerDatabase()
{
    // PostgreSQL can't drop the database a connection is using, so the settings are read afresh to
    // get the server's own one. FORCE ends connections that are still open.
    Engine::ServerSettings admin = TestBackend::serverSettings();
    runAdmin(admin, QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_server.database));
}

QString TestDatabase::folder(const QString &name) const
{
    const QString path = QDir(m_dir.path()).filePath(name);
    QDir().mkpath(path);
    return path;
}

Engine::Database *TestDatabase::addDatabase(const QString &name, const QString &folderName)
{
    Engine::Database *database = m_session->addDatabase(name, isPostgres() ? QString() : folder(folderName));
    database->open();
    return database;
}

std::unique_ptr<Engine::Session> TestDatabase::newSession(const QString &name) const
{
    // A pool of its own: the sessions of one program share their connections.
    auto session = std::make_unique<Engine::Session>(name, Engine::Session::Mode::Local,
                                                     std::make_shared<Engine::ConnectionPool>());
    // Replaces the Local mode given above when the run is on the server.
    configure(*session);
    session->setPrivateDir(folder(QStringLiteral("private")));
    return session;
}

QStringList TestDatabase::readAsAnotherProgram(const QString &databaseName, const QString &tableName,
                                               const QString &fieldName, const QString &folderName) const
{
    std::unique_ptr<Engine::Session> other = newSession(QStringLiteral("sesOther"));
    // Declared after the session, so the table is destroyed before the session it reads through.
    Engine::Table table;
    table.setDatabase(other->addDatabase(databaseName, isPostgres() ? QString() : folder(folderName)));
    table.setTableName(tableName);
    table.open();
    QStringList values;
    // An empty table is at its end at once and gives an empty list.
    for (table.first(); !table.eof(); table.next())
        values << table.fieldByName(fieldName)->asString();
    return values;
}
