#pragma once

#include <QString>
#include <QStringList>

namespace Engine {
class DataSet;
}

// The main lists' filter lines, how a list's filter and tab filter combine into its table's
// filter, and the filter that keeps a child list empty until its main record is known.
namespace CustomData {

// The captions of the filter lines 0 to 3 of a record kind; empty for lines the kind lacks.
QStringList filterLineCaptions(int kind);

// The filter text and caption of filter line n of a kind, for the list's current record (its
// Level, Code and Name); both empty for line 0 and for lines the kind lacks.
struct FilterLine
{
    QString filter;
    QString caption;
};
FilterLine filterLineExpression(int kind, int line, qint64 level, qint64 code, const QString &name);

// The list filter and the list tab filter joined by " and " become the table's filter, with the
// busy cursor shown meanwhile. Filtering is on while there is a text or a record-filter handler.
void ApplyListFilters(Engine::DataSet &table, const QString &listFilter, const QString &tabFilter);

// A table without a filter gets one that matches no row, by the type of its key field: text
// keys equal "xxxxx", numeric and date keys -9999; other types get none.
void EmptyChildFilter(Engine::DataSet &table, const QString &keyField);

// Name=value lists keyed by a table's component name (names in any case).
QString listValue(const QStringList &list, const QString &name);
void setListValue(QStringList &list, const QString &name, const QString &value);

} // namespace CustomData
