/*
 * Computes '@' fields from other fields of the same row, either as the time between two dates or
 * as text looked up by code in a source cursor. Both helpers find their fields by name and return
 * without writing when a required one is missing, so callers can apply them to datasets of
 * differing shape. The elapsed time reports its own errors through Guarded, while the lookup lets
 * them pass to its caller.
 */
#include "CommonDataCalc.h"

#include "CalcSources.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/DateRoutines.h"
#include "foundation/ErrorReport.h"
#include "foundation/TextHelpers.h"
#include "platform/Clock.h"

namespace CommonDataCalc {

void ElapsedTimeAssign(Engine::DataSet &dataSet, const QString &startField, const QString &endField,
                       const QString &baseName)
{
    TovrinCommon::Guarded(QStringLiteral("CommonDataCalc.ElapsedTimeAssign"), [&] {
        Engine::Field *start = dataSet.findField(startField);
        Engine::Field *end = endField.isEmpty() ? nullptr : dataSet.findField(endField);
        // A missing end field is accepted only when none was named; a named one that the dataset
        // lacks stops the calculation rather than counting to today.
        if (!start || (!endField.isEmpty() && !end))
            return;
        // A null start is mapped to the empty date, so one test stops both a null and a stored
        // empty date.
        const QDateTime from = start->isNull() ? TovrinCommon::EmptyDateValue() : start->asDateTime();
        if (TovrinCommon::IsEmptyDate(from))
            return;
        const QDateTime to = end && !end->isNull() ? end->asDateTime() : TovrinCommon::DateOnly(Clock::today());
        const QString at = QLatin1Char('@') + baseName;
        if (Engine::Field *text = dataSet.findField(at))
            text->setAsString(TovrinCommon::CalculateTimeBetween(from, to));
        if (Engine::Field *years = dataSet.findField(at + QLatin1String("Nbr")))
            years->setAsFloat(TovrinCommon::CalculateTimeBetweenNbr(from, to));
        if (Engine::Field *next = dataSet.findField(at + QLatin1String("Next")))
            next->setAsInteger(TovrinCommon::CalculateNextAnniversaryAge(from, to));
    });
}

void LookupCalcField(const QString &sourceField, const QString &targetField, const QString &keyFields,
                     const QString &resultFields, const QString &form, int type, const QString &lookupTable,
                     Engine::DataSet &dataSet)
{
    Engine::Field *source = dataSet.findField(sourceField);
    Engine::Field *target = dataSet.findField(targetField);
    if (!source || !target || source->isNull())
        return;
    const qint64 code = source->asInteger();
    if (code <= 0)
        return;
    // The number of keys must match keyFields: form "Single" with type 105 searches "Code;Type"
    // for the code and 105, while type -1 or an empty form searches by the code alone.
    const bool typed = !form.isEmpty() && type >= 0;
    const QVariantList keys = typed ? QVariantList{code, type} : QVariantList{code};
    const QVariantList found = CalcSources::lookup(lookupTable, keyFields, keys, resultFields);
    if (found.isEmpty())
        return;
    // A single result column is written as it stands even when a form is given, as with the
    // phones' PhoneMemo.
    if (!form.isEmpty() && found.size() > 1)
        target->setAsString(TovrinCommon::AddressArrayToString(form, found));
    else
        target->setAsString(found.first().toString());
}

} // namespace CommonDataCalc

namespace CustomDataCalc {

bool FieldExists(const QString &fieldName, const Engine::DataSet &dataSet)
{
    return dataSet.hasField(fieldName);
}

} // namespace CustomDataCalc
