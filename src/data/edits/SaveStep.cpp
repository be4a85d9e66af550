/*
 * Runs the extra save work of one record kind, the company structure; other kinds succeed at once,
 * as does a location table that is missing or closed.
 */
#include "SaveStep.h"

#include "data/modules/CustomTables.h"
#include "engine/DataSet.h"
#include "foundation/ErrorReport.h"

namespace CustomData {

namespace {

constexpr int StructureKind = 11;

} // namespace

bool FSubSaveRec(int kind)
{
    if (kind != StructureKind)
        return true;
    TCustomTables *custom = TCustomTables::instance();
    Engine::DataSet *location = custom ? custom->component(QStringLiteral("TLocation")) : nullptr;
    if (!location || !location->isActive())
        return true;
    try {
        // The address and phone check runs after the post, and also when there was nothing to
        // post.
        if (location->state() != Engine::DataSetState::Browse)
            location->post();
        custom->LocationAddressPhoneUpdateCheck(*location);
    } catch (...) {
        TovrinCommon::CallError(TovrinCommon::routineErrorText(
            QStringLiteral("Custom.FSubSaveRec"), TovrinCommon::exceptionMessage(std::current_exception())));
        return false;
    }
    return true;
}

} // namespace CustomData
