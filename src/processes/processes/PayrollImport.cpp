/*
 * Runs the payroll link over comparison rows and adds the bookkeeping around it. Both runs open a
 * RunScope, set the current company from the data set's company name, and pass each row through
 * HeldKeys::import, which needs the comparison to stand on that row already. The automatic run
 * collects failures per row and per data set and writes them to the log, whereas the manual run
 * lets them reach the caller. Only the manual run deletes rows from the comparison, after they are
 * imported.
 */
#include "PayrollImport.h"

#include "PayrollRows.h"

#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/Query.h"
#include "engine/TransactionScope.h"
#include "foundation/ErrorReport.h"
#include "foundation/Progress.h"
#include "foundation/neighbours/PayrollServices.h"
#include "platform/ScopedValue.h"
#include "shared/ShareState.h"

#include <QSet>

namespace PayrollImport {

namespace {

const QString KeyField = QStringLiteral("staff_PayrollKey");

// A field the comparison lacks reads as empty text instead of raising, so one loop can serve data
// sets with different fields.
QString valueOf(const Engine::DataSet &row, const QString &field)
{
    const Engine::Field *found = row.findField(field);
    return found ? found->asString() : QString();
}

QVariant variantOf(const Engine::DataSet &row, const QString &field)
{
    const Engine::Field *found = row.findField(field);
    return found ? found->value() : QVariant();
}

// No database and no matching row both give a null value, so callers can't tell them apart; with
// several matches the first row read wins.
QVariant firstValue(Engine::Database *database, const QString &sql, const QList<QPair<QString, QVariant>> &params)
{
    if (!database)
        return QVariant();
    Engine::Query query;
    query.setDatabase(database);
    query.setSql(sql);
    for (const auto &[name, value] : params)
        query.setParam(name, value);
    query.open();
    return query.isEmpty() ? QVariant() : query.field(0)->value();
}

// The employee of the company who holds the payroll key; null when none does.
QVariant employeeWithKey(const Context &context, const QString &companyId, const QString &key)
{
    return firstValue(context.custom,
                      QStringLiteral("select Code from Staff where PayrollKey = :PayrollKey and CompanyRegCode = :Company"),
                      {{QStringLiteral("PayrollKey"), key}, {QStringLiteral("Company"), companyId}});
}

// The payroll keys the company's employees hold, read once a run and kept up with the new
// employees it makes: the key check of the staff table is suspended while the payroll writes,
// so a new row may not take a key another employee of the company holds.
class HeldKeys
{
public:
    HeldKeys(const Context &context, const PayrollDatasets::Row &dataset) : m_dataset(dataset)
    {
        // For any other data set the key set stays empty, as import checks keys only for new
        // employees of the master.
        if (!dataset.isEmployeeSub || !context.custom)
            return;
        Engine::Query keys;
        keys.setDatabase(context.custom);
        keys.setSql(QStringLiteral("select PayrollKey from Staff where CompanyRegCode = :Company and PayrollKey is not null"));
        keys.setParam(QStringLiteral("Company"), dataset.code);
        keys.open();
        for (keys.first(); !keys.eof(); keys.next())
            m_keys.insert(keys.field(0)->asString());
    }

    void import(Engine::DataSet &comparison)
    {
        const bool added = m_dataset.isEmployeeSub && valueOf(comparison, QStringLiteral("Action")) == QLatin1String("New");
        const QString key = valueOf(comparison, KeyField);
        if (added && !key.isEmpty() && m_keys.contains(key))
            throw Engine::EngineError(QStringLiteral("Payroll Key %1 is already held by another employee of %2. Entry has "
                                                     "not been added.")
                                          .arg(key, m_dataset.companyName));
        // No row is passed here: callers move the comparison to the row first.
        PayrollServices::instance().ImportTemplateDatasets(m_dataset.isEmployeeSub, m_dataset.useLinkingKeys != 0,
                                                           m_dataset.code);
        // The key is recorded only once the import has returned, so a row that failed doesn't
        // block a later row with the same key. If two new rows both carry key 100, the first is
        // imported and the second raises the error above.
        if (added && !key.isEmpty())
            m_keys.insert(key);
    }

private:
    const PayrollDatasets::Row &m_dataset;
    QSet<QString> m_keys;
};

// What every run sets and puts back, also after a failure: the payroll's mark, the current
// company and the gauge.
class RunScope
{
public:
    // The company is scoped to its own present value: nothing changes yet, but the runs may assign
    // a new code later and the old one still comes back at the end.
    RunScope()
        : m_updating(PayrollServices::instance().UpdatingFromPayroll, true),
          m_company(ShareState::instance().RegisteredCompanyCode, ShareState::instance().RegisteredCompanyCode)
    {
    }
    // The gauge finishes first, because a destructor's body runs before its members are destroyed;
    // the company is then restored, and the payroll mark last.
    ~RunScope() { TovrinCommon::ProgressBarDo(TovrinCommon::ProgressFinish, 0, 0, 0, QString(), false); }

private:
    ScopedValue<bool> m_updating;
    ScopedValue<qint64> m_company;
};

void appendLog(Engine::MemTable &log, const QString &line, const Context &context)
{
    log.append();
    // Cut to the size defineLog gives the field.
    log.fieldByName(QStringLiteral("Log"))->setValue(line.left(250));
    log.post();
    if (context.repaint)
        context.repaint();
}

// Overwrites the newest line, so it must run before anything else is appended after the "in
// progress" line it replaces.
void replaceLog(Engine::MemTable &log, const QString &line)
{
    log.last();
    log.edit();
    log.fieldByName(QStringLiteral("Log"))->setValue(line.left(250));
    log.post();
}

// Counts and errors are filled through references, so what was gathered before an exception is
// still there for the caller's log.
void importDataset(const PayrollDatasets::Row &dataset, const Context &context, PayrollRows::Counts &counts,
                   QStringList &errors)
{
    Engine::DataSet *comparison = createComparison(dataset);
    // Without an active comparison the counts stay at zero and no error is added; runAuto still
    // writes the finished line.
    if (!comparison || !comparison->isActive())
        return;
    comparison->first();
    // A company name that isn't found raises here, before any row is touched, and runAuto logs it
    // as a single error for the data set.
    ShareState::instance().RegisteredCompanyCode = companyCodeOf(context, dataset.companyName);
    HeldKeys held(context, dataset);
    const int total = comparison->recordCount();
    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressStart, 1, 0, total, QStringLiteral("Importing data"), false);
    int done = 0;
    for (comparison->first(); !comparison->eof(); comparison->next()) {
        TovrinCommon::ProgressBarDo(TovrinCommon::ProgressPosition, 0, ++done, total, QString(), false);
        // The try block encloses a single row, so a failure moves on to the next one. Counting
        // follows the import, which keeps a row whose import failed out of the counts.
        try {
            held.import(*comparison);
            PayrollRows::count(counts, valueOf(*comparison, QStringLiteral("Action")),
                               valueOf(*comparison, QStringLiteral("Mismatches")),
                               variantOf(*comparison, QStringLiteral("staff_TerminateDate")));
        } catch (...) {
            errors << TovrinCommon::exceptionMessage(std::current_exception());
        }
    }
}

// The leave accrual rows of one employee: his balances reset and his rows written as one unit.
void importEmployeeAccruals(const Context &context, const PayrollDatasets::Row &dataset, HeldKeys &held,
                            Engine::DataSet &comparison, const QString &key, const QList<Engine::Bookmark> &rows)
{
    Engine::TransactionScope unit(context.custom);
    const QVariant staffCode = employeeWithKey(context, dataset.code, key);
    // When nobody in the company holds the key there are no balances to reset, but the rows are
    // still handed to the payroll link.
    if (!staffCode.isNull() && context.custom) {
        Engine::Query zero;
        zero.setDatabase(context.custom);
        zero.setSql(QStringLiteral("update LeaveAccrual set Accrued = 0, AccruedHours = 0, Prorata = 0, ProRataHours = 0, "
                                   "Total = 0, TotalHours = 0, Taken = 0, TakenHours = 0 where StaffCode = :StaffCode"));
        zero.setParam(QStringLiteral("StaffCode"), staffCode);
        zero.execSql();
    }
    // The reset has to come before the imports and inside the same unit: run afterwards it would
    // wipe the new figures, and in a unit of its own a failed import would leave the balances at
    // zero.
    for (const Engine::Bookmark &row : rows) {
        comparison.gotoBookmark(row);
        held.import(comparison);
    }
    unit.commit();
    // Rows leave the comparison only after the commit, so an employee whose import failed keeps
    // all his rows there.
    for (const Engine::Bookmark &row : rows) {
        comparison.gotoBookmark(row);
        comparison.deleteRecord();
    }
}

// Compares how often each key was selected with how often it occurs in the comparison. With two of
// an employee's three rows selected, selectedKeys holds his key twice and rowsPerKey holds 3 for
// it. A non-empty answer from partialKey is reported and refuses the run.
bool leaveAccrualSelectionWhole(Engine::DataSet &comparison, const QList<Engine::Bookmark> &selected)
{
    const Engine::Bookmark remembered = comparison.bookmark();
    QStringList selectedKeys;
    for (const Engine::Bookmark &row : selected) {
        comparison.gotoBookmark(row);
        selectedKeys << valueOf(comparison, KeyField);
    }
    QHash<QString, int> rowsPerKey;
    for (comparison.first(); !comparison.eof(); comparison.next()) {
        const QString key = valueOf(comparison, KeyField);
        if (selectedKeys.contains(key))
            ++rowsPerKey[key];
    }
    // Both loops above move the cursor, so it is put back to where the user had it.
    if (remembered.isValid() && comparison.bookmarkValid(remembered))
        comparison.gotoBookmark(remembered);
    const QString partial = PayrollRows::partialKey(selectedKeys, rowsPerKey);
    if (partial.isEmpty())
        return true;
    TovrinCommon::CallError(QLatin1String(PayrollRows::PartialSelectionText) + partial);
    return false;
}

} // namespace

void defineLog(Engine::MemTable &log)
{
    log.setName(QStringLiteral("tblLog"));
    // May be called again on the same table: once the Log field exists, nothing is added.
    if (log.findField(QStringLiteral("Log")))
        return;
    log.addField(QStringLiteral("Log"), Engine::FieldType::String, 250);
    log.addField(QStringLiteral("AutoInc"), Engine::FieldType::AutoInc);
}

qint64 companyCodeOf(const Context &context, const QString &companyName)
{
    const QVariant code = firstValue(context.common, QStringLiteral("select Code from Company where Name = :Name"),
                                     {{QStringLiteral("Name"), companyName}});
    // A null common database ends here as well, since firstValue then returns null.
    if (code.isNull())
        throw Engine::NotFound(QString::fromLatin1(PayrollRows::NotFoundText).arg(companyName));
    return code.toLongLong();
}

// The master passes no data set name, because its sub-datasets are read together; other rows pass
// the template's own name instead of the display text.
Engine::DataSet *createComparison(const PayrollDatasets::Row &row)
{
    return PayrollServices::instance().CreateTemplateDatasets(row.isEmployeeSub, row.useLinkingKeys != 0,
                                                              row.isEmployeeSub ? QString() : row.storedName, row.code,
                                                              QString(), row.templateId);
}

void runAuto(const QList<PayrollDatasets::Row> &datasets, Engine::MemTable &log, const Context &context)
{
    RunScope scope;
    defineLog(log);
    if (!log.isActive())
        log.open();
    // The log has to be open before it is emptied; lines of an earlier run are removed, so it
    // shows this run alone.
    log.emptyTable();
    for (const PayrollDatasets::Row &dataset : datasets) {
        appendLog(log, PayrollRows::inProgressLine(dataset.dataset), context);
        PayrollRows::Counts counts;
        QStringList errors;
        // Catches what stops a whole data set, such as an unknown company or a comparison that
        // can't be made. The finished line is written either way, with the rows counted up to that
        // point.
        try {
            importDataset(dataset, context, counts, errors);
        } catch (...) {
            errors << TovrinCommon::exceptionMessage(std::current_exception());
        }
        replaceLog(log, PayrollRows::finishedLine(dataset.dataset, counts));
        if (!errors.isEmpty()) {
            appendLog(log, QString::fromLatin1(PayrollRows::ErrorsLine), context);
            for (const QString &error : errors)
                appendLog(log, PayrollRows::errorLine(error), context);
        }
        if (context.repaint)
            context.repaint();
    }
}

bool runManual(const PayrollDatasets::Row &row, Engine::DataSet &comparison, const QList<Engine::Bookmark> &selected,
               const Context &context)
{
    if (!comparison.isActive() || comparison.isEmpty() || selected.isEmpty())
        return false;
    // The selection is checked before RunScope exists, so a refused run changes neither the
    // payroll mark nor the company nor the gauge.
    const bool accruals = row.datasetName == QLatin1String(LeaveAccrualsDataset);
    if (accruals && !leaveAccrualSelectionWhole(comparison, selected))
        return false;
    RunScope scope;
    comparison.disableControls();
    // Switches the controls back on at every way out, exceptions included. It is declared after
    // the RunScope and so is destroyed before it, while the payroll mark is still set.
    struct Enable
    {
        Engine::DataSet &dataSet;
        ~Enable()
        {
            dataSet.enableControls();
            if (dataSet.isActive())
                dataSet.first();
        }
    } enable{comparison};
    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressStart, 1, 0, int(selected.size()), QStringLiteral("Importing data"),
                                false);
    ShareState::instance().RegisteredCompanyCode = companyCodeOf(context, row.companyName);
    HeldKeys held(context, row);
    if (accruals) {
        // From the last selected back, an employee's rows together.
        QStringList order;
        QHash<QString, QList<Engine::Bookmark>> rowsOf;
        // Selected rows A1, B1, A2 are visited as A2, B1, A1. This gives the order A, B and, for
        // A, the rows A2, A1, so each employee's rows end up in one unit even when others lie
        // between them.
        for (qsizetype i = selected.size() - 1; i >= 0; --i) {
            comparison.gotoBookmark(selected.at(i));
            const QString key = valueOf(comparison, KeyField);
            if (!rowsOf.contains(key))
                order << key;
            rowsOf[key] << selected.at(i);
        }
        // Employees committed before a failure stay imported; the failing one is rolled back and
        // those after him aren't reached.
        for (const QString &key : order)
            importEmployeeAccruals(context, row, held, comparison, key, rowsOf.value(key));
        return true;
    }
    int done = 0;
    for (qsizetype i = selected.size() - 1; i >= 0; --i) {
        comparison.gotoBookmark(selected.at(i));
        held.import(comparison);
        // Runs only when the import returned, so the row that failed stays in the comparison.
        comparison.deleteRecord();
        TovrinCommon::ProgressBarDo(TovrinCommon::ProgressPosition, 0, ++done, int(selected.size()), QString(), false);
    }
    return true;
}

} // namespace PayrollImport
