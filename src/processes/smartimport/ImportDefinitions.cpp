/*
 * Reads and writes import layouts through a dataset cursor that the caller owns. Apart from
 * descriptions(), find() and create(), the functions act on whichever row the cursor is on, so
 * find() or create() comes first. Each write is a complete edit and post, leaving no row open
 * between calls. On an empty dataset the row functions do nothing, and current() returns a default
 * definition.
 */
#include "ImportDefinitions.h"

#include "engine/DataSet.h"
#include "engine/Field.h"

namespace ImportDefinitions {

namespace {

QString text(Engine::DataSet &definitions, const char *column)
{
    return definitions.fieldByName(QLatin1String(column))->asString();
}

} // namespace

QStringList descriptions(Engine::DataSet &definitions)
{
    QStringList names;
    // Each row holds just the one requested column, hence value(0) below.
    const QList<QVariantList> values = definitions.columnValues({definitions.fieldByName(QStringLiteral("Description"))});
    for (const QVariantList &row : values)
        names.append(row.value(0).toString());
    return names;
}

bool find(Engine::DataSet &definitions, const QString &description)
{
    // An empty description is refused before locate(), so the cursor stays where it was.
    return !description.isEmpty() && definitions.locate(QStringLiteral("Description"), QVariant(description));
}

Definition current(Engine::DataSet &definitions)
{
    Definition definition;
    // The defaults then stand: code 0, fixed width, empty texts.
    if (definitions.isEmpty())
        return definition;
    definition.code = definitions.fieldByName(QStringLiteral("Code"))->asInteger();
    definition.description = text(definitions, "Description");
    definition.fixed = definitions.fieldByName(QStringLiteral("FixedFlag"))->asBoolean();
    definition.separator = text(definitions, "Separator");
    definition.quoteLetter = text(definitions, "QuoteLetter");
    definition.fieldList = text(definitions, "FieldList");
    definition.directoryFileLoc = text(definitions, "DirectoryFileLoc");
    return definition;
}

void saveLayout(Engine::DataSet &definitions, const QString &fieldList, bool fixed, const QString &fileLoc)
{
    if (definitions.isEmpty())
        return;
    // Separator and QuoteLetter are not touched here; they go through setValue().
    definitions.edit();
    definitions.fieldByName(QStringLiteral("FieldList"))->setAsString(fieldList);
    definitions.fieldByName(QStringLiteral("FixedFlag"))->setAsBoolean(fixed);
    definitions.fieldByName(QStringLiteral("DirectoryFileLoc"))->setAsString(fileLoc);
    definitions.post();
}

void setValue(Engine::DataSet &definitions, const QString &column, const QVariant &value)
{
    if (definitions.isEmpty())
        return;
    definitions.edit();
    definitions.fieldByName(column)->setValue(value);
    definitions.post();
}

void create(Engine::DataSet &definitions, const QString &description)
{
    definitions.append();
    definitions.fieldByName(QStringLiteral("Description"))->setAsString(description);
    definitions.fieldByName(QStringLiteral("FixedFlag"))->setAsBoolean(true);
    // An empty list is valid: ImportLayout loads it as no chosen fields.
    definitions.fieldByName(QStringLiteral("FieldList"))->setAsString(QString());
    definitions.post();
    // Looks the new row up again after the post, so that current() and the write functions act on
    // it.
    find(definitions, description);
}

void remove(Engine::DataSet &definitions)
{
    if (!definitions.isEmpty())
        definitions.deleteRecord();
}

} // namespace ImportDefinitions
