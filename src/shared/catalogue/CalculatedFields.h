#pragma once

// The '@' fields: calculated fields of the data modules' datasets, declared once per table and
// never stored. Every table-class dataset on the table gets them when its module is created; the
// routines that fill them test that a field exists, because report memory tables carry only some.

#include "engine/Types.h"

#include <QList>
#include <QString>

namespace Engine {
class DataSet;
}

namespace Catalogue {

struct CalculatedField
{
    const char *table; // the table whose rows it describes
    const char *name;  // "@CompanyName"
    Engine::FieldType type;
    int size;          // text size; 0 for other types
    const char *label;
};

const QList<CalculatedField> &calculatedFields();
// The '@' fields of one table (any case, with or without .DAT).
QList<const CalculatedField *> calculatedFieldsOf(const QString &table);

// Gives the dataset a calculated field for each '@' field of the table that it lacks. The
// dataset must be closed and already hold its data fields (a dataset opened without fields would
// otherwise get only these).
void addCalculatedFields(Engine::DataSet &dataSet, const QString &table);

} // namespace Catalogue
