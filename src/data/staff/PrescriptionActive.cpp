/*
 * Decides whether a prescription is in force and keeps the stored flag in step with that answer.
 * The date rule takes the moment as an argument and touches no data; the row check feeds it the
 * row's three dates and the clock.
 */
#include "PrescriptionActive.h"

#include "data/ActiveFlags.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "platform/Clock.h"
#include "shared/custom/RuleSupport.h"

namespace CustomData {

namespace {

QDateTime startOf(const QDate &day)
{
    return QDateTime(day, QTime(0, 0));
}

} // namespace

bool prescriptionActiveAt(const QDate &start, const QDate &end, const QDate &discontinued, const QDateTime &now)
{
    // Comparing yesterday's moment with the start of the end day keeps that whole day in force: an
    // end on the 10th takes effect only after 00:00 on the 11th.
    const QDateTime dayBefore = now.addDays(-1);
    const bool started = !start.isValid() || now >= startOf(start);
    const bool ended = end.isValid() && dayBefore > startOf(end);
    const bool stopped = discontinued.isValid() && dayBefore > startOf(discontinued);
    return started && !ended && !stopped;
}

bool PrescriptionActiveCheck(Engine::DataSet &prescription)
{
    const QList<Engine::Field *> f = RuleSupport::requireFields(
        prescription, {QStringLiteral("StartDate"), QStringLiteral("EndDate"), QStringLiteral("DiscontinuedDate"),
                       QStringLiteral("ActiveFlag")});
    const bool active = prescriptionActiveAt(CommonData::dayOf(*f[0]), CommonData::dayOf(*f[1]),
                                             CommonData::dayOf(*f[2]), Clock::now());
    // A null flag counts as different, so a row that never had one is written even when the answer
    // is false.
    if (!f[3]->isNull() && f[3]->asBoolean() == active)
        return false;
    RuleSupport::beginEdit(prescription);
    f[3]->setAsBoolean(active);
    prescription.post();
    return true;
}

} // namespace CustomData
