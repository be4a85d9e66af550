#pragma once

#include "SqlSchema.h"
#include "Types.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace Engine {

class SqlDialect;

// One back-end statement: its text with '?' placeholders and the names of the parameters that
// fill them, in order (a name may come several times).
struct BackendStatement
{
    QString sql;
    QStringList parameters;
    // Only there to hand the rows of a SELECT ... INTO back to a caller that opens the text.
    bool resultOnly = false;
};

// A column of the rows a statement returns, as far as the translator can tell.
struct SqlResultColumn
{
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0;
};

// One statement of the system's dialect and what it became.
struct TranslatedStatement
{
    QString source; // the statement as written, for messages
    QList<BackendStatement> steps;
    bool returnsRows = false; // the last step returns rows
    QList<SqlResultColumn> columns; // of those rows; empty when unknown
    bool changesSchema = false; // creates, drops or alters tables or indexes
};

// Translates SQL written in the system's dialect (TOP n, SELECT ... INTO MEMORY, CREATE TABLE
// MEMORY, quoted file names as tables, = NULL, IF(... THEN ... ELSE ...), EXTRACT, Pos(x IN y),
// double-quoted text, several statements in one text, ...) into SQL of one back end with the
// same meaning. Names are resolved against the schema and always quoted; values stay
// parameters. Every statement of a text is translated before any of them runs, so a construct
// the translator does not know (an SqlError quoting the statement) leaves nothing half done.
class SqlTranslator
{
public:
    static std::unique_ptr<SqlTranslator> create(Backend backend);
    virtual ~SqlTranslator();

    Backend backend() const;
    QList<TranslatedStatement> translate(const QString &text, const SqlSchema &schema) const;

protected:
    explicit SqlTranslator(std::unique_ptr<SqlDialect> dialect);

private:
    std::unique_ptr<SqlDialect> m_dialect;
};

} // namespace Engine
