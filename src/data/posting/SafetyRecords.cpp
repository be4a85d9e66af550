/*
 * Works out a prescription's active flag from its three dates and shows the register warning at
 * most once per pending mark. Both act on what the caller hands in, a changed field or a flag, and
 * keep no state of their own.
 */
#include "SafetyRecords.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/MessageDialog.h"
#include "platform/Clock.h"
#include "shared/OptionValues.h"

namespace Posting::SafetyRecords {

namespace {

constexpr int InformationBox = 5;

// A date field as the moment it starts; invalid when empty.
QDateTime momentOf(const Engine::DataSet &row, const char *field)
{
    const Engine::Field *date = row.fieldByName(QLatin1String(field));
    return date->isNull() ? QDateTime() : QDateTime(date->asDate(), QTime(0, 0));
}

} // namespace

void prescriptionActiveFlag(Engine::Field &changed)
{
    Engine::DataSet &row = *changed.dataSet();
    const QDateTime now = Clock::now();
    const QDateTime start = momentOf(row, "StartDate");
    const QDateTime end = momentOf(row, "EndDate");
    const QDateTime discontinued = momentOf(row, "DiscontinuedDate");
    // An empty date sets no limit. A StartDate of today already counts, since it stands for 00:00.
    const bool active = (!start.isValid() || now >= start) && (!end.isValid() || now <= end)
                        && (!discontinued.isValid() || now <= discontinued);
    // A row already in edit or insert stays as it is, and the post is left to the caller.
    if (row.state() == Engine::DataSetState::Browse)
        row.edit();
    row.fieldByName(QStringLiteral("ActiveFlag"))->setAsBoolean(active);
}

void showRegisterWarning(bool &pending)
{
    const bool show = pending && OptionValues::boolean("incShowRegisterWarning");
    // Cleared before the dialog opens, so a call made while it is up finds nothing pending.
    pending = false;
    if (!show)
        return;
    QVariant unused;
    TovrinCommon::DisplayDialog(InformationBox, QStringLiteral("Warning"), OptionValues::text("incRegisterMessage"),
                                QString(), QString(), false, unused);
}

} // namespace Posting::SafetyRecords
