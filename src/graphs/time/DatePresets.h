#pragma once

#include <QDate>

#include <optional>
#include <utility>

// The period presets of the graph viewer's date popup, by item tag: 1 to 5 the current financial
// year, year, quarter, month and week, 11 to 15 the ones before.
namespace GraphTime {

using Period = std::pair<QDate, QDate>;

// From and To of the preset for today; nothing for the separator (tag 0) or an unknown tag.
std::optional<Period> presetDates(int tag, const QDate &today);

} // namespace GraphTime
