/*
 * Holds the one shared set of routines and the fallback for the pending-edit step.
 */
#include "RecordWindowRoutines.h"

#include "data/edits/TransactionProcess.h"
#include "platform/AppState.h"
#include "screens/record/FormSources.h"

RecordWindowRoutines &RecordWindowRoutines::instance()
{
    static RecordWindowRoutines routines;
    return routines;
}

DataRules::PostOutcome RecordWindowRoutines::transaction(const QString &step) const
{
    // An installed routine replaces the data rules completely; they run only while none is set.
    if (TransactionProcess)
        return TransactionProcess(step);
    const DataRules::DataSetFinder find = [](const QString &name) { return RecordForms::formDataSet(name); };
    // The kind is read once here, so the whole step works with the same kind even if the current
    // one changes meanwhile.
    const int kind = AppState::instance().currentRecordKind;
    return DataRules::TransactionProcess(step, find, [find, kind](const QString &custom, bool &errorFlag, QString &errorText) {
        return DataRules::CustomTransactionProcess(custom, kind, find, errorFlag, errorText);
    });
}
