// Delete on a tab's sub-navigator: the current child row after the delete question, or, on a
// location's positions tab, the position let go of the location.

#include "RecordRules.h"
#include "RecordSupport.h"
#include "RecordTables.h"

#include "data/RecordWindowServices.h"
#include "data/modules/CustomTables.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "platform/AppState.h"
#include "platform/UiServices.h"
#include "shared/custom/RuleSupport.h"
#include "shared/DataSetUtilities.h"

namespace RecordRules {

namespace {

// A tab with this number is the positions tab only when the record kind is Structure; on other
// kinds the same number is an ordinary tab whose rows are deleted.
constexpr int PositionsTab = 1;
constexpr int OkResult = 1;

// Lets the position go by clearing LocationCode on its row in FPositionWork, found by Code, so the
// position row itself stays. The tab's own data set is only read and then refreshed. A closed or
// empty list, or an answer other than Yes, changes nothing.
void unattachPosition(TCustomTables &module, Engine::DataSet &positions)
{
    if (!positions.isActive() || positions.isEmpty())
        return;
    DeleteDialogRequest request;
    request.message = QStringLiteral("Unattach Position from Location?");
    request.warning = QStringLiteral("This will only unattach the Position from the current Location, not delete the Position!");
    if (UiServices::instance().showDeleteDialog(request).result != DialogResult::Yes)
        return;
    // Both values are taken before the refresh below, after which the list may no longer stand on
    // this position; the error text still needs the description.
    const qint64 code = codeOf(positions, QStringLiteral("Code"));
    const QString description = positions.fieldByName(QStringLiteral("Description"))->asString();
    Engine::DataSet &work = contextOf(module).dataSet(QStringLiteral("FPositionWork"));
    try {
        RuleSupport::openOrRefresh(work);
        // The return comes before edit, so a position that is not found leaves nothing to cancel.
        if (!work.locate(QStringLiteral("Code"), code))
            return;
        work.edit();
        Engine::Field &location = *work.fieldByName(QStringLiteral("LocationCode"));
        location.clear();
        work.post();
        // The post comes first so that the refreshed list reads the stored row. The change rule
        // runs last, on the work row's field, when the code is already empty.
        positions.refresh();
        module.TPositionLocationCodeChange(location);
    } catch (...) {
        // A failure between edit and post leaves the work row in edit, and the half-made change is
        // dropped before the error is reported. A failure after the post does not bring the
        // location back.
        if (work.isEditing())
            work.cancel();
        TovrinCommon::CallError(QStringLiteral("(3) Problem unattaching ") + description + QStringLiteral(": ")
                                + TovrinCommon::exceptionMessage(std::current_exception()));
    }
}

} // namespace

// The returns inside the lambda leave only the guarded body, so the sub-counter at the end is also
// updated after a declined question or an empty tab.
void DeleteSubRecord(TCustomTables &module, Engine::DataSet &dataSet)
{
    RecordWindowServices &window = RecordWindowServices::instance();
    const int kind = AppState::instance().currentRecordKind;
    const int tab = window.activePageTag();
    TovrinCommon::Guarded(QStringLiteral("Custom.DeleteSubRecord"), [&] {
        if (kind == RecordTables::Structure && tab == PositionsTab) {
            unattachPosition(module, dataSet);
            return;
        }
        if (!dataSet.isActive() || dataSet.isEmpty())
            return;
        const RecordTables::DeleteWords words = RecordTables::deleteWordsOf(kind, tab);
        QVariant unused;
        if (TovrinCommon::DisplayDialog(7, QStringLiteral("Delete?"), words.item, words.table, QString(), false, unused)
            != OkResult)
            return;
        // A pending edit is settled first, so that the delete does not meet a row still being
        // edited.
        Custom::PostIfEditing(dataSet);
        dataSet.deleteRecord();
    });
    window.UpdateSubCounter(tab);
}

} // namespace RecordRules
