#pragma once

// Field Tags: the data modules mark fields with a Tag that keeps them out of the field lists of
// reports and filters. 0 shows a field, 1 marks notes and memo fields, 2 incumbent names, 9 key
// and system fields (and, at run time, pay fields the user may not see).

#include "engine/Types.h"

#include <QString>
#include <QStringList>

namespace Catalogue::FieldTags {

inline constexpr int Shown = 0;
inline constexpr int Notes = 1;
inline constexpr int IncumbentNames = 2;
inline constexpr int Hidden = 9;

// Fields whose Tag is 2 or more stay out of the field lists of reports and filters.
inline bool inFieldLists(int tag) { return tag < 2; }

// The Tag a data module gives a stored column when it creates its field.
int defaultTag(const QString &table, const QString &column, Engine::FieldType type);

// Staff pay fields that get Tag 9 when the user may not see remuneration, or the payroll tab;
// the leave table's field hidden with remuneration.
const QStringList &staffRemunerationFields();
const QStringList &staffPayrollFields();
const QStringList &leaveRemunerationFields();

} // namespace Catalogue::FieldTags
