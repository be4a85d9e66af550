#pragma once

#include "admin/upgrade/StepSupport.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <initializer_list>
#include <span>

// The rows and statements the numbered version scripts (4.8.0 on) share: every one carries the
// number its version records in Upgrade.UpgStep.
namespace LaterScripts {

// The rows a query on the upgrade's database gives.
QList<QList<QVariant>> selected(const QString &sql, const QVariantMap &values = {});

// The column additions of several tables, one statement per table's run.
QStringList addColumnsSql(std::initializer_list<std::span<const Upgrade::AddedColumn>> tables);

// Runs through the runner under its number (0 always runs).
void step(int number, const QString &sql, const QVariantMap &values = {});
// The columns, all of one table, as one statement.
void addColumns(int number, std::span<const Upgrade::AddedColumn> columns);

// A code list: its Table.DAT row (no parameters, key field "Code" unless told) and its TableCode
// header protected "AN".
struct CodeList
{
    int number;
    const char *description;
    const char *shortText;
    const char *longText;
    int parent;
    const char *keyField = "Code"; // nullptr: none
};
void insertCodeList(const CodeList &list, int descriptionStep, int headerStep);
// A key counter's TableCode row starting at 0.
void insertCounter(int number, int code, const char *shortText, const char *longText, int parent);

// A listing report's row (type "S", equivalent key = parent).
void insertListingReport(int number, const QString &table, int report, const char *name, int parent, int top,
                         const char *title);

// One field of a listing report; operator and criterion empty unless given.
struct ListingField
{
    const char *field;
    int order;
    int sort;
    bool shown;
    bool group;
    const char *op = nullptr;
    const char *criterion = nullptr;
};
// Inserts the fields into the table, numbered from firstStep on; `plain` gives width 0 and
// case-sensitive False, else both are left empty.
void insertListingFields(const QString &table, int report, std::span<const ListingField> fields, int firstStep,
                         bool plain);

// Appends a value to a ";"-separated list; an empty value adds nothing.
void appendListed(QString &list, const QString &value);

// Whether this version's item finished before: unnumbered conversions that must not apply
// twice look here.
bool versionFinished();

} // namespace LaterScripts
