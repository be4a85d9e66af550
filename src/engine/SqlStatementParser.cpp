/*
 * Turns one tokenized statement of the engine's SQL dialect into steps of SQL for SQLite or
 * PostgreSQL. The constructor copies the tokens and takes TOP out; translate() picks a parse
 * method by the first word and returns the collected steps. Parse methods share a cursor, m_pos,
 * and its limit, m_end; SELECT code first cuts a query into token ranges, then sets both to one
 * range after another. Expression methods return SQL text together with type, size and column
 * facts, and names resolve through a chain of scopes. That text still holds marks, so it has to
 * pass through addStep().
 */
#include "SqlStatementParser.h"

#include "Errors.h"
#include "Excerpt.h"

namespace Engine {

namespace {

// What the parser writes into its SQL in place of values: a marker and an index into the
// statement's lists of parameters and text literals, made whole when a step is added. No
// marker character can come from the statement itself: text literals are kept apart, names
// holding control characters are refused (quoteSqlName) and every other token is a word,
// a number or a symbol the parser writes itself.
const QChar parameterMark(0x01);
const QChar literalMark(0x02);
// Closes the index digits. Without it, mark 1 followed by a digit in the SQL would read as mark 12
// or the like.
const QChar markEnd(0x03);
// RUNSUM(x) is written once the GROUP BY list is known.
const QChar runningSumStart(0x04);
const QChar runningSumEnd(0x05);

// Expressions nest no deeper than this: far beyond any rule or report, well within the stack.
constexpr int maximumNesting = 200;

// Index 3 becomes the kind character, the digit 3 and markEnd. addStep() looks for exactly this
// shape.
QString marker(QChar kind, qsizetype index)
{
    return kind + QString::number(index) + markEnd;
}

// The running sum over the groups in their order, or over the rows when nothing is grouped.
QString writeRunningSums(QString sql, const QStringList &groups)
{
    // Each round replaces one marked argument with a window sum. The marks must be gone before
    // addStep(), which refuses SQL that still has them.
    for (qsizetype start = sql.indexOf(runningSumStart); start >= 0;) {
        // RUNSUM cannot nest, so the next end closes this start.
        const qsizetype end = sql.indexOf(runningSumEnd, start);
        // Leaves out both marks: with start at 10 and end at 15 it copies the four characters from
        // 11 to 14.
        const QString value = sql.mid(start + 1, end - start - 1);
        // With groups, the inner SUM totals one group and the outer one adds up the totals so far:
        // group totals 5, 3 and 4 give 5, 8 and 12. Without groups, the rows themselves are added
        // up.
        const QString written = groups.isEmpty()
            ? QLatin1String("SUM(") + value + QLatin1String(") OVER (ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW)")
            : QLatin1String("SUM(SUM(") + value + QLatin1String(")) OVER (ORDER BY ") + groups.join(QLatin1String(", "))
                  + QLatin1String(" ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW)");
        sql.replace(start, end - start + 1, written);
        // The search goes on behind the text just written, whose length differs from the marked
        // piece it replaced.
        start = sql.indexOf(runningSumStart, start + written.size());
    }
    return sql;
}

QString baseTableName(QString name)
{
    // Trimming comes first, since a space behind the name would hide the ending.
    name = name.trimmed();
    if (name.endsWith(QLatin1String(".DAT"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

// Quoted names are also compared as text, for instance when parseInsert() looks for the
// auto-increment column in its list, so both sides have to be written by this function.
QString quoted(const QString &name)
{
    return quoteSqlName(name);
}

// Writes a text as an SQL constant: it's becomes 'it''s'.
QString textSql(const QString &text)
{
    QString escaped = text;
    // Done before the outer quotes are added, or those would be doubled as well.
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// Time is left out, so parseAdditive() treats a time plus a number as ordinary arithmetic and not
// as a date shift.
bool isDateType(FieldType type)
{
    return type == FieldType::Date || type == FieldType::DateTime;
}

// Result type of +, - and *. One Float, BCD or Currency operand makes the result Float, two
// integers stay Integer, and other pairs, such as an Integer and a String, give Unknown.
FieldType arithmeticType(FieldType a, FieldType b)
{
    if (a == FieldType::Float || b == FieldType::Float || a == FieldType::BCD || b == FieldType::BCD
        || a == FieldType::Currency || b == FieldType::Currency)
        return FieldType::Float;
    if (isIntegerType(a) && isIntegerType(b))
        return FieldType::Integer;
    return FieldType::Unknown;
}

// Joins the facts of two operands under new SQL. Callers with three or more operands chain calls
// and pass an empty text until the last one. The size is not carried over, so a combined
// expression starts with the default size.
SqlExpr combine(const QString &sql, FieldType type, const SqlExpr &a, const SqlExpr &b)
{
    SqlExpr result;
    result.sql = sql;
    result.type = type;
    // One aggregate operand makes the whole expression an aggregate, which keeps renderPart() from
    // wrapping it as an ungrouped column.
    result.aggregate = a.aggregate || b.aggregate;
    result.runningSum = a.runningSum || b.runningSum;
    // A column used twice is listed twice. That does no harm, since renderPart() looks up each
    // entry in the GROUP BY list by itself.
    result.columns = a.columns + b.columns;
    result.literal = a.literal && b.literal;
    return result;
}

// Words that end a select-list item's expression, a table reference or an alias.
bool isClauseWord(const SqlToken &token)
{
    // renderFrom() takes a bare word after a table as its alias unless the word stands here. Were
    // LEFT missing, "Orders LEFT JOIN Items" would give Orders the alias LEFT and turn the outer
    // join into a plain one.
    static const char *const words[] = {"FROM", "WHERE", "GROUP", "HAVING", "ORDER", "UNION", "INTO",
                                        "JOIN", "LEFT", "RIGHT", "INNER", "FULL", "CROSS", "OUTER", "ON",
                                        "SET", "VALUES", "NOAUTOINC", "AS", "ASC", "DESC", "AND", "OR"};
    for (const char *word : words) {
        if (token.isWord(word))
            return true;
    }
    return false;
}

// One spelling of a type and the field type it stands for. Several spellings may share a type;
// parseType() searches the table.
struct TypeWord
{
    const char *word;
    FieldType type;
};

// The dialect's type names.
const TypeWord typeWords[] = {
    {"CHAR", FieldType::String},       {"CHARACTER", FieldType::String}, {"VARCHAR", FieldType::String},
    {"INTEGER", FieldType::Integer},   {"INT", FieldType::Integer},      {"LARGEINT", FieldType::Integer},
    {"SMALLINT", FieldType::SmallInt}, {"WORD", FieldType::Word},        {"AUTOINC", FieldType::AutoInc},
    {"FLOAT", FieldType::Float},       {"DOUBLE", FieldType::Float},     {"REAL", FieldType::Float},
    {"MONEY", FieldType::Currency},    {"CURRENCY", FieldType::Currency}, {"NUMERIC", FieldType::BCD},
    {"DECIMAL", FieldType::BCD},       {"BCD", FieldType::BCD},          {"BOOLEAN", FieldType::Boolean},
    {"BOOL", FieldType::Boolean},      {"LOGICAL", FieldType::Boolean},  {"DATE", FieldType::Date},
    {"TIME", FieldType::Time},         {"TIMESTAMP", FieldType::DateTime}, {"DATETIME", FieldType::DateTime},
    {"MEMO", FieldType::Memo},         {"TEXT", FieldType::Memo},        {"BLOB", FieldType::Blob},
    {"GRAPHIC", FieldType::Graphic},   {"BYTES", FieldType::Bytes},      {"VARBYTES", FieldType::VarBytes},
};

// Describes a function that parseFunction() can write as a name with a list of arguments. Adding a
// row is enough for a function that takes plain arguments and is written alike for both back ends.
struct FunctionInfo
{
    const char *name;
    // What is written into the SQL, which may differ from the dialect's name: CHAR_LENGTH becomes
    // length. UPPER and LOWER do not use it, as the dialect writes their case mapping.
    const char *sqlName;
    int minArgs, maxArgs; // maxArgs -1: any number
    // Allows DISTINCT before the arguments, refuses an aggregate inside them and frees their
    // columns from having to be grouped.
    bool aggregate;
    // SameAsArgument keeps the type of the first argument, so COALESCE(a, b) has the type of a.
    // Text gives String and also sends each argument through the dialect's asText().
    enum Result { SameAsArgument, Text, Integer, Float } result;
};

// Functions that are spelled alike on both back ends; the others have parsers of their own.
const FunctionInfo functions[] = {
    {"COUNT", "COUNT", 1, 1, true, FunctionInfo::Integer},
    {"SUM", "SUM", 1, 1, true, FunctionInfo::SameAsArgument},
    {"AVG", "AVG", 1, 1, true, FunctionInfo::Float},
    {"MIN", "MIN", 1, 1, true, FunctionInfo::SameAsArgument},
    {"MAX", "MAX", 1, 1, true, FunctionInfo::SameAsArgument},
    {"UPPER", "upper", 1, 1, false, FunctionInfo::Text},
    {"LOWER", "lower", 1, 1, false, FunctionInfo::Text},
    {"LTRIM", "ltrim", 1, 2, false, FunctionInfo::Text},
    {"RTRIM", "rtrim", 1, 2, false, FunctionInfo::Text},
    {"LENGTH", "length", 1, 1, false, FunctionInfo::Integer},
    {"CHAR_LENGTH", "length", 1, 1, false, FunctionInfo::Integer},
    {"ABS", "abs", 1, 1, false, FunctionInfo::SameAsArgument},
    {"COALESCE", "COALESCE", 1, -1, false, FunctionInfo::SameAsArgument},
};

} // namespace

// ---- SqlSchemaView ------------------------------------------------------------------------

QString SqlSchemaView::key(const QString &name, bool memory)
{
    // The prefix keeps a memory table and a disk table of one name apart, "m:ORDERS" and
    // "d:ORDERS", and the upper case makes lookups ignore case.
    return (memory ? QLatin1String("m:") : QLatin1String("d:")) + name.toUpper();
}

// Asks the overlay first and the underlying schema second. An overlay entry may itself be empty:
// that marks a dropped table, and the empty result is returned at once.
std::optional<SqlTable> SqlSchemaView::find(const QString &name, bool memory) const
{
    auto it = m_overlay.find(key(name, memory));
    // The test is for the entry, not for a table in it. Falling through on an empty entry would
    // bring back a table the schema still lists although it was dropped here.
    if (it != m_overlay.end())
        return it->second;
    return m_schema.findTable(name, memory);
}

// Records a table as created or changed for later lookups through this view. It replaces an
// earlier entry, including the mark of a drop, and leaves m_schema alone.
void SqlSchemaView::put(const SqlTable &table)
{
    m_overlay[key(table.name, table.memory)] = table;
}

void SqlSchemaView::drop(const QString &name, bool memory)
{
    // An empty entry is stored instead of erasing the key, because a missing key would send find()
    // back to the underlying schema.
    m_overlay[key(name, memory)] = std::nullopt;
}

// ---- Cursor ---------------------------------------------------------------------------------

SqlStatementParser::SqlStatementParser(const QString &text, const QList<SqlToken> &tokens, int begin, int end,
                                       const SqlDialect &dialect, SqlSchemaView &schema)
    : m_dialect(dialect)
    , m_schema(schema)
{
    // The range runs from begin up to but not including end and must hold at least one token, as
    // its first and last are read here.
    const SqlToken &first = tokens.at(begin);
    const SqlToken &last = tokens.at(end - 1);
    // From the start of the first token to the end of the last: tokens at 10 and at 40 with length
    // 5 give 35 characters. Error messages quote this text and count positions from its start.
    m_source = text.mid(first.position, last.position + last.length - first.position);
    // TOP n may stand after SELECT, after the select list, after FROM or last; it limits the
    // whole statement, so it is taken out here and written as LIMIT at the end.
    int depth = 0;
    // Copies the tokens and leaves out TOP with its number. Depth counts open parentheses, so a
    // TOP inside a subquery stays where it is.
    for (int i = begin; i < end; ++i) {
        const SqlToken &token = tokens.at(i);
        if (token.isSymbol("("))
            ++depth;
        else if (token.isSymbol(")"))
            --depth;
        // TOP counts as the limit only when a whole number follows; otherwise it stays in the list
        // as an ordinary word and can still name a column. Should several be given, the last one
        // counts.
        if (depth == 0 && token.isWord("TOP") && i + 1 < end && tokens.at(i + 1).kind == SqlToken::Number
            && !tokens.at(i + 1).text.contains(QLatin1Char('.'))) {
            m_limit = tokens.at(i + 1).text.toInt();
            // Steps over the number as well, so that neither token is copied.
            ++i;
            continue;
        }
        m_tokens.append(token);
    }
    // A closing token behind the real ones gives peek() something to return at the end, so
    // lookahead needs no range check in the callers. Its position is the end of the text.
    SqlToken endToken;
    endToken.position = int(text.size());
    m_tokens.append(endToken);
    // Index of the closing token and thus the count of real ones: five tokens make a list of six
    // and m_end 5.
    m_end = int(m_tokens.size()) - 1;
    m_result.source = m_source;
}

// The limit is m_end, not the length of the list. While a clause is being parsed, m_end is the
// clause's end, so the tokens behind it look like the end of the statement. The result refers into
// m_tokens, which lets callers go on using a token after the cursor has moved.
const SqlToken &SqlStatementParser::peek(int ahead) const
{
    const int i = m_pos + ahead;
    return i < m_end ? m_tokens.at(i) : m_tokens.last();
}

// At the end it returns the closing token and does not move, so m_pos cannot run past m_end here.
// Callers that need a name or a table check the kind of what they get.
const SqlToken &SqlStatementParser::take()
{
    const SqlToken &token = peek();
    if (m_pos < m_end)
        ++m_pos;
    return token;
}

// Moves on only when the word matches, so an optional word is handled by calling this and ignoring
// the result.
bool SqlStatementParser::acceptWord(const char *word)
{
    if (!peek().isWord(word))
        return false;
    ++m_pos;
    return true;
}

bool SqlStatementParser::acceptSymbol(const char *symbol)
{
    if (!peek().isSymbol(symbol))
        return false;
    ++m_pos;
    return true;
}

void SqlStatementParser::expectWord(const char *word)
{
    if (!acceptWord(word))
        fail(QStringLiteral("%1 expected %2").arg(QLatin1String(word), near()));
}

void SqlStatementParser::expectSymbol(const char *symbol)
{
    if (!acceptSymbol(symbol))
        fail(QStringLiteral("\"%1\" expected %2").arg(QLatin1String(symbol), near()));
}

// Checks the end of the current range, not just of the statement. After a clause it catches what
// the expression left over, as the b in "WHERE a = 1 b".
void SqlStatementParser::expectEnd()
{
    if (!atEnd())
        fail(QStringLiteral("Unexpected %1").arg(near()));
}

// Gives the place of the cursor for a message, counted from 1 at the start of the statement: a
// token at 25 in a statement that starts at 20 is at position 6.
QString SqlStatementParser::near() const
{
    if (atEnd())
        return QStringLiteral("at the end");
    const SqlToken &token = peek();
    const int offset = token.position - m_tokens.first().position;
    return QLatin1String("near \"") + excerpt(QStringView(m_source).mid(offset, token.length))
        + QLatin1String("\" (position ") + QString::number(offset + 1) + QLatin1Char(')');
}

// Ends the translation by throwing. It does not return, which is why methods with a result may end
// in a call to it. The offset passed to excerpt() is that of the cursor, so call it before moving
// on.
void SqlStatementParser::fail(const QString &what) const
{
    const int offset = peek().position - m_tokens.first().position;
    throw SqlError(what + QLatin1String(" in statement: ") + excerpt(m_source, offset));
}

// Expects the index of an opening parenthesis and returns that of its partner. For "( a ( b ) c )"
// the depth goes 1, 2, 1, 0 and the last token is the answer. The search stops at m_end, so it
// cannot find a partner outside the current range.
int SqlStatementParser::matchingParen(int open) const
{
    int depth = 0;
    for (int i = open; i < m_end; ++i) {
        if (m_tokens.at(i).isSymbol("("))
            ++depth;
        else if (m_tokens.at(i).isSymbol(")") && --depth == 0)
            return i;
    }
    fail(QStringLiteral("Unbalanced parentheses"));
}

// Makes the final SQL of one step by resolving the marks: a parameter becomes a question mark and
// a text becomes a quoted constant.
void SqlStatementParser::addStep(const QString &sql, bool resultOnly)
{
    // renderPart() has replaced the marks of its own SELECT by now. One that is left was written
    // elsewhere, for instance in an UPDATE or directly in ORDER BY.
    if (sql.contains(runningSumStart))
        fail(QStringLiteral("RUNSUM is only allowed in the select list"));
    BackendStatement step;
    step.resultOnly = resultOnly;
    step.sql.reserve(sql.size());
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c != parameterMark && c != literalMark) {
            step.sql.append(c);
            continue;
        }
        // The digits lie between the two marks: with the first at 10 and the end at 13, the two
        // characters at 11 and 12 are the index.
        const qsizetype close = sql.indexOf(markEnd, i);
        const int index = QStringView(sql).mid(i + 1, close - i - 1).toInt();
        if (c == parameterMark) {
            // Names are listed in the order of their question marks. A parameter used twice shares
            // one index but is listed twice here, so that names and marks stay in step.
            step.parameters << m_parameterNames.at(index);
            step.sql.append(QLatin1Char('?'));
        } else {
            step.sql.append(textSql(m_literals.at(index)));
        }
        // Puts i on the end mark; the loop's own step then passes it.
        i = close;
    }
    m_result.steps.append(step);
}

// A name keeps its index when it is used again, so two equal expressions with the same parameter
// have equal SQL, which groupPositions() depends on. Names are compared with regard to case.
QString SqlStatementParser::parameterSql(const QString &name)
{
    qsizetype index = m_parameterNames.indexOf(name);
    if (index < 0) {
        index = m_parameterNames.size();
        m_parameterNames << name;
    }
    return marker(parameterMark, index);
}

QString SqlStatementParser::literalSql(const QString &text)
{
    // One index per distinct text, so that equal expressions stay equal (GROUP BY matching).
    auto it = m_literalIndex.constFind(text);
    if (it == m_literalIndex.constEnd()) {
        // The index is the list's length before the text is appended, so the first text gets 0.
        // Appending first would make each index one too high.
        it = m_literalIndex.insert(text, int(m_literals.size()));
        m_literals << text;
    }
    return marker(literalMark, *it);
}

// Counts one level for as long as it lives. parseNot(), parseUnary() and parsePrimary() hold one
// each, since these are the places through which expressions call themselves.
SqlStatementParser::NestingGuard::NestingGuard(SqlStatementParser &parser)
    : m_parser(parser)
{
    // Level 200 is still accepted and level 201 fails.
    if (++m_parser.m_nesting > maximumNesting) {
        // The destructor does not run for an object whose constructor throws, so the level is
        // given back by hand.
        --m_parser.m_nesting;
        m_parser.fail(QStringLiteral("Expression nested deeper than %1 levels %2").arg(QString::number(maximumNesting), m_parser.near()));
    }
}

SqlStatementParser::NestingGuard::~NestingGuard()
{
    // Runs on an error further down too, so the count stays balanced.
    --m_parser.m_nesting;
}

// ---- Statements -----------------------------------------------------------------------------

TranslatedStatement SqlStatementParser::translate()
{
    // The first word alone decides, and the chosen method reads it again itself. Each method adds
    // its steps to m_result, which is returned at the end.
    const SqlToken &first = peek();
    if (first.isWord("SELECT"))
        parseSelectStatement();
    else if (first.isWord("INSERT"))
        parseInsert();
    else if (first.isWord("UPDATE"))
        parseUpdate();
    else if (first.isWord("DELETE"))
        parseDelete();
    else if (first.isWord("CREATE"))
        parseCreate();
    else if (first.isWord("DROP"))
        parseDrop();
    else if (first.isWord("ALTER"))
        parseAlter();
    else if (first.isWord("EMPTY"))
        parseEmpty();
    else
        fail(QStringLiteral("Unknown statement"));
    // INSERT is let through because renderSelect() writes the limit into the SELECT that feeds it.
    // The check can come after parsing since first still refers to the opening token.
    if (m_limit >= 0 && !first.isWord("SELECT") && !first.isWord("INSERT"))
        fail(QStringLiteral("TOP is only allowed in a SELECT"));
    return m_result;
}

// Handles a plain query, which becomes one step, and SELECT ... INTO, which becomes several: drop
// the old table, create the new one, fill it and read it back.
void SqlStatementParser::parseSelectStatement()
{
    // Filled by renderSelect() if the statement has an INTO clause; an empty name afterwards means
    // a plain query.
    TableRef into;
    const SelectResult select = renderSelect(m_pos, m_end, nullptr, true, &into);
    // The query was read by token ranges and not by moving the cursor along, so the cursor is put
    // at the end here.
    m_pos = m_end;
    // Result columns are reported only if the list is complete. A star over a table missing from
    // the schema would leave a gap in it.
    if (select.columnsKnown) {
        for (const OutputColumn &column : select.columns)
            m_result.columns << SqlResultColumn{column.name, column.type, column.size};
    }
    if (into.name.isEmpty()) {
        addStep(select.sql);
        m_result.returnsRows = true;
        return;
    }
    // SELECT ... INTO replaces the table with the result, then hands its rows to an Open.
    addStep(QStringLiteral("DROP TABLE IF EXISTS %1").arg(into.sql));
    const bool sqlite = m_dialect.backend() == Backend::SQLite;
    // PostgreSQL cannot prepare CREATE TABLE ... AS, so a SELECT with parameters fills a
    // table declared first; on SQLite the declared types keep dates, flags and sizes known to
    // the engine, where CREATE TABLE ... AS would leave only its storage classes.
    if (select.columnsKnown && (sqlite || select.sql.contains(parameterMark))) {
        QStringList definitions;
        for (const OutputColumn &column : select.columns) {
            // The new table receives copies of numbers already given, so an auto-increment column
            // becomes a plain integer.
            const FieldType type = column.type == FieldType::AutoInc ? FieldType::Integer : column.type;
            // Stays empty on SQLite for an unknown type, as SQLite allows a column without one.
            // PostgreSQL does not, so such a column becomes TEXT there.
            QString declared;
            if (type != FieldType::Unknown)
                declared = QLatin1Char(' ') + m_dialect.columnType(type, column.size, 4);
            else if (!sqlite)
                declared = QStringLiteral(" TEXT");
            definitions << quoted(column.name) + declared;
        }
        // On PostgreSQL a memory table is created under its bare name, while the steps that use it
        // afterwards name it through into.sql.
        const QString target = into.memory && !sqlite ? quoted(into.name) : into.sql;
        addStep(QStringLiteral("%1 %2 (%3)").arg(m_dialect.createTable(into.memory), target, definitions.join(QLatin1String(", "))));
        // The parameters end up in this INSERT, which can be prepared, and not in the CREATE TABLE
        // before it.
        addStep(QStringLiteral("INSERT INTO %1 %2").arg(into.sql, select.sql));
    } else {
        // Reached when the columns are not fully known, or on PostgreSQL when the query has no
        // parameters. The server then takes names and types from the query itself.
        const QString target = into.memory && m_dialect.backend() == Backend::PostgreSQL ? quoted(into.name) : into.sql;
        addStep(QStringLiteral("%1 %2 AS %3").arg(m_dialect.createTable(into.memory), target, select.sql));
    }
    // Reads back what the steps before it wrote, so it has to be the last one. It is marked as
    // needed for the result only.
    addStep(QStringLiteral("SELECT * FROM %1").arg(into.sql), true);
    m_result.returnsRows = true;
    m_result.changesSchema = true;

    SqlTable table;
    table.name = into.name;
    table.memory = into.memory;
    table.schema = into.memory ? m_dialect.memorySchema() : m_schema.defaultSchema();
    for (const OutputColumn &column : select.columns) {
        SqlColumn c;
        c.name = column.name;
        // Typed as declared above. If it stayed AutoInc, a later INSERT into this table would drop
        // the values given for the column.
        c.type = column.type == FieldType::AutoInc ? FieldType::Integer : column.type;
        c.size = column.size;
        table.columns << c;
    }
    // No step has run yet, but statements translated afterwards with the same schema view can
    // already resolve the table and its columns.
    m_schema.put(table);
}

void SqlStatementParser::parseInsert()
{
    expectWord("INSERT");
    acceptWord("INTO");
    const TableRef table = parseTableRef();
    const bool noAutoInc = acceptWord("NOAUTOINC");
    QStringList columns;
    // A parenthesis before SELECT opens a query, not a list of columns.
    if (peek().isSymbol("(") && !peek(1).isWord("SELECT")) {
        take();
        do {
            // Known columns are written in the schema's spelling. The search for the
            // auto-increment column below compares text and would miss one spelled in another
            // case.
            columns << columnName(table, parseName());
        } while (acceptSymbol(","));
        expectSymbol(")");
    }
    acceptWord("NOAUTOINC");
    // Points into the table held by the local table reference, so it is good for the rest of this
    // method. It stays null for a table the schema does not know.
    const SqlColumn *autoInc = nullptr;
    if (table.table) {
        for (const SqlColumn &c : table.table->columns) {
            if (c.type == FieldType::AutoInc)
                autoInc = &c;
        }
    }
    if (peek().isWord("SELECT") || (peek().isSymbol("(") && peek(1).isWord("SELECT"))) {
        // No outer scope is passed, which marks this as the statement's own query, so a TOP limit
        // is written into it.
        const SelectResult select = renderSelect(m_pos, m_end, nullptr);
        m_pos = m_end;
        const QString list = columns.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(columns.join(QLatin1String(", ")));
        addStep(QStringLiteral("INSERT INTO %1%2 %3").arg(table.sql, list, select.sql));
    } else {
        expectWord("VALUES");
        // Without a list the names are taken from the schema, so that one of them can be left out
        // together with its values. For an unknown table the list stays empty and the values go
        // out as given.
        if (columns.isEmpty() && table.table) {
            for (const SqlColumn &c : table.table->columns)
                columns << quoted(c.name);
        }
        // Without NOAUTOINC the engine numbers auto-increment columns itself, whatever the
        // statement gives.
        const int skipped = !noAutoInc && autoInc ? int(columns.indexOf(quoted(autoInc->name))) : -1;
        QStringList rows;
        do {
            expectSymbol("(");
            QStringList values;
            // Counts within one row and starts again for the next, since the same place is left
            // out of each.
            int index = 0;
            do {
                // A value that is left out is parsed all the same, to move the cursor past it. Its
                // mark is not written, so a parameter in it does not appear among the step's
                // parameters.
                const SqlExpr value = parseExpr();
                if (index++ != skipped)
                    values << value.sql;
            } while (acceptSymbol(","));
            expectSymbol(")");
            rows << QLatin1Char('(') + values.join(QLatin1String(", ")) + QLatin1Char(')');
        } while (acceptSymbol(","));
        expectEnd();
        // The name goes the way of its values, or the list would be one longer than each row.
        if (skipped >= 0)
            columns.removeAt(skipped);
        const QString list = columns.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(columns.join(QLatin1String(", ")));
        addStep(QStringLiteral("INSERT INTO %1%2 VALUES %3").arg(table.sql, list, rows.join(QLatin1String(", "))));
    }
    if (noAutoInc && autoInc && m_dialect.backend() == Backend::PostgreSQL) {
        // Values written into an identity column leave its sequence behind; move it past them.
        addStep(QStringLiteral("SELECT setval(pg_get_serial_sequence(%1, %2), COALESCE((SELECT MAX(%3) FROM %4), 0) + 1, false)")
                    .arg(textSql(table.sql), textSql(autoInc->name), quoted(autoInc->name), table.sql));
    }
}

// Parses the assignments and the condition in a scope that holds the one table, so that names find
// their columns and types. A subquery in either sees this scope as its outer one.
void SqlStatementParser::parseUpdate()
{
    expectWord("UPDATE");
    const TableRef table = parseTableRef();
    // Subqueries append further scopes while this reference is in use, so m_scopes has to be a
    // container that leaves its elements in place when it grows.
    Scope &scope = m_scopes.emplace_back();
    ScopeItem item;
    item.ref = table;
    // A word that is neither SET nor NOAUTOINC can only be an alias here.
    if (peek().kind == SqlToken::Word && !peek().isWord("SET") && !peek().isWord("NOAUTOINC"))
        item.alias = take().text;
    scope.items << item;
    m_scope = &scope;
    const bool noAutoInc = acceptWord("NOAUTOINC");
    expectWord("SET");
    QStringList assignments;
    do {
        // The target is written without the alias, as PostgreSQL does not accept a qualified name
        // on the left side in SET.
        const QString column = columnName(table, parseName());
        // The equals sign is consumed here and not by parsePredicate(), so "A = NULL" assigns NULL
        // and is not turned into IS NULL.
        expectSymbol("=");
        assignments << column + QLatin1String(" = ") + parseExpr().sql;
    } while (acceptSymbol(","));
    QString where;
    if (acceptWord("WHERE"))
        where = QLatin1String(" WHERE ") + parseExpr().sql;
    expectEnd();
    const QString alias = item.alias.isEmpty() ? QString() : QLatin1String(" AS ") + quoted(item.alias);
    addStep(QStringLiteral("UPDATE %1%2 SET %3%4").arg(table.sql, alias, assignments.join(QLatin1String(", ")), where));
    if (noAutoInc && table.table && m_dialect.backend() == Backend::PostgreSQL) {
        for (const SqlColumn &c : table.table->columns) {
            // Values written into the column may lie beyond its sequence, so the sequence is moved
            // past the highest one, as after an INSERT with NOAUTOINC.
            if (c.type == FieldType::AutoInc)
                addStep(QStringLiteral("SELECT setval(pg_get_serial_sequence(%1, %2), COALESCE((SELECT MAX(%3) FROM %4), 0) + 1, false)")
                            .arg(textSql(table.sql), textSql(c.name), quoted(c.name), table.sql));
        }
    }
}

// Works like parseUpdate() without the assignments: one table in a scope of its own, an optional
// alias and an optional condition. Without WHERE, the step deletes all rows.
void SqlStatementParser::parseDelete()
{
    expectWord("DELETE");
    expectWord("FROM");
    const TableRef table = parseTableRef();
    Scope &scope = m_scopes.emplace_back();
    ScopeItem item;
    item.ref = table;
    // The alias has to be read before WHERE is looked for; WHERE itself must not be taken as one.
    if (peek().kind == SqlToken::Word && !peek().isWord("WHERE"))
        item.alias = take().text;
    scope.items << item;
    m_scope = &scope;
    QString where;
    if (acceptWord("WHERE"))
        where = QLatin1String(" WHERE ") + parseExpr().sql;
    expectEnd();
    const QString alias = item.alias.isEmpty() ? QString() : QLatin1String(" AS ") + quoted(item.alias);
    addStep(QStringLiteral("DELETE FROM %1%2%3").arg(table.sql, alias, where));
}

// EMPTY TABLE becomes a DELETE without a condition, which both back ends understand, whereas
// SQLite has no TRUNCATE.
void SqlStatementParser::parseEmpty()
{
    expectWord("EMPTY");
    expectWord("TABLE");
    const TableRef table = parseTableRef();
    expectEnd();
    addStep(QStringLiteral("DELETE FROM %1").arg(table.sql));
}

// ---- SELECT ---------------------------------------------------------------------------------

void SqlStatementParser::failAt(int token, const QString &what) const
{
    // Works like fail() but for a given token, since splitSelect() scans ahead without moving the
    // cursor.
    const int offset = m_tokens.at(token).position - m_tokens.first().position;
    throw SqlError(QStringLiteral("%1 at position %2 in statement: %3").arg(what).arg(offset + 1).arg(excerpt(m_source, offset)));
}

// Finds the clauses of a query in one pass without parsing them, giving one entry per SELECT of a
// UNION. A range holds the first token of a clause and the one behind its last; a negative start
// means that the clause is absent. This lets renderPart() read FROM before the select list,
// although it stands behind it.
QList<SqlStatementParser::SelectPart> SqlStatementParser::splitSelect(int begin, int end) const
{
    // The clauses of one SELECT after its list, in the only order they may come, each at most once.
    struct SelectClause
    {
        const char *word;
        const char *name; // as a message names it
        // GROUP and ORDER open a clause only when BY follows; without it they are passed over as
        // ordinary words.
        bool byFollows;
        // A pointer to the member lets a single loop fill whichever range the word belongs to.
        int (SelectPart::*range)[2];
    };
    static const SelectClause SelectClauses[] = {
        {"INTO", "INTO", false, &SelectPart::into},      {"FROM", "FROM", false, &SelectPart::from},
        {"WHERE", "WHERE", false, &SelectPart::where},   {"GROUP", "GROUP BY", true, &SelectPart::group},
        {"HAVING", "HAVING", false, &SelectPart::having}, {"ORDER", "ORDER BY", true, &SelectPart::order},
    };
    QList<SelectPart> parts;
    // The range being filled, or null before the first SELECT and between a UNION and the SELECT
    // after it. It points into an element of parts.
    int *open = nullptr;
    auto close = [&](int at) {
        if (open)
            open[1] = at;
    };
    int depth = 0;
    int clausesSeen = 0; // of the current part: SelectClauses before this index are behind
    bool afterUnion = false;
    for (int i = begin; i < end; ++i) {
        const SqlToken &token = m_tokens.at(i);
        if (token.isSymbol("(")) {
            ++depth;
            continue;
        }
        if (token.isSymbol(")")) {
            --depth;
            continue;
        }
        // Words inside parentheses belong to a subquery or a function: the FROM in EXTRACT(YEAR
        // FROM d) stands at depth 1 and does not open a clause.
        if (depth != 0 || token.kind != SqlToken::Word)
            continue;
        if (token.isWord("SELECT")) {
            // A second SELECT only after a UNION: never silently taken as one.
            if (!parts.isEmpty() && !afterUnion)
                failAt(i, QStringLiteral("SELECT without UNION"));
            // Has to come before the append below, which may move the parts in memory and leave
            // open pointing at the old place.
            close(i);
            // In "UNION ALL SELECT" the ALL passes through the loop without effect and is found
            // here by looking back one token.
            const bool unionAll = !parts.isEmpty() && i > begin && m_tokens.at(i - 1).isWord("ALL");
            parts.append(SelectPart());
            SelectPart &part = parts.last();
            part.unionAll = unionAll;
            int start = i + 1;
            if (start < end && m_tokens.at(start).isWord("DISTINCT")) {
                part.distinct = true;
                ++start;
            } else if (start < end && m_tokens.at(start).isWord("ALL")) {
                ++start;
            }
            part.list[0] = start;
            open = part.list;
            clausesSeen = 0;
            afterUnion = false;
            // The loop adds one, so the next token looked at is the first of the list: with SELECT
            // at 4 and DISTINCT at 5, start is 6 and i becomes 5.
            i = start - 1;
            continue;
        }
        if (parts.isEmpty())
            continue;
        if (token.isWord("UNION")) {
            if (afterUnion)
                failAt(i, QStringLiteral("UNION repeated"));
            close(i);
            // With nothing open, the next close() leaves the range that just ended alone, and the
            // ALL of a UNION ALL falls into no range.
            open = nullptr;
            afterUnion = true;
            continue;
        }
        const bool followedByBy = i + 1 < end && m_tokens.at(i + 1).isWord("BY");
        for (int c = 0; c < int(std::size(SelectClauses)); ++c) {
            const SelectClause &clause = SelectClauses[c];
            if (!token.isWord(clause.word) || (clause.byFollows && !followedByBy))
                continue;
            const QString name = QLatin1String(clause.name);
            if (afterUnion)
                failAt(i, name + QStringLiteral(" out of place after UNION"));
            SelectPart &part = parts.last();
            // Tested before the order, since a repeated clause is also out of order and "repeated"
            // is the clearer message.
            if ((part.*clause.range)[0] >= 0)
                failAt(i, name + QStringLiteral(" repeated"));
            // A WHERE after GROUP BY has index 2 while clausesSeen is already 4, so it is refused.
            // Clauses may be left out, but not swapped.
            if (c < clausesSeen)
                failAt(i, name + QStringLiteral(" out of place"));
            close(i);
            open = part.*clause.range;
            // The range begins behind the clause word, or behind BY: a GROUP at 8 gives 10.
            open[0] = i + (clause.byFollows ? 2 : 1);
            clausesSeen = c + 1;
            if (clause.byFollows)
                ++i;
            break;
        }
    }
    // The last clause runs to the end of the query, with no word behind it to close it.
    close(end);
    if (parts.isEmpty())
        fail(QStringLiteral("SELECT expected"));
    if (afterUnion)
        fail(QStringLiteral("SELECT expected after UNION"));
    return parts;
}

// Writes a whole query: each SELECT by renderPart(), joined by UNION, then the ORDER BY of the
// last one and the limit. A null outer scope means the statement's own query and not a subquery.
// The columns of the result are those of the first SELECT, as a UNION takes its names from there.
SqlStatementParser::SelectResult SqlStatementParser::renderSelect(int begin, int end, const Scope *outer,
                                                                  bool dedupeNames, TableRef *into)
{
    const QList<SelectPart> parts = splitSelect(begin, end);
    SelectResult result;
    const Scope *lastScope = nullptr;
    QStringList texts;
    for (int i = 0; i < parts.size(); ++i) {
        const SelectPart &part = parts.at(i);
        if (part.into[0] >= 0) {
            if (i != 0 || !into)
                fail(QStringLiteral("INTO is only allowed in the first SELECT of a statement"));
            // The INTO range is read by setting cursor and limit to it for a moment. Both are put
            // back by hand; after an error that no longer matters, as the translation ends.
            const int saved = m_pos, savedEnd = m_end;
            m_pos = part.into[0];
            m_end = part.into[1];
            *into = parseTableRef();
            expectEnd();
            m_pos = saved;
            m_end = savedEnd;
        }
        if (part.order[0] >= 0 && i != parts.size() - 1)
            fail(QStringLiteral("ORDER BY is only allowed after the last SELECT of a UNION"));
        Scope &scope = m_scopes.emplace_back();
        QList<SelectItem> items;
        // Here into is the pointer, not the clause. parseSelectStatement() passes one even for a
        // plain query, so the first SELECT at the top gets unique names with or without INTO,
        // while subqueries and later parts of a UNION keep theirs.
        SelectResult rendered = renderPart(part, outer, scope, dedupeNames && into && i == 0, items);
        if (i == 0) {
            result.columns = rendered.columns;
            result.columnsKnown = rendered.columnsKnown;
        } else {
            texts << (part.unionAll ? QStringLiteral("UNION ALL") : QStringLiteral("UNION"));
        }
        texts << rendered.sql;
        lastScope = &scope;
    }
    const SelectPart &last = parts.last();
    if (last.order[0] >= 0) {
        const Scope *saved = m_scope;
        // renderPart() has already put back the outer scope, so the last SELECT's scope is set
        // again for the names in ORDER BY.
        m_scope = lastScope;
        QList<OutputColumn> columns = result.columns;
        // Without its SQL a column is written by its number in renderOrderBy().
        if (parts.size() > 1) { // a UNION orders by position only
            for (OutputColumn &column : columns)
                column.sql.clear();
        }
        texts << QLatin1String("ORDER BY ") + renderOrderBy(last.order[0], last.order[1], columns);
        m_scope = saved;
    }
    // The limit belongs to the statement as a whole. Subqueries come with an outer scope and so do
    // not repeat it.
    if (m_limit >= 0 && !outer)
        texts << QStringLiteral("LIMIT %1").arg(m_limit);
    result.sql = texts.join(QLatin1Char(' '));
    return result;
}

// A grouped select-list expression that holds a parameter is written as the column's position:
// each mark is a parameter of its own, which the server would not match with the select list's.
// positioned receives the columns so named.
QStringList SqlStatementParser::groupPositions(const QStringList &groups, const QList<SelectItem> &items,
                                               QSet<int> &positioned)
{
    // Starts as a copy, so the caller keeps the full expressions for comparing. With "SELECT City,
    // Price * :f" grouped by both, the written list becomes "City", 2.
    QStringList written = groups;
    for (QString &group : written) {
        if (!group.contains(parameterMark))
            continue;
        // Stops at the first star, since a star stands for several columns and the places after it
        // cannot be counted here.
        for (int i = 0; i < items.size() && !items[i].star; ++i) {
            if (items[i].expr.sql == group) {
                group = QString::number(i + 1);
                positioned.insert(i);
                break;
            }
        }
    }
    return written;
}

// Writes one SELECT of a query. FROM is read first so that the scope knows its tables, the select
// list next, as its names may appear in GROUP BY and HAVING, and the clauses last. Cursor, limit,
// scope and aliases are put back at the end, so parts and subqueries can be nested.
SqlStatementParser::SelectResult SqlStatementParser::renderPart(const SelectPart &part, const Scope *outer,
                                                                Scope &scope, bool dedupeNames,
                                                                QList<SelectItem> &items)
{
    // Links to the enclosing query, whose tables the lookups try after this one's own.
    scope.outer = outer;
    const Scope *saved = m_scope;
    const QHash<QString, SqlExpr> *savedAliases = m_aliases;
    m_scope = &scope;
    const int savedPos = m_pos, savedEnd = m_end;

    QString from;
    if (part.from[0] >= 0)
        from = renderFrom(part.from[0], part.from[1], scope);
    items = renderSelectList(part.list[0], part.list[1], scope, dedupeNames);

    // Maps select-list names to their expressions; of two equal names the first counts. Plain
    // columns are in it under their own name, so GROUP BY City yields the same SQL text as the
    // select list's City, even if that one was written with its table. The test for grouped items
    // below needs this.
    QHash<QString, SqlExpr> aliases;
    for (const SelectItem &item : std::as_const(items)) {
        if (!item.star && !item.alias.isEmpty() && !aliases.contains(item.alias.toUpper()))
            aliases.insert(item.alias.toUpper(), item.expr);
    }
    // Reads one clause as a list of expressions separated by commas and checks that its range is
    // used up.
    auto clause = [&](const int range[2], bool withAliases) {
        m_pos = range[0];
        m_end = range[1];
        // Names from the select list are known in GROUP BY and HAVING but not in WHERE, which SQL
        // evaluates before the select list.
        m_aliases = withAliases ? &aliases : nullptr;
        QStringList list;
        do {
            list << parseExpr().sql;
        } while (acceptSymbol(","));
        expectEnd();
        m_aliases = nullptr;
        return list;
    };
    QString where, having;
    QStringList groups;
    if (part.where[0] >= 0)
        where = clause(part.where, false).join(QLatin1String(", "));
    if (part.group[0] >= 0)
        groups = clause(part.group, true);
    // The running sum is ordered by the groups, so it cannot be one of them.
    for (const QString &group : std::as_const(groups)) {
        if (group.contains(runningSumStart))
            fail(QStringLiteral("A running sum cannot be grouped"));
    }
    if (part.having[0] >= 0)
        having = clause(part.having, true).join(QLatin1String(", "));

    QSet<int> positioned;
    const QStringList groupsWritten = groupPositions(groups, items, positioned);
    // A running sum is a window function and does not make one row out of many, so RUNSUM alone
    // leaves the columns beside it as they are.
    bool anyAggregate = false;
    for (const SelectItem &item : std::as_const(items))
        anyAggregate = anyAggregate || (item.expr.aggregate && !item.expr.runningSum);

    SelectResult result;
    QStringList list;
    for (int i = 0; i < items.size(); ++i) {
        SelectItem &item = items[i];
        if (item.star) {
            list << item.expr.sql;
            bool known = true;
            // For a star, item.alias holds the qualifier, empty for a bare one. The star itself is
            // written unchanged; this only works out which columns it brings.
            result.columns << starColumns(scope, item.alias, &known);
            result.columnsKnown = result.columnsKnown && known;
            continue;
        }
        QString sql = item.expr.sql;
        // A copy of a grouped expression with a parameter is not the grouped one on the server.
        const bool grouped = groups.contains(sql) && (!sql.contains(parameterMark) || positioned.contains(i));
        // PostgreSQL-style rules want a column beside an aggregate to be grouped. In "SELECT City,
        // Name, COUNT(*) ... GROUP BY City" City passes, and Name is wrapped by the dialect to
        // pick one value of the group. Constants have no columns and stay as they are.
        if (m_dialect.needsGroupedColumns() && (anyAggregate || !groups.isEmpty()) && !item.expr.aggregate
            && !item.expr.columns.isEmpty() && !grouped) {
            // An expression whose columns are all grouped is fine too, such as Price + 1 under
            // GROUP BY Price.
            bool covered = true;
            for (const QString &column : item.expr.columns)
                covered = covered && groups.contains(column);
            if (!covered)
                sql = m_dialect.anyValue(sql);
        }
        QString name = item.alias;
        // An item without a name is called after its place: the third becomes Column3.
        if (name.isEmpty())
            name = QStringLiteral("Column%1").arg(i + 1);
        // Kept without the AS part, because renderOrderBy() may write the expression again.
        const QString expression = sql;
        // A plain column that keeps its own name needs no AS. One that was wrapped, renamed or
        // numbered, such as City_2, does, or the server would report another name.
        if (sql != item.expr.sql || name != item.ownName)
            sql += QLatin1String(" AS ") + quoted(name);
        list << sql;
        result.columns << OutputColumn{name, item.expr.type, item.expr.size, expression};
    }

    QString sql = QLatin1String("SELECT ");
    if (part.distinct)
        sql += QLatin1String("DISTINCT ");
    sql += list.join(QLatin1String(", "));
    if (!from.isEmpty())
        sql += QLatin1String(" FROM ") + from;
    if (!where.isEmpty())
        sql += QLatin1String(" WHERE ") + where;
    if (!groups.isEmpty())
        sql += QLatin1String(" GROUP BY ") + groupsWritten.join(QLatin1String(", "));
    if (!having.isEmpty())
        sql += QLatin1String(" HAVING ") + having;
    // The full groups are passed here and not the written ones: in a window's ORDER BY a bare
    // number is a constant and not a column's place.
    result.sql = sql.contains(runningSumStart) ? writeRunningSums(sql, groups) : sql;

    // Puts back what the caller was reading. The aliases must not stay set, as they point to a
    // local map.
    m_pos = savedPos;
    m_end = savedEnd;
    m_scope = saved;
    m_aliases = savedAliases;
    return result;
}

// Lists what a star stands for, in the order of the tables in FROM. An empty qualifier takes in
// each table. For a table the schema does not know, known is set to false and the list stays
// incomplete.
QList<SqlStatementParser::OutputColumn> SqlStatementParser::starColumns(const Scope &scope, const QString &qualifier,
                                                                        bool *known) const
{
    QList<OutputColumn> columns;
    for (const ScopeItem &item : scope.items) {
        if (!qualifier.isEmpty() && item.qualifier().compare(qualifier, Qt::CaseInsensitive) != 0)
            continue;
        if (!item.ref.table) {
            *known = false;
            continue;
        }
        for (const SqlColumn &c : item.ref.table->columns)
            columns << OutputColumn{c.name, c.type, c.size, QString()};
    }
    return columns;
}

QString SqlStatementParser::ScopeItem::qualifier() const
{
    // An alias hides the table's name, as SQL demands: after "FROM Orders o" the columns have to
    // be written with o.
    return alias.isEmpty() ? ref.name : alias;
}

// Works in two passes. The first collects tables, aliases and joins and only notes where each ON
// condition stands; the second writes the SQL and parses the conditions. By then the scope holds
// all tables of the clause, so a condition can resolve names from each of them.
QString SqlStatementParser::renderFrom(int begin, int end, Scope &scope)
{
    m_pos = begin;
    m_end = end;
    // The link between a table and the one before it: a comma or words such as LEFT JOIN, and the
    // token range of the condition, with -1 for none.
    struct Join
    {
        QString keyword;
        int on[2] = {-1, -1};
    };
    QList<Join> joins;
    for (;;) {
        ScopeItem item;
        item.ref = parseTableRef();
        acceptWord("AS");
        // The alias may be a bare word or stand in quotes of either kind. Clause words are
        // excluded, as they start the next join or condition.
        if ((peek().kind == SqlToken::Word && !isClauseWord(peek())) || peek().kind == SqlToken::DoubleQuoted
            || peek().kind == SqlToken::SingleQuoted)
            item.alias = take().text;
        scope.items << item;
        if (acceptWord("ON")) {
            // A condition needs a JOIN right before its table: it is refused after the first
            // table, after a comma, and when that join already has one.
            if (joins.isEmpty() || joins.last().keyword == QLatin1String(",") || joins.last().on[0] >= 0)
                fail(QStringLiteral("ON without JOIN"));
            Join &join = joins.last();
            join.on[0] = m_pos;
            int depth = 0;
            // Finds the end of the condition, which is a comma or a join word outside parentheses.
            // The comma in COALESCE(a, b) stands at depth 1 and does not end it.
            while (!atEnd()) {
                const SqlToken &token = peek();
                if (token.isSymbol("("))
                    ++depth;
                else if (token.isSymbol(")"))
                    --depth;
                else if (depth == 0 && (token.isSymbol(",") || token.isWord("JOIN") || token.isWord("LEFT")
                                        || token.isWord("RIGHT") || token.isWord("INNER") || token.isWord("FULL")
                                        || token.isWord("CROSS")))
                    break;
                take();
            }
            join.on[1] = m_pos;
        }
        if (atEnd())
            break;
        Join join;
        if (acceptSymbol(",")) {
            join.keyword = QStringLiteral(",");
        } else {
            // Gathers the words in front of JOIN, so "left outer join" becomes LEFT OUTER JOIN.
            // Anything else before JOIN is an error and names the word.
            QStringList words;
            while (!atEnd() && !peek().isWord("JOIN")) {
                const SqlToken &token = take();
                if (!(token.isWord("LEFT") || token.isWord("RIGHT") || token.isWord("INNER") || token.isWord("FULL")
                      || token.isWord("CROSS") || token.isWord("OUTER")))
                    fail(QStringLiteral("Unexpected \"%1\" in FROM").arg(token.text));
                words << token.text.toUpper();
            }
            expectWord("JOIN");
            words << QStringLiteral("JOIN");
            join.keyword = words.join(QLatin1Char(' '));
        }
        joins << join;
    }
    // Three tables have two joins between them, and the second pass relies on this when it takes
    // join i - 1 for table i.
    if (joins.size() != scope.items.size() - 1)
        fail(QStringLiteral("ON without JOIN"));

    QString sql;
    for (int i = 0; i < scope.items.size(); ++i) {
        const ScopeItem &item = scope.items.at(i);
        if (i > 0) {
            const Join &join = joins.at(i - 1);
            sql += join.keyword == QLatin1String(",") ? QStringLiteral(", ") : QLatin1Char(' ') + join.keyword + QLatin1Char(' ');
        }
        sql += item.ref.sql;
        if (!item.alias.isEmpty())
            sql += QLatin1Char(' ') + quoted(item.alias);
        if (i > 0 && joins.at(i - 1).on[0] >= 0) {
            // Cursor and limit are set to the noted range, and expectEnd() makes sure the
            // condition fills it. renderPart() puts both back later.
            m_pos = joins.at(i - 1).on[0];
            m_end = joins.at(i - 1).on[1];
            sql += QLatin1String(" ON ") + parseExpr().sql;
            expectEnd();
        }
    }
    return sql;
}

// Parses the items between SELECT and the next clause. With dedupeNames it also gives each item a
// name of its own and spells out stars where the tables are known.
QList<SqlStatementParser::SelectItem> SqlStatementParser::renderSelectList(int begin, int end, const Scope &scope,
                                                                           bool dedupeNames)
{
    m_pos = begin;
    m_end = end;
    QList<SelectItem> items;
    // Counts how often a name came up, regardless of case, across single items and spelled-out
    // stars.
    QHash<QString, int> seen;
    do {
        SelectItem item;
        if (acceptSymbol("*")) {
            item.star = true;
            item.expr.sql = QStringLiteral("*");
        } else if (peek(1).isSymbol(".") && peek(2).isSymbol("*")) {
            const QString qualifier = baseTableName(take().text);
            take();
            take();
            const ScopeItem *scopeItem = findScopeItem(qualifier);
            if (!scopeItem)
                fail(QStringLiteral("Unknown table or alias \"%1\"").arg(qualifier));
            item.star = true;
            // The star is written with the name the table goes by in the query: "Orders.*" after
            // "FROM Orders o" becomes "o".*.
            item.alias = scopeItem->qualifier();
            item.expr.sql = quoted(item.alias) + QLatin1String(".*");
        } else {
            item.expr = parseExpr();
            // A name may follow with or without AS. Failing that, a plain column is named after
            // itself: from "o"."City" the last part is taken, its quotes are cut and doubled
            // quotes inside are made single. Other expressions stay unnamed here.
            if (acceptWord("AS") || (!atEnd() && !peek().isSymbol(",") && peek().kind != SqlToken::Symbol))
                item.alias = take().text;
            else if (item.expr.columns.size() == 1 && item.expr.sql == item.expr.columns.first())
                item.alias = item.ownName = item.expr.sql.section(QLatin1Char('.'), -1).mid(1).chopped(1).replace(QLatin1String("\"\""), QLatin1String("\""));
        }
        if (dedupeNames && item.star) {
            // A table made from the rows needs one name per column: the star is spelled out.
            bool known = true;
            const QString qualifier = item.alias;
            QList<SelectItem> spelled;
            for (const ScopeItem &scopeItem : scope.items) {
                if (!qualifier.isEmpty() && scopeItem.qualifier().compare(qualifier, Qt::CaseInsensitive) != 0)
                    continue;
                if (!scopeItem.ref.table) {
                    known = false;
                    // One unknown table is enough to give up on spelling out; the star is then
                    // kept as written.
                    break;
                }
                for (const SqlColumn &c : scopeItem.ref.table->columns) {
                    SelectItem column;
                    // Each column is written with its table, since two tables of the join may have
                    // a column of the same name.
                    column.expr.sql = quoted(scopeItem.qualifier()) + QLatin1Char('.') + quoted(c.name);
                    column.expr.type = c.type;
                    column.expr.size = c.size;
                    column.expr.columns << column.expr.sql;
                    column.alias = column.ownName = c.name;
                    spelled << column;
                }
            }
            if (known) {
                for (SelectItem &column : spelled) {
                    // The second Id becomes Id_2. Its ownName stays Id, and from that difference
                    // renderPart() knows that it has to write AS.
                    int &count = seen[column.alias.toUpper()];
                    if (++count > 1)
                        column.alias += QStringLiteral("_%1").arg(count);
                    items << column;
                }
                continue;
            }
        }
        if (dedupeNames && !item.star) {
            // The number matches the item's place in the list, as in renderPart().
            QString name = item.alias.isEmpty() ? QStringLiteral("Column%1").arg(items.size() + 1) : item.alias;
            int &count = seen[name.toUpper()];
            if (++count > 1)
                name += QStringLiteral("_%1").arg(count);
            item.alias = name;
        }
        items << item;
    } while (acceptSymbol(","));
    expectEnd();
    return items;
}

// Writes the sort list of a query. A name from the select list is replaced by its column, other
// expressions are parsed in the scope the caller has set. The columns must be in the order of the
// result, because their index is written as their number.
QString SqlStatementParser::renderOrderBy(int begin, int end, const QList<OutputColumn> &columns)
{
    m_pos = begin;
    m_end = end;
    QHash<QString, SqlExpr> aliases;
    QStringList items;
    do {
        QString item;
        const SqlToken &token = peek();
        // Tells whether the item is a single token. Only then can it be a select-list name; in
        // "City || Name" the first token is part of an expression.
        const bool alone = peek(1).isSymbol(",") || peek(1).isWord("ASC") || peek(1).isWord("DESC") || m_pos + 1 >= m_end;
        int position = -1;
        if (alone && (token.kind == SqlToken::Word || token.kind == SqlToken::DoubleQuoted || token.kind == SqlToken::SingleQuoted)) {
            // The first column of that name wins, compared without regard to case. Numbers are
            // counted from 1.
            for (int i = 0; i < columns.size() && position < 0; ++i) {
                if (columns.at(i).name.compare(token.text, Qt::CaseInsensitive) == 0)
                    position = i + 1;
            }
        }
        if (position > 0) {
            take();
            const OutputColumn &column = columns.at(position - 1);
            // Text is sorted by the dialect's text order, which needs the expression; other types
            // are sorted by number. Ordering by an Integer column that stands second writes 2.
            item = isTextType(column.type) && !column.sql.isEmpty() && column.sql != QString::number(position)
                ? m_dialect.textOrder(column.sql)
                : QString::number(position);
        } else {
            // A number written in the statement comes through here too: ORDER BY 2 stays 2, which
            // the server reads as the second column.
            const SqlExpr expr = parseExpr();
            item = isTextType(expr.type) ? m_dialect.textOrder(expr.sql) : expr.sql;
        }
        bool descending = false;
        if (acceptWord("DESC"))
            descending = true;
        else
            acceptWord("ASC");
        if (descending)
            item += QLatin1String(" DESC");
        // NULL is the smallest value, as on SQLite.
        if (m_dialect.backend() == Backend::PostgreSQL)
            item += descending ? QLatin1String(" NULLS LAST") : QLatin1String(" NULLS FIRST");
        items << item;
    } while (acceptSymbol(","));
    expectEnd();
    return items.join(QLatin1String(", "));
}

// ---- Names ----------------------------------------------------------------------------------

SqlStatementParser::TableRef SqlStatementParser::parseTableRef()
{
    bool memory = false;
    QString written;
    // MEMORY is a prefix only when a backslash or a name follows. Alone, it is an ordinary table
    // name.
    if (peek().isWord("MEMORY") && (peek(1).isSymbol("\\") || peek(1).kind == SqlToken::Word
                                    || peek(1).kind == SqlToken::DoubleQuoted || peek(1).kind == SqlToken::SingleQuoted)) {
        take();
        acceptSymbol("\\");
        memory = true;
    }
    const SqlToken &token = take();
    if (token.kind != SqlToken::Word && token.kind != SqlToken::DoubleQuoted && token.kind != SqlToken::SingleQuoted)
        fail(QStringLiteral("Table name expected %1").arg(near()));
    written = token.text;
    // The prefix may also stand inside the token, as in a quoted "memory\Orders".
    if (!memory && written.startsWith(QLatin1String("memory\\"), Qt::CaseInsensitive)) {
        memory = true;
        // Seven characters are cut: the word memory and the backslash.
        written = written.mid(7);
    }
    return resolveTable(baseTableName(written), memory);
}

// Looks a written name up and returns how to write it in SQL. A known table brings the schema's
// spelling and its columns.
SqlStatementParser::TableRef SqlStatementParser::resolveTable(const QString &written, bool memory) const
{
    TableRef ref;
    ref.memory = memory;
    ref.table = m_schema.find(written, memory);
    if (ref.table) {
        ref.name = ref.table->name;
        ref.sql = ref.table->qualifiedName();
        return ref;
    }
    // An unknown table is no error here. It is written as given and without columns, so names that
    // depend on it stay unresolved and the server decides about them.
    ref.name = written;
    SqlTable unknown;
    unknown.name = written;
    unknown.schema = memory ? m_dialect.memorySchema() : QString();
    ref.sql = unknown.qualifiedName();
    return ref;
}

// Writes a column as a target for INSERT or UPDATE, unqualified, in the schema's spelling if it is
// known and as given if not.
QString SqlStatementParser::columnName(const TableRef &table, const QString &written) const
{
    if (table.table) {
        if (const SqlColumn *column = table.table->column(written))
            return quoted(column->name);
    }
    return quoted(written);
}

QString SqlStatementParser::parseName()
{
    const SqlToken &token = take();
    // Quotes of either kind are accepted around a name, so 'City' is a column where a name is
    // expected, though it would be a text in an expression.
    if (token.kind != SqlToken::Word && token.kind != SqlToken::DoubleQuoted && token.kind != SqlToken::SingleQuoted)
        fail(QStringLiteral("Name expected %1").arg(near()));
    return token.text;
}

// Searches from the innermost query outwards. The returned pointer leads into a scope's list and
// is meant for immediate use.
const SqlStatementParser::ScopeItem *SqlStatementParser::findScopeItem(const QString &qualifier) const
{
    for (const Scope *scope = m_scope; scope; scope = scope->outer) {
        // Aliases go before table names, so two loops are needed: after "FROM Orders Items, Items
        // i" the name Items means Orders. With one loop, the order of the tables would decide.
        for (const ScopeItem &item : scope->items) {
            if (item.qualifier().compare(qualifier, Qt::CaseInsensitive) == 0)
                return &item;
        }
        for (const ScopeItem &item : scope->items) {
            if (item.ref.name.compare(qualifier, Qt::CaseInsensitive) == 0)
                return &item;
        }
    }
    return nullptr;
}

// Turns a name into SQL with type and size, or returns nothing if the schema knows of no such
// column. The caller then decides what else the name could be.
std::optional<SqlExpr> SqlStatementParser::resolveColumn(const QString &qualifier, const QString &name) const
{
    SqlExpr expr;
    if (!qualifier.isEmpty()) {
        const ScopeItem *item = findScopeItem(baseTableName(qualifier));
        if (!item)
            return std::nullopt;
        const SqlColumn *column = item->ref.table ? item->ref.table->column(name) : nullptr;
        // A known table without this column is a miss. For an unknown table the column is taken on
        // trust, with type Unknown.
        if (item->ref.table && !column)
            return std::nullopt;
        expr.sql = quoted(item->qualifier()) + QLatin1Char('.') + quoted(column ? column->name : name);
        expr.type = column ? column->type : FieldType::Unknown;
        expr.size = column ? column->size : 0;
        // The entry equals the expression's own SQL. By this, renderSelectList() recognizes a
        // plain column, and renderPart() finds it among the groups.
        expr.columns << expr.sql;
        return expr;
    }
    for (const Scope *scope = m_scope; scope; scope = scope->outer) {
        for (const ScopeItem &item : scope->items) {
            // Without its columns a table cannot claim an unqualified name, so unknown tables are
            // passed over.
            if (!item.ref.table)
                continue;
            if (const SqlColumn *column = item.ref.table->column(name)) {
                // Columns of an enclosing query are qualified so that the subquery's own
                // tables cannot capture them.
                expr.sql = scope == m_scope ? quoted(column->name)
                                            : quoted(item.qualifier()) + QLatin1Char('.') + quoted(column->name);
                expr.type = column->type;
                expr.size = column->size;
                expr.columns << expr.sql;
                return expr;
            }
        }
    }
    return std::nullopt;
}

// ---- Expressions ----------------------------------------------------------------------------

SqlExpr SqlStatementParser::parseExpr()
{
    // The methods below call one another from the loosest to the tightest binding: OR, AND, NOT,
    // comparisons, ||, + and -, * and /, signs, single values. An empty clause ends up in this
    // check.
    if (atEnd())
        fail(QStringLiteral("Expression expected %1").arg(near()));
    return parseOr();
}

SqlExpr SqlStatementParser::parseOr()
{
    SqlExpr left = parseAnd();
    while (acceptWord("OR")) {
        const SqlExpr right = parseAnd();
        // Results are put in parentheses, so the back ends' own precedence plays no part: a OR b
        // OR c becomes ((a OR b) OR c). Both operands go into one arg() call, since a second call
        // could replace a %2 that is part of the first operand.
        left = combine(QStringLiteral("(%1 OR %2)").arg(left.sql, right.sql), FieldType::Boolean, left, right);
    }
    return left;
}

SqlExpr SqlStatementParser::parseAnd()
{
    SqlExpr left = parseNot();
    while (acceptWord("AND")) {
        const SqlExpr right = parseNot();
        left = combine(QStringLiteral("(%1 AND %2)").arg(left.sql, right.sql), FieldType::Boolean, left, right);
    }
    return left;
}

SqlExpr SqlStatementParser::parseNot()
{
    if (acceptWord("NOT")) {
        // NOT NOT NOT ... calls this method again without reaching parsePrimary(), so it needs a
        // guard of its own.
        const NestingGuard guard(*this);
        SqlExpr operand = parseNot();
        operand.sql = QStringLiteral("(NOT %1)").arg(operand.sql);
        operand.type = FieldType::Boolean;
        return operand;
    }
    return parsePredicate();
}

// Reads one comparison or test behind an operand. A comparison does not chain: in "a = b = c" the
// second sign is left for the caller, whose check for the end refuses it.
SqlExpr SqlStatementParser::parsePredicate()
{
    SqlExpr left = parseConcat();
    static const char *const comparisons[] = {"=", "<>", "!=", "<", ">", "<=", ">="};
    for (const char *op : comparisons) {
        if (!peek().isSymbol(op))
            continue;
        take();
        if (acceptWord("NULL")) { // the dialect's "= NULL" asks for IS NULL
            if (QLatin1String(op) == QLatin1String("="))
                left.sql = QStringLiteral("(%1 IS NULL)").arg(left.sql);
            else if (QLatin1String(op) == QLatin1String("<>") || QLatin1String(op) == QLatin1String("!="))
                left.sql = QStringLiteral("(%1 IS NOT NULL)").arg(left.sql);
            else
                left.sql = QStringLiteral("(%1 %2 NULL)").arg(left.sql, QLatin1String(op));
            left.type = FieldType::Boolean;
            return left;
        }
        const SqlExpr right = parseConcat();
        const QString spelled = QLatin1String(op) == QLatin1String("!=") ? QStringLiteral("<>") : QString::fromLatin1(op);
        // Only <, >, <= and >= depend on how text sorts. For those the left operand is given the
        // dialect's text order; = and <> compare it as it is.
        const bool ordering = spelled != QLatin1String("=") && spelled != QLatin1String("<>");
        const QString leftSql = ordering && isTextType(left.type) ? m_dialect.textOrder(left.sql) : left.sql;
        return combine(QStringLiteral("(%1 %2 %3)").arg(leftSql, spelled, right.sql), FieldType::Boolean, left, right);
    }
    if (acceptWord("IS")) {
        const bool negated = acceptWord("NOT");
        expectWord("NULL");
        left.sql = QStringLiteral("(%1 IS %2NULL)").arg(left.sql, negated ? QStringLiteral("NOT ") : QString());
        left.type = FieldType::Boolean;
        return left;
    }
    // NOT is taken only if LIKE, IN or BETWEEN follows. Otherwise it stays, and the caller reports
    // it as unexpected.
    const bool negated = peek().isWord("NOT") && (peek(1).isWord("LIKE") || peek(1).isWord("IN") || peek(1).isWord("BETWEEN"));
    if (negated)
        take();
    const QString no = negated ? QStringLiteral("NOT ") : QString();
    if (acceptWord("LIKE")) {
        const SqlExpr pattern = parseConcat();
        // The closing parenthesis is still missing, because ESCAPE may follow; it is added at the
        // return.
        QString sql = QStringLiteral("(%1 %2LIKE %3").arg(m_dialect.asText(left), no, pattern.sql);
        if (acceptWord("ESCAPE"))
            sql += QLatin1String(" ESCAPE ") + parseConcat().sql;
        return combine(sql + QLatin1Char(')'), FieldType::Boolean, left, pattern);
    }
    if (acceptWord("IN")) {
        // The subquery brings its own parentheses, while those of a value list are written below.
        if (peek().isSymbol("(") && peek(1).isWord("SELECT")) {
            const SqlExpr sub = parseSubquery("");
            return combine(QStringLiteral("(%1 %2IN %3)").arg(left.sql, no, sub.sql), FieldType::Boolean, left, sub);
        }
        expectSymbol("(");
        QStringList values;
        // Gathers aggregate and column facts of the operand and each value, while left keeps its
        // SQL for the final text.
        SqlExpr all = left;
        do {
            const SqlExpr value = parseExpr();
            values << value.sql;
            all = combine(QString(), FieldType::Boolean, all, value);
        } while (acceptSymbol(","));
        expectSymbol(")");
        all.sql = QStringLiteral("(%1 %2IN (%3))").arg(left.sql, no, values.join(QLatin1String(", ")));
        return all;
    }
    if (acceptWord("BETWEEN")) {
        // The bounds are read by parseConcat(), which stops at AND. With parseExpr(), "1 AND 5"
        // would be swallowed as one condition and the second bound would be missing.
        const SqlExpr low = parseConcat();
        expectWord("AND");
        const SqlExpr high = parseConcat();
        SqlExpr result = combine(QString(), FieldType::Boolean, left, low);
        result = combine(QStringLiteral("(%1 %2BETWEEN %3 AND %4)").arg(left.sql, no, low.sql, high.sql),
                         FieldType::Boolean, result, high);
        return result;
    }
    return left;
}

SqlExpr SqlStatementParser::parseConcat()
{
    SqlExpr left = parseAdditive();
    while (acceptSymbol("||")) {
        const SqlExpr right = parseAdditive();
        // Operands go through asText() so that the dialect can write numbers or dates as text
        // first. The result is String, also for the next round of the loop.
        left = combine(QStringLiteral("(%1 || %2)").arg(m_dialect.asText(left), m_dialect.asText(right)),
                       FieldType::String, left, right);
    }
    return left;
}

SqlExpr SqlStatementParser::parseAdditive()
{
    SqlExpr left = parseMultiplicative();
    for (;;) {
        const bool plus = peek().isSymbol("+");
        if (!plus && !peek().isSymbol("-"))
            return left;
        take();
        const SqlExpr right = parseMultiplicative();
        // Dates follow rules of their own. OrderDate - ShipDate is a difference and gives an
        // Integer, OrderDate + 30 and 30 + OrderDate shift the date. Other pairs are ordinary
        // arithmetic.
        const bool leftDate = isDateType(left.type), rightDate = isDateType(right.type);
        const bool leftDateLike = leftDate || left.type == FieldType::String;
        const bool rightDateLike = rightDate || right.type == FieldType::String;
        // A String on the other side of a minus is taken as a written date, so OrderDate -
        // '2020-01-01' is a difference as well. Two strings without a date do not match.
        if (!plus && ((leftDate && rightDateLike) || (rightDate && leftDateLike))) {
            left = combine(m_dialect.dateDifference(left, right), FieldType::Integer, left, right);
        } else if (leftDate && !rightDateLike) {
            left = combine(m_dialect.dateShift(left, plus, right), FieldType::Date, left, right);
        } else if (plus && rightDate && !leftDateLike) {
            // The operands are swapped, as dateShift() takes the date first.
            left = combine(m_dialect.dateShift(right, true, left), FieldType::Date, left, right);
        } else {
            left = combine(QStringLiteral("(%1 %2 %3)").arg(left.sql, plus ? QStringLiteral("+") : QStringLiteral("-"), right.sql),
                           arithmeticType(left.type, right.type), left, right);
        }
    }
}

SqlExpr SqlStatementParser::parseMultiplicative()
{
    SqlExpr left = parseUnary();
    for (;;) {
        // A star here stands behind an operand and means multiplication; the select list's star is
        // handled before an expression is parsed.
        if (acceptSymbol("*")) {
            const SqlExpr right = parseUnary();
            left = combine(QStringLiteral("(%1 * %2)").arg(left.sql, right.sql), arithmeticType(left.type, right.type), left, right);
        } else if (acceptSymbol("/")) {
            const SqlExpr right = parseUnary();
            // Typed Float even for two integers. The division is left to the dialect, because
            // plain 1 / 2 gives 0 on both back ends.
            left = combine(m_dialect.divide(left, right), FieldType::Float, left, right);
        } else if (acceptSymbol("%")) {
            const SqlExpr right = parseUnary();
            // The single percent sign has no digit behind it, so arg() leaves it in the text.
            left = combine(QStringLiteral("(%1 % %2)").arg(left.sql, right.sql), FieldType::Integer, left, right);
        } else {
            return left;
        }
    }
}

SqlExpr SqlStatementParser::parseUnary()
{
    if (acceptSymbol("-")) {
        const NestingGuard guard(*this);
        SqlExpr operand = parseUnary();
        // The parentheses keep two signs apart. Without them, "- -1" could be written as --1,
        // which starts a comment in SQL.
        operand.sql = QStringLiteral("(-%1)").arg(operand.sql);
        return operand;
    }
    if (acceptSymbol("+")) {
        // The sign itself is dropped, but a long row of them still nests calls.
        const NestingGuard guard(*this);
        return parseUnary();
    }
    return parsePrimary();
}

SqlExpr SqlStatementParser::textLiteral(const QString &text)
{
    SqlExpr expr;
    // Holds a mark and not the text, so whatever the text contains cannot be confused with the SQL
    // around it.
    expr.sql = literalSql(text);
    expr.type = FieldType::String;
    expr.literal = true;
    return expr;
}

// Reads one value: a constant, a parameter, a name, a call, CASE, or something in parentheses.
// Nested parentheses, calls and subqueries come back here, so this guard limits their depth.
SqlExpr SqlStatementParser::parsePrimary()
{
    const NestingGuard guard(*this);
    const SqlToken &token = peek();
    SqlExpr expr;
    switch (token.kind) {
    case SqlToken::Number:
        take();
        expr.sql = token.text;
        // A point or an exponent makes a number Float: 2 is Integer, while 2.0 and 1e3 are Float.
        expr.type = token.text.contains(QLatin1Char('.')) || token.text.contains(QLatin1Char('e'), Qt::CaseInsensitive)
            ? FieldType::Float
            : FieldType::Integer;
        expr.literal = true;
        return expr;
    case SqlToken::Parameter:
        take();
        expr.sql = parameterSql(token.text);
        return expr;
    case SqlToken::SingleQuoted:
        // Before a point the quoted token is a table, as in 'Orders'.Name; otherwise it is a text.
        if (peek(1).isSymbol("."))
            return parseName(take());
        take();
        return textLiteral(token.text);
    case SqlToken::DoubleQuoted:
        // May be a column or a text. parseName() decides by what the schema knows.
        return parseName(take());
    case SqlToken::Symbol:
        if (token.isSymbol("(")) {
            // The parenthesis is not taken, since parseSubquery() starts from it to find its
            // partner.
            if (peek(1).isWord("SELECT"))
                return parseSubquery("");
            take();
            expr = parseExpr();
            expectSymbol(")");
            // The parentheses become part of the SQL, so (City) no longer counts as a plain column
            // and gets no name of its own in a select list.
            expr.sql = QLatin1Char('(') + expr.sql + QLatin1Char(')');
            return expr;
        }
        // Throws, so control does not fall into the next case.
        fail(QStringLiteral("Unexpected %1").arg(near()));
    case SqlToken::Word:
        break;
    case SqlToken::End:
        fail(QStringLiteral("Expression expected %1").arg(near()));
    }

    // Has to be found out before the word is taken, while the parenthesis is still one token
    // ahead.
    const bool call = peek(1).isSymbol("(");
    if (token.isWord("NULL")) {
        take();
        expr.sql = QStringLiteral("NULL");
        expr.literal = true;
        return expr;
    }
    if (token.isWord("TRUE") || token.isWord("FALSE")) {
        take();
        expr.sql = m_dialect.booleanLiteral(token.isWord("TRUE"));
        expr.type = FieldType::Boolean;
        expr.literal = true;
        return expr;
    }
    if (token.isWord("CURRENT_DATE") || token.isWord("CURRENT_TIME") || token.isWord("CURRENT_TIMESTAMP")) {
        take();
        // The dialect allows empty parentheses behind these words; they carry nothing and are
        // dropped.
        if (peek().isSymbol("(") && peek(1).isSymbol(")")) {
            take();
            take();
        }
        if (token.isWord("CURRENT_DATE")) {
            expr.sql = m_dialect.currentDate();
            expr.type = FieldType::Date;
        } else if (token.isWord("CURRENT_TIME")) {
            expr.sql = m_dialect.currentTime();
            expr.type = FieldType::Time;
        } else {
            expr.sql = m_dialect.currentTimestamp();
            expr.type = FieldType::DateTime;
        }
        return expr;
    }
    // Comes before the test for a call, as a parenthesis may follow CASE without making it a
    // function: CASE (a) WHEN 1 THEN ...
    if (token.isWord("CASE"))
        return parseCase();
    if (token.isWord("EXISTS") && call) {
        take();
        return parseSubquery("EXISTS ");
    }
    if (call) {
        // Functions with a syntax of their own or a form that the dialect has to write. Their
        // methods start at the parenthesis, so the word is taken here. Without a parenthesis these
        // words can still be column names.
        static const struct { const char *word; SqlExpr (SqlStatementParser::*parse)(); } forms[] = {
            {"IF", &SqlStatementParser::parseIf},           {"IIF", &SqlStatementParser::parseIf},
            {"CAST", &SqlStatementParser::parseCast},       {"EXTRACT", &SqlStatementParser::parseExtract},
            {"SUBSTRING", &SqlStatementParser::parseSubstring}, {"SUBSTR", &SqlStatementParser::parseSubstring},
            {"POS", &SqlStatementParser::parsePosition},    {"POSITION", &SqlStatementParser::parsePosition},
            {"TRIM", &SqlStatementParser::parseTrim},
        };
        for (const auto &form : forms) {
            if (token.isWord(form.word)) {
                take();
                return (this->*form.parse)();
            }
        }
        take();
        return parseFunction(token.text);
    }
    return parseName(take());
}

// A column (possibly qualified), a select-list name, or, for double quotes, a text.
SqlExpr SqlStatementParser::parseName(const SqlToken &token)
{
    // The token has already been taken. The name is tried as a select-list name, then as a column,
    // then, in double quotes, as a text, and is at last written as given. An unknown qualifier or
    // column therefore does not stop the translation.
    QString qualifier;
    QString name = token.text;
    if (acceptSymbol(".")) {
        const SqlToken &second = take();
        if (second.kind != SqlToken::Word && second.kind != SqlToken::DoubleQuoted && second.kind != SqlToken::SingleQuoted)
            fail(QStringLiteral("Column name expected %1").arg(near()));
        qualifier = token.text;
        name = second.text;
    }
    if (qualifier.isEmpty() && m_aliases) {
        // Returns the whole expression behind the name: with SUM(Price) AS Total, "HAVING Total >
        // 5" is written with the sum itself, as not every server accepts the name there.
        auto alias = m_aliases->find(name.toUpper());
        if (alias != m_aliases->end())
            return *alias;
    }
    // Tried before the text, so "City" in double quotes is the column wherever one of that name is
    // in reach.
    if (std::optional<SqlExpr> column = resolveColumn(qualifier, name))
        return *column;
    if (qualifier.isEmpty() && token.kind == SqlToken::DoubleQuoted)
        return textLiteral(name);
    if (qualifier.isEmpty() && token.kind == SqlToken::SingleQuoted)
        return textLiteral(name);
    // Not known to the schema: written as given, for the back end to judge.
    SqlExpr expr;
    expr.sql = qualifier.isEmpty() ? quoted(name) : quoted(baseTableName(qualifier)) + QLatin1Char('.') + quoted(name);
    expr.columns << expr.sql;
    return expr;
}

// Handles calls with plain arguments. ROUND and RUNSUM are written in ways of their own; a name
// that is found nowhere is refused here and does not get to the server.
SqlExpr SqlStatementParser::parseFunction(const QString &name)
{
    const FunctionInfo *info = nullptr;
    for (const FunctionInfo &f : functions) {
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            info = &f;
    }
    if (!info) {
        if (name.compare(QLatin1String("ROUND"), Qt::CaseInsensitive) == 0) {
            expectSymbol("(");
            SqlExpr value = parseExpr();
            SqlExpr result;
            // With digits the result is a Float, ROUND(x, 2); without them it is typed Integer.
            if (acceptSymbol(",")) {
                const SqlExpr digits = parseExpr();
                result = combine(m_dialect.round(value, &digits), FieldType::Float, value, digits);
            } else {
                result = value;
                result.sql = m_dialect.round(value, nullptr);
                result.type = FieldType::Integer;
            }
            expectSymbol(")");
            return result;
        }
        if (name.compare(QLatin1String("RUNSUM"), Qt::CaseInsensitive) == 0) {
            expectSymbol("(");
            SqlExpr value = parseExpr();
            expectSymbol(")");
            // A running sum counts as an aggregate too, so RUNSUM inside RUNSUM is refused.
            // writeRunningSums() depends on that when it pairs the marks.
            if (value.aggregate)
                fail(QStringLiteral("Aggregate inside an aggregate"));
            // Only marks the argument, as the groups that the window is ordered by have not been
            // read yet. renderPart() has it written out.
            value.sql = runningSumStart + value.sql + runningSumEnd;
            value.aggregate = true;
            value.runningSum = true;
            // The columns are inside the sum now and need not be grouped.
            value.columns.clear();
            return value;
        }
        fail(QStringLiteral("Unknown function %1").arg(name));
    }
    expectSymbol("(");
    SqlExpr result;
    QStringList args;
    QString prefix;
    if (info->aggregate && acceptWord("DISTINCT"))
        prefix = QStringLiteral("DISTINCT ");
    // Only COUNT takes a star. For other functions it reaches parseExpr(), which reports it.
    if (info->aggregate && peek().isSymbol("*") && QLatin1String(info->name) == QLatin1String("COUNT")) {
        take();
        args << QStringLiteral("*");
    } else if (!peek().isSymbol(")")) {
        do {
            const SqlExpr arg = parseExpr();
            if (args.isEmpty())
                result.type = arg.type;
            args << (info->result == FunctionInfo::Text ? m_dialect.asText(arg) : arg.sql);
            result.aggregate = result.aggregate || arg.aggregate;
            result.columns += arg.columns;
        } while (acceptSymbol(","));
    }
    expectSymbol(")");
    // A maximum of -1 skips the upper check. LTRIM accepts one or two arguments, COALESCE one or
    // more.
    if (args.size() < info->minArgs || (info->maxArgs >= 0 && args.size() > info->maxArgs))
        fail(QStringLiteral("Wrong number of arguments for %1").arg(name));
    if (info->aggregate) {
        if (result.aggregate)
            fail(QStringLiteral("Aggregate inside an aggregate"));
        result.aggregate = true;
        // What an aggregate sums up need not be in GROUP BY, so its columns are no longer
        // reported.
        result.columns.clear();
    }
    switch (info->result) {
    case FunctionInfo::Text: result.type = FieldType::String; break;
    case FunctionInfo::Integer: result.type = FieldType::Integer; break;
    case FunctionInfo::Float: result.type = FieldType::Float; break;
    case FunctionInfo::SameAsArgument: break;
    }
    // Case mapping goes through the dialect instead of the plain function. The check on the number
    // of arguments above makes sure that there is a first one.
    const bool upper = QLatin1String(info->name) == QLatin1String("UPPER");
    if (upper || QLatin1String(info->name) == QLatin1String("LOWER"))
        result.sql = m_dialect.caseMapping(upper, args.first());
    else
        result.sql = QStringLiteral("%1(%2%3)").arg(QLatin1String(info->sqlName), prefix, args.join(QLatin1String(", ")));
    return result;
}

// Accepts IF(c THEN a ELSE b) and IF(c, a, b) and writes both as CASE WHEN c THEN a ELSE b END.
SqlExpr SqlStatementParser::parseIf()
{
    expectSymbol("(");
    const SqlExpr condition = parseExpr();
    SqlExpr then, otherwise;
    if (acceptWord("THEN")) {
        then = parseExpr();
        expectWord("ELSE");
        otherwise = parseExpr();
    } else {
        expectSymbol(",");
        then = parseExpr();
        expectSymbol(",");
        otherwise = parseExpr();
    }
    expectSymbol(")");
    // The type is that of the first branch, or of the second if the first one is unknown.
    // combine() takes two operands, so the second branch joins in the next call.
    SqlExpr result = combine(QString(), then.type != FieldType::Unknown ? then.type : otherwise.type, condition, then);
    result = combine(QStringLiteral("(CASE WHEN %1 THEN %2 ELSE %3 END)").arg(condition.sql, then.sql, otherwise.sql),
                     result.type, result, otherwise);
    return result;
}

SqlExpr SqlStatementParser::parseCase()
{
    expectWord("CASE");
    SqlExpr result;
    QString sql = QStringLiteral("(CASE");
    // The form with a subject, CASE Status WHEN 1 THEN ..., compares it with each WHEN; without a
    // subject each WHEN is a condition.
    if (!peek().isWord("WHEN")) {
        const SqlExpr subject = parseExpr();
        sql += QLatin1Char(' ') + subject.sql;
        result = combine(QString(), FieldType::Unknown, result, subject);
    }
    while (acceptWord("WHEN")) {
        const SqlExpr when = parseExpr();
        expectWord("THEN");
        const SqlExpr then = parseExpr();
        sql += QStringLiteral(" WHEN %1 THEN %2").arg(when.sql, then.sql);
        // The first THEN with a known type sets the type of the whole, so a branch of unknown type
        // does not hide the ones after it. ELSE does not take part in this.
        result = combine(QString(), result.type == FieldType::Unknown ? then.type : result.type, result, when);
        result = combine(QString(), result.type, result, then);
    }
    if (acceptWord("ELSE")) {
        const SqlExpr otherwise = parseExpr();
        sql += QLatin1String(" ELSE ") + otherwise.sql;
        result = combine(QString(), result.type, result, otherwise);
    }
    expectWord("END");
    result.sql = sql + QLatin1String(" END)");
    return result;
}

// Reads a type with its optional size and scale: CHAR(20) has size 20, NUMERIC(10, 2) has size 10
// and scale 2.
SqlStatementParser::TypeSpec SqlStatementParser::parseType()
{
    const SqlToken &token = take();
    TypeSpec spec;
    for (const TypeWord &word : typeWords) {
        if (token.isWord(word.word))
            spec.type = word.type;
    }
    if (spec.type == FieldType::Unknown)
        fail(QStringLiteral("Unknown type \"%1\"").arg(token.text));
    // The second word of DOUBLE PRECISION or CHARACTER VARYING is read over, as the first already
    // decides the type.
    if (token.isWord("DOUBLE"))
        acceptWord("PRECISION");
    if (token.isWord("CHARACTER"))
        acceptWord("VARYING");
    if (acceptSymbol("(")) {
        spec.size = take().text.toInt();
        if (acceptSymbol(","))
            spec.scale = take().text.toInt();
        expectSymbol(")");
    }
    return spec;
}

SqlExpr SqlStatementParser::parseCast()
{
    expectSymbol("(");
    SqlExpr value = parseExpr();
    expectWord("AS");
    const TypeSpec type = parseType();
    expectSymbol(")");
    // The dialect is called while value still has its old type; the new type is set afterwards.
    value.sql = m_dialect.cast(value, type.type, type.size, type.scale);
    // AutoInc describes how a column is numbered, not a value, so a cast to it counts as Integer.
    // A size is kept for text only.
    value.type = type.type == FieldType::AutoInc ? FieldType::Integer : type.type;
    value.size = type.type == FieldType::String ? type.size : 0;
    return value;
}

SqlExpr SqlStatementParser::parseExtract()
{
    expectSymbol("(");
    const QString part = take().text.toUpper();
    // The part is handed to the dialect as a bare word, so just these are let through.
    static const char *const parts[] = {"YEAR", "MONTH", "DAY", "WEEK", "HOUR", "MINUTE", "SECOND"};
    bool known = false;
    for (const char *p : parts)
        known = known || part == QLatin1String(p);
    if (!known)
        fail(QStringLiteral("Unknown EXTRACT part %1").arg(part));
    expectWord("FROM");
    SqlExpr value = parseExpr();
    expectSymbol(")");
    // As in a cast, the dialect sees the type of the source before it is replaced by Integer.
    value.sql = m_dialect.extract(part, value);
    value.type = FieldType::Integer;
    return value;
}

// Accepts SUBSTRING(s FROM 2 FOR 3) and SUBSTRING(s, 2, 3). The first separator decides the form,
// and the second has to match it. Without a count, the dialect receives a null pointer.
SqlExpr SqlStatementParser::parseSubstring()
{
    expectSymbol("(");
    SqlExpr value = parseExpr();
    const bool sqlForm = acceptWord("FROM");
    if (!sqlForm)
        expectSymbol(",");
    const SqlExpr from = parseExpr();
    std::optional<SqlExpr> count;
    if (sqlForm ? acceptWord("FOR") : acceptSymbol(","))
        count = parseExpr();
    expectSymbol(")");
    SqlExpr result = combine(m_dialect.substring(value, from, count ? &*count : nullptr), FieldType::String, value, from);
    if (count)
        result = combine(result.sql, FieldType::String, result, *count);
    return result;
}

SqlExpr SqlStatementParser::parsePosition()
{
    expectSymbol("(");
    // Read by parseConcat(), which stops at IN. parseExpr() would take "x IN y" as a test against
    // a list.
    const SqlExpr needle = parseConcat();
    if (!acceptWord("IN"))
        expectSymbol(",");
    const SqlExpr haystack = parseConcat();
    expectSymbol(")");
    return combine(m_dialect.position(needle, haystack), FieldType::Integer, needle, haystack);
}

// Maps TRIM to ltrim, rtrim or trim: TRIM(LEADING '0' FROM Code) becomes ltrim with Code first and
// the characters second.
SqlExpr SqlStatementParser::parseTrim()
{
    expectSymbol("(");
    QString function = QStringLiteral("trim");
    if (acceptWord("LEADING"))
        function = QStringLiteral("ltrim");
    else if (acceptWord("TRAILING"))
        function = QStringLiteral("rtrim");
    else
        acceptWord("BOTH");
    std::optional<SqlExpr> characters;
    SqlExpr value;
    if (acceptWord("FROM")) {
        value = parseExpr();
    } else {
        // Whether this is the text or the characters to cut shows only afterwards: if FROM
        // follows, it was the characters and the text is still to come.
        value = parseExpr();
        if (acceptWord("FROM")) {
            characters = value;
            value = parseExpr();
        }
    }
    expectSymbol(")");
    const QString text = m_dialect.asText(value);
    // With a list of characters, btrim is PostgreSQL's function for both ends.
    if (characters && function == QLatin1String("trim") && m_dialect.backend() == Backend::PostgreSQL)
        function = QStringLiteral("btrim");
    value.sql = characters ? QStringLiteral("%1(%2, %3)").arg(function, text, characters->sql)
                           : QStringLiteral("%1(%2)").arg(function, text);
    value.type = FieldType::String;
    return value;
}

// Expects the cursor on the opening parenthesis and leaves it behind the closing one. The prefix
// is written in front, as for EXISTS. Limit and aliases are put back afterwards.
SqlExpr SqlStatementParser::parseSubquery(const char *prefix)
{
    const int open = m_pos;
    const int close = matchingParen(open);
    const int savedEnd = m_end;
    const QHash<QString, SqlExpr> *savedAliases = m_aliases;
    // The outer query's select-list names must not replace columns inside the subquery.
    m_aliases = nullptr;
    // The outer scope must not be null, or renderSelect() would take this for the main query and
    // write the TOP limit here. In a statement without a scope, such as INSERT ... VALUES, an
    // empty one is added for that.
    const SelectResult select = renderSelect(open + 1, close, m_scope ? m_scope : &m_scopes.emplace_back());
    m_aliases = savedAliases;
    m_pos = close + 1;
    m_end = savedEnd;
    SqlExpr expr;
    expr.sql = QStringLiteral("%1(%2)").arg(QLatin1String(prefix), select.sql);
    // With a single column the subquery can serve as a value of that column's type; otherwise the
    // type stays unknown.
    expr.type = select.columns.size() == 1 ? select.columns.first().type : FieldType::Unknown;
    return expr;
}

} // namespace Engine
