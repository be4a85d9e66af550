#pragma once

#include <QString>

#include <functional>

namespace Engine {
class DataSet;
class Field;
}

// The one rule for what a person reads over a field: list column titles, drop-down titles,
// labels of data controls and the column chooser all take their captions from here.
namespace Toolkit {

// A field's name as words: "FullName" -> "Full Name", "@PeriodOfService" -> "Period Of Service",
// "SerialNbr" -> "Serial No.", "AmountTotalPlusFBT" -> "Amount Total Plus FBT".
QString nameInWords(const QString &fieldName);

// The caption of a field without the dictionary: the display label the code gave it, else its
// name in words.
QString fieldCaption(const Engine::Field &field);

// The caption of a field of a dataset: the user's alias from the field dictionary while field
// aliases are on (the FieldDefinitions option), else the display label the code gave it, else
// the dictionary's standard name (FieldAlias), else the name in words. Without a dictionary
// given, the installed one is read.
QString fieldCaption(const Engine::DataSet &dataSet, const Engine::Field &field, Engine::DataSet *dictionary = nullptr);

// The field dictionary (rbField) the program reads captions from; it may answer null.
using FieldDictionaryResolver = std::function<Engine::DataSet *()>;
void setFieldDictionaryResolver(FieldDictionaryResolver resolver);
Engine::DataSet *installedFieldDictionary();

} // namespace Toolkit
