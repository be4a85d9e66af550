#pragma once

#include <QDialog>

#include <memory>

namespace Engine {
class DataSet;
class MemTable;
}
namespace Toolkit {
class DataGrid;
class DataSource;
}

// "Email Choice": the enabled alerts of a record's e-mail group, how each fires and whether the
// record has its e-mail already.
class TFEmailChoice : public QDialog
{
    Q_OBJECT
public:
    explicit TFEmailChoice(QWidget *parent = nullptr);
    ~TFEmailChoice() override;

    // How an alert fires: "On Date Trigger", "On Data " and its events, or "Manual".
    static QString triggerText(const Engine::DataSet &definition);

    // One row for the definition the cursor stands on; `emails` holds the record's e-mails.
    void addDefinition(const Engine::DataSet &definition, Engine::DataSet &emails);
    // After the rows are in: the grid shows them from the first.
    void showRows();

    Engine::MemTable &choices() const { return *m_choices; }
    Toolkit::DataGrid *grid() const { return m_grid; }
    // The definition code of the current row; -1 without one.
    qint64 currentCode() const;

private:
    std::unique_ptr<Engine::MemTable> m_choices;
    Toolkit::DataSource *m_source = nullptr;
    Toolkit::DataGrid *m_grid = nullptr;
};
