/*
 * Tokenizes a text once, cuts it at semicolon tokens and hands each stretch to a parser that
 * writes SQL through the back end's dialect. One schema view is made per call and passed to the
 * parser of each statement in turn. The dialect is chosen once, when the translator is created.
 */
#include "SqlTranslator.h"

#include "Errors.h"
#include "SqlDialect.h"
#include "SqlLexer.h"
#include "SqlStatementParser.h"

namespace Engine {

std::unique_ptr<SqlTranslator> makeSqliteTranslator();
std::unique_ptr<SqlTranslator> makePostgresTranslator();

std::unique_ptr<SqlTranslator> SqlTranslator::create(Backend backend)
{
    return backend == Backend::SQLite ? makeSqliteTranslator() : makePostgresTranslator();
}

SqlTranslator::SqlTranslator(std::unique_ptr<SqlDialect> dialect)
    : m_dialect(std::move(dialect))
{
}

SqlTranslator::~SqlTranslator() = default;

Backend SqlTranslator::backend() const
{
    return m_dialect->backend();
}

QList<TranslatedStatement> SqlTranslator::translate(const QString &text, const SqlSchema &schema) const
{
    const QList<SqlToken> tokens = tokenizeSql(text);
    SqlSchemaView view(schema);
    QList<TranslatedStatement> statements;
    int begin = 0;
    for (int i = 0; i < tokens.size(); ++i) {
        const SqlToken &token = tokens.at(i);
        if (token.kind != SqlToken::End && !token.isSymbol(";"))
            continue;
        // An empty stretch is skipped, so "A;;B" gives two statements and a closing semicolon adds
        // none.
        if (i > begin) {
            SqlStatementParser parser(text, tokens, begin, i, *m_dialect, view);
            statements.append(parser.translate());
        }
        begin = i + 1;
    }
    return statements;
}

} // namespace Engine
