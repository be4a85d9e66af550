/*
 * Prepares the tables among a data module's components. Tables that qualify first get fields for
 * stored columns they lack, and each table then receives the hook that stamps new records. An
 * engine error on a table is passed to RaiseShareError with that table's name in the message.
 */
#include "CommonDataShare.h"

#include "DataModule.h"
#include "ShareError.h"
#include "TtvnDBISAMTable.h"

#include "engine/Field.h"
#include "engine/Schema.h"

namespace CommonDataShare {

namespace {

struct StampLabel
{
    const char *field;
    const char *label;
};

const StampLabel stampLabels[] = {
    {"CreatedBy", "Created By"},
    {"CreatedByEmployee", "Created By Employee"},
    {"CreatedWhen", "Created When"},
};

// The leave export keeps the fields its export declares.
bool takesMissingFields(const TtvnDBISAMTable &table)
{
    return !table.tableName().isEmpty() && Engine::tableBaseName(table.tableName()) != QLatin1String("LeaveExport");
}

} // namespace

void AddMissingFields(TtvnDBISAMTable &table)
{
    // A table without fields is left as it is, not even closed.
    if (table.fieldCount() == 0)
        return;
    table.close();
    // The names are taken before fields are added, so only newly added stamp fields get a label
    // and those declared earlier keep theirs.
    const QStringList before = table.fieldNames();
    table.addFieldsForStoredColumns();
    for (const StampLabel &stamp : stampLabels) {
        Engine::Field *field = table.findField(QLatin1String(stamp.field));
        if (field && !before.contains(field->fieldName(), Qt::CaseInsensitive))
            field->setDisplayLabel(QLatin1String(stamp.label));
    }
}

void RefreshDatasets(DataModule &module)
{
    for (Engine::DataSet *component : module.components()) {
        auto *table = dynamic_cast<TtvnDBISAMTable *>(component);
        if (!table)
            continue;
        try {
            if (takesMissingFields(*table))
                AddMissingFields(*table);
            // Tables that takesMissingFields turns down get the hook as well.
            table->NewRecordHook = [](TtvnDBISAMTable &stamped) { StampNewRecord(stamped); };
        } catch (const Engine::EngineError &error) {
            TovrinCommonShare::RaiseShareError(QStringLiteral("(PRG) CommonDataShare.RefreshDatasets: ") + table->name()
                                               + QStringLiteral("\r\r") + error.message());
        }
    }
}

} // namespace CommonDataShare
