/*
 * Opens the start databases one after another, creates or completes their tables and keeps the
 * sessions alive for as long as this object holds them. It also builds the settings and the
 * location text for an installation kept in one folder. Opening is all or nothing: any error
 * clears the sessions and the table count before it is passed on.
 */
#include "DatabaseStart.h"

#include "shared/ModuleSessions.h"
#include "shared/catalogue/Catalogue.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Session.h"

#include <QDir>

namespace {
// The databases the program opens at start, in the order they are needed.
const char *const startDatabases[] = {"DBSecurity", "DBCommon", "DBCustom", "DBEmail", "DBPayLink"};
} // namespace

// Defined here because the header merely declares Session, and unique_ptr needs the full type to
// destroy one.
DatabaseStart::DatabaseStart() = default;
DatabaseStart::~DatabaseStart() = default;

LocationSettings DatabaseStart::embeddedSettings(const QString &folder)
{
    LocationSettings settings;
    settings.CommonDir = folder;
    settings.EmailDir = folder;
    settings.CustomDir = folder;
    return settings;
}

QString DatabaseStart::locationFileText(const QString &folder)
{
    const QString path = QDir::toNativeSeparators(folder);
    return QStringLiteral("[Location]\nCommon=%1\nEmail=%1\nDunsvale=%1\n").arg(path);
}

void DatabaseStart::open(const LocationSettings &settings)
{
    Catalogue::registerTables();
    m_sessions.clear();
    m_tableCount = 0;
    try {
        for (const char *name : startDatabases) {
            const QString databaseName = QLatin1String(name);
            auto session = ModuleSessions::create(settings, databaseName);
            Engine::Database *database = session->databaseByName(databaseName);
            database->open();
            for (const Engine::TableDef *table : Catalogue::tablesOf(databaseName)) {
                database->ensureTable(*table);
                ++m_tableCount;
            }
            // Stored once its tables are in place; until then an error destroys the session
            // through its own pointer.
            m_sessions.push_back(std::move(session));
        }
    } catch (...) {
        m_sessions.clear();
        m_tableCount = 0;
        throw;
    }
}
