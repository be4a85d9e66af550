/*
 * Builds the controls of the page in a panel and keeps them in step with the current row of the
 * payroll settings. The constructor only makes and connects widgets; fill then fetches the
 * cursors, adds the lacking settings and attaches the data source last. From there, scrolling and
 * field changes lead to showRow, which sets the box and the buttons from the row. The button
 * handlers post an open edit before they call PayrollServices, so that the services meet the
 * stored row, and afterwards write back or reread what the call may have changed.
 */
#include "IntegrationPage.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "foundation/neighbours/PayrollServices.h"
#include "toolkit/BusyCursor.h"
#include "toolkit/DBLineEdit.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Admin {

namespace {

const char *const explanation =
    "Each registered company can be linked to a different outside payroll product. Choose the "
    "company's template, set up its data source and tick \"Active?\" to connect it.";

// One row of the button table. The constructor turns it into a push button whose click calls the
// member function in run.
struct PageButton
{
    // Becomes the object name, the key by which button() finds the widget again.
    const char *name;
    const char *caption;
    // May be null, and the button then gets no tooltip.
    const char *hint;
    void (IntegrationPage::*run)();
};
// The buttons stand from left to right in this order. A name changed here must be changed in
// templateButtons too, where the same text is used for the lookup.
const PageButton pageButtons[] = {
    {"btnDataSource", "Data source", "Setup data source", &IntegrationPage::DataSourceClicked},
    {"btnChooseItems", "Choose &Items", "Choose items to import", &IntegrationPage::ChooseItemsClicked},
    {"btnAutoProcess", "Auto Process", nullptr, &IntegrationPage::AutoProcessClicked},
    {"btnCreate", "Create", "Create new template", &IntegrationPage::CreateClicked},
    {"btnDefinitions", "Definitions", "Modify definitions", &IntegrationPage::DefinitionsClicked},
    {"btnExport", "Export", "Export Template", &IntegrationPage::ExportClicked},
    {"btnImport", "Import", "Import Template", &IntegrationPage::ImportClicked},
};
// Usable only while the row has a template.
const char *const templateButtons[] = {"btnDataSource", "btnChooseItems", "btnAutoProcess"};

// The field names must exist in the settings cursor. The two yes/no fields are drawn as check
// columns; the others keep the default kind.
const QList<Toolkit::GridColumn> gridColumns = {
    {.fieldName = QStringLiteral("Active"), .caption = QStringLiteral("Active ?"), .kind = Toolkit::ColumnKind::Check, .width = 55},
    {.fieldName = QStringLiteral("Auto"), .caption = QStringLiteral("Auto?"), .kind = Toolkit::ColumnKind::Check, .width = 45},
    {.fieldName = QStringLiteral("CompanyId"), .caption = QStringLiteral("Company Id"), .width = 80},
    {.fieldName = QStringLiteral("CompanyName"), .caption = QStringLiteral("Company Name"), .width = 180},
    {.fieldName = QStringLiteral("DataSource"), .caption = QStringLiteral("Data Source"), .width = 140},
    {.fieldName = QStringLiteral("LookupTemplate"), .caption = QStringLiteral("Template"), .width = 140},
};

// Both dialogs return an empty string when the user cancels, which the callers take as "do
// nothing". The proposed name is used for saving only.
QString defaultChooseFile(QWidget *parent, bool save, const QString &proposed)
{
    const QString filter = QStringLiteral("*.sql");
    return save ? QFileDialog::getSaveFileName(parent, QStringLiteral("Export Template"), proposed, filter)
                : QFileDialog::getOpenFileName(parent, QStringLiteral("Import Template"), QString(), filter);
}

} // namespace

// The panel must already have a QVBoxLayout, and it becomes the parent of the widgets made here.
// The environment is kept by reference, so it has to outlive the page.
IntegrationPage::IntegrationPage(QWidget *panel, const OptionsEnvironment &environment)
    : m_panel(panel), m_environment(environment)
{
    // A public member rather than a direct call, so it can be replaced after construction. The
    // panel is captured by value, as the parent for the dialogs.
    chooseFile = [panel](bool save, const QString &proposed) { return defaultChooseFile(panel, save, proposed); };
    auto *layout = static_cast<QVBoxLayout *>(panel->layout());
    auto *about = new QLabel(QLatin1String(explanation), panel);
    about->setObjectName(QStringLiteral("lblIntegration"));
    about->setWordWrap(true);
    layout->addWidget(about);

    m_source = new Toolkit::DataSource(panel);
    m_grid = new Toolkit::DataGrid(panel);
    m_grid->setObjectName(QStringLiteral("dbgSettings"));
    m_grid->setDataSource(m_source);
    m_grid->setColumns(gridColumns);
    // The grid is for choosing a row. Changes go through the fields below it and the handlers.
    m_grid->setEditable(false);
    layout->addWidget(m_grid, 1);

    auto *row = new QGroupBox(panel);
    auto *form = new QFormLayout(row);
    auto *company = new Toolkit::DBLineEdit(row);
    company->setObjectName(QStringLiteral("edtCompany"));
    company->bind(m_source, QStringLiteral("CompanyName"));
    company->setReadOnly(true);
    form->addRow(QStringLiteral("Company"), company);
    auto *dataSource = new Toolkit::DBLineEdit(row);
    dataSource->setObjectName(QStringLiteral("edtDataSource"));
    dataSource->bind(m_source, QStringLiteral("DataSource"));
    form->addRow(QStringLiteral("Data Source"), dataSource);
    m_template = new Toolkit::DBLookupCombo(row);
    m_template->setObjectName(QStringLiteral("cboTemplate"));
    // The row stores the template's Id while the box shows its Name, and only listed templates can
    // be chosen.
    m_template->setLookupField(QStringLiteral("Id"));
    m_template->setDisplayFields({QStringLiteral("Name")});
    m_template->setListOnly(true);
    m_template->bind(m_source, QStringLiteral("TemplateId"));
    form->addRow(QStringLiteral("Template"), m_template);
    // Not bound to the Active field: a tick is a request to connect, and ActiveClicked stores what
    // came of it. showRow brings the box back in line with the row.
    m_active = new QCheckBox(QStringLiteral("Active?"), row);
    m_active->setObjectName(QStringLiteral("chkActive"));
    form->addRow(m_active);
    layout->addWidget(row);

    auto *buttons = new QHBoxLayout;
    for (const PageButton &entry : pageButtons) {
        auto *pushed = new QPushButton(QLatin1String(entry.caption), panel);
        pushed->setObjectName(QLatin1String(entry.name));
        if (entry.hint)
            pushed->setToolTip(QLatin1String(entry.hint));
        // The member pointer is copied into the lambda. The panel is the context object, so the
        // connection ends with the panel, not with this page.
        QObject::connect(pushed, &QPushButton::clicked, panel, [this, run = entry.run] { (this->*run)(); });
        buttons->addWidget(pushed);
    }
    buttons->addStretch();
    layout->addLayout(buttons);

    // The signal is clicked and not toggled, because setChecked from code does not emit clicked.
    // Otherwise correcting the box in ActiveClicked would start a second connection attempt.
    QObject::connect(m_active, &QCheckBox::clicked, panel, [this](bool ticked) { ActiveClicked(ticked); });
    QObject::connect(m_source, &Toolkit::DataSource::scrolled, panel, [this] { showRow(); });
    QObject::connect(m_source, &Toolkit::DataSource::dataChanged, panel, [this] { showRow(); });
    // Only these two fields decide the box and the buttons, so edits to other fields need no
    // refresh.
    QObject::connect(m_source, &Toolkit::DataSource::fieldValueChanged, panel, [this](Engine::Field *field) {
        if (field && (field->fieldName() == QLatin1String("TemplateId") || field->fieldName() == QLatin1String("Active")))
            showRow();
    });
    // No settings exist yet, so text() gives an empty template and the three template buttons
    // start disabled.
    SetPayrollButtons();
}

// Runs while the panel's widgets still exist, since it reaches into them; the page must therefore
// go before its panel.
IntegrationPage::~IntegrationPage()
{
    // The cursors are the payroll link's and outlive the window.
    m_template->setLookupDataSet(nullptr);
    m_source->setDataSet(nullptr);
}

// Without a settings cursor it returns early: nothing is attached, and the page stays empty with
// its template buttons disabled. A missing template list or registration is tolerated.
void IntegrationPage::fill()
{
    m_settings = PayrollServices::instance().PayrollSettings();
    Engine::DataSet *templates = PayrollServices::instance().PayrollTemplateList();
    if (!m_settings)
        return;
    if (!m_settings->isActive())
        m_settings->open();
    if (templates && !templates->isActive())
        templates->open();
    m_template->setLookupDataSet(templates);
    if (Engine::DataSet *registration = m_environment.registration) {
        for (const QVariantList &company : registration->columnValues({registration->fieldByName(QStringLiteral("Code"))})) {
            const QString code = company.value(0).toString();
            // Skips blank codes and companies that have a setting. With codes A, B and a setting
            // for B only, A is appended and B is left as it is.
            if (code.isEmpty() || m_settings->locate(QStringLiteral("CompanyId"), code))
                continue;
            m_settings->append();
            m_settings->fieldByName(QStringLiteral("CompanyId"))->setAsString(code);
            // A new setting starts unconnected, because it has no template yet.
            m_settings->fieldByName(QStringLiteral("Active"))->setAsBoolean(false);
            m_settings->post();
        }
    }
    m_settings->first();
    // Attached after the loop, so that on the first fill the grid and the bound fields do not
    // follow every locate and append.
    m_source->setDataSet(m_settings);
    showRow();
}

void IntegrationPage::leave()
{
    postRow();
}

// Reads the current row. No cursor, a closed cursor and an empty field all give an empty string,
// so callers can test for "no template" without checking the cursor first.
QString IntegrationPage::text(const char *field) const
{
    return m_settings && m_settings->isActive() ? m_settings->fieldByName(QLatin1String(field))->asString() : QString();
}

// Does nothing unless the row is being edited, so handlers may call it unconditionally.
// updateRecord has to come before the post, while the row is still open for changes.
void IntegrationPage::postRow()
{
    if (!m_settings || !m_settings->isEditing())
        return;
    m_source->updateRecord();
    m_settings->post();
}

// Closing and opening makes the cursor read the templates afresh after a window or an import may
// have changed them; the combo's own list is refreshed after that.
void IntegrationPage::reopenTemplates()
{
    if (Engine::DataSet *templates = PayrollServices::instance().PayrollTemplateList()) {
        templates->close();
        templates->open();
        m_template->refreshList();
    }
}

// SetPayrollButtons uses the result directly, so every name in templateButtons must belong to a
// button that the constructor made.
QPushButton *IntegrationPage::button(const char *name) const
{
    return m_panel->findChild<QPushButton *>(QLatin1String(name));
}

void IntegrationPage::showRow()
{
    // Keeps the box silent while it is set from the row, so that showing a row is not taken for a
    // user's change.
    const QSignalBlocker quiet(m_active);
    m_active->setChecked(m_settings && m_settings->isActive()
                         && m_settings->fieldByName(QStringLiteral("Active"))->asBoolean());
    SetPayrollButtons();
}

void IntegrationPage::SetPayrollButtons()
{
    const bool withTemplate = !text("TemplateId").isEmpty();
    for (const char *name : templateButtons)
        button(name)->setEnabled(withTemplate);
}

// The tick is not stored as such. If the user ticks the box and ConnectPayroll returns false,
// Active is posted as false and showRow unticks the box again.
void IntegrationPage::ActiveClicked(bool ticked)
{
    TovrinCommon::Guarded(QStringLiteral("Options.chkActiveClick"), [&] {
        if (!m_settings || !m_settings->isActive())
            return;
        // Only ticking needs a template; unticking goes through without one. The click has already
        // changed the box, so a refusal must set it back.
        if (ticked && text("TemplateId").isEmpty()) {
            TovrinCommon::DialogErrorMessage(QStringLiteral("Please select a template before trying to make active"));
            m_active->setChecked(false);
            return;
        }
        // The connection reads the setting as posted.
        postRow();
        bool connected = false;
        {
            // The inner block ends the busy cursor before the result is written to the row.
            const Toolkit::BusyCursor busy;
            connected = PayrollServices::instance().ConnectPayroll(text("CompanyId"), ticked);
        }
        m_settings->edit();
        m_settings->fieldByName(QStringLiteral("Active"))->setAsBoolean(connected);
        m_settings->post();
        showRow();
    });
}

void IntegrationPage::DataSourceClicked()
{
    TovrinCommon::Guarded(QStringLiteral("Options.btnDataSourceClick"), [&] {
        postRow();
        const QString chosen = PayrollServices::instance().DatasourceSetup(text("CompanyId"), text("TemplateId"), m_panel);
        // An empty answer leaves the row's data source as it was.
        if (chosen.isEmpty() || !m_settings)
            return;
        m_settings->edit();
        m_settings->fieldByName(QStringLiteral("DataSource"))->setAsString(chosen);
        m_settings->post();
    });
}

void IntegrationPage::ChooseItemsClicked()
{
    TovrinCommon::Guarded(QStringLiteral("Options.btnChooseItemsClick"), [&] {
        postRow();
        PayrollServices::instance().TemplatesExecute(text("TemplateId"), m_panel);
        // The template list is reread before the company's template is reloaded, since the window
        // may have changed the templates.
        reopenTemplates();
        PayrollServices::instance().ReloadCompanyTemplate(text("CompanyId"));
    });
}

void IntegrationPage::CreateClicked()
{
    TovrinCommon::Guarded(QStringLiteral("Options.btnCreateClick"), [&] {
        postRow();
        // The empty id stands in place of the selected template's, which ChooseItemsClicked
        // passes. The current row's TemplateId is not changed here.
        PayrollServices::instance().TemplatesExecute(QString(), m_panel);
        reopenTemplates();
    });
}

void IntegrationPage::DefinitionsClicked()
{
    TovrinCommon::Guarded(QStringLiteral("Options.btnDefinitionsClick"), [&] {
        postRow();
        PayrollServices::instance().FieldSetupExecute(m_panel);
        // Definitions are not part of the template list, so only the company's template is
        // reloaded.
        PayrollServices::instance().ReloadCompanyTemplate(text("CompanyId"));
    });
}

void IntegrationPage::AutoProcessClicked()
{
    TovrinCommon::Guarded(QStringLiteral("Options.btnAutoProcessClick"), [&] {
        postRow();
        // The window sets and posts the company's Auto itself, on this same cursor.
        PayrollServices::instance().AutoDataset(text("CompanyId"), m_panel);
    });
}

void IntegrationPage::ExportClicked()
{
    TovrinCommon::Guarded(QStringLiteral("Options.btnExportClick"), [&] {
        postRow();
        // Read after postRow, so a template just picked in the combo is the one exported.
        const QString templateId = text("TemplateId");
        if (templateId.isEmpty()) {
            TovrinCommon::DialogErrorMessage(QStringLiteral("Please select a template before trying to export"));
            return;
        }
        // A template shown as Monthly is proposed as Monthly.sql.
        const QString fileName = chooseFile(true, text("LookupTemplate") + QStringLiteral(".sql"));
        if (!fileName.isEmpty())
            PayrollServices::instance().ExportTemplate(templateId, fileName);
    });
}

void IntegrationPage::ImportClicked()
{
    TovrinCommon::Guarded(QStringLiteral("Options.btnImportClick"), [&] {
        postRow();
        const QString fileName = chooseFile(false, QString());
        if (fileName.isEmpty())
            return;
        PayrollServices::instance().ImportTemplate(fileName, m_panel);
        // Makes the reread list available in the combo; the current row keeps its template until
        // the user picks another.
        reopenTemplates();
    });
}

} // namespace Admin
