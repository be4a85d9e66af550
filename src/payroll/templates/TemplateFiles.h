#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace Engine {
class Database;
}

// A payroll template as a ".sql" text: the line "name;programid", then one INSERT a row of its
// datasets, payroll fields, rules and program-table links, with :TemplateId for its id. Files are
// read statement by statement and only such INSERTs are accepted; nothing in them runs as written.
namespace TemplateFiles {

// The tables a file carries, in the order it writes them.
extern const char *const tables[4];

QString exportText(Engine::Database &payLink, const QString &templateId);

// One row of the file: its table, its columns (the table's own order when the file names none),
// the values (null ones invalid) and where the file put the template id.
struct Row
{
    QString table;
    QStringList columns;
    QVariantList values;
    QList<bool> templateIdAt;
    int line = 0;
};

struct Parsed
{
    QString name, programId;
    QList<Row> rows;
    int tokenizedStatements = 0; // the statements the plain reading left to the tokenizer
};

// How statements are read: the export's own INSERTs straight from the text and any other through
// the SQL tokenizer, or every one through the tokenizer (what the plain reading must agree with).
enum class ReadWith { PlainFirst, TokenizerOnly };

// The file's rows: a first line without ";", a statement that is not an INSERT of literals into
// one of the four tables, an unknown column or a count of values that does not match are a
// ValidationError naming the line.
Parsed parse(const QString &text, ReadWith how = ReadWith::PlainFirst);

// What the import asks: whether an existing template of the name is overridden, and (when not)
// the id of a new template for the program, empty to give up.
struct Choices
{
    std::function<bool(const QString &name)> overrideExisting;
    std::function<QString(const QString &programId)> newTemplate;
    std::function<QString(const QString &programId)> generateId;
};

// Writes the file's template in one transaction: a new PLTemplate row when the name is new, the
// template's rows replaced. The template id written, empty when the user gave up. An unknown
// program is refused before anything changes; a failing insert rolls everything back.
QString import(Engine::Database &payLink, const QString &text, const Choices &choices);

} // namespace TemplateFiles
