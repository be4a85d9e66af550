/*
 * Applies percent or dollar changes to employees' remuneration entries in bulk, in two stages
 * joined by an in-memory list. The first stage reads the entries of the ticked components and
 * lists every one as a pair of rows, its current figures and the figures after the change. The
 * user can edit or untick those rows, and an edit of a figure recalculates the row's total. The
 * second stage takes the rows still ticked, expires or deletes the stored entries they stand for
 * and inserts the new ones, all in one transaction. The component list must be filled before the
 * first stage, and the result list before the second. A live commit also rebuilds the employees'
 * totals from the entries as they then stand, while a modelling commit leaves the totals alone.
 */
#include "RemunerationBulk.h"

#include "data/staffpay/Remuneration.h"
#include "processes/keys/KeyBlock.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/MemTable.h"
#include "engine/Query.h"
#include "engine/RowLockSet.h"
#include "engine/RowWriter.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"
#include "platform/Clock.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <limits>

namespace RemunerationBulk {

using StaffPay::Money;

namespace {

// Rounds to the nearest ten-thousandth, so 12.34567 becomes 123457 units, which is 12.3457. A null
// value converts to zero, so an empty column reads as no money.
Money moneyOf(const QVariant &value)
{
    return Money::fromScaled(std::llround(value.toDouble() * 10000.0));
}

QVariant valueOf(Money money)
{
    return money.toDouble();
}

// The column positions of a list, by name.
struct Columns
{
    // A reference, so the data set must outlive this object. A call gives the position a name has
    // in the value lists handed to appendRows.
    const Engine::DataSet &set;
    int operator()(const char *name) const { return set.fieldByName(QLatin1String(name))->index(); }
};

// The order matters: componentsOf reads these columns by position and pours them straight into a
// Change, so the names here and its positions 2 to 7 must be altered together.
const char *const ChangeFields[] = {"BasePercent", "BaseDol", "OnCostPercent", "OnCostDol", "FBTPercent", "FBTDol"};

struct ComponentEntry
{
    QString name;
    Change change;
};

// Takes the rows whether ticked or not, keyed by ComponentID; if two rows share an ID, the later
// one replaces the earlier.
QHash<qint64, ComponentEntry> componentsOf(Engine::MemTable &items)
{
    QList<Engine::Field *> fields{items.fieldByName(QStringLiteral("ComponentID")),
                                  items.fieldByName(QStringLiteral("ComponentName"))};
    for (const char *name : ChangeFields)
        fields << items.fieldByName(QLatin1String(name));
    QHash<qint64, ComponentEntry> components;
    // On-cost dollars are read as a plain double, unlike the other two dollar columns, because
    // they are added to a percentage and not to money.
    for (const QVariantList &row : items.columnValues(fields))
        components.insert(row.at(0).toLongLong(),
                          {row.at(1).toString(),
                           {row.at(2).toDouble(), moneyOf(row.at(3)), row.at(4).toDouble(), row.at(5).toDouble(),
                            row.at(6).toDouble(), moneyOf(row.at(7))}});
    return components;
}

// The remWork columns, in the select list's order.
enum WorkColumn { RemID, StaffCode, ComponentCode, EffectiveDate, Indicator, Amount, OnCost, AmountTotal, FBT,
                  AmountTotalPlusFBT, SuperAmount, SuperFlag };

// Builds one named parameter per component: two components give "ComponentCode IN (:C0,:C1)", and
// ProcessRemUpdate binds the same names. An empty IN list would not be valid SQL, so with nothing
// ticked the condition falls back to component code 0.
QString remWorkSql(const QList<qint64> &components)
{
    QString where = QStringLiteral("ComponentCode = 0");
    if (!components.isEmpty()) {
        QStringList names;
        for (int i = 0; i < components.size(); ++i)
            names << QStringLiteral(":C") + QString::number(i);
        where = QStringLiteral("ComponentCode IN (") + names.join(QLatin1Char(',')) + QStringLiteral(")");
    }
    return QStringLiteral("SELECT Code AS RemID,StaffCode,ComponentCode,EffectiveDate,Indicator,Amount,OnCost,"
                          "AmountTotal,FBT,AmountTotalPlusFBT,SuperAmount,SuperFlag INTO MEMORY remWork FROM remuneration "
                          "WHERE ((")
        + where + QStringLiteral(") AND (Indicator = 1059)) ORDER BY StaffCode,ComponentCode");
}

Money added(Money a, Money b, const QString &where)
{
    return StaffPay::plus(a, b, where);
}

} // namespace

// For each figure a percentage other than zero wins and the dollar change is then ignored; with
// both at zero the figure stays as it was. The text in where is handed to the money calculations
// to name the employee and component.
Figures newFigures(const Figures &current, const Change &change, double superPercent, const QString &where)
{
    Figures result;
    result.amount = change.basePercent != 0 ? StaffPay::withPercent(current.amount, change.basePercent, where)
                                            : added(current.amount, change.baseDollars, where);
    // On-cost is itself a percentage of the amount, so its change acts on that percentage. From
    // 10, a percent change of 5 gives 10 * 5 / 100 + 10 = 10.5, while a dollar change of 5 gives
    // 15.
    result.onCost = change.onCostPercent != 0 ? current.onCost * change.onCostPercent / 100 + current.onCost
                                              : current.onCost + change.onCostDollars;
    result.fbt = change.fbtPercent != 0 ? StaffPay::withPercent(current.fbt, change.fbtPercent, where)
                                        : added(current.fbt, change.fbtDollars, where);
    // Built on the new amount and the new on-cost, so both must be settled before this step.
    result.totalOnCost = StaffPay::withPercent(result.amount, result.onCost, where);
    result.superFlag = current.superFlag;
    // Super is worked out on the new amount without on-cost, and only when the entry carries the
    // flag, which the change never alters.
    result.superAmount = result.superFlag ? StaffPay::percentOf(result.amount, superPercent, where) : Money();
    // The total includes super as well as FBT: 1100 with on-cost, 50 FBT and 95 super give 1245.
    result.total = added(added(result.totalOnCost, result.fbt, where), result.superAmount, where);
    return result;
}

void defineComponentList(Engine::MemTable &items)
{
    using Engine::FieldType;
    items.setName(QStringLiteral("memRemItemPick"));
    items.addField(QStringLiteral("Code"), FieldType::AutoInc);
    items.addField(QStringLiteral("ComponentName"), FieldType::String, 50)->setDisplayWidth(20);
    items.addField(QStringLiteral("Check"), FieldType::Boolean);
    items.addField(QStringLiteral("ComponentID"), FieldType::Integer);
    for (const char *name : ChangeFields) {
        // OnCostDol is kept out of the currency fields because it changes a percentage; only
        // BaseDol and FBTDol become Currency, and the other four are Float with a two-decimal
        // format.
        const bool dollars = QByteArray(name).endsWith("Dol") && QByteArray(name) != "OnCostDol";
        Engine::Field *field = items.addField(QLatin1String(name), dollars ? FieldType::Currency : FieldType::Float);
        // The fields are required, which is why FillRemItems starts them at 0 and not at null.
        field->setRequired(true);
        if (!dollars)
            field->setDisplayFormat(QStringLiteral(",0.00;-,0.00"));
    }
}

// Defines the list that ProcessRemUpdate fills and tickedRows reads back. Both find the fields by
// name, so a rename here has to be carried to both.
void defineResultList(Engine::MemTable &processed)
{
    using Engine::FieldType;
    processed.setName(QStringLiteral("memRemProcessed"));
    const struct
    {
        const char *name;
        FieldType type;
        int size;
    } fields[] = {{"selFlag", FieldType::Boolean, 0},      {"Code", FieldType::AutoInc, 0},
                  {"ModelType", FieldType::String, 20},    {"EmployeeCode", FieldType::Integer, 0},
                  {"ComponentCode", FieldType::Integer, 0}, {"EffectiveOn", FieldType::Date, 0},
                  {"ExpiryDate", FieldType::Date, 0},      {"Amount", FieldType::Currency, 0},
                  {"OnCost", FieldType::Float, 0},         {"FBT", FieldType::Currency, 0},
                  {"Total", FieldType::Currency, 0},       {"DeleteFlag", FieldType::Boolean, 0},
                  {"RemID", FieldType::Integer, 0},        {"FullName", FieldType::String, 40},
                  {"ComponentName", FieldType::String, 30}, {"FBTPercent", FieldType::Float, 0},
                  {"IndicatorCode", FieldType::Integer, 0}, {"SuperAmount", FieldType::Currency, 0},
                  {"SuperFlag", FieldType::Boolean, 0},    {"TotalOnCost", FieldType::Currency, 0}};
    for (const auto &field : fields)
        processed.addField(QLatin1String(field.name), field.type, field.size);
    processed.fieldByName(QStringLiteral("OnCost"))->setDisplayFormat(QStringLiteral(",0.00;-,0.00"));
    // A change of any of these three fields recalculates the row's total. The handler writes only
    // Total, which has no handler of its own, so it does not set itself off again. It holds the
    // table by reference and so must not outlive it.
    for (const char *name : {"Amount", "OnCost", "FBT"})
        processed.fieldByName(QLatin1String(name))->onChange = [&processed](Engine::Field &) { RecomputeTotal(processed); };
}

// Replaces the whole list with one row per component, ticked and with every change at zero. A
// component left untouched therefore keeps its amount, on-cost and FBT when the new figures are
// worked out.
void FillRemItems(Engine::MemTable &items, Engine::DataSet &components)
{
    const QList<QVariantList> rows =
        components.columnValues({components.fieldByName(QStringLiteral("Code")), components.fieldByName(QStringLiteral("DescriptionLong"))});
    const Columns at{items};
    QList<QVariantList> filled;
    for (const QVariantList &row : rows) {
        // Starts with a null for every field, so a field not named below is passed on as null.
        QVariantList values(items.fieldCount());
        values[at("ComponentName")] = row.at(1);
        values[at("Check")] = true;
        values[at("ComponentID")] = row.at(0);
        for (const char *name : ChangeFields)
            values[at(name)] = 0;
        filled << values;
    }
    items.emptyTable();
    items.appendRows(filled);
}

// Ticks or unticks every row the cursor passes. The controls are disabled meanwhile so that
// attached views do not follow each step, and the cursor ends on the first row, not where the user
// had it.
void GridSelect(Engine::MemTable &items, bool tick)
{
    items.disableControls();
    for (items.first(); !items.eof(); items.next()) {
        items.edit();
        items.fieldByName(QStringLiteral("Check"))->setAsBoolean(tick);
        items.post();
    }
    items.first();
    items.enableControls();
}

// The order of the result fixes the parameter numbers: the first ticked component becomes C0 in
// the work query, the next C1.
QList<qint64> tickedComponents(Engine::MemTable &items)
{
    QList<qint64> ticked;
    for (const QVariantList &row :
         items.columnValues({items.fieldByName(QStringLiteral("Check")), items.fieldByName(QStringLiteral("ComponentID"))}))
        if (row.at(0).toBool())
            ticked << row.at(1).toLongLong();
    return ticked;
}

// Fills the result list with a Current and a New row for every entry found and returns the number
// of rows, so three entries give 6. Employees come in the order of staffCodes; one without entries
// adds nothing, and a code given twice would list its entries twice.
int ProcessRemUpdate(Engine::Query &work, Engine::MemTable &items, Engine::MemTable &processed,
                     const QList<qint64> &staffCodes, Engine::DataSet &staffWork, const Options &options)
{
    const QList<qint64> components = tickedComponents(items);
    // A filter left on the query from earlier use would otherwise still apply to the rows read
    // below.
    work.setFiltered(false);
    work.setFilter(QString());
    // The select writes its result into a memory table of this name, so the one from a previous
    // run has to go first.
    work.setSql(QStringLiteral("DROP TABLE IF EXISTS MEMORY remWork"));
    work.execSql();
    work.setSql(remWorkSql(components));
    for (int i = 0; i < components.size(); ++i)
        work.setParam(QStringLiteral("C") + QString::number(i), components.at(i));
    work.open();
    // The fields are taken in select order, which is what makes the WorkColumn positions valid for
    // the rows read from them.
    QList<Engine::Field *> fields;
    for (int i = 0; i < work.fieldCount(); ++i)
        fields << work.field(i);
    // The work table read once and taken employee by employee.
    QHash<qint64, QList<QVariantList>> entriesOf;
    // Appending keeps the query's order, so each employee's entries stay sorted by component code.
    for (const QVariantList &row : work.columnValues(fields))
        entriesOf[row.at(StaffCode).toLongLong()] << row;

    const QHash<qint64, ComponentEntry> changes = componentsOf(items);
    const double superPercent = StaffPay::PaySettings::instance().superPercent;
    const Columns at{processed};
    QList<QVariantList> rows;
    for (qint64 staff : staffCodes) {
        const auto found = entriesOf.constFind(staff);
        if (found == entriesOf.constEnd())
            continue;
        // The name comes from the staff data set only if that is open; otherwise the list is empty
        // and the name too. The rows are still produced, but their labels in messages then lack
        // the employee.
        const QVariantList named = staffWork.isActive() ? staffWork.lookup(QStringLiteral("Code"), {staff}, QStringLiteral("FullName"))
                                                        : QVariantList();
        const QString fullName = named.value(0).toString();
        for (const QVariantList &entry : *found) {
            const ComponentEntry component = changes.value(entry.at(ComponentCode).toLongLong());
            Figures current;
            current.amount = moneyOf(entry.at(Amount));
            current.onCost = entry.at(OnCost).toDouble();
            current.fbt = moneyOf(entry.at(FBT));
            // The stored names differ from those used here: AmountTotal is the amount with
            // on-cost, and AmountTotalPlusFBT is the full total, super included. writeNew maps
            // them back the same way.
            current.totalOnCost = moneyOf(entry.at(AmountTotal));
            current.superFlag = entry.at(SuperFlag).toBool();
            current.superAmount = moneyOf(entry.at(SuperAmount));
            current.total = moneyOf(entry.at(AmountTotalPlusFBT));
            const Figures next = newFigures(current, component.change, superPercent,
                                            fullName + QStringLiteral(", ") + component.name);
            // Builds one result row from the entry at hand and appends it. Everything is captured
            // by reference, so the lambda can serve only within this pass of the loop. Fields not
            // set here, such as the automatic Code, stay null.
            const auto row = [&](const QString &type, const Figures &figures, const QVariant &effective,
                                 const QVariant &expiry, qint64 remId, bool deleteFlag) {
                QVariantList values(processed.fieldCount());
                values[at("selFlag")] = true;
                values[at("ModelType")] = type;
                values[at("EmployeeCode")] = staff;
                values[at("ComponentCode")] = entry.at(ComponentCode);
                values[at("EffectiveOn")] = effective;
                values[at("ExpiryDate")] = expiry;
                values[at("Amount")] = valueOf(figures.amount);
                values[at("OnCost")] = figures.onCost;
                values[at("FBT")] = valueOf(figures.fbt);
                values[at("SuperAmount")] = valueOf(figures.superAmount);
                values[at("SuperFlag")] = figures.superFlag;
                values[at("TotalOnCost")] = valueOf(figures.totalOnCost);
                values[at("Total")] = valueOf(figures.total);
                values[at("DeleteFlag")] = deleteFlag;
                values[at("RemID")] = remId;
                values[at("FullName")] = fullName;
                values[at("ComponentName")] = component.name;
                rows << values;
            };
            // The Current row keeps the entry's own code in RemID, by which a live commit finds
            // the stored entry again.
            row(CurrentRow, current, entry.at(EffectiveDate), options.expiry, entry.at(RemID).toLongLong(),
                options.removePrevious);
            // The New row stands for no stored entry yet, so its RemID is 0, it has no expiry date
            // and it is never marked for deletion.
            row(NewRow, next, options.effective, QVariant(), 0, false);
        }
    }
    work.close();
    // The old list is emptied only now, after all figures are worked out, so an exception in the
    // calculation leaves the previous result in place.
    processed.emptyTable();
    processed.appendRows(rows);
    return int(rows.size());
}

// Works on the row under the cursor: the amount raised by its on-cost, plus FBT, plus the super
// amount held in the row.
void RecomputeTotal(Engine::MemTable &processed)
{
    const Money amount = Money::read(*processed.fieldByName(QStringLiteral("Amount")));
    const double onCost = processed.fieldByName(QStringLiteral("OnCost"))->asFloat();
    const QString where = processed.fieldByName(QStringLiteral("FullName"))->asString();
    const Money total = added(added(StaffPay::withPercent(amount, onCost, where),
                                    Money::read(*processed.fieldByName(QStringLiteral("FBT"))), where),
                              Money::read(*processed.fieldByName(QStringLiteral("SuperAmount"))), where);
    // When called from a field's change handler the row is already being edited and must not be
    // put into edit again. The row is left in edit state; posting it is up to the caller.
    if (!processed.isEditing())
        processed.edit();
    total.write(*processed.fieldByName(QStringLiteral("Total")));
}

namespace {

// One ticked row of the result list, copied out so that the commit no longer depends on the
// table's cursor. For a New row remId is 0.
struct Pending
{
    bool current;
    qint64 staff;
    qint64 component;
    QDate effective;
    qint64 remId;
    Figures figures;
    QString fullName;
    QString componentName;
};

QList<Pending> tickedRows(Engine::MemTable &processed)
{
    // Settles a row that is still being edited before the columns are read.
    processed.checkBrowseMode();
    // The positions in this list are the indexes used below, so a name may be added only at the
    // end or together with a renumbering.
    const QStringList names{"selFlag", "ModelType", "EmployeeCode", "ComponentCode", "EffectiveOn", "RemID",
                            "Amount", "OnCost", "FBT", "TotalOnCost", "SuperFlag", "SuperAmount", "Total",
                            "FullName", "ComponentName"};
    QList<Engine::Field *> fields;
    for (const QString &name : names)
        fields << processed.fieldByName(name);
    QList<Pending> rows;
    for (const QVariantList &row : processed.columnValues(fields)) {
        if (!row.at(0).toBool())
            continue;
        // The values follow the member order of Figures, with the super flag between the amount
        // with on-cost and the super amount.
        Figures figures{moneyOf(row.at(6)), row.at(7).toDouble(), moneyOf(row.at(8)), moneyOf(row.at(9)),
                        row.at(10).toBool(), moneyOf(row.at(11)), moneyOf(row.at(12))};
        rows.append({row.at(1).toString() == CurrentRow, row.at(2).toLongLong(), row.at(3).toLongLong(), row.at(4).toDate(),
                     row.at(5).toLongLong(), figures, row.at(13).toString(), row.at(14).toString()});
    }
    return rows;
}

// A stored entry of an employee the commit touches, as read once at its start and as the
// commit leaves it.
struct StoredEntry
{
    qint64 code = 0;
    qint64 staff = 0;
    qint64 component = 0;
    StaffPay::EntryValues values;
    Money totalPlusFbt;
    // Identifies the row to the lock set; rowsOf hands it back beside the column values.
    QString lockKey;
    // Set when the entry is queued for deletion, so that rebuildTotals leaves it out.
    bool deleted = false;
};

// storedEntries reads these by position, 0 for Code up to 12 for AmountTotalPlusFBT.
const char *const EntryColumns[] = {"Code", "StaffCode", "ComponentCode", "EffectiveDate", "ExpiryDate", "Indicator",
                                    "Amount", "OnCost", "FBT", "SuperFlag", "AmountTotal", "SuperAmount",
                                    "AmountTotalPlusFBT"};

// Every entry of the touched employees, read once (the unit already holds the data file on a
// single-file database, so that no other program writes between this read and the writes).
QList<StoredEntry> storedEntries(Engine::Table &remuneration, const QList<qint64> &staff)
{
    QList<Engine::Field *> fields;
    for (const char *name : EntryColumns)
        fields << remuneration.fieldByName(QLatin1String(name));
    QStringList keys;
    // The keys run parallel to the rows: key i belongs to row i.
    const QList<QVariantList> rows = remuneration.rowsOf(QStringLiteral("StaffCode"), staff, fields, &keys);
    QList<StoredEntry> entries;
    entries.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QVariantList &row = rows.at(i);
        StoredEntry entry;
        entry.code = row.at(0).toLongLong();
        entry.staff = row.at(1).toLongLong();
        entry.component = row.at(2).toLongLong();
        StaffPay::EntryValues &values = entry.values;
        values.effective = row.at(3).toDate();
        values.expiry = row.at(4).toDate();
        values.indicator = row.at(5).toLongLong();
        values.amount = moneyOf(row.at(6));
        values.onCost = row.at(7).toDouble();
        values.fbt = moneyOf(row.at(8));
        values.superFlag = row.at(9).toBool();
        values.total = moneyOf(row.at(10));
        values.superAmount = moneyOf(row.at(11));
        entry.totalPlusFbt = moneyOf(row.at(12));
        entry.lockKey = keys.at(i);
        entries << entry;
    }
    return entries;
}

// What each ticked Current row changes: live, its own entry while it is still that employee's
// and current; in modelling with remove-previous, the employee's modelling entries of the
// component. An entry gone or changed so since step 4 is passed over.
struct Targets
{
    // The pointers lead into the list returned by storedEntries, so that list must not grow,
    // shrink or be copied over while the targets are in use. Changes made through them are what
    // rebuildTotals later sees.
    QHash<qint64, StoredEntry *> current;                      // by Code
    QHash<QPair<qint64, qint64>, QList<StoredEntry *>> modelling; // (staff, component)
    QStringList lockKeys;
    QList<qint64> lockedCodes;
};

// Picks out of the stored entries those the ticked Current rows will change, together with their
// lock keys. Modelling without remove-previous changes no stored entry, so it gets empty targets
// and nothing to lock.
Targets targetsOf(QList<StoredEntry> &entries, const QList<Pending> &rows, const Options &options)
{
    Targets targets;
    if (!options.live && !options.removePrevious)
        return targets;
    QHash<qint64, qint64> staffOf;
    QSet<QPair<qint64, qint64>> pairs;
    for (const Pending &row : rows)
        if (row.current) {
            staffOf.insert(row.remId, row.staff);
            pairs.insert({row.staff, row.component});
        }
    for (StoredEntry &entry : entries) {
        if (options.live) {
            // Three things must still hold: the entry was named by a ticked row, it belongs to the
            // same employee, and it is still current.
            const auto staff = staffOf.constFind(entry.code);
            if (staff == staffOf.constEnd() || *staff != entry.staff || entry.values.indicator != IndicatorCurrent)
                continue;
            targets.current.insert(entry.code, &entry);
        } else {
            if (entry.values.indicator != IndicatorModelling || !pairs.contains({entry.staff, entry.component}))
                continue;
            targets.modelling[{entry.staff, entry.component}] << &entry;
        }
        // The two lists grow together, so the place of a lock key gives the code of its entry; the
        // message about a held lock relies on this.
        targets.lockKeys << entry.lockKey;
        targets.lockedCodes << entry.code;
    }
    return targets;
}

// The commit's statements, each prepared once and run per row.
struct Statements
{
    // The parameters are bound by position, from the expiry date at 0 to the code at 6, so the
    // values in expireEntry must follow the order of this text.
    explicit Statements(Engine::Database &database)
        : expire(database, QStringLiteral("UPDATE Remuneration SET ExpiryDate = :Expiry, Indicator = :Indicator, "
                                          "Active = :Active, AmountTotal = :Total, SuperAmount = :Super, "
                                          "AmountTotalPlusFBT = :PlusFBT WHERE Code = :Code"))
    {
    }
    Engine::RowWriter expire;
};

// Binds the values from position 0 in the order given, then runs the statement once.
void runWith(Engine::RowWriter &writer, std::initializer_list<QVariant> values)
{
    int position = 0;
    for (const QVariant &value : values)
        writer.bind(position++, value);
    writer.run();
}

// An invalid date, such as that of an entry without an expiry, is written as null.
QVariant orNull(const QDate &date)
{
    return date.isValid() ? QVariant(date) : QVariant();
}

// Rows written alike: one statement for up to GroupSize of them, the shared values bound first,
// then each row's. A failure names the entries of the failing statement.
class RowGroup
{
public:
    // With 45 rows, write runs statements for 20, 20 and 5 rows but prepares only two, since the
    // second group of 20 reuses the first one's writer.
    static constexpr int GroupSize = 20;
    using Text = std::function<QString(int rows)>; // the statement for that many rows

    RowGroup(Engine::Database &database, Text text, QVariantList shared)
        : m_database(database)
        , m_text(std::move(text))
        , m_shared(std::move(shared))
    {
    }
    // Only queues the row; nothing reaches the database before write. The label is kept at the
    // same index as the values, so that a failure can name the right entries.
    void add(QVariantList values, const QString &label)
    {
        m_rows << std::move(values);
        m_labels << label;
    }
    // The rows stay queued afterwards, so a second call would write them again.
    void write()
    {
        for (qsizetype start = 0; start < m_rows.size(); start += GroupSize) {
            const int count = int(qMin<qsizetype>(GroupSize, m_rows.size() - start));
            Engine::RowWriter &writer = writerFor(count);
            // Positions run on from the shared values into the rows: with three shared values and
            // two codes, 0 to 2 are shared and 3 and 4 are the codes. The statement's text must
            // therefore place its shared parameters first.
            int position = 0;
            for (const QVariant &value : std::as_const(m_shared))
                writer.bind(position++, value);
            for (int i = 0; i < count; ++i)
                for (const QVariant &value : m_rows.at(start + i))
                    writer.bind(position++, value);
            try {
                writer.run();
            } catch (const Engine::EngineError &error) {
                // Several entries of one employee and component carry the same label, which is
                // named once.
                QStringList labels = m_labels.mid(start, count);
                labels.removeDuplicates();
                throw Engine::EngineError(labels.join(QStringLiteral("; ")) + QStringLiteral(": ") + error.message());
            }
        }
    }

    // ":K0, :K1, ..." for rows of perRow values each.
    static QString parameters(int rows, int perRow, const QString &open = QString(), const QString &close = QString())
    {
        // Numbers run on across rows: two rows of three in brackets give "(:K0, :K1, :K2), (:K3,
        // :K4, :K5)".
        QStringList groups;
        for (int row = 0; row < rows; ++row) {
            QStringList names;
            for (int k = 0; k < perRow; ++k)
                names << QStringLiteral(":K%1").arg(row * perRow + k);
            groups << open + names.join(QStringLiteral(", ")) + close;
        }
        return groups.join(QStringLiteral(", "));
    }

private:
    Engine::RowWriter &writerFor(int count)
    {
        // Keyed by the number of rows, because the statement's text differs with it; the writer is
        // prepared on first use.
        std::unique_ptr<Engine::RowWriter> &writer = m_writers[count];
        if (!writer)
            writer = std::make_unique<Engine::RowWriter>(m_database, m_text(count));
        return *writer;
    }

    Engine::Database &m_database;
    Text m_text;
    QVariantList m_shared;
    QList<QVariantList> m_rows;
    QStringList m_labels;
    std::map<int, std::unique_ptr<Engine::RowWriter>> m_writers;
};

// Statements over groups of codes: head is the statement up to "Code IN (".
RowGroup codeGroup(Engine::Database &database, const QString &head, QVariantList shared)
{
    // For three codes the text ends in ":K0, :K1, :K2)", closing the bracket that head opened. The
    // lambda keeps its own copy of head, since it is called long after this function has returned.
    return RowGroup(database, [head](int rows) { return head + RowGroup::parameters(rows, 1) + u')'; }, std::move(shared));
}

// The entries deleted, those expired whose figures the rule leaves as stored (the usual case) and
// the new ones: by groups of rows, after the rows' own statements.
class Groups
{
public:
    Groups(Engine::Database &database, const Options &options)
        : m_database(database)
        , m_options(options)
        , m_inserted(database,
                     [](int rows) {
                         // The 13 columns, the 13 passed to parameters and the order of the values
                         // in writeNew belong together; a new column must be added in all three
                         // places.
                         return QStringLiteral("INSERT INTO Remuneration (Code, StaffCode, ComponentCode, Amount, OnCost, "
                                               "FBT, AmountTotal, AmountTotalPlusFBT, SuperAmount, SuperFlag, "
                                               "EffectiveDate, Active, Indicator) VALUES ")
                                + RowGroup::parameters(rows, 13, QStringLiteral("("), QStringLiteral(")"));
                     },
                     {})
    {
    }
    void insert(QVariantList values, const QString &label) { m_inserted.add(std::move(values), label); }
    void remove(const StoredEntry &entry, const QString &label) { deleted().add({entry.code}, label); }
    void expire(const StoredEntry &entry, const StaffPay::EntryPlan &plan, const QString &label)
    {
        // Entries can share an UPDATE only if they get the same indicator and active flag. The
        // expiry date is the same for the whole commit, so it needs no place in the key.
        const QPair<qint64, bool> key{plan.indicator, plan.active};
        auto found = m_expired.find(key);
        if (found == m_expired.end())
            found = m_expired.emplace(key, codeGroup(m_database,
                                                     QStringLiteral("UPDATE Remuneration SET ExpiryDate = :S0, "
                                                                    "Indicator = :S1, Active = :S2 WHERE Code IN ("),
                                                     {orNull(m_options.expiry), plan.indicator, plan.active}))
                        .first;
        found->second.add({entry.code}, label);
    }
    // Runs the deletions, then the expiries, then the inserts. Until this call the queued changes
    // exist only in memory.
    void write()
    {
        if (m_deleted)
            m_deleted->write();
        for (auto &[key, group] : m_expired)
            group.write();
        m_inserted.write();
    }

private:
    RowGroup &deleted()
    {
        // Created with the first deletion, so a commit that deletes nothing has no such group and
        // write passes over it.
        if (!m_deleted)
            m_deleted.emplace(codeGroup(m_database, QStringLiteral("DELETE FROM Remuneration WHERE Code IN ("), {}));
        return *m_deleted;
    }

    Engine::Database &m_database;
    const Options &m_options;
    std::optional<RowGroup> m_deleted;
    std::map<QPair<qint64, bool>, RowGroup> m_expired;
    RowGroup m_inserted;
};

// The entry rule after the expiry date changed; the entry as it leaves it. Figures the rule
// changes are written by the entry's own statement.
void expireEntry(Statements &statements, Groups &groups, StoredEntry &entry, const Options &options, const QString &label)
{
    // The new date must be in place before planEntry is asked, because the plan is made from these
    // values.
    entry.values.expiry = options.expiry;
    const StaffPay::EntryPlan plan =
        StaffPay::planEntry(entry.values, StaffPay::EntryChange::Dates, QStringLiteral("Remuneration"));
    // If the plan's three figures equal the stored ones, only the dates and flags need writing and
    // the entry joins a group. Otherwise its own statement runs at once, ahead of the grouped
    // ones.
    if (plan.total == entry.values.total && plan.super == entry.values.superAmount && plan.totalPlusFbt == entry.totalPlusFbt)
        groups.expire(entry, plan, label);
    else
        runWith(statements.expire, {orNull(options.expiry), plan.indicator, plan.active, valueOf(plan.total),
                                    valueOf(plan.super), valueOf(plan.totalPlusFbt), entry.code});
    // Brings the copy in memory into line with what is written, since rebuildTotals sums these
    // copies and does not read the table again.
    entry.values.indicator = plan.indicator;
    entry.values.total = plan.total;
    entry.values.superAmount = plan.super;
    entry.totalPlusFbt = plan.totalPlusFbt;
}

// A ticked New row written as an entry; the entry as written.
StoredEntry writeNew(Groups &groups, const Pending &row, qint64 code, const Options &options)
{
    // In a live commit the effective date decides: a New row effective tomorrow is written as not
    // current, one effective today or earlier as current. Modelling rows get the modelling
    // indicator whatever their date.
    const qint64 indicator = !options.live                      ? IndicatorModelling
                             : row.effective > Clock::today() ? IndicatorNotCurrent
                                                              : IndicatorCurrent;
    const Figures &f = row.figures;
    // The values follow the column order of the INSERT in Groups. Active is written as true
    // whichever indicator was chosen.
    groups.insert({code, row.staff, row.component, valueOf(f.amount), f.onCost, valueOf(f.fbt), valueOf(f.totalOnCost),
                   valueOf(f.total), valueOf(f.superAmount), f.superFlag, orNull(row.effective), true, indicator},
                  row.fullName + QStringLiteral(", ") + row.componentName);
    // Only what rebuildTotals reads is filled in, along with the codes; the dates and the on-cost
    // are left at their defaults.
    StoredEntry entry;
    entry.code = code;
    entry.staff = row.staff;
    entry.component = row.component;
    entry.values.indicator = indicator;
    entry.values.amount = f.amount;
    entry.values.fbt = f.fbt;
    entry.values.superFlag = f.superFlag;
    entry.values.total = f.totalOnCost;
    entry.values.superAmount = f.superAmount;
    entry.totalPlusFbt = f.total;
    return entry;
}

// A ticked Current row: its own entry expired or deleted (live), or the employee's modelling
// entries of its component deleted (modelling with remove-previous). Each entry once.
void handleCurrent(Statements &statements, Groups &groups, Targets &targets, const Pending &row, const Options &options)
{
    const QString label = row.fullName + QStringLiteral(", ") + row.componentName;
    if (!options.live) {
        // take removes the list from the targets, so if two ticked rows share employee 7 and
        // component 3, the first deletes all the modelling entries and the second finds none.
        if (options.removePrevious)
            for (StoredEntry *entry : targets.modelling.take({row.staff, row.component})) {
                groups.remove(*entry, label);
                entry->deleted = true;
            }
        return;
    }
    // Gives null when the entry was not among the targets or an earlier row has already dealt with
    // it; the row is then passed over without an error.
    StoredEntry *entry = targets.current.take(row.remId);
    if (!entry)
        return;
    if (options.removePrevious) {
        groups.remove(*entry, label);
        entry->deleted = true;
    } else {
        expireEntry(statements, groups, *entry, options, label);
    }
}

// The touched employees' totals from their entries as the commit leaves them, rebuilt by the pay
// rule's sums (not by adding differences), each once.
void rebuildTotals(const CommitCursors &cursors, const QList<qint64> &touched, const QList<StoredEntry> &entries,
                   const QList<StoredEntry> &written)
{
    // An employee whose last current entry is gone gets no rows here but is still in touched, so
    // the rebuild is told of that employee too.
    QHash<qint64, QList<QVariantList>> rowsOf;
    for (const QList<StoredEntry> *list : {&entries, &written})
        for (const StoredEntry &entry : *list) {
            const StaffPay::EntryValues &v = entry.values;
            // Deleted entries and those that are no longer, or not yet, current do not count
            // towards the totals.
            if (entry.deleted || v.indicator != IndicatorCurrent)
                continue;
            // The order is fixed: super flag, super amount, full total, FBT, amount with on-cost,
            // amount. RemunerationTotalsRebuild receives bare values without names.
            rowsOf[entry.staff] << QVariantList{v.superFlag,         valueOf(v.superAmount), valueOf(entry.totalPlusFbt),
                                                valueOf(v.fbt),      valueOf(v.total),       valueOf(v.amount)};
        }
    StaffPay::RemunerationTotalsRebuild(cursors.pay, cursors.database, touched, rowsOf);
}

} // namespace

// Returns the number of new entries written; expired and deleted ones are not counted. With
// nothing ticked it returns 0 before drawing keys or opening the transaction. An exception at any
// later step leaves before the commit.
int CommitToActiveData(const CommitCursors &cursors, Engine::MemTable &processed, const Options &options)
{
    const QList<Pending> rows = tickedRows(processed);
    if (rows.isEmpty())
        return 0;
    int newRows = 0;
    QList<qint64> staff;
    // Keeps each employee once, in the order of first appearance, however many rows were ticked
    // for them.
    QSet<qint64> seen;
    for (const Pending &row : rows) {
        newRows += row.current ? 0 : 1;
        if (!seen.contains(row.staff)) {
            seen.insert(row.staff);
            staff << row.staff;
        }
    }
    // One key is drawn for each ticked New row, before the transaction opens, so newRows must
    // count exactly the rows that the loop below will write.
    const QList<qint64> keys = KeyBlock::draw({cursors.database, cursors.checkKey, cursors.counters},
                                               int(RemunerationCounter), QStringLiteral("Remuneration"), newRows);

    Engine::TransactionScope unit(&cursors.database, {&cursors.remuneration, &cursors.pay.staffWork, &cursors.pay.calc});
    QList<StoredEntry> entries = storedEntries(cursors.remuneration, staff);
    Targets targets = targetsOf(entries, rows, options);
    // The locks are taken before the first write, and the named object holds them until the
    // function ends, past the commit. A row held elsewhere stops the commit with the code of its
    // entry.
    const Engine::RowLockSet locks(cursors.remuneration, targets.lockKeys, [&targets](const QString &held) {
        return QStringLiteral("The remuneration entry %1 is being changed by another user; nothing was written")
            .arg(targets.lockedCodes.value(targets.lockKeys.indexOf(held)));
    });
    Statements statements(cursors.database);
    Groups groups(cursors.database, options);
    QList<StoredEntry> written;
    written.reserve(newRows);
    for (const Pending &row : rows) {
        // Adds the row's name to errors raised while handling it. The grouped statements run
        // outside this block because RowGroup names its own entries.
        try {
            if (row.current)
                handleCurrent(statements, groups, targets, row, options);
            else
                written << writeNew(groups, row, keys.at(written.size()), options);
        } catch (const Engine::EngineError &error) {
            throw Engine::EngineError(row.fullName + QStringLiteral(", ") + row.componentName + QStringLiteral(": ")
                                      + error.message());
        }
    }
    // Must come before the commit, as the deletions, the inserts and most expiries may still be
    // only queued.
    groups.write();
    // Totals count current entries only, and a modelling commit changes none of those.
    if (options.live)
        rebuildTotals(cursors, staff, entries, written);
    unit.commit();
    // Cursors that are open are refreshed after the commit so that they show the changed rows;
    // closed ones are left closed.
    for (Engine::DataSet *cursor : {static_cast<Engine::DataSet *>(&cursors.remuneration), &cursors.pay.calc})
        if (cursor->isActive())
            cursor->refresh();
    return int(written.size());
}

} // namespace RemunerationBulk
