/*
 * Runs a built statement and leaves its rows open in repQuery. Each run starts from a reset,
 * builds the statement, creates the field objects and then takes one pass or two. In two passes
 * the first statement fills memQuery with placeholder columns, a walk over the table writes the
 * computed values into them, and the second statement filters and sorts on those values. In mode 1
 * the picked rows are flagged after opening and the rest are filtered away. On an exception the
 * queries are reset before the memory table is dropped.
 */
#include "ReportRun.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Session.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"
#include "foundation/ErrorReport.h"
#include "foundation/FieldDefinitions.h"

#include <memory>

namespace ReportQuery {

namespace {

const QString CustomDatabase = QStringLiteral("DBCustom");
const QString MemoryTable = QStringLiteral("memQuery");

void bind(Engine::Query &query, const QString &sql, const QVariantMap &parameters)
{
    query.setSql(sql);
    // The two queries serve one run after another, so the parameters of the last statement must go
    // before the new ones are set.
    query.clearParams();
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        query.setParam(it.key(), it.value());
}

void clearFields(Engine::DataSet &set)
{
    for (const QString &name : set.fieldNames())
        set.removeField(name);
}

// The type, size, alignment, tag and display width come from the source, while the caller gives
// kind, table, name and label. A "calc_" column therefore has the same type as the '@' field whose
// value it takes.
Engine::Field *createLike(Engine::DataSet &target, const Engine::Field &source, Engine::FieldKind kind,
                          const QString &tableName, const QString &name, const QString &label)
{
    return TovrinCommon::CreateField(kind, int(source.dataType()), tableName, true, target, false, false,
                                     source.alignment(), source.tag(), source.size(), source.displayWidth(), label,
                                     name);
}

} // namespace

void prepareReportSession(Engine::Session &session)
{
    // The database is added by the directory the custom session knows. When that session or its
    // database is missing nothing is added, and the loop below passes over the name.
    if (!session.database(CustomDatabase)) {
        Engine::Session *custom = Engine::Session::find(QStringLiteral("sesDBCustom"));
        if (Engine::Database *database = custom ? custom->database(CustomDatabase) : nullptr)
            session.addDatabase(CustomDatabase, database->directory());
    }
    for (const QString &name : {ReportDatabase, CustomDatabase})
        if (Engine::Database *database = session.database(name))
            database->open();
}

ReportRun::ReportRun()
{
    for (Engine::Query *query : {&repQuery, &repMemQuery}) {
        query->setSessionName(ReportSession);
        query->setDatabaseName(ReportDatabase);
    }
    repQuery.setName(QStringLiteral("repQuery"));
    repMemQuery.setName(QStringLiteral("repMemQuery"));
}

void ReportRun::reset()
{
    for (Engine::Query *query : {&repMemQuery, &repQuery}) {
        // The query is closed before its filter, SQL and fields are taken away. Whatever a run
        // sets on a query has to be undone here, or the next report inherits it, such as the live
        // request of mode 1 or the calculated-field handler.
        query->close();
        query->setFiltered(false);
        query->setFilter(QString());
        query->setSql(QString());
        query->onCalcFields = nullptr;
        query->setRequestLive(false);
        clearFields(*query);
    }
}

// Gives the query a field object for each result field of m_statement, so the statement must be
// built first and the query opened afterwards. Without withCalculated the '@' fields are left out,
// and the "calc_" columns, which are ordinary data fields, stay in.
void ReportRun::createFields(Engine::Query &query, const StatementInput &input, bool withCalculated)
{
    for (const ResultField &field : m_statement.fields)
        if (withCalculated || !field.calculated)
            createLike(query, *field.source,
                       field.calculated ? Engine::FieldKind::Calculated : Engine::FieldKind::Data, field.tableName,
                       field.name, field.label);
    if (input.mode != 1)
        return;
    // The statement of mode 1 selects criteriaFlag and Code on top of the chosen columns;
    // markSelected looks up both by name.
    TovrinCommon::CreateField(Engine::FieldKind::Data, int(Engine::FieldType::Boolean), input.baseFile, true, query,
                              false, false, 0, 0, 0, 10, QStringLiteral("criteriaFlag"), QStringLiteral("criteriaFlag"));
    if (m_statement.identityPresent || query.hasField(QStringLiteral("Code")))
        return;
    // Without a field object for the base table's Code the column is taken as an integer.
    const Engine::Field *code = input.fieldOf ? input.fieldOf(input.baseFile.toUpper(), QStringLiteral("Code")) : nullptr;
    TovrinCommon::CreateField(Engine::FieldKind::Data, int(code ? code->dataType() : Engine::FieldType::Integer),
                              input.baseFile, true, query, false, false, 1, 0, 0, 10, QStringLiteral("Code"),
                              QStringLiteral("Code"));
}

bool ReportRun::UpdateReportProcessFile(const RunInput &input)
{
    reset();
    try {
        m_statement = UpdateReportStatement(input.statement);
        if (!m_statement.hasSelectColumn) {
            TovrinCommon::CallError(QStringLiteral("(C54) Insufficient columns were chosen for display\r\r"
                                                   "Please select some columns"));
            return false;
        }
        if (Engine::Session *session = Engine::Session::find(ReportSession))
            prepareReportSession(*session);
        createFields(repQuery, input.statement, true);
        // markSelected edits the rows of repQuery, so the live result has to be asked for before
        // the query opens.
        if (input.statement.mode == 1)
            repQuery.setRequestLive(true);
        if (input.calcFields)
            repQuery.onCalcFields = input.calcFields;
        if (m_statement.twoPass()) {
            createFields(repMemQuery, input.statement, false);
            // The first pass makes memQuery; its rows are read where they are written.
            bind(repMemQuery, m_statement.first, m_statement.firstParameters);
            repMemQuery.execSql();
            // This has to come before repQuery opens, because the second statement filters and
            // sorts on the "calc_" columns, which hold mere placeholders until now.
            writeCalculatedColumns(input);
            bind(repQuery, m_statement.second, m_statement.secondParameters);
        } else {
            bind(repQuery, m_statement.first, m_statement.firstParameters);
        }
        repQuery.open();
        if (input.statement.mode == 1)
            markSelected(input.selectedCodes);
        return true;
    } catch (const Engine::EngineError &error) {
        TovrinCommon::CallError(QStringLiteral("(PRG) ReportForm.UpdateReportProcessFile\r\r") + error.message());
    } catch (const std::exception &error) {
        TovrinCommon::CallError(QStringLiteral("(PRG) ReportForm.UpdateReportProcessFile\r\r")
                                + QString::fromUtf8(error.what()));
    }
    // Closing the queries comes first, so that repQuery no longer reads memQuery when the table is
    // dropped.
    reset();
    dropMemoryTable();
    return false;
}

// Each row of memQuery gets the computed values of its sorted and filtered '@' fields.
void ReportRun::writeCalculatedColumns(const RunInput &input)
{
    Engine::Table memory;
    memory.setName(MemoryTable);
    memory.setSessionName(ReportSession);
    memory.setDatabaseName(QStringLiteral("Memory"));
    memory.setTableName(MemoryTable);
    // memQuery stores the "calc_" columns but no '@' columns. The stored columns get their fields
    // here and the '@' fields are added as calculated ones, so that each row offers both the
    // computed value and the column to keep it in.
    memory.addFieldsForStoredColumns();
    for (const ResultField &field : m_statement.fields)
        if (field.calculated)
            createLike(memory, *field.source, Engine::FieldKind::Calculated, field.tableName, field.name, field.label);
    memory.onCalcFields = input.calcFields;
    memory.open();
    Engine::Session *session = Engine::Session::find(ReportSession);
    Engine::TransactionScope unit(session ? session->databaseByName(ReportDatabase) : nullptr, {&memory});
    // Pairs of the '@' field read and the "calc_" column written, such as '@Total' and
    // 'calc_Total'. The value lists below run parallel to this list.
    QList<QPair<Engine::Field *, Engine::Field *>> copies;
    for (const auto &[source, column] : m_statement.calcCopies)
        copies << qMakePair(memory.fieldByName(source), memory.fieldByName(column));
    // Takes values already read from the row, so that writing one column cannot change a value
    // still to be copied.
    const auto write = [&copies, &memory](const QVariantList &values) {
        memory.edit();
        for (int i = 0; i < copies.size(); ++i)
            copies.at(i).second->setValue(values.at(i));
        memory.post();
    };
    const auto computed = [&copies] {
        QVariantList values;
        for (const auto &copy : std::as_const(copies))
            values << copy.first->value();
        return values;
    };
    Engine::Database *database = session ? session->databaseByName(ReportDatabase) : nullptr;
    if (database && database->backend() == Engine::Backend::SQLite) {
        // A row keeps its identity when written: one walk computes and writes.
        for (memory.first(); !memory.eof(); memory.next())
            write(computed());
    } else {
        // On the server a written row moves, and finding it again and reading it afresh for the
        // edit costs three statements a row: the rows are read once and written anew instead,
        // all in one statement.
        QList<Engine::Field *> stored;
        QStringList names;
        for (int i = 0; i < memory.fieldCount(); ++i)
            if (!memory.field(i)->isCalculated()) {
                stored << memory.field(i);
                names << memory.field(i)->fieldName();
            }
        // The place of each "calc_" column within a stored row. With the stored columns Code, Name
        // and calc_Total the target is 2, and the computed value replaces the placeholder there.
        QList<int> targets;
        for (const auto &copy : std::as_const(copies))
            targets << int(stored.indexOf(copy.second));
        QList<QVariantList> rows;
        for (memory.first(); !memory.eof(); memory.next()) {
            QVariantList row;
            for (const Engine::Field *field : std::as_const(stored))
                row << field->value();
            const QVariantList values = computed();
            for (int i = 0; i < targets.size(); ++i)
                row[targets.at(i)] = values.at(i);
            rows << row;
        }
        memory.onCalcFields = nullptr; // the values are known
        // From here until the append the rows exist in the list alone, which is why the walk has
        // to be finished first. Both steps lie inside the transaction unit, and an exception
        // between them leaves it uncommitted.
        memory.emptyTable();
        memory.appendStoredRows(names, rows);
    }
    unit.commit();
    memory.close();
}

// Needs the criteriaFlag and Code fields that createFields adds in mode 1. Rows arrive with the
// flag false, and several rows with the same picked Code are all flagged.
void ReportRun::markSelected(const QSet<qint64> &codes)
{
    Engine::Field *flag = repQuery.fieldByName(QStringLiteral("criteriaFlag"));
    const Engine::Field *code = repQuery.fieldByName(QStringLiteral("Code"));
    repQuery.disableControls();
    for (repQuery.first(); !repQuery.eof(); repQuery.next()) {
        if (!codes.contains(code->asInteger()))
            continue;
        repQuery.edit();
        flag->setAsBoolean(true);
        repQuery.post();
    }
    // The filter is set after the walk, as it would hide the rows that are still to be flagged.
    // With no codes picked it leaves an empty result.
    repQuery.setFilter(QStringLiteral("criteriaFlag = True"));
    repQuery.setFiltered(true);
    repQuery.first();
    repQuery.enableControls();
}

void ReportRun::dropMemoryTable()
{
    // The cause of the failed run has been reported by now, so an engine error from the drop is
    // swallowed and does not hide it.
    try {
        Engine::Query drop;
        drop.setSessionName(ReportSession);
        drop.setDatabaseName(ReportDatabase);
        drop.setSql(QStringLiteral("DROP TABLE IF EXISTS MEMORY memQuery"));
        drop.execSql();
    } catch (const Engine::EngineError &) {
        // No memory table was made.
    }
}

} // namespace ReportQuery
