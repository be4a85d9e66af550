#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Engine {
class DataSet;
class Field;
}

// Small helpers the record rules of the custom tables share: reading rows without moving a
// cursor, and selections that are undone on every path.
namespace RuleSupport {

// The named fields of the dataset, in order; a missing one is Engine::NotFound naming the field
// and the dataset, raised before the rule changes anything.
QList<Engine::Field *> requireFields(const Engine::DataSet &dataSet, const QStringList &names);

// The values of the named fields of every row that passes the dataset's range and filter, in its
// order, read without moving the cursor or running any event.
QList<QVariantList> readRows(const Engine::DataSet &dataSet, const QStringList &names);

// Puts a browsing dataset into edit; true when this call began the edit.
bool beginEdit(Engine::DataSet &dataSet);

// Opens a closed dataset, refreshes an open one.
void openOrRefresh(Engine::DataSet &dataSet);

// Number text of a code as filters and lists write it ("0" for null).
QString codeText(const QVariant &value);

// Selects rows by a filter text for the length of a scope and puts the dataset's previous filter
// (text and on/off) back on every path out of it.
class ScopedFilter
{
public:
    ScopedFilter(Engine::DataSet &dataSet, const QString &filter);
    ~ScopedFilter();
    ScopedFilter(const ScopedFilter &) = delete;
    ScopedFilter &operator=(const ScopedFilter &) = delete;

private:
    void restore() noexcept;

    Engine::DataSet &m_dataSet;
    QString m_previousText;
    bool m_previousFiltered;
};

} // namespace RuleSupport
