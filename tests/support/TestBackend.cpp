#include "TestBackend.h"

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
    Engine::ServerSettings settings;
    const QString text = QString::fromUtf8(qgetenv("PS_TEST_PG"));
    for (const QString &pair : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        const QString value = pair.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host"))
            settings.host = value;
        else if (key == QLatin1String("port"))
            settings.port = value.toInt();
        else if (key == QLatin1String("user"))
            settings.user = value;
        else if (key == QLatin1String("password"))
            settings.password = value;
        else if (key == QLatin1String("dbname"))
            settings.database = value;
    }
    return settings;
}

bool serverAvailable()
{
    return !serverSettings().host.isEmpty();
}

} // namespace TestBackend
