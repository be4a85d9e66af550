#include "TestBackend.h"

#include "engine/ConnectionText.h"

#include <QStringList>

namespace TestBackend {

Engine::Backend backend()
{
    return qgetenv("PS_TEST_BACKEND") == "postgres" ? Engine::Backend::PostgreSQL : Engine::Backend::SQLite;
}

bool isPostgres()
{
    return backend() == Engine::Backend::PostgreSQL;
}

Engine::ServerSettings serverSettings()
{
    return Engine::serverSettingsFromText(QString::fromUtf8(qgetenv("PS_TEST_PG")));
}

bool serverAvailable()
{
    return !serverSettings().host.isEmpty();
}

} // namespace TestBackend
