#pragma once

// The code lists: every list of TableCode.DAT that the system reads, with its description row
// in Table.DAT, the cursors the data modules read it through, and the columns that store its
// entries.

#include <QList>
#include <QString>
#include <QVariantList>

namespace Catalogue {

// What a column keeps of the entry chosen from a list.
enum class Storage { ByCode, ByLongText, ByShortText };
// The order a list cursor reads its entries in.
enum class ListOrder { ByDescriptionLong, ByCode };

inline constexpr int ParameterCount = 14;

struct CodeList
{
    int number;
    const char *name;          // Table.DAT Description, the header row's DescriptionShort
    const char *holds;         // what the entries are
    const char *parameterFlag; // fourteen "Y"/"N", one per parameter column of TableCode.DAT
    const char *keyField;      // "Code", "Type" or ""
};

struct CodeListCursor
{
    const char *name;     // component name, "QcomTitle"
    int list;             // ParentCode filter and Tag
    const char *database; // the database it reads TableCode.DAT through
    ListOrder order;
    const char *module;   // "TCommonTables", "TCustomTables", "TCustomTables1"
};

struct CodeListColumn
{
    const char *column; // "Table.Column"
    int list;
    Storage storage;
};

struct ParameterCaption
{
    int list;
    const char *column; // a parameter column of TableCode.DAT
    const char *caption; // shown as is, or "^" and a field dictionary Id
};

// An entry delivered with every database under a fixed code that the rules store and compare
// (the address and phone types, the remuneration indicators in and out of force).
struct DeliveredEntry
{
    int code;
    int list;
    const char *shortText;
    const char *longText;
};

const QList<CodeList> &codeLists();
const QList<DeliveredEntry> &deliveredEntries();
const QList<CodeListCursor> &codeListCursors();
const QList<CodeListColumn> &codeListColumns();
const QList<ParameterCaption> &parameterCaptions();

const CodeList *codeList(int number);
const CodeList *codeList(const QString &name); // any case
const CodeListCursor *codeListCursor(const QString &name); // any case
QList<const CodeListCursor *> cursorsOfList(int number);
// The list a column takes its entries from and what it keeps of them, or nullptr.
const CodeListColumn *listColumn(const QString &qualifiedColumn);
QList<const CodeListColumn *> columnsOfList(int number);

// The parameter columns of TableCode.DAT in ParameterFlag order.
const QStringList &parameterColumns();
// The list's Table.DAT row by position: Table, Description, ParameterFlag, the fourteen captions,
// KeyField.
QVariantList descriptionRow(const CodeList &list);

// Filter text of a list cursor: "ParentCode = 30".
QString listFilter(int number);

} // namespace Catalogue
