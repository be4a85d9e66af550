#pragma once

#include "FieldDescriptionRules.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QTableWidget;
class QTabWidget;

namespace Engine {
class DataSet;
class MemTable;
} // namespace Engine

// "Custom Field Descriptions": the captions and visibility of the record kinds and their tabs
// (page "Function") and the descriptions users see of a table's fields (page "Tables").
class TfrmFieldDescription : public QDialog
{
    Q_OBJECT
public:
    // What the window edits: the main window's catalogue tables, the field dictionary (rbTable,
    // rbField), the registration row the options go back to, and the modules whose main table
    // components name the tables' fields.
    struct Links
    {
        Engine::MemTable *memForm = nullptr;
        Engine::MemTable *memTab = nullptr;
        Engine::DataSet *tableDefs = nullptr;
        Engine::DataSet *fieldDefs = nullptr;
        Engine::DataSet *registration = nullptr;
        QList<DataModule *> modules; // the custom data module first, then the common one
        int currentKind = 0;
    };

    explicit TfrmFieldDescription(const Links &links, QWidget *parent = nullptr);
    ~TfrmFieldDescription() override;

    // The window of command 560, over the live modules and the main window's catalogue.
    static void Execute(QWidget *parent);
    static void install();

    // cboTablesCloseUp: the previous table's grid saved, the chosen one's filled.
    void chooseTable(const QString &tableName);
    // "Reset All": every description its label again.
    void resetAll();
    Engine::MemTable &descriptions() const { return *m_descriptions; }
    Engine::MemTable &tables() const { return *m_tables; }

protected:
    void done(int result) override;

private:
    void buildWidgets();
    void fillKinds();
    void fillTabs();
    void showGrid();
    void takeGrid();
    void saveGrid();
    void FormClose();

    Links m_links;
    std::unique_ptr<Engine::MemTable> m_tables;
    std::unique_ptr<Engine::MemTable> m_descriptions;
    QString m_table;
    QString m_previousFilter;
    bool m_previousFiltered = false;
    QString m_previousIndex;
    bool m_closed = false;

    QTabWidget *m_pages = nullptr;
    QTableWidget *m_kinds = nullptr;
    QTableWidget *m_tabs = nullptr;
    QComboBox *m_chooser = nullptr;
    QTableWidget *m_grid = nullptr;
};
