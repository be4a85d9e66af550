/*
 * Matches table names, lays a table's fields out as description rows, saves them into the field
 * dictionary and writes the form and tab catalogue into the options. fillRows and saveRows form a
 * pair: the first adds a dictionary row for a listed field that has none, so the second only has
 * to find and update rows. Both rely on locateField leaving the dictionary's cursor on the row
 * they then read or edit.
 */
#include "FieldDescriptionRules.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/Table.h"
#include "foundation/OptionsStore.h"
#include "screens/catalogue/FormCatalogue.h"
#include "shared/DataModule.h"
#include "shared/MemIniFile.h"

namespace FieldDescriptions {

namespace {

// Compared whole, extension included and letter case ignored: "awards.dat" is left out, while
// "Awards" alone would be offered.
const char *const LeftOut[] = {"Attachment.DAT", "Awards.DAT", "Email.DAT", "EmailDefault.DAT",
                               "EmailHistory.DAT", "rbFolder.DAT", "rbTable.DAT"};
constexpr int SlotsPerRow = 3;

QString baseName(const QString &tableName)
{
    // Cuts at the last dot: "Staff.DAT" gives "Staff" and "a.b.dat" gives "a.b"; a name without a
    // dot stays whole.
    const qsizetype dot = tableName.lastIndexOf(u'.');
    return dot < 0 ? tableName : tableName.left(dot);
}

// The dictionary row of the table and field, letter case ignored; false when there is none.
bool locateField(Engine::DataSet &dictionary, const QString &tableName, const QString &fieldName)
{
    return dictionary.locate(QStringLiteral("TableName;FieldName"), QVariantList{tableName, fieldName},
                             Engine::LocateOption::CaseInsensitive);
}

} // namespace

bool offeredTable(const QString &tableName)
{
    for (const char *name : LeftOut)
        if (tableName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

Engine::DataSet *mainComponent(const QString &tableName, const QList<DataModule *> &modules)
{
    const QString wanted = baseName(tableName);
    for (DataModule *module : modules) {
        if (!module)
            continue;
        for (Engine::DataSet *component : module->components()) {
            auto *table = dynamic_cast<Engine::Table *>(component);
            if (!table || !component->name().startsWith(u'T'))
                continue;
            if (baseName(table->tableName()).compare(wanted, Qt::CaseInsensitive) == 0)
                return component;
        }
    }
    return nullptr;
}

QList<Row> fillRows(Engine::DataSet &table, Engine::DataSet &dictionary, const QString &tableName)
{
    QList<Row> rows;
    // Starts as if a row were full, so the first kept field opens one. Four kept fields give two
    // rows, the second with one filled slot and two whose name is empty; no kept field gives an
    // empty list.
    int slot = SlotsPerRow;
    for (int i = 0; i < table.fieldCount(); ++i) {
        const Engine::Field &field = *table.field(i);
        if (field.tag() >= 3)
            continue;
        const QString label = field.displayLabel();
        if (!locateField(dictionary, tableName, field.fieldName())) {
            dictionary.append();
            dictionary.fieldByName(QStringLiteral("TableName"))->setAsString(tableName);
            dictionary.fieldByName(QStringLiteral("FieldName"))->setAsString(field.fieldName());
            dictionary.fieldByName(QStringLiteral("UserAlias"))->setAsString(label);
            dictionary.fieldByName(QStringLiteral("FieldAlias"))->setAsString(label);
            dictionary.fieldByName(QStringLiteral("IgnoreFlag"))->setAsBoolean(true);
            dictionary.post();
        }
        const QString userAlias = dictionary.fieldByName(QStringLiteral("UserAlias"))->asString();
        const QString fieldAlias = dictionary.fieldByName(QStringLiteral("FieldAlias"))->asString();
        if (slot == SlotsPerRow) {
            rows.append(Row{});
            slot = 0;
        }
        rows.last()[size_t(slot++)] = {label, field.fieldName(),
                                       !userAlias.isEmpty() && userAlias != fieldAlias ? userAlias : label};
    }
    return rows;
}

void saveRows(const QList<Row> &rows, Engine::DataSet &dictionary, const QString &tableName)
{
    for (const Row &row : rows)
        for (const Slot &slot : row) {
            // An empty name marks the padding of the last row.
            if (slot.name.isEmpty() || !locateField(dictionary, tableName, slot.name))
                continue;
            // With the label "Surname", typing "Family name" stores that; typing "Surname" again
            // stores the FieldAlias, which fillRows then shows as the label. A cleared description
            // is stored empty and comes back as the label too.
            const QString alias = slot.description != slot.label
                                      ? slot.description
                                      : dictionary.fieldByName(QStringLiteral("FieldAlias"))->asString();
            if (dictionary.fieldByName(QStringLiteral("UserAlias"))->asString() == alias)
                continue;
            dictionary.edit();
            dictionary.fieldByName(QStringLiteral("UserAlias"))->setAsString(alias);
            dictionary.post();
        }
}

void writeCatalogue(Engine::MemTable &memForm, Engine::MemTable &memTab, MemIniFile &options,
                    Engine::DataSet &registration, const QString &productCode)
{
    // The window narrows both tables while it is open; with those filters on, FormRecordsWrite
    // would be given only part of the catalogue.
    memForm.setFiltered(false);
    memTab.setFiltered(false);
    Custom::FormRecordsWrite(memForm, memTab, options);
    // Without a primary row the catalogue has still gone into the options, but the registration
    // table is not written.
    if (!OptionsStore::locatePrimaryRow(registration, productCode))
        return;
    MemoIniStore store(options, registration, QStringLiteral("IniSettings"));
    store.writeBack();
}

} // namespace FieldDescriptions
