#pragma once

#include <QString>
#include <QStringList>

namespace Engine {
class MemTable;
}

// The fixed skeleton of the report tree: the fourteen categories (one rights position each), the
// report groups under them, and the 48 data sets a report's EquivKey selects. Widget-free: the
// report screen and the rights screen read the same tables.
namespace ReportCustom {

// One top node of the report tree.
struct Category
{
    int position;          // rights position that grants it
    int code;              // node Code and data set
    const char *name;      // "%F" form caption, "%T" caption of captionTab
    const char *title;
    int kind;              // record kind whose form must be visible; 0 none
    int captionTab;        // tab of `kind` whose caption names it; 0 none
    int checklistTab;      // checklist (kind, tab); 0 none
};

// One group node: the reports of one data set.
struct Group
{
    int code;           // node Code and data set
    int parent;         // category code
    const char *name;   // "%F" form caption of the category's kind, "%T" caption and "%N" name of the tab
    const char *title;
    int tab;            // tab of the category's kind that must be visible; 0 none
    bool checklist;     // the tab's checklist questions are extra fields
};

// What a data set reads: its base table, the record filter's key field and selection table, the
// owner table searched for fields the base table lacks, and the record kind to open.
struct DataSetInfo
{
    int number;
    const char *baseTable; // data-module component
    const char *file;
    const char *keyField;  // empty: no record filter
    const char *selectionTable;
    const char *ownerTable;
    int kind;              // 0: only the look-up tables
};

const QList<Category> &categories();
const QList<Group> &groups();
const QList<DataSetInfo> &dataSets();

// nullptr for a number outside the tables.
const Category *categoryOf(int code);
const Group *groupOf(int code);
const DataSetInfo *dataSetOf(int number);

// The report tree table TmemReport: its fields, in order; call before opening.
void defineReportTree(Engine::MemTable &memReport);
// Appends one tree row (FormCode and TabCode null when 0).
void appendTreeRow(Engine::MemTable &memReport, double code, const QString &name, const QString &title,
                   const QVariant &parentCode, const QString &flag, int equivKey, bool displayFieldFlag,
                   int formCode = 0, int tabCode = 0);

// The category and group rows the rights text grants and the catalogues show, categories first.
void ReportRecordsAdd(Engine::MemTable &memReport, const QString &rights);
// The same for the logged-in user.
void ReportRecordsAdd(Engine::MemTable &memReport);

// Whether the rights grant a top category; false for a number that is no category.
bool AllowReport(const QString &rights, int topCategory);
bool AllowReport(int topCategory);

// The record kind whose tables a data set needs open; 0 for 450, 460 and unknown numbers.
int ReportModule(int dataSet);

// The fourteen category captions in rights-position order, for positions 330 + index.
void SecurityAdd(QStringList &list);

} // namespace ReportCustom
