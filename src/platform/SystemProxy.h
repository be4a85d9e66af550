#pragma once

#include <QString>
#include <functional>
#include <optional>

// The desktop's proxy server, as the options' "Retrieve Settings" takes it: the https_proxy or
// http_proxy variable (either case), without its scheme, credentials and path.
namespace SystemProxy {

struct Server
{
    QString address; // before the first ':'
    QString port;    // after it; empty when there is none
};

// "host:port" split at the first ':'.
Server split(const QString &hostAndPort);

// The proxy of the environment given (by default the process's); none when no variable is set.
using Environment = std::function<QString(const char *name)>;
std::optional<Server> current(const Environment &environment = {});

} // namespace SystemProxy
