#pragma once

// Shorthands the table declarations are written in. Only the catalogue's own sources include
// this header; everyone else reads the declarations through Catalogue.h.

#include "engine/Schema.h"

#include <initializer_list>

namespace Catalogue::Build {

using Engine::ColumnDef;
using Engine::FieldType;
using Engine::IndexDef;
using Engine::IndexOption;
using Engine::IndexOptions;
using Engine::TableDef;

inline const char *const DBSecurity = "DBSecurity";
inline const char *const DBCommon = "DBCommon";
inline const char *const DBCustom = "DBCustom";
inline const char *const DBEmail = "DBEmail";

inline ColumnDef column(const char *name, FieldType type, int size = 0)
{
    return Engine::columnDef(QString::fromLatin1(name), type, size);
}

inline ColumnDef text(const char *name, int size) { return column(name, FieldType::String, size); }
inline ColumnDef memo(const char *name) { return column(name, FieldType::Memo); }
inline ColumnDef picture(const char *name) { return column(name, FieldType::Graphic); }
inline ColumnDef blob(const char *name) { return column(name, FieldType::Blob); }
// Keys, codes and plain integers alike: the engine's integer is 64 bits wide.
inline ColumnDef integer(const char *name) { return column(name, FieldType::Integer); }
inline ColumnDef smallInt(const char *name) { return column(name, FieldType::SmallInt); }
inline ColumnDef real(const char *name) { return column(name, FieldType::Float); }
inline ColumnDef currency(const char *name) { return column(name, FieldType::Currency); }
// Fixed decimal: the engine keeps 32 digits, of which `places` after the point; the declared
// total of digits only bounds what the system writes.
inline ColumnDef bcd(const char *name, int digits, int places)
{
    Q_UNUSED(digits);
    ColumnDef def = column(name, FieldType::BCD);
    def.precision = places;
    return def;
}
inline ColumnDef boolean(const char *name) { return column(name, FieldType::Boolean); }
inline ColumnDef date(const char *name) { return column(name, FieldType::Date); }
inline ColumnDef time(const char *name) { return column(name, FieldType::Time); }
inline ColumnDef timestamp(const char *name) { return column(name, FieldType::DateTime); }
inline ColumnDef autoInc(const char *name) { return column(name, FieldType::AutoInc); }
// A column that must hold a value.
inline ColumnDef required(ColumnDef def)
{
    def.required = true;
    return def;
}

// The columns most tables end with: the outside-program identifier and the creation stamp.
enum Stamp { NoStamp, CreationStamp, Stamped };

inline IndexDef primary(const char *fields, IndexOptions options = {})
{
    return {QString(), QString::fromLatin1(fields).split(u';'), options | IndexOption::Primary};
}
inline IndexDef index(const char *name, const char *fields, IndexOptions options = {})
{
    return {name, QString::fromLatin1(fields).split(u';'), options};
}
inline IndexDef unique(const char *name, const char *fields, IndexOptions options = {})
{
    return index(name, fields, options | IndexOption::Unique);
}
constexpr IndexOptions NoCase = IndexOption::CaseInsensitive;

inline TableDef table(const char *database, const char *name, std::initializer_list<ColumnDef> columns,
                      Stamp stamp, std::initializer_list<IndexDef> indexes)
{
    TableDef def{database, name, columns, indexes};
    if (stamp == Stamped)
        def.columns.append(text("LinkingKey", 50));
    if (stamp != NoStamp)
        def.columns << text("CreatedBy", 20) << text("CreatedByEmployee", 100) << timestamp("CreatedWhen");
    return def;
}

} // namespace Catalogue::Build
