/*
 * Gives table cursors their stored and calculated fields, describing a database file for the first
 * cursor on it and, through copy(), repeating that cursor's fields on later ones found by
 * m_described.
 */
#include "PreparedFields.h"

#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Schema.h"
#include "shared/TtvnDBISAMTable.h"
#include "shared/catalogue/CalculatedFields.h"

bool PreparedFields::prepare(TtvnDBISAMTable &table)
{
    const QString file = table.databaseName().toUpper() + u'.' + Engine::tableBaseName(table.tableName()).toUpper();
    if (const TtvnDBISAMTable *first = m_described.value(file)) {
        copy(*first, table);
        return true;
    }
    try {
        table.addFieldsForStoredColumns();
    } catch (const Engine::NotFound &) {
        return false;
    }
    Catalogue::addCalculatedFields(table, table.tableName());
    // Reached only after both steps succeed, so a file that was not found is tried again by the
    // next cursor.
    m_described.insert(file, &table);
    return true;
}

void PreparedFields::copy(const Engine::DataSet &source, Engine::DataSet &target)
{
    // Fields of other kinds are left out; the required mark goes with stored fields, the display
    // label with calculated ones.
    for (int i = 0; i < source.fieldCount(); ++i) {
        const Engine::Field &field = *source.field(i);
        if (field.fieldKind() == Engine::FieldKind::Data) {
            target.addField(field.fieldName(), field.dataType(), field.size())->setRequired(field.isRequired());
        } else if (field.fieldKind() == Engine::FieldKind::Calculated) {
            target.addField(field.fieldName(), field.dataType(), field.size(), Engine::FieldKind::Calculated)
                ->setDisplayLabel(field.displayLabel());
        }
    }
}
