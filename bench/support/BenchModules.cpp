#include "BenchModules.h"

#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "engine/Database.h"
#include "engine/Session.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "shared/catalogue/Catalogue.h"

namespace BenchSupport {

LocationSettings locationSettings(const TestDatabase &data)
{
    LocationSettings location;
    if (data.isPostgres()) {
        const Engine::ServerSettings &server = data.serverSettings();
        location.RemoteHost = server.host;
        location.serverPort = server.port;
        location.serverDatabase = server.database;
        location.serverUser = server.user;
        location.serverPassword = server.password;
    } else {
        location.CommonDir = data.folder();
        location.CustomDir = data.folder();
    }
    return location;
}

BenchModules::BenchModules()
{
    custom = data.addDatabase(QStringLiteral("DBCustom"));
    for (const QString &home : {QStringLiteral("DBCustom"), QStringLiteral("DBCommon")})
        for (const Engine::TableDef *table : Catalogue::tablesOf(home))
            custom->ensureTable(*table);
}

BenchModules::~BenchModules() = default;

void BenchModules::openModules()
{
    commonSession = data.newSession(QStringLiteral("sesDBCommon"));
    commonSession->addDatabase(QStringLiteral("DBCommon"), data.isPostgres() ? QString() : data.folder());
    common = std::make_unique<TCommonTables>(TCommonTables::Security{});
    common->create();
    customTables = std::make_unique<TCustomTables>(locationSettings(data));
    customTables->create();
    AdministrationServices::values().UserRights = Rights::all(true);
}

} // namespace BenchSupport
