/*
 * Fills and searches the in-memory list of possible alert recipients. Contacts go in once with
 * positive numbers, while the rows for a table's contact fields carry negative numbers and are
 * thrown away and rebuilt when another alert is shown. A stored recipient line is led back to its
 * row by locateLine, and lineOfRow makes the line for the row under the cursor, so the two have to
 * agree on what identifies each kind of row. The ShowFlag filter hides rows already placed, so a
 * search that must reach those needs it off.
 */
#include "AlertContactList.h"

#include "email/EmailRecipients.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/Table.h"
#include "foundation/DataSetHelpers.h"

#include <QList>

namespace AlertContacts {
namespace {

const QString ShownFilter = QStringLiteral("ShowFlag = True");

void setRow(Engine::DataSet &list, qint64 code, int displayId, const QString &display, const char *kind,
            const QString &field, const QString &source)
{
    list.append();
    list.fieldByName(QStringLiteral("Code"))->setValue(code);
    list.fieldByName(QStringLiteral("DisplayID"))->setValue(displayId);
    list.fieldByName(QStringLiteral("DisplayData"))->setAsString(display);
    list.fieldByName(QStringLiteral("CodeType"))->setAsString(QLatin1String(kind));
    list.fieldByName(QStringLiteral("FldName"))->setAsString(field);
    list.fieldByName(QStringLiteral("FldFrom"))->setAsString(source);
    list.fieldByName(QStringLiteral("ShowFlag"))->setValue(true);
    list.post();
}

QString text(Engine::DataSet &dataSet, const char *field)
{
    return dataSet.fieldByName(QLatin1String(field))->asString();
}

} // namespace

void defineContactList(Engine::MemTable &list)
{
    list.setName(QStringLiteral("memContactList"));
    list.addField(QStringLiteral("Code"), Engine::FieldType::Integer);
    list.addField(QStringLiteral("DisplayID"), Engine::FieldType::Integer);
    list.addField(QStringLiteral("DisplayData"), Engine::FieldType::String, 250);
    list.addField(QStringLiteral("CodeType"), Engine::FieldType::String, 1);
    list.addField(QStringLiteral("FldName"), Engine::FieldType::String, 20);
    list.addField(QStringLiteral("FldFrom"), Engine::FieldType::String, 1);
    list.addField(QStringLiteral("ShowFlag"), Engine::FieldType::Boolean);
    list.setIndexFieldNames(QStringLiteral("DisplayID"));
    // Contacts count up from 1 and field rows count down from -3, so the two series cannot collide
    // on this index.
    list.setUniqueIndex(true);
    list.setFilter(ShownFilter);
    list.setFiltered(true);
}

void LoadContacts(Engine::Table &contacts, Engine::DataSet &list)
{
    const QString index = contacts.indexName();
    // Declared before the filter guard, so on the way out the filter is put back first and the
    // index last, also when the loop throws.
    struct IndexBack
    {
        Engine::Table &table;
        QString name;
        ~IndexBack() { table.setIndexName(name); }
    } indexBack{contacts, index};
    contacts.setIndexName(QStringLiteral("idx_Contact_Surname"));
    TovrinCommon::ScopedFilter withAddress(contacts, QStringLiteral("EmailAddress <> ''"));
    // Numbering starts at 1 on each call, so the list must hold no contact rows yet; a second fill
    // would repeat DisplayID values under the unique index.
    int displayId = 0;
    for (contacts.first(); !contacts.eof(); contacts.next()) {
        const QString display = text(contacts, "Surname") + QStringLiteral(", ") + text(contacts, "FirstName")
                              + QStringLiteral(" <") + text(contacts, "EmailAddress") + QStringLiteral(">");
        setRow(list, contacts.fieldByName(QStringLiteral("Code"))->asInteger(), ++displayId, display, "D", QString(),
               QString());
    }
}

void rebuildFieldRows(Engine::DataSet &list, Engine::DataSet &fieldDefs, const QString &tableName)
{
    // Rows hidden for the alert shown before must be reached too, both to delete the old field
    // rows and to show the contacts again.
    list.setFiltered(false);
    // The loop header has no step: a deletion brings the next row under the cursor, and the other
    // branch moves on by itself.
    for (list.first(); !list.eof();) {
        if (list.fieldByName(QStringLiteral("DisplayID"))->asInteger() < 0)
            list.deleteRecord();
        else {
            if (!list.fieldByName(QStringLiteral("ShowFlag"))->asBoolean()) {
                list.edit();
                list.fieldByName(QStringLiteral("ShowFlag"))->setValue(true);
                list.post();
            }
            list.next();
        }
    }
    QString staffField;
    // Decremented before use, so the first field row gets -3 and the next -4; -1 and -2 are not
    // handed out here. The number serves as both Code and DisplayID, which keeps field rows apart
    // from the contacts' positive codes when a row is later found by Code alone.
    int position = -2;
    for (fieldDefs.first(); !fieldDefs.eof(); fieldDefs.next()) {
        const QString type = text(fieldDefs, "ContactType");
        if (type.isEmpty() || text(fieldDefs, "TableName").compare(tableName, Qt::CaseInsensitive) != 0)
            continue;
        --position;
        const QString field = text(fieldDefs, "FieldName");
        setRow(list, position, position, text(fieldDefs, "ContactTypeAlias"), "I", field, type);
        if (type == QLatin1String("S"))
            staffField = field;
    }
    if (!staffField.isEmpty())
        EmailRecipients::AddManagerChoices(list, staffField);
    list.setFilter(ShownFilter);
    list.setFiltered(true);
}

bool locateLine(Engine::DataSet &list, const AlertDefinitions::RecipientLine &line)
{
    // A number of 0, which parsing gives for a missing or unreadable one, is refused without a
    // search.
    if (line.kind == QLatin1String("D"))
        return line.number > 0 && list.locate(QStringLiteral("CodeType;Code"), {line.kind, line.number});
    // The stored number is not compared, because field rows are renumbered on each rebuild: a
    // field stored as -3 can be -4 once another field precedes it. The name is what lasts.
    if (line.kind == QLatin1String("I"))
        return !line.field.isEmpty()
            && list.locate(QStringLiteral("CodeType;FldName"), {line.kind, line.field},
                           Engine::LocateOption::CaseInsensitive);
    // The kind alone finds a manager row. The field in the stored line may differ from the row's
    // present one; the next save writes the row's own field through lineOfRow.
    if (line.kind == QLatin1String("1") || line.kind == QLatin1String("2"))
        return list.locate(QStringLiteral("CodeType"), line.kind);
    return false;
}

AlertDefinitions::RecipientLine lineOfRow(Engine::DataSet &list)
{
    return {text(list, "CodeType"), text(list, "FldName"), text(list, "FldFrom"),
            list.fieldByName(QStringLiteral("Code"))->asInteger()};
}

} // namespace AlertContacts
