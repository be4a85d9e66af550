/*
 * Points the report's working tables at the data set chosen by number. TableSetAll resets the
 * shared ReportTables, copies names from the catalogue, opens the spare tables and hands the base
 * table to repTableAssign, which binds it, rebuilds its fields and opens it. Sources come from a
 * callback that turns a component name into a data set; it may be empty or return null.
 * LookupTablesOpen works apart from this, through the same kind of callback.
 */
#include "ReportTables.h"

#include "ReportCatalogue.h"
#include "ReportErrors.h"

#include "foundation/DataSetHelpers.h"
#include "foundation/FieldDefinitions.h"

ReportTables::ReportTables()
{
    repTable.setName(QStringLiteral("repTable"));
    repTableOther.setName(QStringLiteral("repTableOther"));
    repTableOther2.setName(QStringLiteral("repTableOther2"));
    repTableOther3.setName(QStringLiteral("repTableOther3"));
}

namespace ReportCustom {

namespace {

// The spare tables a data set reads: data set, spare table, source component.
struct ExtraTable
{
    int dataSet;
    // A pointer to member, so one constant row can name a table in whichever ReportTables is
    // passed in.
    TtvnDBISAMTable ReportTables::*table;
    const char *component;
};

const ExtraTable ExtraTables[] = {
    {500, &ReportTables::repTableOther, "FcomContactLookup"},
    {500, &ReportTables::repTableOther2, "TStaffEmergency"},
    {500, &ReportTables::repTableOther3, "TPosition"},
    // The medical listing shows the same contact blocks as the biography listing.
    {700, &ReportTables::repTableOther, "FcomContactLookup"},
    {700, &ReportTables::repTableOther2, "TStaffEmergency"},
    {700, &ReportTables::repTableOther3, "TPosition"},
    {5300, &ReportTables::repTableOther, "TPositionSkill"},
};

// The look-up tables by data set.
struct LookupTables
{
    int dataSet;
    QList<const char *> components;
};

const QList<LookupTables> Lookups = {
    {460, {"FContactStaff"}},
    {740, {"FContactStaff", "FMedication", "QResidency", "QBloodType", "QEmployType", "QClass", "QTermReason", "QJobFamily"}},
    {750, {"FContactStaff", "FMedication", "QResidency", "QBloodType", "QEmployType", "QClass", "QTermReason", "QJobFamily"}},
};

// Leaves the table closed, for the caller to open. A source that is no Engine::Table has no names
// to copy, so only the close happens.
void bindLike(TtvnDBISAMTable &table, Engine::DataSet &source)
{
    table.close();
    if (auto *stored = dynamic_cast<Engine::Table *>(&source)) {
        table.setSessionName(stored->sessionName());
        table.setDatabaseName(stored->databaseName());
        table.setDatabase(stored->database());
        table.setTableName(stored->tableName());
        table.setIndexName(stored->indexName());
    }
}

void clearFields(Engine::DataSet &table)
{
    // From the last, so that no remaining field moves.
    while (table.fieldCount() > 0)
        table.removeField(table.field(table.fieldCount() - 1)->fieldName());
}

} // namespace

void repTableAssign(ReportTables &tables, Engine::DataSet &source, const QString &keyField)
{
    FormGuarded(QStringLiteral("repTableAssign"), [&] {
        TtvnDBISAMTable &repTable = tables.repTable;
        bindLike(repTable, source);
        // The order matters: fields of the previous data set must go before the new ones are
        // cloned, and calculated fields join the finished clone before the table opens.
        clearFields(repTable);
        TovrinCommon::CloneFieldDefs(source, repTable);
        if (tables.addCalcFields)
            tables.addCalcFields(repTable);
        tables.selectedKeyField = keyField;
        repTable.open();
    });
}

void TableSetAll(ReportTables &tables, int dataSet, const ReportTables::ComponentOf &componentOf)
{
    Guarded(QStringLiteral("TableSetAll"), [&] {
        // Reset before the look-up, so that an unknown number leaves empty names and a closed base
        // table, not those of the previous data set.
        tables.ownerTable.clear();
        tables.selectionTable.clear();
        tables.keyField.clear();
        tables.baseFile.clear();
        tables.repTableOther.setFilter(QString());
        tables.repTableOther.setFiltered(false);
        tables.repTable.close();
        clearFields(tables.repTable);

        const DataSetInfo *info = dataSetOf(dataSet);
        if (!info)
            return;
        tables.keyField = QLatin1String(info->keyField);
        tables.selectionTable = QLatin1String(info->selectionTable);
        tables.ownerTable = QLatin1String(info->ownerTable);
        for (const ExtraTable &extra : ExtraTables) {
            if (extra.dataSet != dataSet)
                continue;
            if (Engine::DataSet *source = componentOf ? componentOf(QLatin1String(extra.component)) : nullptr) {
                TtvnDBISAMTable &table = tables.*extra.table;
                bindLike(table, *source);
                table.open();
            }
        }
        Engine::DataSet *base = componentOf ? componentOf(QLatin1String(info->baseTable)) : nullptr;
        // Without a base component baseFile stays empty, although the key names and spare tables
        // are already set.
        if (!base)
            return;
        tables.baseFile = QLatin1String(info->file);
        // This value goes to selectedKeyField, apart from the keyField set above: set 6420 has
        // AreaCode there and an empty text here.
        repTableAssign(tables, *base, dataSet == 6420 ? QString() : QStringLiteral("@CodeCalc"));
    });
}

// Sets without an entry in Lookups open nothing, and components the callback does not find are
// passed over; 460 asks for FContactStaff alone.
void LookupTablesOpen(int dataSet, const ReportTables::ComponentOf &componentOf)
{
    if (!componentOf)
        return;
    for (const LookupTables &lookup : Lookups)
        if (lookup.dataSet == dataSet)
            for (const char *name : lookup.components)
                if (Engine::DataSet *table = componentOf(QLatin1String(name)))
                    TovrinCommon::CheckTableOpen(table);
}

} // namespace ReportCustom
