/*
 * Turns a database into the layout of an older version by working backwards from the current
 * catalogue. It creates every catalogue table, reads the SQL of the upgrade items to learn what
 * the due ones add, and takes those tables, columns and primary keys away again. Columns that the
 * due items drop are then put back. Tables are dropped and made anew on the way, so this has to
 * run before any rows are stored.
 */
#include "LegacyLayout.h"

#include "admin/upgrade/CommonFiles.h"
#include "admin/upgrade/CustomSteps.h"
#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "engine/SqlLexer.h"
#include "shared/catalogue/Catalogue.h"

#include <QMap>
#include <QPair>
#include <QSet>

namespace LegacyLayout {

namespace {

using Column = QPair<QString, QString>; // table, column

// What a set of statements adds and drops. The table sets are upper-cased, but the column lists
// keep the spelling of the SQL, so comparing them has to ignore case.
struct Made
{
    QSet<QString> tables;        // upper-cased
    QList<Column> columns;
    QSet<QString> keyedTables;   // upper-cased: their primary key came with an item
    QList<Column> droppedColumns;
};

// Keywords can be words too, so callers have to rule out PRIMARY themselves.
bool isName(const Engine::SqlToken &token)
{
    return token.kind == Engine::SqlToken::Word || token.kind == Engine::SqlToken::DoubleQuoted;
}

// Marks where a column's type stops: at the next clause, at the end of the statement or at a
// position given with AT.
bool endsClause(const Engine::SqlToken &token)
{
    return token.isSymbol(",") || token.isSymbol(";") || token.isWord("AT");
}

// CREATE TABLE [IF NOT EXISTS] t, ALTER TABLE t ... ADD c [, ADD c2], ... DROP c, and a primary
// key added or redefined: what a text makes. The type of every added column is kept in types.
void read(const QString &text, Made &made, QMap<Column, QString> *types = nullptr)
{
    const QList<Engine::SqlToken> tokens = Engine::tokenizeSql(text);
    // The bound keeps the two tokens after the current one within the list.
    for (int i = 0; i + 2 < tokens.size(); ++i) {
        if (tokens[i].isWord("CREATE") && tokens[i + 1].isWord("TABLE")) {
            int at = i + 2;
            // IF NOT EXISTS takes three tokens, which moves the table name from i + 2 to i + 5.
            if (tokens[at].isWord("IF"))
                at += 3;
            made.tables << Engine::tableBaseName(tokens[at].text).toUpper();
        } else if (tokens[i].isWord("ALTER") && tokens[i + 1].isWord("TABLE")) {
            const QString table = Engine::tableBaseName(tokens[i + 2].text);
            for (int j = i + 3; j + 1 < tokens.size() && !tokens[j].isSymbol(";"); ++j) {
                const bool adds = tokens[j].isWord("ADD"), redefines = tokens[j].isWord("REDEFINE");
                int k = j + 1;
                // NOCASE and UNIQUE may stand between the verb and PRIMARY, so they are passed
                // over before the test.
                while ((adds || redefines) && k < tokens.size() && (tokens[k].isWord("NOCASE") || tokens[k].isWord("UNIQUE")))
                    ++k;
                // This test comes before the one for columns, because PRIMARY is a word and would
                // otherwise be recorded as a column name.
                if ((adds || redefines) && k < tokens.size() && tokens[k].isWord("PRIMARY")) {
                    made.keyedTables << table.toUpper();
                } else if (adds && isName(tokens[j + 1])) {
                    made.columns << qMakePair(table, tokens[j + 1].text);
                    QString type;
                    // The token texts are joined without spaces, so VARCHAR ( 20 ) is kept as
                    // VARCHAR(20).
                    for (int t = j + 2; t < tokens.size() && !endsClause(tokens[t]); ++t)
                        type += tokens[t].text;
                    if (types)
                        types->insert(qMakePair(table.toUpper(), tokens[j + 1].text.toUpper()), type);
                } else if (tokens[j].isWord("DROP") && isName(tokens[j + 1]) && !tokens[j + 1].isWord("PRIMARY")) {
                    made.droppedColumns << qMakePair(table, tokens[j + 1].text);
                }
            }
        }
    }
}

// Collects the statements of an item from its shared step and its custom step; the script of its
// version is read only when there is no custom step.
QStringList schemaOf(const Upgrade::Item &item)
{
    QStringList statements = Upgrade::UpgradeCommonFilesSchema(item.sharedStep);
    statements << Upgrade::UpgradeStepSchema(item.customStep);
    if (!item.customStep)
        statements << Upgrade::UpgradeScriptSchema(item.version.text());
    return statements;
}

// The declaration less the columns and the indexes on them, and less its primary key when an
// item gave it.
Engine::TableDef without(const Engine::TableDef &declared, const QStringList &columns, bool key)
{
    Engine::TableDef table = declared;
    // Case is ignored because the names come from the SQL of the items, not from the declaration.
    table.columns.removeIf([&](const Engine::ColumnDef &c) { return columns.contains(c.name, Qt::CaseInsensitive); });
    table.indexes.removeIf([&](const Engine::IndexDef &index) {
        if (key && index.options.testFlag(Engine::IndexOption::Primary))
            return true;
        // An index goes as a whole as soon as one of its fields is removed, since it cannot refer
        // to a column that is absent.
        for (const QString &field : index.fields)
            if (columns.contains(field, Qt::CaseInsensitive))
                return true;
        return false;
    });
    return table;
}

} // namespace

// An item that is due is one the stored version has not had yet, so its additions must be missing
// and its drops must still be present.
void build(Engine::Database &database, const Upgrade::Version &stored)
{
    for (const Engine::TableDef &table : Catalogue::tables())
        database.ensureTable(table);
    // The first holds what due items add, the second what their scripts drop.
    Made made, later;
    QMap<Column, QString> types;
    // Items that are not due are read as well, for the types alone: a column dropped by a due item
    // may have been added by an earlier one.
    for (const Upgrade::Item &item : Upgrade::items()) {
        Made ignored;
        for (const QString &statement : schemaOf(item))
            read(statement, Upgrade::isDue(item, stored) ? made : ignored, &types);
        if (Upgrade::isDue(item, stored))
            for (const QString &statement : Upgrade::UpgradeScriptDrops(item.version.text()))
                read(statement, later);
    }
    // An item may create a table that the catalogue does not have, hence the check.
    for (const QString &table : made.tables)
        if (database.tableExists(table))
            database.dropTable(table);
    QMap<QString, QStringList> dropped; // by upper-cased table
    // Columns of a table that has just been dropped need no further work.
    for (const auto &[table, column] : made.columns)
        if (!made.tables.contains(table.toUpper()))
            dropped[table.toUpper()] << column;
    // The bare lookup adds an empty list, so a table that loses only its primary key is rebuilt
    // too.
    for (const QString &table : made.keyedTables)
        if (!made.tables.contains(table))
            dropped[table];
    for (auto it = dropped.begin(); it != dropped.end(); ++it) {
        const Engine::TableDef *declared = Catalogue::findTable(it.key());
        if (!declared)
            continue;
        // The table is dropped first so that it is created afresh from the reduced declaration.
        database.dropTable(declared->name);
        database.ensureTable(without(*declared, it.value(), made.keyedTables.contains(it.key())));
    }
    // Columns a later item drops were there, unless a due item still has to add them.
    for (const auto &[table, column] : later.droppedColumns) {
        // A column that one due item adds and another drops was never in the old layout. Putting
        // it back would make the upgrade add a column that already exists.
        const bool addedLater = std::any_of(made.columns.begin(), made.columns.end(), [&](const Column &c) {
            return c.first.compare(table, Qt::CaseInsensitive) == 0 && c.second.compare(column, Qt::CaseInsensitive) == 0;
        });
        const QString type = types.value(qMakePair(table.toUpper(), column.toUpper()));
        // An empty type means that no item was seen adding the column, so there is nothing to
        // declare it with.
        if (!addedLater && !type.isEmpty())
            Engine::DatabaseSql::run(database, QStringLiteral("ALTER TABLE \"%1\" ADD \"%2\" %3").arg(table, column, type),
                                     [](const QString &) { return QVariant(); }, false);
    }
}

} // namespace LegacyLayout
