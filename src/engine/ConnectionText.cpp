/*
 * Turns a line of space-separated key=value pairs into ServerSettings, taking the pairs in order,
 * so that a repeated key keeps its last value.
 */
#include "ConnectionText.h"

#include <QStringList>

namespace Engine {

ServerSettings serverSettingsFromText(const QString &text)
{
    ServerSettings settings;
    for (const QString &pair : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        // Everything after the first '=' belongs to the value, so "password=a=b" gives "a=b"; a
        // value cannot hold a space.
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

} // namespace Engine
