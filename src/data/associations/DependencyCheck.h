#pragma once

#include <QString>

#include <functional>

namespace CustomData {

// TCustomTables.DependenciesFound: whether other records still depend on the row (table "Contact"
// or "Company", its code), showing the "(6)" message unless silent; mode "Master", "Other" or
// empty. The associations rules install the real check; until then every row counts as depended
// on, so that nothing is deleted on a guess.
using DependencyCheck = std::function<bool(const QString &table, qint64 code, bool silent, const QString &mode)>;

bool DependenciesFound(const QString &table, qint64 code, bool silent, const QString &mode);
// nullptr-like (empty) restores the default, which answers "found".
void installDependencyCheck(DependencyCheck check);

} // namespace CustomData
