/*
 * Saves, creates, deletes, renames and restores reports, each made of one report row and the field
 * rows that carry its Number. A public change runs its steps in a guarded transaction: the private
 * helpers write and throw, the commit comes last, and a failure is turned into false, 0 or -1. The
 * report table's filter is lifted while a row is sought, since it may hide the one wanted. Both
 * data sets are held by reference, so they must outlive the store, and its methods move their
 * cursors.
 */
#include "ReportStore.h"

#include "reports/fields/FieldGrid.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/ErrorReport.h"
#include "foundation/Rights.h"
#include "shared/TtvnDBISAMTable.h"

#include <QVariant>

#include <optional>

namespace ReportSaved {

namespace {

// Another session may take a number between our read and our insert; past this many tries the
// failure is reported.
constexpr int NumberAttempts = 10;

// Field-grid column and the ReportFields.DAT column that stores it.
const QPair<const char *, const char *> FieldColumns[] = {
    {"FieldName", "FieldName"}, {"Order", "Order"},       {"SortOrder", "SortOrder"}, {"Display", "Display"},
    {"Total", "Total"},         {"Group", "Group"},       {"PageBreak", "PageBreak"}, {"Op1", "Op1"},
    {"Criteria1", "Crit1"},     {"AndOrFlag", "AndOr"},   {"Op2", "Op2"},             {"Criteria2", "Crit2"},
    {"defTitle", "Title"},      {"defWidth", "Width"},    {"defFormat", "Format"},    {"defCaseSens", "CaseSens"},
};

// A flag that was not set is stored as null, which keeps it distinct from False.
QVariant flagValue(const std::optional<bool> &flag)
{
    return flag ? QVariant(*flag) : QVariant();
}

using ColumnValues = QList<QPair<const char *, QVariant>>;

// Only fills fields: the caller puts the set into edit or append first and posts afterwards.
void setColumns(Engine::DataSet &set, const ColumnValues &values)
{
    for (const auto &[name, value] : values)
        set.fieldByName(QLatin1String(name))->setValue(value);
}

QString saveRoutine()
{
    return QStringLiteral("ReportForm.SaveReportDefault");
}

// Runs pass as one unit of work; false, with the failure reported under the routine, when it throws.
bool inUnit(const QString &routine, Engine::Database *database, const QList<Engine::DataSet *> &touched,
            const std::function<void()> &pass)
{
    return TovrinCommon::Guarded(routine, [&] {
        // An exception from the pass skips the commit, so whatever the pass did before it is not
        // kept.
        Engine::TransactionScope unit(database, touched);
        pass();
        unit.commit();
    });
}

// Reads the table's rows with its filter off (every session's rows), putting the filter back after.
class Unfiltered
{
public:
    // The state on entry is remembered, so a set that was already unfiltered is left alone both
    // ways and one guard inside another does not switch the filter on early.
    explicit Unfiltered(Engine::DataSet &set) : m_set(set), m_filtered(set.isFiltered())
    {
        if (m_filtered)
            m_set.setFiltered(false);
    }
    // Runs when a change throws too, so the filter comes back after a failure.
    ~Unfiltered()
    {
        if (m_filtered)
            m_set.setFiltered(true);
    }

private:
    Engine::DataSet &m_set;
    bool m_filtered;
};

// The table when a post of it does nothing but store the row (no post events, no hooks, no
// handlers on the written fields), so that rows may be written many to a statement; else null.
Engine::Table *plainTable(Engine::DataSet &set, const QStringList &columns)
{
    auto *table = dynamic_cast<Engine::Table *>(&set);
    if (!table || table->beforePost || table->afterPost || table->onPostError)
        return nullptr;
    if (const auto *hooked = dynamic_cast<const TtvnDBISAMTable *>(table)) {
        // A hook counts only while its switch is on; a hook with Email or Audit off does not stop
        // the bulk write.
        const bool email = hooked->Email && (hooked->EmailBeforePost || hooked->EmailAfterPost);
        const bool audit = hooked->Audit && (hooked->AuditBeforePost || hooked->AuditAfterPost);
        if (email || audit)
            return nullptr;
    }
    for (const QString &column : columns) {
        const Engine::Field *field = table->fieldByName(column);
        if (field->onValidate || field->onChange)
            return nullptr;
    }
    return table;
}

} // namespace

bool MayChangeReport(ReportChange change, const QString &kind, const QString &owner, const QString &user,
                     const QString &rights)
{
    // The owner alone decides here, before the builder right is looked at, so a report builder
    // cannot change another user's report. An empty owner matches nobody, not even an empty user
    // name.
    if (kind == QLatin1String("U"))
        return !owner.isEmpty() && owner.compare(user, Qt::CaseInsensitive) == 0;
    const bool builder = Rights::granted(rights, Rights::ReportBuilder);
    if (kind == QLatin1String("G"))
        return builder;
    if (kind == QLatin1String("S"))
        return change == ReportChange::Overwrite && builder;
    return false;
}

QString nameProblem(const QString &name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("Please enter a report name.");
    // The length is taken untrimmed, so surrounding blanks count: 50 characters pass, 51 do not.
    if (name.size() > NameLimit)
        return QStringLiteral("A report name may be at most %1 characters long.").arg(NameLimit);
    return QString();
}

ReportStore::ReportStore(Engine::DataSet &reports, Engine::DataSet &fields) : m_reports(reports), m_fields(fields)
{
}

// Null when the reports are not an Engine::Table; the transaction scopes are then given no
// database.
Engine::Database *ReportStore::database() const
{
    if (auto *table = dynamic_cast<Engine::Table *>(&m_reports))
        return table->database();
    return nullptr;
}

// Reads every row, because a filtered view would miss numbers held by others. Nothing is reserved:
// the number is only a proposal until a row with it is committed, and CreateReport allows for
// losing it. The cursor is moved.
int ReportStore::GetNextReportNbr()
{
    TovrinCommon::CheckTableOpen(&m_reports);
    const Unfiltered all(m_reports);
    // Starting one below the first number covers an empty table and one holding only lower
    // numbers: both give 20000, while a highest of 20007 gives 20008.
    qint64 highest = FirstNumber - 1;
    const Engine::Field *number = m_reports.fieldByName(QStringLiteral("Number"));
    for (m_reports.first(); !m_reports.eof(); m_reports.next())
        highest = std::max(highest, number->asInteger());
    return int(highest + 1);
}

// A changed title, width or format does not keep a row by itself, nor does a second operator or
// value without a first. A SortOrder of 0 counts as unsorted.
bool ReportStore::rowStored(const Engine::DataSet &row)
{
    const auto field = [&row](const char *name) { return row.fieldByName(QLatin1String(name)); };
    return field("Display")->asBoolean() || field("SortOrder")->asInteger() > 0 || field("Total")->asBoolean()
           || field("Group")->asBoolean() || !field("Op1")->asString().isEmpty()
           || !field("Criteria1")->asString().isEmpty();
}

// Leaves the cursor on the report's row, which the following edit or delete works on. Callers lift
// the filter first, or an existing report could seem missing; the throw makes the whole unit fail.
void ReportStore::locateReport(int number)
{
    if (!m_reports.isActive())
        m_reports.open();
    if (!m_reports.locate(QStringLiteral("Number"), number))
        throw Engine::EngineError(QStringLiteral("Report %1 was not found.").arg(number));
}

// Writes to whatever row the cursor is on, so it must follow locateReport or the post of a new
// row.
void ReportStore::writeSettings(const ReportLoading::ReportSettings &s)
{
    const ColumnValues values = {
        {"Title", s.title},
        {"TitleAlign", s.titleAlign},
        {"DateDisplay", flagValue(s.dateFlag)},
        {"DateAlign", s.dateAlign},
        {"DateText", s.dateText},
        {"PageDisplay", flagValue(s.pageFlag)},
        {"PageAlign", s.pageAlign},
        {"PageText", s.pageText},
        {"CompanyDisplay", flagValue(s.companyFlag)},
        {"CompanyAlign", s.companyAlign},
        {"CompanyText", s.companyText},
        {"IconDisplay", flagValue(s.iconFlag)},
        {"FormatDate", s.dateFormat},
        {"FormatMoney", s.moneyFormat},
        {"FormatNumber", s.numberFormat},
        {"FormatFloat", s.floatFormat},
        {"Printer", s.printer},
        {"PrinterPage", s.paper},
        {"PrinterOrientation", s.orientation},
        {"AlternateRow", s.alternateRow},
        {"RichTextAsImage", s.richTextAsImage},
    };
    m_reports.edit();
    setColumns(m_reports, values);
    m_reports.post();
}

void ReportStore::deleteFieldRows(int number)
{
    TovrinCommon::CheckTableOpen(&m_fields);
    // One statement rather than a delete a row; the cursor then reads what is left.
    if (auto *table = dynamic_cast<Engine::Table *>(&m_fields); table && table->database()) {
        Engine::Query statement;
        statement.setDatabase(table->database());
        statement.setSql(QStringLiteral("DELETE FROM '%1' WHERE Number = :Number").arg(table->tableName()));
        statement.setParam(QStringLiteral("Number"), number);
        statement.execSql();
        // The statement went past the cursor, which would otherwise still hold the deleted rows.
        m_fields.refresh();
        return;
    }
    const TovrinCommon::ScopedFilter own(m_fields, QStringLiteral("Number = ") + QString::number(number));
    m_fields.first();
    // There is no next() here: a delete brings the following row under the cursor, and stepping on
    // as well would leave every second row behind.
    while (!m_fields.eof())
        m_fields.deleteRecord();
}

// Deletes the old field rows, then writes the grid rows that rowStored accepts, either gathered
// into one bulk append or posted one at a time. Must run inside the caller's unit, since a failure
// halfway would leave the report without its fields.
void ReportStore::replaceFieldRows(int number, ReportFieldGrid &grid)
{
    deleteFieldRows(number);
    const ReportFieldGrid::Guard guard(grid);
    Engine::MemTable &rows = grid.table();
    // Number leads both this list and each row's values, and the rest follow FieldColumns, so name
    // and value are matched by position alone.
    QStringList columns{QStringLiteral("Number")};
    QList<const Engine::Field *> from;
    for (const auto &[gridColumn, column] : FieldColumns) {
        columns.append(QLatin1String(column));
        from.append(rows.fieldByName(QLatin1String(gridColumn)));
    }
    Engine::Table *plain = plainTable(m_fields, columns);
    QList<QVariantList> stored;
    for (rows.first(); !rows.eof(); rows.next()) {
        if (!rowStored(rows))
            continue;
        // The braces make a list of one element, the number; parentheses would make a list of that
        // many empty values.
        QVariantList values{number};
        for (const Engine::Field *field : std::as_const(from))
            values.append(field->value());
        if (plain) {
            stored.append(std::move(values));
            continue;
        }
        // Row by row, so that the events, hooks and field handlers that ruled out the bulk append
        // take part.
        m_fields.append();
        for (qsizetype i = 0; i < columns.size(); ++i)
            m_fields.fieldByName(columns.at(i))->setValue(values.at(i));
        m_fields.post();
    }
    if (!plain)
        return;
    // With no grid row in use there is nothing to append, but the old rows are gone all the same,
    // so the notice below is still sent.
    if (!stored.isEmpty()) {
        plain->appendRows(columns, stored);
        m_fields.refresh();
    }
    // Past the cursor's posts: what caches the table's rows hears of the delete and the rows.
    TtvnDBISAMTable::tellWritten(plain->tableName());
}

bool ReportStore::SaveReportDefault(int number, const ReportLoading::ReportSettings &settings, ReportFieldGrid &grid)
{
    return inUnit(saveRoutine(), database(), {&m_reports, &m_fields}, [&] {
        const Unfiltered all(m_reports);
        // Comes before the writes, so an unknown number fails before any row is touched.
        locateReport(number);
        writeSettings(settings);
        replaceFieldRows(number, grid);
    });
}

// Tells a lost number from any other failure. It runs after the failed attempt's scope has ended,
// so a row found here belongs to someone else, and the refresh is what brings in rows other
// sessions added.
bool ReportStore::numberTaken(int number)
{
    const Unfiltered all(m_reports);
    m_reports.refresh();
    return m_reports.locate(QStringLiteral("Number"), number);
}

int ReportStore::CreateReport(const NewReport &report, const ReportLoading::ReportSettings &settings,
                              ReportFieldGrid &grid)
{
    // Set only after a commit, so it is still 0 when the guarded code ends in an error.
    int stored = 0;
    TovrinCommon::Guarded(saveRoutine(), [&] {
        // Checked outside the inner try, so a bad name is reported at once and never retried.
        if (const QString problem = nameProblem(report.name); !problem.isEmpty())
            throw Engine::EngineError(problem);
        // Ends with a stored number or a throw. Only an engine error whose number now exists is
        // tried again, and a clash on the tenth attempt is rethrown.
        for (int attempt = 1; !stored; ++attempt) {
            // Declared outside the try so that the handler can read it; 0 there means the attempt
            // failed before a number was drawn, and a retry is pointless.
            int number = 0;
            try {
                Engine::TransactionScope unit(database(), {&m_reports, &m_fields});
                // Brings in the rows of other sessions before the highest number is read; without
                // it a retry could draw the same number again.
                m_reports.refresh();
                number = GetNextReportNbr();
                // GetNextReportNbr has put the filter back by now. It is lifted again so that the
                // new row cannot drop out of view between its post and writeSettings.
                const Unfiltered all(m_reports);
                m_reports.append();
                // Type "G" goes under parent 1 and any other under 2; only "U" keeps a user, the
                // rest store null.
                setColumns(m_reports, {
                    {"Number", number},
                    {"Name", report.name},
                    {"Type", report.type},
                    {"User", report.type == QLatin1String("U") ? QVariant(report.user) : QVariant()},
                    {"ParentNumber", report.type == QLatin1String("G") ? 1 : 2},
                    {"ParentTop", report.parentTop},
                    {"EquivKey", report.equivKey},
                });
                m_reports.post();
                writeSettings(settings);
                replaceFieldRows(number, grid);
                unit.commit();
                stored = number;
            } catch (const Engine::EngineError &) {
                // Another session took the number first: the next one is tried.
                if (attempt >= NumberAttempts || number == 0 || !numberTaken(number))
                    throw;
            }
        }
    });
    return stored;
}

bool ReportStore::DeleteReport(int number)
{
    return inUnit(QStringLiteral("ReportForm.DeleteReport"), database(), {&m_reports, &m_fields}, [&] {
        // The field rows go before the report is looked up; if it is not found, the throw leaves
        // this delete uncommitted too.
        deleteFieldRows(number);
        const Unfiltered all(m_reports);
        locateReport(number);
        m_reports.deleteRecord();
    });
}

bool ReportStore::RenameReport(int number, const QString &name)
{
    return inUnit(QStringLiteral("ReportForm.RenameReport"), database(), {&m_reports}, [&] {
        if (const QString problem = nameProblem(name); !problem.isEmpty())
            throw Engine::EngineError(problem);
        const Unfiltered all(m_reports);
        locateReport(number);
        m_reports.edit();
        m_reports.fieldByName(QStringLiteral("Name"))->setAsString(name);
        m_reports.post();
    });
}

int ReportStore::RestoreDefault(int number, Engine::DataSet &reportDefault, Engine::DataSet &fieldsDefault)
{
    int failures = 0;
    // These checks stand outside the unit, so an exception from them reaches the caller instead of
    // becoming -1.
    TovrinCommon::CheckTableOpen(&fieldsDefault);
    TovrinCommon::CheckTableOpen(&reportDefault);
    const bool done = inUnit(QStringLiteral("ReportForm.btnDefaultClick"), database(), {&m_reports, &m_fields}, [&] {
        if (reportDefault.locate(QStringLiteral("Number"), number)) {
            const Unfiltered all(m_reports);
            // A failed copy is counted, not thrown, so the unit still commits: two failed rows
            // return 2 with the others restored.
            if (!TovrinCommon::CopyRecord(reportDefault, m_reports, true, true))
                ++failures;
        }
        const QString own = QStringLiteral("Number = ") + QString::number(number);
        // With both sets narrowed to this report, the lookup by FieldName alone cannot hit another
        // report's field.
        const TovrinCommon::ScopedFilter shipped(fieldsDefault, own);
        const TovrinCommon::ScopedFilter mine(m_fields, own);
        // The rows the shipped definition lacks go, so the report is the shipped one again.
        m_fields.first();
        // The cursor is stepped only past a kept row, as a delete already brings up the next one.
        while (!m_fields.eof()) {
            const QString name = m_fields.fieldByName(QStringLiteral("FieldName"))->asString();
            if (fieldsDefault.locate(QStringLiteral("FieldName"), name, Engine::LocateOption::CaseInsensitive))
                m_fields.next();
            else
                m_fields.deleteRecord();
        }
        for (fieldsDefault.first(); !fieldsDefault.eof(); fieldsDefault.next())
            if (!TovrinCommon::CopyRecord(fieldsDefault, m_fields, true, false))
                ++failures;
    });
    // A failed unit gives -1 whatever was counted, since the copies that worked were not committed
    // either.
    return done ? failures : -1;
}

} // namespace ReportSaved
