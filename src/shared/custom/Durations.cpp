#include "CustomShare.h"

#include "shared/OptionValues.h"
#include "shared/ShareState.h"

#include "platform/AppState.h"
#include "platform/ScopedValue.h"

#include "engine/DataSet.h"

namespace CustomShare {

namespace {

// The duration fields D whose unit is D + "Type" and whose hours are D + "Hours".
struct DurationTriple
{
    const char *duration;
    bool inWebLibrary;
};

const DurationTriple durationTriples[] = {
    {"Duration", true},
    {"LostTime", true},
    {"SuitableDutiesDuration", false},
};

// The duration of the changed field, and whether the field is its unit; nullptr when the field
// belongs to no triple.
const DurationTriple *tripleOf(const QString &fieldName, bool &isUnit)
{
    const bool webLibrary = ShareState::instance().WebLibrary;
    for (const DurationTriple &triple : durationTriples) {
        if (webLibrary && !triple.inWebLibrary)
            continue;
        const QString duration = QString::fromLatin1(triple.duration);
        if (fieldName.compare(duration, Qt::CaseInsensitive) == 0) {
            isUnit = false;
            return &triple;
        }
        if (fieldName.compare(duration + QLatin1String("Type"), Qt::CaseInsensitive) == 0) {
            isUnit = true;
            return &triple;
        }
    }
    return nullptr;
}

// The unit a new duration is counted in: entry bioLeavePrefUnit (from 1) of the duration-unit
// table; 0 when the option names no entry.
qint64 preferredUnit()
{
    const QList<TUnitTypes> &units = ShareState::instance().UnitTypes;
    const qint64 entry = OptionValues::integer(QStringLiteral("bioLeavePrefUnit"));
    return entry >= 1 && entry <= units.size() ? units.at(entry - 1).Code : 0;
}

} // namespace

double DurationToHours(qint64 unitCode, double duration)
{
    for (const TUnitTypes &unit : ShareState::instance().UnitTypes)
        if (unit.Code == unitCode)
            return duration * unit.HoursFactor;
    return 0;
}

void DurationChange(Engine::Field &changed)
{
    AppState &state = AppState::instance();
    if (state.fieldChangeRunning)
        return;
    bool isUnit = false;
    const DurationTriple *triple = tripleOf(changed.fieldName(), isUnit);
    if (!triple)
        return;
    Engine::DataSet &row = *changed.dataSet();
    const QString name = QString::fromLatin1(triple->duration);
    Engine::Field *duration = row.fieldByName(name);
    Engine::Field *unit = row.fieldByName(name + QLatin1String("Type"));
    Engine::Field *hours = row.fieldByName(name + QLatin1String("Hours"));

    ScopedValue guard(state.fieldChangeRunning, true);
    if (!isUnit && unit->asInteger() == 0) {
        if (const qint64 preferred = preferredUnit())
            unit->setAsInteger(preferred);
    }
    if (isUnit && duration->isNull())
        duration->setAsFloat(0);
    hours->setAsFloat(DurationToHours(unit->asInteger(), duration->asFloat()));
}

} // namespace CustomShare
