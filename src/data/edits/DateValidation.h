#pragma once

#include <QString>

#include <functional>

namespace Engine {
class DataSet;
class Field;
}

namespace CustomData {

// A date field whose changes are checked against the record's other dates.
struct DateOrderField
{
    const char *table; // component name
    const char *field;
};

// The date fields of the custom tables that DateCompareValidate guards, in declaration order.
const DateOrderField *dateOrderFieldsBegin();
const DateOrderField *dateOrderFieldsEnd();

// OnValidate of a guarded date: DateValidationPassed is set, a refused order is reported as
// "(C47) " and the rule's text, the flag cleared and the change abandoned silently (the field
// keeps its previous value). positions bounds a holding's dates (kind 12), or nullptr.
void DateCompareValidate(Engine::Field &field, Engine::DataSet *positions);

// Binds DateCompareValidate to every guarded field that the components found by name carry;
// returns how many were bound. Components or fields that are missing are passed over.
int BindDateCompareValidate(const std::function<Engine::DataSet *(const QString &)> &component,
                            Engine::DataSet *positions);

} // namespace CustomData
