#include "TemplateFiles.h"

#include "TemplateCopy.h"

#include "payroll/link/PayrollTexts.h"

#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/Schema.h"
#include "engine/SqlLexer.h"
#include "engine/TransactionScope.h"
#include "shared/catalogue/Catalogue.h"

#include <QHash>

namespace TemplateFiles {

const char *const tables[4] = {"PLProgramDataset", "PLPayrollField", "PLRule", "PLDelphiDatasets"};

namespace {

const QString templateIdColumn = QStringLiteral("TemplateId");

// The rows of each table the file writes: the payroll fields and links of the template's datasets.
const char *const exportStatements[4] = {
    "select * from PLProgramDataset where TemplateId = :TemplateId order by DatasetName",
    "select f.* from PLPayrollField f inner join PLProgramDataset d on d.TemplateId = f.TemplateId "
    "and d.DatasetName = f.DatasetName where f.TemplateId = :TemplateId order by f.DatasetName, f.FieldName",
    "select * from PLRule where TemplateId = :TemplateId order by DatasetName, PayrollFields",
    "select l.* from PLDelphiDatasets l inner join PLProgramDataset d on d.TemplateId = l.TemplateId "
    "and d.DatasetName = l.DatasetName where l.TemplateId = :TemplateId order by l.DatasetName, l.TableOrder",
};

// Asked once a row: the four tables' lists are made once.
const QStringList &catalogueColumns(const QString &table)
{
    static QHash<QString, QStringList> made;
    auto found = made.constFind(table);
    if (found == made.constEnd()) {
        QStringList names;
        if (const Engine::TableDef *def = Catalogue::findTable(table)) {
            for (const Engine::ColumnDef &column : def->columns)
                names << column.name;
        }
        found = made.insert(table, names);
    }
    return *found;
}

[[noreturn]] void refuse(int line, const QString &why)
{
    throw Engine::ValidationError(QStringLiteral("The template file cannot be imported: line %1 %2").arg(line).arg(why));
}

// The lines of a text counted on from where the last question left off: statements are asked
// for in their order, so the file is counted through once.
class LineCounter
{
public:
    explicit LineCounter(const QString &text) : m_text(text) {}
    int lineAt(qsizetype position)
    {
        for (; m_at < position && m_at < m_text.size(); ++m_at)
            m_line += m_text.at(m_at) == u'\n';
        return m_line;
    }

private:
    const QString &m_text;
    qsizetype m_at = 0;
    int m_line = 1;
};

// One statement's tokens [begin, end) as a row, or a refusal naming its line.
class StatementReader
{
public:
    StatementReader(const QList<Engine::SqlToken> &tokens, qsizetype begin, qsizetype end, int line)
        : m_tokens(tokens), m_at(begin), m_end(end), m_line(line) {}

    Row read()
    {
        Row row;
        row.line = m_line;
        expectWord("INSERT");
        expectWord("INTO");
        const Engine::SqlToken &table = take();
        for (const char *known : tables) {
            if (table.kind == Engine::SqlToken::Word && table.text.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
                row.table = QLatin1String(known);
        }
        if (row.table.isEmpty())
            refuse(m_line, QStringLiteral("writes to %1, which is not a template table").arg(table.text));
        const QStringList &known = catalogueColumns(row.table);
        if (peek().isSymbol("(")) {
            take();
            do {
                const Engine::SqlToken &column = take();
                const qsizetype index = indexOf(known, column.text);
                if ((column.kind != Engine::SqlToken::Word && column.kind != Engine::SqlToken::DoubleQuoted) || index < 0)
                    refuse(m_line, QStringLiteral("names the column %1, which %2 does not have").arg(column.text, row.table));
                row.columns << known.at(index);
            } while (acceptSymbol(","));
            expectSymbol(")");
        } else {
            row.columns = known; // older files: every column in the table's order
        }
        expectWord("VALUES");
        expectSymbol("(");
        do {
            bool templateId = false;
            row.values << value(templateId);
            row.templateIdAt << templateId;
        } while (acceptSymbol(","));
        expectSymbol(")");
        if (m_at < m_end)
            refuse(m_line, QStringLiteral("goes on after its values"));
        if (row.values.size() != row.columns.size())
            refuse(m_line, QStringLiteral("has %1 values for the %2 columns of %3")
                               .arg(row.values.size())
                               .arg(row.columns.size())
                               .arg(row.table));
        return row;
    }

private:
    static qsizetype indexOf(const QStringList &names, const QString &name)
    {
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    const Engine::SqlToken &peek() const
    {
        static const Engine::SqlToken end;
        return m_at < m_end ? m_tokens.at(m_at) : end;
    }
    const Engine::SqlToken &take()
    {
        const Engine::SqlToken &token = peek();
        if (m_at < m_end)
            ++m_at;
        return token;
    }
    bool acceptSymbol(const char *symbol)
    {
        if (!peek().isSymbol(symbol))
            return false;
        ++m_at;
        return true;
    }
    void expectSymbol(const char *symbol)
    {
        if (!acceptSymbol(symbol))
            refuse(m_line, QStringLiteral("is not an INSERT of a template row (\"%1\" expected)").arg(QLatin1String(symbol)));
    }
    void expectWord(const char *word)
    {
        if (!peek().isWord(word))
            refuse(m_line, QStringLiteral("is not an INSERT of a template row"));
        ++m_at;
    }

    // A literal: a text (single or, in older files, double quotes), a number, True, False,
    // Null, or the template id's parameter.
    QVariant value(bool &templateId)
    {
        const Engine::SqlToken &token = take();
        switch (token.kind) {
        case Engine::SqlToken::SingleQuoted:
        case Engine::SqlToken::DoubleQuoted:
            return token.text;
        case Engine::SqlToken::Number:
            return token.text.contains(u'.') ? QVariant(token.text.toDouble()) : QVariant(token.text.toLongLong());
        case Engine::SqlToken::Parameter:
            if (token.text.compare(templateIdColumn, Qt::CaseInsensitive) == 0) {
                templateId = true;
                return QVariant();
            }
            break;
        case Engine::SqlToken::Symbol:
            if (token.isSymbol("-") && peek().kind == Engine::SqlToken::Number)
                return -take().text.toLongLong();
            break;
        case Engine::SqlToken::Word:
            if (token.isWord("TRUE") || token.isWord("FALSE"))
                return token.isWord("TRUE");
            if (token.isWord("NULL"))
                return QVariant();
            break;
        default:
            break;
        }
        refuse(m_line, QStringLiteral("has %1 where a value belongs").arg(token.text.isEmpty() ? QStringLiteral("nothing") : token.text));
    }

    const QList<Engine::SqlToken> &m_tokens;
    qsizetype m_at, m_end;
    int m_line;
};

} // namespace

QString exportText(Engine::Database &payLink, const QString &templateId)
{
    const QVariantMap id{{templateIdColumn, templateId}};
    const QList<QVariantList> head =
        TemplateCopy::run(payLink, QStringLiteral("select Name, ProgramId from PLTemplate where Id = :TemplateId"), id, true);
    if (head.isEmpty())
        throw Engine::NotFound(QStringLiteral("There is no template %1").arg(templateId));
    QStringList lines{head.first().value(0).toString() + u';' + head.first().value(1).toString()};
    for (int t = 0; t < 4; ++t) {
        Engine::Query rows;
        rows.setDatabase(&payLink);
        rows.setSql(QLatin1String(exportStatements[t]));
        rows.setParam(templateIdColumn, templateId);
        rows.open();
        const QString columns = rows.fieldNames().join(QLatin1String(", "));
        for (; !rows.eof(); rows.next())
            lines << QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);")
                         .arg(QLatin1String(tables[t]), columns,
                              Custom::FieldValuesSql(rows, Custom::TextQuotes::Single).trimmed());
    }
    return lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
}

Parsed parse(const QString &text)
{
    Parsed parsed;
    const qsizetype firstBreak = text.indexOf(u'\n');
    const QString first = text.left(firstBreak < 0 ? text.size() : firstBreak).trimmed();
    if (!first.contains(u';'))
        refuse(1, QStringLiteral("should be the template's name, \";\" and its program"));
    // Program ids hold no ";", names may.
    parsed.name = first.section(u';', 0, -2).trimmed();
    parsed.programId = first.section(u';', -1).trimmed();
    if (parsed.name.isEmpty() || parsed.programId.isEmpty())
        refuse(1, QStringLiteral("should be the template's name, \";\" and its program"));
    const QString body = firstBreak < 0 ? QString() : text.mid(firstBreak + 1);
    QList<Engine::SqlToken> tokens;
    try {
        tokens = Engine::tokenizeSql(body);
    } catch (const Engine::EngineError &error) {
        refuse(2, error.message());
    }
    // Statements end at ";" (texts may hold line breaks); older files also end each at the line.
    qsizetype begin = 0;
    LineCounter lines(body);
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Engine::SqlToken &token = tokens.at(i);
        const bool last = token.kind == Engine::SqlToken::End;
        if (!last && !token.isSymbol(";"))
            continue;
        if (i > begin) {
            const int line = lines.lineAt(tokens.at(begin).position) + 1;
            parsed.rows << StatementReader(tokens, begin, i, line).read();
        }
        begin = i + 1;
        if (last)
            break;
    }
    return parsed;
}

namespace {

// The INSERT of a row naming these columns, their values as :V0, :V1, ...; the template id added
// as its own column where the file names none.
QString insertSql(const QString &table, const QStringList &columns)
{
    QStringList names = columns, markers;
    bool idColumn = false;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        markers << QStringLiteral(":V%1").arg(c);
        idColumn = idColumn || columns.at(c).compare(templateIdColumn, Qt::CaseInsensitive) == 0;
    }
    if (!idColumn) {
        names << templateIdColumn;
        markers << QLatin1Char(':') + templateIdColumn;
    }
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(table, names.join(QLatin1String(", ")), markers.join(QLatin1String(", ")));
}

} // namespace

QString import(Engine::Database &payLink, const QString &text, const Choices &choices)
{
    const Parsed parsed = parse(text);
    if (TemplateCopy::run(payLink, QStringLiteral("select Id from PLProgram where Id = :ProgramId"),
                          {{QStringLiteral("ProgramId"), parsed.programId}}, true)
            .isEmpty())
        refuse(1, QStringLiteral("names the program %1, which is not known").arg(parsed.programId));
    const QList<QVariantList> existing = TemplateCopy::run(
        payLink, QStringLiteral("select Id from PLTemplate where Name = :Name"), {{QStringLiteral("Name"), parsed.name}}, true);
    QString id;
    bool isNew = existing.isEmpty();
    if (isNew) {
        id = choices.generateId(parsed.programId);
    } else if (choices.overrideExisting && choices.overrideExisting(parsed.name)) {
        id = existing.first().value(0).toString();
    } else {
        // A template of its own, made in the "New Template" window (which writes its row).
        id = choices.newTemplate ? choices.newTemplate(parsed.programId) : QString();
        if (id.isEmpty())
            return {};
    }

    Engine::TransactionScope unit(&payLink);
    const QVariantMap idValue{{templateIdColumn, id}};
    if (isNew)
        TemplateCopy::run(payLink, QStringLiteral("insert into PLTemplate (Id, Name, ProgramId) values (:TemplateId, :Name, :ProgramId)"),
                          {{templateIdColumn, id}, {QStringLiteral("Name"), parsed.name}, {QStringLiteral("ProgramId"), parsed.programId}});
    for (const char *table : {"PLDelphiDatasets", "PLRule", "PLPayrollField", "PLProgramDataset"})
        TemplateCopy::run(payLink, QStringLiteral("delete from %1 where TemplateId = :TemplateId").arg(QLatin1String(table)), idValue);
    // The rows of a table name the same columns: their INSERT is made and translated once, and
    // each row binds its values by position (V0, V1, ...; the template id by its own name).
    struct Insert
    {
        QStringList columns;
        QList<Engine::TranslatedStatement> statements;
    };
    QHash<QString, Insert> inserts;
    QVariantList values;
    const auto valueOf = [&values, &id](const QString &name) {
        if (name.compare(templateIdColumn, Qt::CaseInsensitive) == 0)
            return QVariant(id);
        return values.value(QStringView(name).mid(1).toInt());
    };
    for (const Row &row : parsed.rows) {
        Insert &insert = inserts[row.table];
        try {
            if (insert.statements.isEmpty() || insert.columns != row.columns)
                insert = {row.columns, Engine::DatabaseSql::translate(payLink, insertSql(row.table, row.columns))};
            values.clear();
            for (qsizetype c = 0; c < row.columns.size(); ++c) {
                // The template id goes where the file names it, and into its own column in any case.
                const bool isIdColumn = row.columns.at(c).compare(templateIdColumn, Qt::CaseInsensitive) == 0;
                values << (row.templateIdAt.at(c) || isIdColumn ? QVariant(id) : row.values.at(c));
            }
            Engine::DatabaseSql::run(payLink, insert.statements, valueOf, false);
        } catch (const Engine::EngineError &error) {
            throw Engine::ValidationError(QStringLiteral("Line %1 of the template file: %2").arg(row.line).arg(error.message()));
        }
    }
    unit.commit();
    return id;
}

} // namespace TemplateFiles
