/*
 * Takes the first proxy variable that is not blank, strips it to host and port and splits these.
 */
#include "SystemProxy.h"

#include <QtGlobal>

namespace SystemProxy {

Server split(const QString &hostAndPort)
{
    const qsizetype colon = hostAndPort.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {hostAndPort, QString()};
    return {hostAndPort.left(colon), hostAndPort.mid(colon + 1)};
}

std::optional<Server> current(const Environment &environment)
{
    const Environment read = environment ? environment : [](const char *name) { return qEnvironmentVariable(name); };
    for (const char *name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"}) {
        QString value = read(name).trimmed();
        if (value.isEmpty())
            continue;
        if (const qsizetype scheme = value.indexOf(QLatin1String("://")); scheme >= 0)
            value = value.mid(scheme + 3);
        if (const qsizetype at = value.lastIndexOf(QLatin1Char('@')); at >= 0)
            value = value.mid(at + 1); // credentials never reach the options
        value = value.section(QLatin1Char('/'), 0, 0);
        return split(value);
    }
    return std::nullopt;
}

} // namespace SystemProxy
