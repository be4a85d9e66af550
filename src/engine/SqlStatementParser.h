#pragma once

#include "SqlDialect.h"
#include "SqlLexer.h"
#include "SqlSchema.h"
#include "SqlTranslator.h"

#include <QHash>
#include <QSet>
#include <deque>
#include <map>

namespace Engine {

// The schema as the statements of one text see it: tables that earlier statements of the
// text create, drop or alter are known to the later ones before anything runs.
class SqlSchemaView
{
public:
    explicit SqlSchemaView(const SqlSchema &schema) : m_schema(schema) {}
    std::optional<SqlTable> find(const QString &name, bool memory) const;
    void put(const SqlTable &table);
    void drop(const QString &name, bool memory);
    QString defaultSchema() const { return m_schema.defaultSchema(); }

private:
    static QString key(const QString &name, bool memory);
    const SqlSchema &m_schema;
    std::map<QString, std::optional<SqlTable>> m_overlay;
};

// Translates one statement: a tokenizer's range, parsed by recursive descent and written out
// through the back end's SqlDialect.
class SqlStatementParser
{
public:
    SqlStatementParser(const QString &text, const QList<SqlToken> &tokens, int begin, int end,
                       const SqlDialect &dialect, SqlSchemaView &schema);
    TranslatedStatement translate();

private:
    struct TableRef
    {
        QString name; // base name as stored, or as written when unknown
        bool memory = false;
        std::optional<SqlTable> table;
        QString sql; // qualified and quoted
    };
    struct ScopeItem
    {
        TableRef ref;
        QString alias;
        QString qualifier() const; // how columns of this item are qualified
    };
    struct Scope
    {
        QList<ScopeItem> items;
        const Scope *outer = nullptr;
    };
    struct OutputColumn
    {
        QString name;
        FieldType type = FieldType::Unknown;
        int size = 0;
        QString sql; // the select-list expression, for ordering by it
    };
    struct SelectItem
    {
        SqlExpr expr;
        QString alias;
        QString ownName; // a plain column's own name, which needs no AS
        bool star = false;
    };
    struct SelectResult
    {
        QString sql;
        QList<OutputColumn> columns;
        bool columnsKnown = true;
    };
    struct SelectPart
    {
        bool distinct = false;
        int list[2] = {-1, -1};
        int into[2] = {-1, -1};
        int from[2] = {-1, -1};
        int where[2] = {-1, -1};
        int group[2] = {-1, -1};
        int having[2] = {-1, -1};
        int order[2] = {-1, -1};
        bool unionAll = false; // joins this part to the previous one
    };

    // Token cursor over [m_pos, m_end).
    const SqlToken &peek(int ahead = 0) const;
    const SqlToken &take();
    bool atEnd() const { return m_pos >= m_end; }
    bool acceptWord(const char *word);
    bool acceptSymbol(const char *symbol);
    void expectWord(const char *word);
    void expectSymbol(const char *symbol);
    void expectEnd();
    [[noreturn]] void fail(const QString &what) const;
    // The same naming the token (an index of m_tokens) and its position.
    [[noreturn]] void failAt(int token, const QString &what) const;
    QString near() const;
    int matchingParen(int open) const;

    // Statements.
    void parseSelectStatement();
    void parseInsert();
    void parseUpdate();
    void parseDelete();
    void parseCreate();
    void parseCreateTable();
    void parseCreateIndex(bool unique, bool noCase);
    void parseDrop();
    void parseAlter();
    void parseEmpty();
    void addStep(const QString &sql, bool resultOnly = false);
    // Values stand in the SQL as markers until a step is added: see addStep.
    QString parameterSql(const QString &name);
    QString literalSql(const QString &text);
    // Counts the levels of an expression; too deep is an SqlError.
    class NestingGuard
    {
    public:
        explicit NestingGuard(SqlStatementParser &parser);
        ~NestingGuard();
        NestingGuard(const NestingGuard &) = delete;
        NestingGuard &operator=(const NestingGuard &) = delete;

    private:
        SqlStatementParser &m_parser;
    };

    // SELECT.
    QList<SelectPart> splitSelect(int begin, int end) const;
    SelectResult renderSelect(int begin, int end, const Scope *outer, bool dedupeNames = false,
                              TableRef *into = nullptr);
    SelectResult renderPart(const SelectPart &part, const Scope *outer, Scope &scope, bool dedupeNames,
                            QList<SelectItem> &items);
    static QStringList groupPositions(const QStringList &groups, const QList<SelectItem> &items, QSet<int> &positioned);
    QString renderFrom(int begin, int end, Scope &scope);
    QList<SelectItem> renderSelectList(int begin, int end, const Scope &scope, bool dedupeNames);
    QString renderOrderBy(int begin, int end, const QList<OutputColumn> &columns);
    QList<OutputColumn> starColumns(const Scope &scope, const QString &qualifier, bool *known) const;

    // Names.
    TableRef parseTableRef();
    TableRef resolveTable(const QString &written, bool memory) const;
    std::optional<SqlExpr> resolveColumn(const QString &qualifier, const QString &name) const;
    const ScopeItem *findScopeItem(const QString &qualifier) const;
    QString parseName(); // a word or quoted name
    QString columnName(const TableRef &table, const QString &written) const;

    // Expressions.
    SqlExpr parseExpr();
    SqlExpr parseOr();
    SqlExpr parseAnd();
    SqlExpr parseNot();
    SqlExpr parsePredicate();
    SqlExpr parseConcat();
    SqlExpr parseAdditive();
    SqlExpr parseMultiplicative();
    SqlExpr parseUnary();
    SqlExpr parsePrimary();
    SqlExpr parseName(const SqlToken &token);
    SqlExpr parseFunction(const QString &name);
    SqlExpr parseIf();
    SqlExpr parseCase();
    SqlExpr parseCast();
    SqlExpr parseExtract();
    SqlExpr parseSubstring();
    SqlExpr parsePosition();
    SqlExpr parseTrim();
    SqlExpr parseSubquery(const char *prefix);
    SqlExpr textLiteral(const QString &text);
    struct TypeSpec
    {
        FieldType type = FieldType::Unknown;
        int size = 0;
        int scale = 0;
    };
    TypeSpec parseType();

    // DDL helpers.
    QString columnDefinition(const QString &name, const TypeSpec &type, bool rowIdKey);
    void addAutoIncTrigger(const SqlTable &table, const QString &column, bool ifNotExists);
    QString defaultValue();
    QStringList parseKeyColumns(bool noCase, const TableRef &table, QStringList *plainNames = nullptr);
    void skipCompression();
    void setLastAutoInc(const TableRef &table, const QString &value);
    void rebuildTable(const TableRef &table, const QList<SqlColumn> &columns, const QStringList &copied, bool keyChanged);
    void addPrimaryIndex(const SqlTable &table, const QStringList &key, bool ifNotExists);

    QString m_source; // the statement as written
    QList<SqlToken> m_tokens; // the statement's tokens without TOP n, then End
    int m_limit = -1;         // from TOP n
    int m_end, m_pos = 0;
    const SqlDialect &m_dialect;
    SqlSchemaView &m_schema;
    TranslatedStatement m_result;
    std::deque<Scope> m_scopes;
    const Scope *m_scope = nullptr;
    const QHash<QString, SqlExpr> *m_aliases = nullptr; // select-list names, in GROUP BY and HAVING
    QStringList m_parameterNames;
    QStringList m_literals;
    QHash<QString, int> m_literalIndex;
    int m_nesting = 0;
};

} // namespace Engine
