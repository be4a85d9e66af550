/*
 * Finds the routine, or the schema statements, that belong to an upgrade step. UpgradeStep and
 * UpgradeStepSchema look up a step number, UpgradeScriptSchema a version text, and each calls the
 * function pointer it finds. The maps are constant, so a lookup changes nothing and only the
 * step's routine touches the database. A new step that changes tables needs an entry in both
 * numbered maps.
 */
#include "CustomSteps.h"

#include "CustomStepRoutines.h"
#include "VersionScripts.h"
#include "scripts/ScriptSchemas.h"

#include <map>

namespace Upgrade {

namespace {

using Routine = void (*)();

// Steps 8, 10 and 25 had nothing to change.
const std::map<int, Routine> steps = {
    {1, step1},           {2, step2},           {3, step3},           {4, step4},           {5, step5},
    {6, step6},           {7, step7},           {9, step9},           {11, step11},         {12, step12},
    {13, step13},         {14, UpgradeV3_6_18}, {15, UpgradeV4_0_0},  {16, UpgradeV4_0_3},  {17, step17},
    {18, UpgradeV4_0_7},  {19, UpgradeV4_1_0},  {20, UpgradeV4_2_0},  {21, UpgradeV4_3_0},  {22, UpgradeV4_4_0},
    {23, UpgradeV4_5_0},  {24, UpgradeV4_5_1},  {26, UpgradeV4_6_0},  {27, UpgradeV4_6_2},  {28, UpgradeV4_6_3},
    {29, UpgradeV4_6_4},  {30, UpgradeV4_7_0},  {31, UpgradeV4_7_1},  {32, UpgradeV4_8_0},  {33, UpgradeV4_8_1},
    {34, UpgradeV4_9_0},  {35, UpgradeV4_10_0},
};

using Schema = QStringList (*)();

// Steps that only work on rows, such as 3, 5, 12 and 17, have no entry here though they stand in
// the map of steps.
const std::map<int, Schema> schemas = {{1, step1Schema}, {2, step2Schema},   {4, step4Schema},
                                       {6, step6Schema}, {7, step7Schema},   {9, step9Schema},
                                       {11, step11Schema}, {13, step13Schema},
                                       {14, v3_6_18Schema}, {15, v4_0_0Schema}, {19, v4_1_0Schema},
                                       {20, v4_2_0Schema}, {21, v4_3_0Schema}, {22, v4_4_0Schema},
                                       {23, v4_5_0Schema}, {26, v4_6_0Schema}, {30, v4_7_0Schema},
                                       {32, v4_8_0Schema}, {35, v4_10_0Schema}};

// Keys are compared as exact text: "5.0.0" is found, "5.0" is not.
const std::map<QString, Schema> scriptSchemas = {{QStringLiteral("5.0.0"), v5_0_0Schema},
                                                 {QStringLiteral("5.1.0"), v5_1_0Schema},
                                                 {QStringLiteral("5.5.0"), v5_5_0Schema},
                                                 {QStringLiteral("5.6.0"), v5_6_0Schema}};

} // namespace

QStringList UpgradeStepSchema(int number)
{
    const auto schema = schemas.find(number);
    return schema == schemas.end() ? QStringList() : schema->second();
}

QStringList UpgradeScriptSchema(const QString &version)
{
    const auto schema = scriptSchemas.find(version);
    return schema == scriptSchemas.end() ? QStringList() : schema->second();
}

QStringList UpgradeScriptDrops(const QString &version)
{
    // Version 5.5.0 is the one script with drops listed here; any other version text gives an
    // empty list.
    return version == QLatin1String("5.5.0") ? v5_5_0Drops() : QStringList();
}

void UpgradeStep(int number)
{
    // A number without an entry passes through silently, so 8, 10 or 36 is no error.
    if (const auto step = steps.find(number); step != steps.end())
        step->second();
}

} // namespace Upgrade
