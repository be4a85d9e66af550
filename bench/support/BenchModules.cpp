/*
 * Prepares a single database that serves as both the common and the custom home, then puts the two
 * data modules over it. The constructor only makes the tables, so a benchmark can write its rows
 * by plain SQL through custom before it calls openModules().
 */
#include "BenchModules.h"

#include "HrFixture.h"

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
    if (data.isPostgres())
        return HrFixture::serverLocation(data);
    LocationSettings location;
    location.CommonDir = data.folder();
    location.CustomDir = data.folder();
    return location;
}

BenchModules::BenchModules()
{
    custom = data.addDatabase(QStringLiteral("DBCustom"));
    for (const QString &home : {QStringLiteral("DBCustom"), QStringLiteral("DBCommon")})
        for (const Engine::TableDef *table : Catalogue::tablesOf(home))
            custom->ensureTable(*table);
}

// Defaulted here because the header only forward declares the session and module types, and
// unique_ptr needs the complete types to delete them.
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
