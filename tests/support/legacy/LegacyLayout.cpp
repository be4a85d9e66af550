#include "LegacyLayout.h"

#include "admin/upgrade/CommonFiles.h"
#include "admin/upgrade/CustomSteps.h"
#include "engine/Database.h"
#include "engine/SqlLexer.h"
#include "shared/catalogue/Catalogue.h"

#include <QMap>
#include <QPair>
#include <QSet>

namespace LegacyLayout {

namespace {

struct Made
{
    QSet<QString> tables;                 // upper-cased
    QList<QPair<QString, QString>> columns; // table, column
};

bool isName(const Engine::SqlToken &token)
{
    return token.kind == Engine::SqlToken::Word || token.kind == Engine::SqlToken::DoubleQuoted;
}

// CREATE TABLE [IF NOT EXISTS] t and ALTER TABLE t ... ADD c [, ADD c2]: what a text makes.
void read(const QString &text, Made &made)
{
    const QList<Engine::SqlToken> tokens = Engine::tokenizeSql(text);
    for (int i = 0; i + 2 < tokens.size(); ++i) {
        if (tokens[i].isWord("CREATE") && tokens[i + 1].isWord("TABLE")) {
            int at = i + 2;
            if (tokens[at].isWord("IF"))
                at += 3;
            made.tables << Engine::tableBaseName(tokens[at].text).toUpper();
        } else if (tokens[i].isWord("ALTER") && tokens[i + 1].isWord("TABLE")) {
            const QString table = Engine::tableBaseName(tokens[i + 2].text);
            for (int j = i + 3; j + 1 < tokens.size() && !tokens[j].isSymbol(";"); ++j)
                if (tokens[j].isWord("ADD") && isName(tokens[j + 1]))
                    made.columns << qMakePair(table, tokens[j + 1].text);
        }
    }
}

// The declaration less the columns and the indexes on them.
Engine::TableDef without(const Engine::TableDef &declared, const QStringList &columns)
{
    Engine::TableDef table = declared;
    table.columns.removeIf([&](const Engine::ColumnDef &c) { return columns.contains(c.name, Qt::CaseInsensitive); });
    table.indexes.removeIf([&](const Engine::IndexDef &index) {
        for (const QString &field : index.fields)
            if (columns.contains(field, Qt::CaseInsensitive))
                return true;
        return false;
    });
    return table;
}

} // namespace

void build(Engine::Database &database, const Upgrade::Version &stored)
{
    for (const Engine::TableDef &table : Catalogue::tables())
        database.ensureTable(table);
    Made made;
    for (const Upgrade::Item &item : Upgrade::items()) {
        if (!Upgrade::isDue(item, stored))
            continue;
        for (const QString &statement : Upgrade::UpgradeCommonFilesSchema(item.sharedStep))
            read(statement, made);
        for (const QString &statement : Upgrade::UpgradeStepSchema(item.customStep))
            read(statement, made);
    }
    for (const QString &table : made.tables)
        if (database.tableExists(table))
            database.dropTable(table);
    QMap<QString, QStringList> dropped; // by upper-cased table
    for (const auto &[table, column] : made.columns)
        if (!made.tables.contains(table.toUpper()))
            dropped[table.toUpper()] << column;
    for (auto it = dropped.begin(); it != dropped.end(); ++it) {
        const Engine::TableDef *declared = Catalogue::findTable(it.key());
        if (!declared)
            continue;
        database.dropTable(declared->name);
        database.ensureTable(without(*declared, it.value()));
    }
}

} // namespace LegacyLayout
