/*
 * Holds the alert rules as plain functions over strings and flags, with no state beyond a constant
 * table of trigger units. Recipient lines are split and joined here, and the form asks here which
 * entries an alert still lacks and which chosen fields its table does not have.
 */
#include "AlertDefinitionRules.h"

namespace AlertDefinitions {

const QList<TriggerTypeName> &triggerTypes()
{
    static const QList<TriggerTypeName> types = {
        {"OD", "On Day"},          {"DB", "Day(s) Before"},       {"DA", "Day(s) After"},
        {"WB", "Week(s) Before"},  {"WA", "Week(s) After"},       {"FB", "Fortnight(s) Before"},
        {"FA", "Fortnight(s) After"}, {"MB", "Month(s) Before"}, {"MA", "Month(s) After"},
    };
    return types;
}

RecipientLine parseRecipientLine(const QString &line)
{
    // value() gives an empty string past the end, so a short line still parses: "D" alone yields
    // kind D and number 0, while "D^^^42" yields number 42.
    const QStringList parts = line.split(QLatin1Char('^'));
    RecipientLine parsed;
    parsed.kind = parts.value(0).trimmed();
    parsed.field = parts.value(1).trimmed();
    parsed.source = parts.value(2).trimmed();
    parsed.number = parts.value(3).trimmed().toLongLong();
    return parsed;
}

QString recipientLine(const RecipientLine &line)
{
    return QStringList{line.kind, line.field, line.source, QString::number(line.number)}.join(QLatin1Char('^'));
}

QStringList missingEntries(const AlertEntries &entries)
{
    QStringList missing;
    // With autoSend on, no time and no base, the result is "Trigger Time", then "Trigger On". A
    // trigger that is neither D nor V yields an empty list.
    if (entries.trigger == QLatin1String("D")) {
        if (entries.autoSend && entries.timeEmpty)
            missing << QStringLiteral("Trigger Time");
        if (entries.triggerBase.isEmpty() || !entries.tableHasDateFields)
            missing << QStringLiteral("Trigger On");
    } else if (entries.trigger == QLatin1String("V")) {
        if (entries.onChange && entries.fieldsBox.isEmpty())
            missing << QStringLiteral("All or Particular Fields");
        // With onChange off the check above added nothing, so replacing the whole list loses no
        // entry.
        if (!entries.onNew && !entries.onDelete && !entries.onChange)
            missing = QStringList{QStringLiteral("Tick one of New, Delete, Change")};
    }
    return missing;
}

QString missingEntriesMessage(const QStringList &missing)
{
    return QStringLiteral("Please fill the following entries:\r\r") + missing.join(QStringLiteral(", "));
}

QStringList unknownChangeFields(const QString &changeFields, const QStringList &tableColumns)
{
    QStringList unknown;
    if (changeFields == AllFields)
        return unknown;
    // Empty parts are skipped and blanks trimmed: "Surname,, Foo" against a column named surname
    // reports Foo alone.
    for (const QString &name : changeFields.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!tableColumns.contains(name.trimmed(), Qt::CaseInsensitive))
            unknown << name.trimmed();
    return unknown;
}

} // namespace AlertDefinitions
