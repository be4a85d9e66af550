#include "RemunerationBulk.h"

#include "data/staffpay/Remuneration.h"
#include "processes/keys/KeyBlock.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/MemTable.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"
#include "platform/Clock.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <limits>

namespace RemunerationBulk {

using StaffPay::Money;

namespace {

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
    const Engine::DataSet &set;
    int operator()(const char *name) const { return set.fieldByName(QLatin1String(name))->index(); }
};

const char *const ChangeFields[] = {"BasePercent", "BaseDol", "OnCostPercent", "OnCostDol", "FBTPercent", "FBTDol"};

struct ComponentEntry
{
    QString name;
    Change change;
};

QHash<qint64, ComponentEntry> componentsOf(Engine::MemTable &items)
{
    QList<Engine::Field *> fields{items.fieldByName(QStringLiteral("ComponentID")),
                                  items.fieldByName(QStringLiteral("ComponentName"))};
    for (const char *name : ChangeFields)
        fields << items.fieldByName(QLatin1String(name));
    QHash<qint64, ComponentEntry> components;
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

Figures newFigures(const Figures &current, const Change &change, double superPercent, const QString &where)
{
    Figures result;
    result.amount = change.basePercent != 0 ? StaffPay::withPercent(current.amount, change.basePercent, where)
                                            : added(current.amount, change.baseDollars, where);
    result.onCost = change.onCostPercent != 0 ? current.onCost * change.onCostPercent / 100 + current.onCost
                                              : current.onCost + change.onCostDollars;
    result.fbt = change.fbtPercent != 0 ? StaffPay::withPercent(current.fbt, change.fbtPercent, where)
                                        : added(current.fbt, change.fbtDollars, where);
    result.totalOnCost = StaffPay::withPercent(result.amount, result.onCost, where);
    result.superFlag = current.superFlag;
    result.superAmount = result.superFlag ? StaffPay::percentOf(result.amount, superPercent, where) : Money();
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
        const bool dollars = QByteArray(name).endsWith("Dol") && QByteArray(name) != "OnCostDol";
        Engine::Field *field = items.addField(QLatin1String(name), dollars ? FieldType::Currency : FieldType::Float);
        field->setRequired(true);
        if (!dollars)
            field->setDisplayFormat(QStringLiteral(",0.00;-,0.00"));
    }
}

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
    for (const char *name : {"Amount", "OnCost", "FBT"})
        processed.fieldByName(QLatin1String(name))->onChange = [&processed](Engine::Field &) { RecomputeTotal(processed); };
}

void FillRemItems(Engine::MemTable &items, Engine::DataSet &components)
{
    const QList<QVariantList> rows =
        components.columnValues({components.fieldByName(QStringLiteral("Code")), components.fieldByName(QStringLiteral("DescriptionLong"))});
    const Columns at{items};
    QList<QVariantList> filled;
    for (const QVariantList &row : rows) {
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

QList<qint64> tickedComponents(Engine::MemTable &items)
{
    QList<qint64> ticked;
    for (const QVariantList &row :
         items.columnValues({items.fieldByName(QStringLiteral("Check")), items.fieldByName(QStringLiteral("ComponentID"))}))
        if (row.at(0).toBool())
            ticked << row.at(1).toLongLong();
    return ticked;
}

int ProcessRemUpdate(Engine::Query &work, Engine::MemTable &items, Engine::MemTable &processed,
                     const QList<qint64> &staffCodes, Engine::DataSet &staffWork, const Options &options)
{
    const QList<qint64> components = tickedComponents(items);
    work.setFiltered(false);
    work.setFilter(QString());
    work.setSql(QStringLiteral("DROP TABLE IF EXISTS MEMORY remWork"));
    work.execSql();
    work.setSql(remWorkSql(components));
    for (int i = 0; i < components.size(); ++i)
        work.setParam(QStringLiteral("C") + QString::number(i), components.at(i));
    work.open();
    QList<Engine::Field *> fields;
    for (int i = 0; i < work.fieldCount(); ++i)
        fields << work.field(i);
    // The work table read once and taken employee by employee.
    QHash<qint64, QList<QVariantList>> entriesOf;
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
        const QVariantList named = staffWork.isActive() ? staffWork.lookup(QStringLiteral("Code"), {staff}, QStringLiteral("FullName"))
                                                        : QVariantList();
        const QString fullName = named.value(0).toString();
        for (const QVariantList &entry : *found) {
            const ComponentEntry component = changes.value(entry.at(ComponentCode).toLongLong());
            Figures current;
            current.amount = moneyOf(entry.at(Amount));
            current.onCost = entry.at(OnCost).toDouble();
            current.fbt = moneyOf(entry.at(FBT));
            current.totalOnCost = moneyOf(entry.at(AmountTotal));
            current.superFlag = entry.at(SuperFlag).toBool();
            current.superAmount = moneyOf(entry.at(SuperAmount));
            current.total = moneyOf(entry.at(AmountTotalPlusFBT));
            const Figures next = newFigures(current, component.change, superPercent,
                                            fullName + QStringLiteral(", ") + component.name);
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
            row(CurrentRow, current, entry.at(EffectiveDate), options.expiry, entry.at(RemID).toLongLong(),
                options.removePrevious);
            row(NewRow, next, options.effective, QVariant(), 0, false);
        }
    }
    work.close();
    processed.emptyTable();
    processed.appendRows(rows);
    return int(rows.size());
}

void RecomputeTotal(Engine::MemTable &processed)
{
    const Money amount = Money::read(*processed.fieldByName(QStringLiteral("Amount")));
    const double onCost = processed.fieldByName(QStringLiteral("OnCost"))->asFloat();
    const QString where = processed.fieldByName(QStringLiteral("FullName"))->asString();
    const Money total = added(added(StaffPay::withPercent(amount, onCost, where),
                                    Money::read(*processed.fieldByName(QStringLiteral("FBT"))), where),
                              Money::read(*processed.fieldByName(QStringLiteral("SuperAmount"))), where);
    if (!processed.isEditing())
        processed.edit();
    total.write(*processed.fieldByName(QStringLiteral("Total")));
}

namespace {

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
    processed.checkBrowseMode();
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
        Figures figures{moneyOf(row.at(6)), row.at(7).toDouble(), moneyOf(row.at(8)), moneyOf(row.at(9)),
                        row.at(10).toBool(), moneyOf(row.at(11)), moneyOf(row.at(12))};
        rows.append({row.at(1).toString() == CurrentRow, row.at(2).toLongLong(), row.at(3).toLongLong(), row.at(4).toDate(),
                     row.at(5).toLongLong(), figures, row.at(13).toString(), row.at(14).toString()});
    }
    return rows;
}

void setField(Engine::DataSet &set, const char *name, const QVariant &value)
{
    set.fieldByName(QLatin1String(name))->setValue(value);
}

void writeNew(Engine::Table &remuneration, const Pending &row, qint64 code, const Options &options)
{
    remuneration.append();
    setField(remuneration, "Code", code);
    setField(remuneration, "StaffCode", row.staff);
    setField(remuneration, "ComponentCode", row.component);
    row.figures.amount.write(*remuneration.fieldByName(QStringLiteral("Amount")));
    setField(remuneration, "OnCost", row.figures.onCost);
    row.figures.fbt.write(*remuneration.fieldByName(QStringLiteral("FBT")));
    row.figures.totalOnCost.write(*remuneration.fieldByName(QStringLiteral("AmountTotal")));
    row.figures.total.write(*remuneration.fieldByName(QStringLiteral("AmountTotalPlusFBT")));
    row.figures.superAmount.write(*remuneration.fieldByName(QStringLiteral("SuperAmount")));
    setField(remuneration, "SuperFlag", row.figures.superFlag);
    setField(remuneration, "EffectiveDate", row.effective);
    setField(remuneration, "Active", true);
    const qint64 indicator = !options.live                      ? IndicatorModelling
                             : row.effective > Clock::today() ? IndicatorNotCurrent
                                                              : IndicatorCurrent;
    setField(remuneration, "Indicator", indicator);
    remuneration.post();
}

// The employee's own current entry of the row, expired or deleted (live).
void handleCurrent(const CommitCursors &cursors, const Pending &row, const Options &options,
                   const StaffPay::PayCursors &entryRule)
{
    Engine::Table &remuneration = cursors.remuneration;
    if (!options.live) {
        if (!options.removePrevious)
            return;
        while (remuneration.locate(QStringLiteral("StaffCode;Indicator;ComponentCode"),
                                   {row.staff, IndicatorModelling, row.component}))
            remuneration.deleteRecord();
        return;
    }
    // An entry gone or no longer current since step 4 is passed over.
    if (!remuneration.locate(QStringLiteral("StaffCode;Indicator;Code"), {row.staff, IndicatorCurrent, row.remId}))
        return;
    if (options.removePrevious) {
        remuneration.deleteRecord();
        return;
    }
    remuneration.edit();
    Engine::Field &expiry = *remuneration.fieldByName(QStringLiteral("ExpiryDate"));
    expiry.setAsDate(options.expiry);
    StaffPay::RemunerationChangeProcess(entryRule, expiry);
    remuneration.checkBrowseMode();
}

// The columns the pay rule's totals are summed from.
const char *const TotalColumns[] = {"Code", "StaffCode", "Indicator", "SuperFlag", "SuperAmount",
                                    "AmountTotalPlusFBT", "FBT", "AmountTotal", "Amount"};

void defineTotalRows(Engine::MemTable &rows)
{
    using Engine::FieldType;
    for (const char *name : TotalColumns) {
        const QByteArray column(name);
        const FieldType type = column == "SuperFlag" ? FieldType::Boolean
                               : column == "Code" || column == "StaffCode" || column == "Indicator" ? FieldType::Integer
                                                                                                    : FieldType::Currency;
        rows.addField(QLatin1String(name), type);
    }
    rows.open();
}

// Where the entry rule runs while the commit writes: its own totals step finds no rows and no
// employee to write to, as the commit rebuilds each employee's totals once after the writes.
struct EntryRuleOnly
{
    Engine::MemTable noRows, noStaff;
    EntryRuleOnly()
    {
        defineTotalRows(noRows);
        noStaff.addField(QStringLiteral("Code"), Engine::FieldType::Integer);
        noStaff.open();
    }
    StaffPay::PayCursors cursors() { return {noRows, noStaff, nullptr}; }
};

// The touched employees' entries in force, read by one SELECT after the writes; each employee's
// totals rebuilt by the pay rule over a list of that employee's rows alone.
void rebuildTotals(const CommitCursors &cursors, const QList<qint64> &touched)
{
    if (touched.isEmpty())
        return;
    QStringList columns;
    for (const char *name : TotalColumns)
        columns << QLatin1String(name);
    Engine::Query read;
    read.setDatabase(&cursors.database);
    QString sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "))
                  + QStringLiteral(" FROM Remuneration WHERE Indicator = :Current");
    // A few employees are read by their codes, many by one pass over the entries in force.
    constexpr int ByCodeAtMost = 100;
    if (touched.size() <= ByCodeAtMost) {
        QStringList params;
        for (qsizetype i = 0; i < touched.size(); ++i) {
            params << QStringLiteral(":S%1").arg(i);
            read.setParam(QStringLiteral("S%1").arg(i), touched.at(i));
        }
        sql += QStringLiteral(" AND StaffCode IN (") + params.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    read.setSql(sql);
    read.setParam(QStringLiteral("Current"), IndicatorCurrent);
    read.open();
    const QSet<qint64> wanted(touched.cbegin(), touched.cend());
    QHash<qint64, QList<QVariantList>> rowsOf;
    for (Engine::RowValues &row : read.rowsAt(1, std::numeric_limits<int>::max()))
        if (const qint64 staff = row.values.value(1).toLongLong(); wanted.contains(staff))
            rowsOf[staff] << std::move(row.values);
    read.close();

    Engine::MemTable rows;
    defineTotalRows(rows);
    const StaffPay::PayCursors pay{rows, cursors.pay.staffWork, cursors.pay.shownStaff};
    for (qint64 staff : touched) {
        rows.emptyTable();
        rows.appendRows(rowsOf.value(staff));
        StaffPay::RemunerationTotalCalc(pay, nullptr, true, staff, 0);
    }
}

} // namespace

int CommitToActiveData(const CommitCursors &cursors, Engine::MemTable &processed, const Options &options)
{
    const QList<Pending> rows = tickedRows(processed);
    if (rows.isEmpty())
        return 0;
    int newRows = 0;
    for (const Pending &row : rows)
        newRows += row.current ? 0 : 1;
    const QList<qint64> keys = KeyBlock::draw({cursors.database, cursors.checkKey, cursors.counters},
                                               int(RemunerationCounter), QStringLiteral("Remuneration"), newRows);

    Engine::TransactionScope unit(&cursors.database, {&cursors.remuneration, &cursors.pay.staffWork, &cursors.pay.calc});
    QList<qint64> touched;
    QSet<qint64> seen;
    int written = 0;
    EntryRuleOnly entryRule;
    for (const Pending &row : rows) {
        try {
            if (row.current)
                handleCurrent(cursors, row, options, entryRule.cursors());
            else
                writeNew(cursors.remuneration, row, keys.at(written++), options);
        } catch (const Engine::EngineError &error) {
            throw Engine::EngineError(row.fullName + QStringLiteral(", ") + row.componentName + QStringLiteral(": ")
                                      + error.message());
        }
        if (options.live && !seen.contains(row.staff)) {
            seen.insert(row.staff);
            touched << row.staff;
        }
    }
    // The totals from what the employee's entries are now, not by adding differences.
    rebuildTotals(cursors, touched);
    unit.commit();
    return written;
}

} // namespace RemunerationBulk
