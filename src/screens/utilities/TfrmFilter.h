#pragma once

#include "engine/MemTable.h"

#include <QDialog>

class QListWidget;
class QTableWidget;
namespace Engine {
class DataSet;
}

// The filter editor of a list ("Edit Filter Selection"): the table's fields to choose from, and
// one row per condition (field, case flag, operator and value, AND/OR with a second operator and
// value) kept in the work table memFilter. OK gives the conditions back as a filter string.
class TfrmFilter : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFilter(QWidget *parent = nullptr);
    ~TfrmFilter() override;

    // Fills the field list from the table and a row per condition of the filter string.
    void setUp(const QString &filterString, Engine::DataSet &table);
    // The filter string OK built; empty until then.
    QString filterString() const { return m_result; }

    // The steps the buttons and double-clicks run.
    void addField(const QString &caption); // by the caption the field list shows
    void removeCurrentRow();
    // Operator (which 1 or 2) of a row by its code ("" is "Clear"), and a row's values.
    void setOperator(int row, int which, const QString &code);
    void setValue(int row, int which, const QString &value);
    void setConjunction(int row, const QString &conjunction);
    // OK: false (the window stays open, the reason reported) when a value cannot be used.
    bool btnOkClick();

    Engine::MemTable &memFilter() { return m_rows; }
    int rowCount() const;

private:
    void createWorkTable();
    void appendRow(const QStringList &parts);
    void showRows();
    void showRow(int row);
    void paintRow(int row);
    void storeRow(int row);
    void fillValueCell(int row, int column, const QString &type, const QString &value);

    Engine::DataSet *m_table = nullptr;
    Engine::MemTable m_rows;
    QListWidget *m_fields;
    QTableWidget *m_grid;
    QString m_result;
    bool m_showing = false;
};
