// The area, location and committee names that the routines of many tables share.

#include "CustomDataCalc.h"

#include "CalcSteps.h"

namespace CustomDataCalc {

using namespace CalcSteps;

namespace {
// The area names are filled while the program starts too; the others wait for it.
constexpr Routine Usual{BothGuards, OnFailure::LeaveField, nullptr};
constexpr Routine WhileStartingToo{WhenEmpty, OnFailure::LeaveField, nullptr};
} // namespace

void SetAreaWithParents(Engine::DataSet &dataSet)
{
    run(dataSet, WhileStartingToo,
        {{"@AreaWithParents", "AreaCode", Src::Area, "NameWithParents"}, {"@Area", "AreaCode", Src::Area, "Name"}});
}

void SetAreaWithParentsWork(Engine::DataSet &dataSet)
{
    run(dataSet, WhileStartingToo,
        {{"@AreaWithParents", "AreaCode", Src::AreaWork, "NameWithParents"},
         {"@Area", "AreaCode", Src::AreaWork, "Name"}});
}

void SetLocationWithParents(Engine::DataSet &dataSet)
{
    run(dataSet, Usual,
        {{"@LocationWithParents", "LocationCode", Src::Location, "NameWithParents"},
         {"@LocationName", "LocationCode", Src::Location, "Name"}});
}

void SetCommitteeWithParents(Engine::DataSet &dataSet)
{
    run(dataSet, Usual, {{"@CommitteeNameWithParents", "CommitteeCode", Src::Committee, "NameWithParents"}});
}

} // namespace CustomDataCalc
