// The data-definition statements of SqlStatementParser: CREATE TABLE and INDEX, DROP, ALTER.
#include "SqlStatementParser.h"

#include "Errors.h"
#include "SchemaDdl.h"
#include "TextRules.h"

#include <algorithm>

namespace Engine {

namespace {

// Makes an SQL text literal by doubling each single quote: it's becomes 'it''s'. Table and column
// names pass through here too where the back end wants them as text, as in pg_get_serial_sequence.
QString textSql(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// Tells where a key clause begins. parseCreateTable also ends a column's options there, and
// parseAlter uses it to tell ADD or REDEFINE of the key from that of a column.
bool startsKeyClause(const SqlToken &token)
{
    return token.isWord("PRIMARY") || token.isWord("UNIQUE") || token.isWord("NOCASE");
}

// Returns the quoted names in key order, not column order: positions A=2, B=0, C=1 give "C", "A".
// No positions give an empty list. The sorted pointers lead into columns, which must stay
// unchanged meanwhile.
QStringList primaryKey(const QList<SqlColumn> &columns)
{
    QList<const SqlColumn *> key;
    for (const SqlColumn &c : columns) {
        if (c.primaryKeyPosition > 0)
            key << &c;
    }
    std::sort(key.begin(), key.end(), [](const SqlColumn *a, const SqlColumn *b) {
        return a->primaryKeyPosition < b->primaryKeyPosition;
    });
    QStringList names;
    for (const SqlColumn *c : std::as_const(key))
        names << quoteSqlName(c->name);
    return names;
}

} // namespace

void SqlStatementParser::parseCreate()
{
    expectWord("CREATE");
    if (acceptWord("TABLE")) {
        parseCreateTable();
        return;
    }
    bool unique = false, noCase = false;
    // UNIQUE and NOCASE may stand in either order before INDEX, so they are collected until
    // another word comes.
    for (;;) {
        if (acceptWord("UNIQUE"))
            unique = true;
        else if (acceptWord("NOCASE"))
            noCase = true;
        else
            break;
    }
    expectWord("INDEX");
    parseCreateIndex(unique, noCase);
}

void SqlStatementParser::skipCompression()
{
    if (acceptWord("COMPRESS")) {
        if (!(acceptWord("NONE") || acceptWord("DUPBYTE") || acceptWord("TRAIL") || acceptWord("FULL")))
            fail(QStringLiteral("COMPRESS NONE, DUPBYTE, TRAIL or FULL expected %1").arg(near()));
    }
}

// Turns one DEFAULT value into back-end SQL and takes just the tokens of that value, so
// columnDefinition can go on with the next option. A value of another form ends in fail.
QString SqlStatementParser::defaultValue()
{
    const SqlToken &token = take();
    if (token.kind == SqlToken::Number)
        return token.text;
    // The minus sign is a token of its own, so -5 arrives as two tokens and is joined again here.
    if (token.isSymbol("-") && peek().kind == SqlToken::Number)
        return QLatin1Char('-') + take().text;
    // Text in double quotes is a string here as well, not a name.
    if (token.kind == SqlToken::SingleQuoted || token.kind == SqlToken::DoubleQuoted) {
        // The default is kept in the column's declaration, which later statements copy.
        if (TextRules::hasControlCharacter(token.text))
            fail(QStringLiteral("A DEFAULT text cannot hold control characters"));
        return textSql(token.text);
    }
    if (token.isWord("TRUE") || token.isWord("FALSE"))
        return m_dialect.booleanLiteral(token.isWord("TRUE"));
    if (token.isWord("NULL"))
        return QStringLiteral("NULL");
    if (token.isWord("CURRENT_TIMESTAMP"))
        return m_dialect.defaultTimestamp();
    // The parentheses make the dialect's text an expression; SQLite demands them for a default
    // that is not a plain literal.
    if (token.isWord("CURRENT_DATE"))
        return QLatin1Char('(') + m_dialect.currentDate() + QLatin1Char(')');
    if (token.isWord("CURRENT_TIME"))
        return QLatin1Char('(') + m_dialect.currentTime() + QLatin1Char(')');
    fail(QStringLiteral("Unknown DEFAULT value \"%1\"").arg(token.text));
}

// Writes the quoted name, the type and the options of one column, reading options from m_pos until
// a token that is none of them. That token is left to the caller: parseCreateTable insists on the
// end of the column, while parseAlter goes on with AT or a comma.
QString SqlStatementParser::columnDefinition(const QString &name, const TypeSpec &type, bool rowIdKey)
{
    QString sql = quoteSqlName(name) + QLatin1Char(' ');
    // This form already holds the primary key, so parseCreateTable adds no primary index when it
    // asks for it.
    if (type.type == FieldType::AutoInc && m_dialect.backend() == Backend::SQLite && rowIdKey)
        sql += QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    else
        sql += m_dialect.columnType(type.type, type.size, type.scale);
    for (;;) {
        if (acceptWord("NOT")) {
            expectWord("NULL");
            if (type.type != FieldType::AutoInc) // numbered after the insert on SQLite
                sql += QLatin1String(" NOT NULL");
        } else if (acceptWord("NULL")) {
        } else if (acceptWord("DEFAULT")) {
            sql += QLatin1String(" DEFAULT ") + defaultValue();
        } else if (acceptWord("DESCRIPTION")) {
            // The text of the description is read past and leaves no trace in the SQL.
            take();
        } else if (peek().isWord("COMPRESS")) {
            skipCompression();
        } else {
            return sql;
        }
    }
}

// Returns one SQL item per key column, each resolved against the table. plainNames, when given,
// receives the same columns in the same order without direction or case folding.
QStringList SqlStatementParser::parseKeyColumns(bool noCase, const TableRef &table, QStringList *plainNames)
{
    expectSymbol("(");
    QStringList columns;
    do {
        const QString column = columnName(table, parseName());
        QString item = column;
        bool columnNoCase = noCase;
        for (;;) {
            if (acceptWord("NOCASE"))
                columnNoCase = true;
            else if (acceptWord("DESC"))
                item += QLatin1String(" DESC");
            else if (!acceptWord("ASC"))
                break;
        }
        // Only the name at the front is replaced, so a DESC behind it survives. This waits until
        // the words are read, because NOCASE may come before or after DESC.
        if (columnNoCase)
            item.replace(0, column.size(), m_dialect.caseInsensitive(column));
        columns << item;
        if (plainNames)
            *plainNames << column;
    } while (acceptSymbol(","));
    expectSymbol(")");
    return columns;
}

// Works in two passes. The first reads columns and key but only notes where the option tokens of
// each column lie; the second writes the definitions. The key may come after the columns, and
// whether an auto-increment column becomes SQLite's row id depends on the whole key, so the
// definitions cannot be written sooner. The steps are added in the order they must run: table,
// primary index, triggers, last number.
void SqlStatementParser::parseCreateTable()
{
    bool ifNotExists = false;
    if (acceptWord("IF")) {
        expectWord("NOT");
        expectWord("EXISTS");
        ifNotExists = true;
    }
    const TableRef ref = parseTableRef();
    expectSymbol("(");
    struct Column
    {
        QString name;
        TypeSpec type;
        int start, end; // tokens of its options
    };
    QList<Column> columns;
    QStringList keyNames;
    bool keyNoCase = false;
    // The key may come without a comma after the last column.
    while (!acceptSymbol(")")) {
        if (startsKeyClause(peek())) {
            // UNIQUE is read without effect, since addPrimaryIndex makes a unique index in any
            // case.
            for (;;) {
                if (acceptWord("UNIQUE")) {
                } else if (acceptWord("NOCASE")) {
                    // One flag serves the whole key: NOCASE before PRIMARY, or after any key
                    // column, applies to all columns of the primary index.
                    keyNoCase = true;
                } else {
                    break;
                }
            }
            expectWord("PRIMARY");
            expectWord("KEY");
            expectSymbol("(");
            do {
                keyNames << parseName();
                acceptWord("ASC");
                acceptWord("DESC");
                if (acceptWord("NOCASE"))
                    keyNoCase = true;
            } while (acceptSymbol(","));
            expectSymbol(")");
            skipCompression();
        } else {
            Column column;
            column.name = parseName();
            column.type = parseType();
            column.start = m_pos;
            int depth = 0;
            // The depth keeps a comma or bracket inside an option's parentheses from ending the
            // column. At depth 0 a comma, a closing bracket or a key clause ends it, and that
            // token is left for the code below.
            while (!atEnd() && !(depth == 0 && (peek().isSymbol(",") || peek().isSymbol(")") || startsKeyClause(peek())))) {
                if (peek().isSymbol("("))
                    ++depth;
                else if (peek().isSymbol(")"))
                    --depth;
                take();
            }
            column.end = m_pos;
            columns << column;
        }
        if (!acceptSymbol(",") && !startsKeyClause(peek()) && !peek().isSymbol(")"))
            fail(QStringLiteral("\",\" or \")\" expected %1").arg(near()));
    }
    QString lastAutoInc;
    // Descriptions, version numbers and page sizes are read past. Only the LAST AUTOINC value is
    // kept, for setLastAutoInc once the table exists.
    while (!atEnd()) {
        if (acceptWord("DESCRIPTION")) {
            take();
        } else if (acceptWord("USER")) {
            if (!acceptWord("MAJOR"))
                expectWord("MINOR");
            expectWord("VERSION");
            take();
        } else if (acceptWord("INDEX") || acceptWord("BLOB")) {
            if (!acceptWord("PAGE"))
                expectWord("BLOCK");
            expectWord("SIZE");
            take();
        } else if (acceptWord("LAST")) {
            expectWord("AUTOINC");
            lastAutoInc = take().text;
        } else {
            fail(QStringLiteral("Unknown table option %1").arg(near()));
        }
    }

    SqlTable table;
    table.name = ref.name;
    table.memory = ref.memory;
    table.schema = ref.memory ? m_dialect.memorySchema() : m_schema.defaultSchema();
    QStringList definitions;
    bool autoIncIsKey = false;
    // The parser's window is narrowed to the tokens of each column in turn, so columnDefinition
    // and expectEnd take the end of its options for the end of the statement. Both ends are put
    // back after the loop.
    const int afterColumns = m_pos, savedEnd = m_end;
    for (const Column &column : std::as_const(columns)) {
        int keyPosition = 0;
        // Positions count from 1: with PRIMARY KEY (Region, Id) the column Id gets 2, and a column
        // outside the key keeps 0.
        for (int i = 0; i < keyNames.size(); ++i) {
            if (keyNames.at(i).compare(column.name, Qt::CaseInsensitive) == 0)
                keyPosition = i + 1;
        }
        // On SQLite an auto-increment column that is the whole key (or beside no key) is the
        // row id; one beside another key is numbered by a trigger.
        const bool rowIdKey = column.type.type == FieldType::AutoInc && m_dialect.backend() == Backend::SQLite
            && !autoIncIsKey && ((keyPosition == 1 && keyNames.size() == 1) || keyNames.isEmpty());
        m_pos = column.start;
        m_end = column.end;
        definitions << columnDefinition(column.name, column.type, rowIdKey);
        expectEnd();
        // SQLite allows the AUTOINCREMENT form on one column only, so the flag stops later columns
        // from taking it. PRIMARY KEY (Id) makes Id the row id; PRIMARY KEY (Region, Id) does not,
        // and Id gets a trigger below.
        if (rowIdKey)
            autoIncIsKey = true;
        SqlColumn c;
        c.name = column.name;
        c.type = column.type.type;
        c.size = column.type.size;
        c.primaryKeyPosition = keyPosition;
        table.columns << c;
    }
    m_pos = afterColumns;
    m_end = savedEnd;
    QStringList key;
    for (const QString &name : std::as_const(keyNames)) {
        // The key clause may write a column in another case, so the column's own spelling is used.
        // A name that matches no column goes on as typed.
        const QString column = quoteSqlName(table.column(name) ? table.column(name)->name : name);
        key << (keyNoCase ? m_dialect.caseInsensitive(column) : column);
    }
    const QString target = ref.memory && m_dialect.backend() == Backend::PostgreSQL ? quoteSqlName(ref.name)
                                                                                     : table.qualifiedName();
    addStep(QStringLiteral("%1 %2%3 (%4)")
                .arg(m_dialect.createTable(ref.memory), ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString(), target,
                     definitions.join(QLatin1String(", "))));
    TableRef created = ref;
    created.sql = table.qualifiedName();
    // The primary key is the schema layer's unique index <Table>__PK.
    if (!key.isEmpty() && !autoIncIsKey)
        addPrimaryIndex(table, key, ifNotExists);
    for (const SqlColumn &c : std::as_const(table.columns)) {
        const bool rowId = autoIncIsKey && (keyNames.isEmpty() || c.primaryKeyPosition == 1);
        if (c.type == FieldType::AutoInc && m_dialect.backend() == Backend::SQLite && !rowId)
            addAutoIncTrigger(table, c.name, ifNotExists);
    }
    // With IF NOT EXISTS and a table already there, the back end leaves that table as it is, so
    // the columns written here must not replace the known ones. Otherwise the table is recorded
    // now, and later statements of the same text can resolve it although nothing has run yet.
    if (!ifNotExists || !ref.table) {
        m_schema.put(table);
        created.table = table;
    }
    if (!lastAutoInc.isEmpty())
        setLastAutoInc(created, lastAutoInc);
    // SqlRunner clears its statement cache on this mark, before the steps run.
    m_result.changesSchema = true;
}

// The trigger the schema layer gives an auto-increment column beside another key (same name),
// so that rows inserted by SQL are numbered too.
void SqlStatementParser::addAutoIncTrigger(const SqlTable &table, const QString &column, bool ifNotExists)
{
    // SQLite takes the schema on the trigger's name, while the tables inside the trigger's text
    // must be named without one.
    const QString trigger = quoteSqlName(table.schema) + QLatin1Char('.') + quoteSqlName(table.name + QLatin1String("__autoinc_") + column);
    const QString col = quoteSqlName(column);
    const QString tbl = quoteSqlName(table.name);
    // A row that brings its own number is left alone. Otherwise it gets the highest number plus
    // one: 1, 2 and 7 give 8, and an empty table gives 1. The new row is already stored then, but
    // MAX ignores its null. NOT NULL would refuse the row before this could run, so
    // columnDefinition leaves it out.
    addStep(QStringLiteral("CREATE TRIGGER %1%2 AFTER INSERT ON %3 WHEN NEW.%4 IS NULL BEGIN "
                           "UPDATE %3 SET %4 = (SELECT COALESCE(MAX(%4), 0) + 1 FROM %3) WHERE rowid = NEW.rowid; END")
                .arg(ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString(), trigger, tbl, col));
}

void SqlStatementParser::addPrimaryIndex(const SqlTable &table, const QStringList &key, bool ifNotExists)
{
    // An empty index name asks for the name of the primary index. parseDrop and rebuildTable ask
    // in the same way to find that index again, so the calls must stay alike.
    const QString physical = quoteSqlName(SchemaDdl::physicalIndexName(table.name, QString()));
    const bool sqlite = m_dialect.backend() == Backend::SQLite;
    // SQLite takes the schema on the index and the table without it. PostgreSQL is the reverse: an
    // index goes into the schema of its table and takes none of its own.
    addStep(QStringLiteral("CREATE UNIQUE INDEX %1%2 ON %3 (%4)")
                .arg(ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString(),
                     sqlite ? quoteSqlName(table.schema) + QLatin1Char('.') + physical : physical,
                     sqlite ? quoteSqlName(table.name) : table.qualifiedName(), key.join(QLatin1String(", "))));
}

void SqlStatementParser::setLastAutoInc(const TableRef &table, const QString &value)
{
    const SqlColumn *autoInc = nullptr;
    if (table.table) {
        for (const SqlColumn &c : table.table->columns) {
            if (c.type == FieldType::AutoInc)
                autoInc = &c;
        }
    }
    // fail must not return, because the code below uses autoInc and table.table without another
    // check.
    if (!autoInc)
        fail(QStringLiteral("LAST AUTOINC on a table without an auto-increment column"));
    const qint64 last = value.toLongLong();
    if (m_dialect.backend() == Backend::SQLite) {
        const QString sequence = quoteSqlName(table.table->schema.isEmpty() ? QStringLiteral("main") : table.table->schema)
            + QLatin1String(".sqlite_sequence");
        // sqlite_sequence has no unique key on the name, and no row for a table before its first
        // insert. Deleting and inserting covers both cases, where an UPDATE could find nothing to
        // change.
        addStep(QStringLiteral("DELETE FROM %1 WHERE name = %2").arg(sequence, textSql(table.table->name)));
        addStep(QStringLiteral("INSERT INTO %1 (name, seq) VALUES (%2, %3)").arg(sequence, textSql(table.table->name), QString::number(last)));
    } else {
        // The last argument tells whether the value counts as used: 100 gives setval(..., 100,
        // true), and the next number is 101. A sequence normally cannot go below 1, so 0 gives
        // setval(..., 1, false), and the next number is 1.
        addStep(QStringLiteral("SELECT setval(pg_get_serial_sequence(%1, %2), %3, %4)")
                    .arg(textSql(table.sql), textSql(autoInc->name), QString::number(qMax<qint64>(last, 1)),
                         last > 0 ? QStringLiteral("true") : QStringLiteral("false")));
    }
}

// The table is resolved before the list because parseKeyColumns looks the columns up in it. NOCASE
// before INDEX arrives as noCase and applies to every column; after a column it applies to that
// one alone.
void SqlStatementParser::parseCreateIndex(bool unique, bool noCase)
{
    bool ifNotExists = false;
    if (acceptWord("IF")) {
        expectWord("NOT");
        expectWord("EXISTS");
        ifNotExists = true;
    }
    const QString index = parseName();
    expectWord("ON");
    const TableRef table = parseTableRef();
    const QStringList columns = parseKeyColumns(noCase, table);
    while (!atEnd()) {
        if (peek().isWord("COMPRESS"))
            skipCompression();
        else if (acceptWord("NOCASE"))
            fail(QStringLiteral("NOCASE belongs before INDEX or after a column"));
        else
            fail(QStringLiteral("Unexpected %1").arg(near()));
    }
    // The stored name is built from table and index together. parseDrop must build it the same way
    // to reach the index.
    const QString physical = quoteSqlName(SchemaDdl::physicalIndexName(table.name, index));
    QString name = physical, on = table.sql;
    if (m_dialect.backend() == Backend::SQLite && table.table) {
        // SQLite names the schema on the index, and the table without it.
        name = quoteSqlName(table.table->schema) + QLatin1Char('.') + physical;
        on = quoteSqlName(table.table->name);
    }
    addStep(QStringLiteral("CREATE %1INDEX %2%3 ON %4 (%5)")
                .arg(unique ? QStringLiteral("UNIQUE ") : QString(), ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString(),
                     name, on, columns.join(QLatin1String(", "))));
    m_result.changesSchema = true;
}

void SqlStatementParser::parseDrop()
{
    expectWord("DROP");
    if (acceptWord("TABLE")) {
        bool ifExists = false;
        if (acceptWord("IF")) {
            expectWord("EXISTS");
            ifExists = true;
        }
        const TableRef table = parseTableRef();
        expectEnd();
        addStep(QStringLiteral("DROP TABLE %1%2").arg(ifExists ? QStringLiteral("IF EXISTS ") : QString(), table.sql));
        // Forgotten at once, so a later statement of the same text does not resolve to the dropped
        // table.
        m_schema.drop(table.name, table.memory);
        m_result.changesSchema = true;
        return;
    }
    expectWord("INDEX");
    bool ifExists = false;
    if (acceptWord("IF")) {
        expectWord("EXISTS");
        ifExists = true;
    }
    // Table.Index, or Index ON Table.
    QString first = parseName();
    QString index;
    TableRef table;
    // Three spellings lead to the same pair. Two names with a dot symbol between them are told
    // apart by the tokens. One quoted name with dots inside, such as "Orders.DAT.ByDate", is split
    // as text into Orders and ByDate. Otherwise ON and the table must follow.
    if (acceptSymbol(".")) {
        index = parseName();
        table = resolveTable(first.endsWith(QLatin1String(".DAT"), Qt::CaseInsensitive) ? first.chopped(4) : first, false);
    } else if (first.contains(QLatin1Char('.'))) {
        index = first.section(QLatin1Char('.'), -1);
        table = resolveTable(first.section(QLatin1Char('.'), 0, 0), false);
    } else {
        expectWord("ON");
        index = first;
        table = parseTableRef();
    }
    expectEnd();
    m_result.changesSchema = true;
    // The key may exist as the schema layer's unique index or as a constraint of the table, so
    // both are dealt with. PostgreSQL looks the constraint up by its type, since its name is not
    // known here. SQLite cannot drop a key constraint, so the table is rebuilt without it.
    if (index.compare(QLatin1String("PRIMARY"), Qt::CaseInsensitive) == 0) {
        if (!table.table) {
            if (ifExists)
                return;
            fail(QStringLiteral("Unknown table %1").arg(table.name));
        }
        QList<SqlColumn> columns = table.table->columns;
        for (SqlColumn &c : columns)
            c.primaryKeyPosition = 0;
        const QString schema = table.table->schema.isEmpty() ? QString() : quoteSqlName(table.table->schema) + QLatin1Char('.');
        addStep(QStringLiteral("DROP INDEX IF EXISTS %1%2")
                    .arg(schema, quoteSqlName(SchemaDdl::physicalIndexName(table.name, QString()))));
        if (m_dialect.backend() == Backend::PostgreSQL) {
            addStep(QStringLiteral("DO $$DECLARE c text; BEGIN SELECT conname INTO c FROM pg_constraint "
                                   "WHERE conrelid = %1::regclass AND contype = 'p'; IF c IS NOT NULL THEN "
                                   "EXECUTE 'ALTER TABLE ' || %1 || ' DROP CONSTRAINT ' || quote_ident(c); END IF; END$$")
                        .arg(textSql(table.sql)));
            SqlTable changed = *table.table;
            changed.columns = columns;
            // The entry must not list the dropped index any more, or a later rebuild in the same
            // text would create it again.
            changed.indexDefinitions.clear();
            for (const QString &definition : table.table->indexDefinitions) {
                if (!definition.contains(quoteSqlName(SchemaDdl::physicalIndexName(table.name, QString()))))
                    changed.indexDefinitions << definition;
            }
            m_schema.put(changed);
        } else {
            // No column goes away, so all are copied. rebuildTable records the changed table
            // itself, which is why only the other branch calls put.
            QStringList copied;
            for (const SqlColumn &c : std::as_const(columns))
                copied << c.name;
            rebuildTable(table, columns, copied, true);
        }
        return;
    }
    const QString physical = quoteSqlName(SchemaDdl::physicalIndexName(table.name, index));
    const QString schema = table.table && !table.table->schema.isEmpty() ? quoteSqlName(table.table->schema) + QLatin1Char('.') : QString();
    addStep(QStringLiteral("DROP INDEX %1%2%3").arg(ifExists ? QStringLiteral("IF EXISTS ") : QString(), schema, physical));
}

// Each change to a column goes into the working copy, and plain statements are collected beside
// it. Only at the end is one of the two used: with rebuild set, the plain statements are thrown
// away and the table is made anew from the copy; otherwise they run as they are. A clause that
// sets no rebuild must therefore keep both up to date.
void SqlStatementParser::parseAlter()
{
    expectWord("ALTER");
    expectWord("TABLE");
    const TableRef table = parseTableRef();
    if (!table.table)
        fail(QStringLiteral("Unknown table %1").arg(table.name));
    QList<SqlColumn> columns = table.table->columns;
    QStringList copied; // columns whose data survives
    for (const SqlColumn &c : std::as_const(columns))
        copied << c.name;
    QStringList plainSteps;
    bool rebuild = false;
    const bool sqlite = m_dialect.backend() == Backend::SQLite;
    QString lastAutoInc;
    // Gives an index, not a pointer, since ADD and DROP move the entries. The search runs over the
    // working copy, so a column added earlier in the same statement is found and a dropped one is
    // not.
    auto findColumn = [&](const QString &name) {
        for (int i = 0; i < columns.size(); ++i) {
            if (columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        fail(QStringLiteral("Unknown column %1").arg(name));
    };
    bool keyChanged = false;
    // Old positions are cleared first, so no column outside the new key keeps one: (B, A) gives B
    // 1 and A 2. An empty list drops the key.
    auto setKey = [&](const QStringList &names) {
        for (SqlColumn &c : columns)
            c.primaryKeyPosition = 0;
        for (int i = 0; i < names.size(); ++i)
            columns[findColumn(names.at(i))].primaryKeyPosition = i + 1;
        rebuild = true;
        keyChanged = true;
    };
    auto parseKey = [&]() {
        while (acceptWord("UNIQUE") || acceptWord("NOCASE")) {
        }
        expectWord("PRIMARY");
        expectWord("KEY");
        expectSymbol("(");
        QStringList names;
        do {
            names << parseName();
            acceptWord("ASC");
            acceptWord("DESC");
            acceptWord("NOCASE");
        } while (acceptSymbol(","));
        expectSymbol(")");
        skipCompression();
        return names;
    };
    auto parseColumn = [&](SqlColumn &column) {
        const TypeSpec type = parseType();
        column.type = type.type;
        column.size = type.size;
        QString definition = columnDefinition(column.name, type, false);
        // The declaration must not hold the name, so the quoted name and the space after it are
        // cut off. For Qty the quoted name has 5 characters, and the text from offset 6 on is
        // kept.
        column.declaration = definition.mid(quoteSqlName(column.name).size() + 1);
        return type;
    };
    do {
        if (acceptWord("ADD")) {
            if (startsKeyClause(peek())) {
                setKey(parseKey());
                // In a do-while loop continue jumps to the condition, so the comma before the next
                // clause is still read.
                continue;
            }
            acceptWord("COLUMN");
            SqlColumn column;
            column.name = parseName();
            parseColumn(column);
            int position = int(columns.size());
            // AT counts from 1 and is kept within the list: with 4 columns AT 1 gives index 0, and
            // AT 9 gives 4, the end. ADD COLUMN can only append, so any earlier place needs a
            // rebuild.
            if (acceptWord("AT"))
                position = qBound(0, take().text.toInt() - 1, int(columns.size()));
            if (position < columns.size())
                rebuild = true;
            columns.insert(position, column);
            plainSteps << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table.sql, quoteSqlName(column.name), column.declaration);
        } else if (acceptWord("DROP")) {
            if (acceptWord("PRIMARY")) {
                expectWord("KEY");
                setKey({});
                continue;
            }
            acceptWord("COLUMN");
            const int i = findColumn(parseName());
            // The name is read from the entry, so this and the next line must come before
            // removeAt. Once out of copied, a column dropped and added again in one statement
            // starts without its old data.
            plainSteps << QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table.sql, quoteSqlName(columns.at(i).name));
            copied.removeAll(columns.at(i).name);
            columns.removeAt(i);
        } else if (acceptWord("REDEFINE")) {
            if (startsKeyClause(peek())) {
                setKey(parseKey());
                continue;
            }
            acceptWord("COLUMN");
            // The reference stays good because nothing is inserted or removed while it is in use.
            // parseColumn replaces type, size and declaration; name and key position stay.
            SqlColumn &column = columns[findColumn(parseName())];
            const TypeSpec type = parseColumn(column);
            if (sqlite) {
                rebuild = true;
            } else {
                // TYPE takes a type alone, and identity is a property of the column, so an
                // auto-increment column is converted to the integer type here.
                const QString base = m_dialect.columnType(type.type == FieldType::AutoInc ? FieldType::Integer : type.type,
                                                          type.size, type.scale);
                plainSteps << QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3 USING %2::%3")
                                  .arg(table.sql, quoteSqlName(column.name), base);
                if (type.type == FieldType::AutoInc)
                    plainSteps << QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 ADD GENERATED BY DEFAULT AS IDENTITY")
                                      .arg(table.sql, quoteSqlName(column.name))
                               << QStringLiteral("SELECT setval(pg_get_serial_sequence(%1, %2), COALESCE((SELECT MAX(%3) FROM %4), 0) + 1, false)")
                                      .arg(textSql(table.sql), textSql(column.name), quoteSqlName(column.name), table.sql);
            }
        } else if (acceptWord("LAST")) {
            expectWord("AUTOINC");
            lastAutoInc = take().text;
        } else if (peek().isWord("DESCRIPTION")) {
            // Takes the word and the text after it; neither has an effect.
            take();
            take();
        } else {
            fail(QStringLiteral("ADD, DROP or REDEFINE expected %1").arg(near()));
        }
    } while (acceptSymbol(","));
    expectEnd();
    m_result.changesSchema = true;
    if (rebuild) {
        rebuildTable(table, columns, copied, keyChanged);
    } else {
        for (const QString &step : std::as_const(plainSteps))
            addStep(step);
        SqlTable changed = *table.table;
        changed.columns = columns;
        m_schema.put(changed);
    }
    if (!lastAutoInc.isEmpty()) {
        TableRef changed = table;
        // Looked up again because table.table still holds the old columns, while this statement
        // may have added the auto-increment column. The steps above run first, so the number is
        // set on the finished table.
        changed.table = m_schema.find(table.name, table.memory);
        setLastAutoInc(changed, lastAutoInc);
    }
}

// A column placed at a position, a type SQLite cannot change, or a new primary key: the table
// is made anew with the columns in their order, its rows copied over and its indexes restored.
void SqlStatementParser::rebuildTable(const TableRef &table, const QList<SqlColumn> &columns, const QStringList &copied,
                                      bool keyChanged)
{
    const QString primaryIndex = quoteSqlName(SchemaDdl::physicalIndexName(table.name, QString()));
    const bool sqlite = m_dialect.backend() == Backend::SQLite;
    // table.table must be set, which both callers check. The temporary table differs from the
    // rebuilt one only in its name.
    SqlTable rebuilt = *table.table;
    rebuilt.columns = columns;
    SqlTable temporary = rebuilt;
    temporary.name = rebuilt.name + QLatin1String("__rebuild");
    const QStringList key = primaryKey(columns);
    QStringList definitions;
    bool autoIncKey = false;
    QStringList triggered;
    for (const SqlColumn &c : columns) {
        // SqlColumn keeps no scale, so a column without a declaration gets its type with a scale
        // of 4.
        QString declaration = c.declaration.isEmpty() ? m_dialect.columnType(c.type, c.size, 4) : c.declaration;
        if (sqlite && c.type == FieldType::AutoInc) {
            // The names in key are quoted, so the comparison needs the quoted form too. A column
            // that cannot be the row id is declared with the type word AUTOINC, which SQLite
            // accepts and fieldTypeFromDeclaration reads back as AutoInc.
            if (!autoIncKey && (key.isEmpty() || key == QStringList{quoteSqlName(c.name)})) {
                declaration = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
                autoIncKey = true;
            } else {
                declaration = QStringLiteral("AUTOINC");
                triggered << c.name;
            }
        }
        definitions << quoteSqlName(c.name) + QLatin1Char(' ') + declaration;
    }
    // A key of the table's own (as other SQL makes it) stays one; a new key is the schema
    // layer's primary index.
    if (!key.isEmpty() && !autoIncKey && !keyChanged)
        definitions << QStringLiteral("PRIMARY KEY (%1)").arg(key.join(QLatin1String(", ")));
    QStringList names;
    for (const QString &name : copied)
        names << quoteSqlName(name);
    // A rebuild that stopped midway can leave a table of this name, and CREATE TABLE would then
    // fail.
    addStep(QStringLiteral("DROP TABLE IF EXISTS %1").arg(temporary.qualifiedName()));
    addStep(QStringLiteral("CREATE TABLE %1 (%2)").arg(temporary.qualifiedName(), definitions.join(QLatin1String(", "))));
    // The same names stand on both sides, so values reach the right columns even when the order
    // changed. A new column is not listed and takes its default or null.
    addStep(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                .arg(temporary.qualifiedName(), names.join(QLatin1String(", ")), table.sql));
    // The old table has to go before the rename, which needs its name, and before the indexes are
    // created, since its own indexes hold their names until then.
    addStep(QStringLiteral("DROP TABLE %1").arg(table.sql));
    addStep(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(temporary.qualifiedName(), quoteSqlName(rebuilt.name)));
    for (const QString &definition : std::as_const(table.table->indexDefinitions)) {
        bool usable = true;
        for (const SqlColumn &old : table.table->columns) {
            if (!copied.contains(old.name) && definition.contains(quoteSqlName(old.name)))
                usable = false;
        }
        // An index whose text holds the quoted name of a column that was not copied is left out.
        // After a key change the old primary index is left out as well; the new one, if any, is
        // added below.
        if (!usable || (keyChanged && definition.contains(primaryIndex)))
            continue;
        QString sql = definition;
        if (sqlite && rebuilt.schema != QLatin1String("main")) {
            // The stored text names no schema; an attached database's index needs one.
            const QList<SqlToken> tokens = tokenizeSql(sql);
            // Finds the token after INDEX, stepping over the three words IF NOT EXISTS. In CREATE
            // INDEX "ByDate" ON "Orders" ("Day") it stands at offset 13, and for the schema sales
            // the name becomes "sales"."ByDate". Without the word INDEX the text stays as it is.
            int i = 0;
            while (i < tokens.size() && !tokens.at(i).isWord("INDEX"))
                ++i;
            ++i;
            if (i < tokens.size() && tokens.at(i).isWord("IF"))
                i += 3;
            if (i < tokens.size())
                sql.insert(tokens.at(i).position, quoteSqlName(rebuilt.schema) + QLatin1Char('.'));
        }
        addStep(sql);
    }
    if (keyChanged && !key.isEmpty() && !autoIncKey)
        addPrimaryIndex(rebuilt, key, false);
    // Dropping the old table dropped its triggers too. They are created after the rename, so that
    // they name the final table.
    for (const QString &column : std::as_const(triggered))
        addAutoIncTrigger(rebuilt, column, false);
    if (!sqlite) {
        for (const SqlColumn &c : columns) {
            // Copied rows bring their own numbers, which does not move the new table's sequence.
            // With 41 as the highest, setval(..., 42, false) makes 42 the next number; an empty
            // table starts at 1.
            if (c.type == FieldType::AutoInc)
                addStep(QStringLiteral("SELECT setval(pg_get_serial_sequence(%1, %2), COALESCE((SELECT MAX(%3) FROM %4), 0) + 1, false)")
                            .arg(textSql(table.sql), textSql(c.name), quoteSqlName(c.name), table.sql));
        }
    }
    // Recorded under the final name, so later statements of the same text see the new columns.
    m_schema.put(rebuilt);
}

} // namespace Engine
