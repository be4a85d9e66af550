/*
 * Guards the posting of multi-entry records with two handlers. Before a post, an entry with a
 * blank key field is either discarded or marked for deletion, and an entry with a filled one gets
 * a positive Number. If the post then fails on a duplicate key, the second handler raises that
 * Number and asks for a retry. The deletion mark belongs to the caller; nothing is kept here
 * between calls.
 */
#include "MultiEntryPosts.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"

namespace CustomData {

namespace {

struct MultiEntryTable
{
    const char *component;
    const char *keyField;
};

const MultiEntryTable MultiEntryTables[] = {
    {"TStaffPassport", "Name"},    {"TStaffChildren", "Name"}, {"TStaffVisa", "Type"},
    {"TStaffCitizenship", "Name"}, {"TMedical", "Type"},       {"TMedical2", "Type"},
    {"TMedical3", "Type"},         {"TInoculation", "Type"},   {"FInoculationWork", "Type"},
};

const QString NumberField = QStringLiteral("Number");

void reportRoutineError(const char *routine)
{
    TovrinCommon::CallError(TovrinCommon::routineErrorText(QLatin1String(routine),
                                                           TovrinCommon::exceptionMessage(std::current_exception())));
}

} // namespace

QString multiEntryKeyField(const QString &componentName)
{
    for (const MultiEntryTable &table : MultiEntryTables) {
        if (componentName.compare(QLatin1String(table.component), Qt::CaseInsensitive) == 0)
            return QLatin1String(table.keyField);
    }
    return QString();
}

void TStaffMultiBeforePost(Engine::DataSet &dataSet, bool &emptiedEntry)
{
    emptiedEntry = false;
    const QString keyField = multiEntryKeyField(dataSet.name());
    // The mark is already lowered here, so a dataset outside the table cannot leave with one from
    // an earlier post.
    if (keyField.isEmpty())
        return;
    bool cancelled = false;
    try {
        if (dataSet.fieldByName(keyField)->asString().trimmed().isEmpty()) {
            if (dataSet.state() == Engine::DataSetState::Insert) {
                dataSet.cancel();
                // Set after cancel() returns: if cancel() throws, the flag stays false, the
                // failure is reported and the post goes on.
                cancelled = true;
            } else {
                emptiedEntry = true;
            }
        } else {
            Engine::Field *number = dataSet.fieldByName(NumberField);
            if (number->asInteger() <= 0)
                number->setValue(1);
        }
    } catch (const Engine::Abort &) {
        throw;
    } catch (...) {
        reportRoutineError("CustomData.TStaffMultiBeforePost");
    }
    // An empty new entry is simply not stored.
    if (cancelled)
        throw Engine::Abort();
}

void TStaffMultiPostError(Engine::DataSet &dataSet, const Engine::EngineError &error, Engine::DataAction &action)
{
    // Leaving action untouched keeps the caller's choice for errors other than a duplicate key.
    if (!dataSet.isEditing() || !dynamic_cast<const Engine::DuplicateKey *>(&error))
        return;
    try {
        Engine::Field *number = dataSet.fieldByName(NumberField);
        // Each retry moves one step: with 1 and 2 taken, an entry at 1 tries 2, fails again and
        // tries 3. With 100 taken, next is 101 and the post is given up.
        const qint64 next = number->asInteger() + 1;
        if (next > MultiEntryMaxNumber) {
            TovrinCommon::CallError(QStringLiteral("(7) There is a problem posting the entry"));
            action = Engine::DataAction::Abort;
            return;
        }
        number->setValue(next);
        action = Engine::DataAction::Retry;
    } catch (...) {
        reportRoutineError("CustomData.TStaffMultiPostError");
        action = Engine::DataAction::Abort;
    }
}

} // namespace CustomData
