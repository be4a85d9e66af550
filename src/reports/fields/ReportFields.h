#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace Engine {
class DataSet;
class Field;
}

// Where a report's fields come from: the table file of a field, fields copied from related tables
// into the report table, the location-level captions and fields.
namespace ReportFields {

// The file before the first "__" of a component name plus ".DAT"; the base file without "__".
QString FieldTableName(const QString &componentName, const QString &baseFile);

// The field in the base table, else in the owner table; nullptr when neither has it.
Engine::Field *ReportFieldFind(Engine::DataSet &base, Engine::DataSet *owner, const QString &fieldName);

// The user's alias of a source field's label (table name, field name, label), or the label.
using AliasOf = std::function<QString(const QString &, const QString &, const QString &)>;

// CopyFields: calculated copies on the closed report table of the related table's fields
// (Tag under 2, no memo or graphic); returns the copied names joined by ';'.
QString CopyFields(Engine::DataSet &repTable, const QString &repFile, const Engine::DataSet &source,
                   const QString &sourceFile, int dataSet, const AliasOf &aliasOf = {});

// The two summary fields of company and employee reports ("All Addresses", "All Phones").
void CreateAddressPhoneFld(Engine::DataSet &repTable, const QString &addressField, const QString &phoneField);

// LocationLevelsSet: the trimmed captions of the option up to the first empty one, and for
// level n the field "LocLevelDescription" + n, both joined by ';'.
struct LocationLevels
{
    QString captions;
    QString fields;
    int count = 0;
};
LocationLevels LocationLevelsSet(const QString &locationList);

} // namespace ReportFields
