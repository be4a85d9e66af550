#include "FilterDefaults.h"

#include "engine/DataSet.h"
#include "engine/Field.h"

#include <QStringList>

namespace CustomData {

namespace {

// The text split at every word AND standing between blanks, in any case.
QStringList pairsOf(const QString &filter)
{
    QStringList pairs;
    int from = 0;
    const QString upper = filter.toUpper();
    for (int at = upper.indexOf(QLatin1String("AND")); at >= 0; at = upper.indexOf(QLatin1String("AND"), at + 3)) {
        const bool wordStart = at > 0 && filter.at(at - 1).isSpace();
        const bool wordEnd = at + 3 < filter.size() && filter.at(at + 3).isSpace();
        if (!wordStart || !wordEnd)
            continue;
        pairs << filter.mid(from, at - from);
        from = at + 3;
    }
    pairs << filter.mid(from);
    return pairs;
}

} // namespace

void DefaultsFromFilter(Engine::DataSet &dataSet)
{
    const QString filter = dataSet.filter().trimmed();
    if (filter.isEmpty())
        return;
    for (const QString &pair : pairsOf(filter)) {
        const int equals = pair.indexOf(u'=');
        if (equals < 0)
            continue;
        Engine::Field *field = dataSet.findField(pair.left(equals).trimmed());
        if (!field)
            continue;
        QString value = pair.mid(equals + 1).trimmed();
        value.remove(u'\'');
        field->setValue(value);
    }
}

} // namespace CustomData
