#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The rules of the alert definition screen that need no widgets: the trigger units, the
// recipient lines, what a changed alert must have before it is left, and the fields of a new one.
namespace AlertDefinitions {

inline const QString AllFields = QStringLiteral("*** All Fields");

struct TriggerTypeName
{
    const char *code;
    const char *caption;
};
// "OD" On Day ... "MA" Month(s) After, in the unit box's order.
const QList<TriggerTypeName> &triggerTypes();

// A recipient line: kind ^ field ^ source ^ number.
struct RecipientLine
{
    QString kind;
    QString field;
    QString source;
    qint64 number = 0;
};
RecipientLine parseRecipientLine(const QString &line);
QString recipientLine(const RecipientLine &line);

// What the checks read of the alert being edited.
struct AlertEntries
{
    QString trigger;         // "D" or "V"
    bool autoSend = false;
    bool timeEmpty = false;
    QString triggerBase;
    bool tableHasDateFields = false;
    bool onNew = false;
    bool onDelete = false;
    bool onChange = false;
    QString fieldsBox;
};
// The entries missing, in the order the message lists them; empty when the alert may be left.
QStringList missingEntries(const AlertEntries &entries);
// "Please fill the following entries:\r\r" and the list joined by ", ".
QString missingEntriesMessage(const QStringList &missing);

// The names of a "," list that the table's columns lack (compared in any case); "*** All Fields"
// and an empty list lack none.
QStringList unknownChangeFields(const QString &changeFields, const QStringList &tableColumns);

} // namespace AlertDefinitions
