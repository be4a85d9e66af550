#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

// The kinds of row the version scripts seed, each one insert with bound values through the
// upgrade's statement runner (unnumbered).
namespace ScriptRows {

void run(const QString &sql, const QVariantMap &values = {});
QString text(const char *value); // nullptr: empty
// The first value of the first row, null without rows.
QVariant single(const QString &sql, const QVariantMap &values = {});

// A display category of payroll fields (its name the same) when there is none.
void addDisplayCategory(const QString &id);

// A report-library folder of the given type that cannot be deleted.
void insertFolder(int id, const QString &name, int parent, const QString &type, int number = 0);

// A code-list entry; protection and counter value left empty when not given.
struct CodeEntry
{
    int code;
    const char *shortText;
    const char *longText;
    int parent;
    const char *protection = nullptr;
    QVariant counter = {};
};
void insertCodeEntry(const CodeEntry &entry);

// A listing report's row (type "S", equivalent key = parent) in Report or ReportDefault.
struct ListingReport
{
    int number;
    const char *name;
    int parent;
    int top;
    const char *title;
};
void insertListingReport(const QString &table, const ListingReport &report, const QVariantMap &more = {});

// One field row of a listing report; criteria empty.
struct ReportField
{
    int report;
    const char *field;
    int order;
    int sort;
    bool shown;
    bool total;
    bool group;
    bool pageBreak;
    const char *title;
    int width;
    const char *format;
    bool caseSensitive;
};
// Into ReportFields and ReportFieldsDefault alike.
void insertReportFields(const ReportField *fields, qsizetype count);

} // namespace ScriptRows
