/*
 * Keeps linked fields of a row in step when one of them changes: a yes/no pair, or a flag and its
 * date. Both handlers write to the partner field in the same row.
 */
#include "CustomDataShare.h"

#include "platform/AppState.h"
#include "platform/Clock.h"
#include "platform/ScopedValue.h"

#include "engine/DataSet.h"

namespace CustomDataShare {

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The partner of a yes/no field, or an empty text when the name has no stem and ending.
QString partnerOf(const QString &name)
{
    static const struct
    {
        QLatin1String ending;
        QLatin1String partnerEnding;
    } pairs[] = {{QLatin1String("Yes"), QLatin1String("No")}, {QLatin1String("No"), QLatin1String("Yes")}};
    // "ApprovedYes" gives "ApprovedNo" and the reverse; a name that is just "Yes" has no stem and
    // gives no partner.
    for (const auto &pair : pairs) {
        if (name.endsWith(pair.ending, Qt::CaseSensitive)) {
            const QString stem = name.chopped(pair.ending.size());
            return stem.isEmpty() ? QString() : stem + pair.partnerEnding;
        }
    }
    return QString();
}

} // namespace

void YesNoPairChange(Engine::Field &changed)
{
    const QString partner = partnerOf(changed.fieldName());
    // Only a change to true acts. Clearing the partner is a change to false, so it does not come
    // back to this field, and both may be false.
    if (partner.isEmpty() || !changed.asBoolean())
        return;
    changed.dataSet()->fieldByName(partner)->setAsBoolean(false);
}

void FlagDateChange(Engine::Field &changed, const QString &flagField, const QString &dateField)
{
    AppState &state = AppState::instance();
    // Setting the partner can trigger this handler again; the program-wide flag stops that inner
    // call, and the guard restores it on leaving.
    if (state.fieldChangeRunning)
        return;
    ScopedValue guard(state.fieldChangeRunning, true);
    Engine::DataSet &row = *changed.dataSet();
    if (sameName(changed.fieldName(), flagField)) {
        Engine::Field *date = row.fieldByName(dateField);
        if (changed.asBoolean())
            date->setAsDate(Clock::today());
        else
            date->clear();
    } else if (sameName(changed.fieldName(), dateField)) {
        row.fieldByName(flagField)->setAsBoolean(!changed.isNull());
    }
}

} // namespace CustomDataShare
