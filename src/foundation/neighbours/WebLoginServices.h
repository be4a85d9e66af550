#pragma once

#include <QtGlobal>

#include <functional>

// What the administration screens need of the web logins of the custom data module. The
// module installs its routines; until then nothing is created.
namespace WebLoginServices {

struct Services
{
    // TCustomTables.CreateWebLoginForUser: the web login of the employee linked to a new
    // program user (it acts only when automatic web logins are on).
    std::function<void(qint64 contactCode)> CreateWebLoginForUser;
};
Services &services();

void CreateWebLoginForUser(qint64 contactCode);

} // namespace WebLoginServices
