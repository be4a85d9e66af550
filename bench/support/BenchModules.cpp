#include "BenchModules.h"

#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "engine/Database.h"
#include "engine/Session.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "shared/catalogue/Catalogue.h"

namespace BenchSupport {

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
    LocationSettings location;
    location.CommonDir = data.folder();
    location.CustomDir = data.folder();
    customTables = std::make_unique<TCustomTables>(location);
    customTables->create();
    AdministrationServices::values().UserRights = Rights::all(true);
}

} // namespace BenchSupport
