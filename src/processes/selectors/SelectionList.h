#pragma once

#include "engine/MemTable.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
namespace Engine {
class DataSet;
}
namespace Toolkit {
class DataGrid;
class DataSource;
}

// A list that shows its items three side by side in each row, each with its own tick box: the
// memory table (Code, then per column selFlag, the item's code and its name, and optionally a
// terminated flag) and the grid a wizard page borrows. Both selectors are made of one.
class SelectionList
{
public:
    struct Item
    {
        qint64 code = 0;
        QString name;
        bool terminated = false;
    };

    // codePrefix and namePrefix name the columns ("StaffCode", "StaffName"); withTerminated adds
    // TerminateFlag1..3.
    SelectionList(const QString &tableName, const QString &codePrefix, const QString &namePrefix, bool withTerminated);
    ~SelectionList();
    SelectionList(const SelectionList &) = delete;
    SelectionList &operator=(const SelectionList &) = delete;

    Engine::MemTable &table() { return m_table; }
    // The grid over the list, made on first use; it stays with the list.
    Toolkit::DataGrid *grid();
    // Lends the grid to a page: moved into its layout (one is made when it has none).
    void placeOn(QWidget *page);

    // Empties the list and lays the items out three a row (item i at row i div 3 + 1, column
    // i mod 3 + 1), every tick cleared, a last partial row posted with its other columns empty.
    void fill(const QList<Item> &items);
    // The rows of a dataset from its current order, by the named code and name fields.
    void fill(Engine::DataSet &source, const QString &codeField, const QString &nameField);

    // The tick of the item with that code, looked for in column 1, then 2, then 3; false when
    // the list does not hold it (nothing changes then).
    bool setTick(qint64 code, bool tick);
    // Every item's tick.
    void tickAll(bool tick);
    // Ticks every item the rule accepts (code > 0 always); others keep their tick.
    void tickWhere(const std::function<bool(int row, int column)> &rule);
    // Codes of the ticked items, row by row and column 1 to 3.
    QList<qint64> tickedCodes();

    // Told when the user (or a single setTick outside the bulk routines) changes a tick.
    std::function<void()> tickChanged;
    // Told when a tick column of the grid is clicked.
    std::function<void()> tickColumnClicked;

    QString codeField(int column) const { return m_codePrefix + QString::number(column); }
    QString nameField(int column) const { return m_namePrefix + QString::number(column); }
    static QString tickField(int column) { return QStringLiteral("selFlag") + QString::number(column); }

    // The bulk routines run under this mark: their ticks tell nobody.
    class Bulk
    {
    public:
        explicit Bulk(SelectionList &list);
        ~Bulk();
        Bulk(const Bulk &) = delete;
        Bulk &operator=(const Bulk &) = delete;

    private:
        SelectionList &m_list;
    };

private:
    void defineFields(bool withTerminated);
    void onTickChanged();

    Engine::MemTable m_table;
    QString m_codePrefix;
    QString m_namePrefix;
    bool m_withTerminated;
    int m_bulk = 0;
    Toolkit::DataSource *m_source = nullptr;
    QPointer<Toolkit::DataGrid> m_grid;
};
