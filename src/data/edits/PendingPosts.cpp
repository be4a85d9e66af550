/*
 * Posts pending edits table by table and turns the first exception into an outcome the caller can
 * report, so a failed post does not throw out of the pass.
 */
#include "PendingPosts.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "foundation/ErrorReport.h"

namespace DataRules {

PostOutcome PostPending(const QStringList &components, const DataSetFinder &find, const QString &failurePrefix)
{
    PostOutcome outcome;
    for (const QString &name : components) {
        Engine::DataSet *dataSet = find(name);
        if (!dataSet || !dataSet->isActive() || !dataSet->isEditing())
            continue;
        try {
            dataSet->post();
        } catch (const Engine::Abort &) {
            outcome.silent = true;
        } catch (...) {
            outcome.message = TovrinCommon::exceptionMessage(std::current_exception());
        }
        // Reached after a successful post too, which goes on to the next name; a failure records
        // its table and leaves the later ones unposted.
        if (!outcome.silent && outcome.message.isEmpty())
            continue;
        outcome.posted = false;
        outcome.table = name;
        if (!outcome.silent)
            outcome.text = failurePrefix + QStringLiteral("\r\r") + name + QStringLiteral(": ") + outcome.message;
        break;
    }
    return outcome;
}

} // namespace DataRules
