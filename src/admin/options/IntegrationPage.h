#pragma once

#include "OptionsEnvironment.h"

#include <QString>
#include <functional>

class QCheckBox;
class QPushButton;
class QWidget;
namespace Engine {
class DataSet;
}
namespace Toolkit {
class DataGrid;
class DataSource;
class DBLookupCombo;
} // namespace Toolkit

namespace Admin {

// The "Integration" option page: one payroll-link setting per registered company, linked to a
// template, with the payroll windows and the template files behind its buttons. It works on the
// payroll link's own settings cursor, so the link's rules for a changed template or a post apply.
class IntegrationPage
{
public:
    IntegrationPage(QWidget *panel, const OptionsEnvironment &environment);
    ~IntegrationPage();
    IntegrationPage(const IntegrationPage &) = delete;
    IntegrationPage &operator=(const IntegrationPage &) = delete;

    // The first fill of an opening: the cursors opened, a setting appended for every registered
    // company without one, the first row current.
    void fill();
    // Leaving the page posts the row being edited.
    void leave();

    // The buttons and the box, as they run.
    void ActiveClicked(bool ticked);
    void DataSourceClicked();
    void ChooseItemsClicked();
    void CreateClicked();
    void DefinitionsClicked();
    void AutoProcessClicked();
    void ExportClicked();
    void ImportClicked();
    void SetPayrollButtons();

    // The file dialogs: (save, proposed name) to the chosen file, empty when cancelled. Tests
    // answer them.
    std::function<QString(bool save, const QString &proposed)> chooseFile;

private:
    Engine::DataSet *settings() const { return m_settings; }
    QString text(const char *field) const;
    void postRow();
    void reopenTemplates();
    void showRow();
    QPushButton *button(const char *name) const;

    QWidget *m_panel;
    const OptionsEnvironment &m_environment;
    Engine::DataSet *m_settings = nullptr;
    Toolkit::DataSource *m_source = nullptr;
    Toolkit::DataGrid *m_grid = nullptr;
    Toolkit::DBLookupCombo *m_template = nullptr;
    QCheckBox *m_active = nullptr;
};

} // namespace Admin
