/*
 * Edits one stored report definition on screen and runs the actions that need it. The definition
 * inside m_editing and the widgets are two copies of the same data: collect() copies screen to
 * definition, showDefinition() copies back, and grid edits go straight into the definition. Button
 * handlers run inside guarded(), which turns a refusal or failure into a false result. Most of
 * them call save() first, because the steps that follow work from the stored item, so code that
 * changes the definition must refresh the screen before the next collect(), or the old screen text
 * wins.
 */
#include "TfrmCustomReport.h"

#include "CriteriaSql.h"
#include "Highlighters.h"
#include "TfrmCustomFilter.h"

#include "reports/catalogue/ReportErrors.h"

#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "foundation/neighbours/ReportServices.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "reportengine/Report.h"
#include "screens/main/TFMain.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace CustomReports {

namespace {

// The chosen text itself is stored in the criterion, so rewording an entry changes what new edits
// save.
const QStringList operators = {"=",       "<>",          "<",       ">",           ">=",      "<=",    "Like",
                               "Not Like", "Between",    "Not Between", "In List", "Not In List", "Blank", "Not Blank"};
const QStringList dataTypes = {"ftString", "ftInteger", "ftDateTime", "ftBoolean", "ftCurrency"};

// The order must match gridColumns, because the column number is used as an index into it. Value
// is 4, and gridColumns[4] points at TCustomSqlField::value.
enum Column { FieldName, Operator, Description, DataType, Value, AllowAll, LookupSql, KeyFields, ListFields };

// The grid's columns: caption and the criterion field each shows.
struct GridColumn
{
    const char *caption;
    QString TCustomSqlField::*field;
};

// Member pointers let one table serve both directions: RefreshCriteria reads through them and
// criterionEdited writes through them. The "Allow All?" entry supplies only the caption in
// practice, since that column is shown and stored as a check box.
const GridColumn gridColumns[] = {
    {"Field Name", &TCustomSqlField::name},     {"Operator", &TCustomSqlField::operator_},
    {"Description", &TCustomSqlField::description}, {"Data Type", &TCustomSqlField::data_type},
    {"Value", &TCustomSqlField::value},         {"Allow All?", &TCustomSqlField::allow_all},
    {"Lookup SQL", &TCustomSqlField::lookup_sql}, {"Key Fields", &TCustomSqlField::key_field},
    {"List Fields", &TCustomSqlField::list_fields},
};

struct ToolSpec
{
    const char *name;
    const char *caption;
    const char *hint;
    // Null for handlers whose signature does not fit: CancelClick returns void, and ImportClick
    // and ExportClick take a file name, as default arguments are not part of a pointer's type. The
    // constructor picks those by button name.
    bool (TfrmCustomReport::*action)();
};

bool cancelAction(TfrmCustomReport *form)
{
    form->CancelClick();
    return true;
}

// Each hint holds two texts split at the bar. "Preview|Preview Report" gives the status tip
// "Preview" and the tool tip "Preview Report".
const ToolSpec toolSpecs[] = {
    {"btnEdit", " E&dit", "Edit Template|Edit Template", &TfrmCustomReport::EditClick},
    {"btnPreview", "&Preview", "Preview|Preview Report", &TfrmCustomReport::PreviewClick},
    {"btnPopulate", "&Populate", "Populate|Populate SQL from Template", &TfrmCustomReport::PopulateClick},
    {"btnImport", "&Import", "Import|Import  Definition", nullptr},
    {"btnExport", "&Export", "Export|Export Definition", nullptr},
    {"btnDelete", "&Delete", "Delete|Delete Definition", &TfrmCustomReport::DeleteClick},
    {"btnCancel", "  &Cancel", "Cancel|Cancel changes and quit", nullptr},
    {"btnExit", "E&xit", "Exit|Save Changes and Exit", &TfrmCustomReport::ExitClick},
};

// The pick lists of the operator and data-type columns.
class PickListDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QStringList *items = index.column() == Operator ? &operators : index.column() == DataType ? &dataTypes : nullptr;
        // Null for every column other than Operator and Data Type, which then keep Qt's standard
        // editor.
        if (!items)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto *combo = new QComboBox(parent);
        combo->addItems(*items);
        return combo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            combo->setCurrentText(index.data().toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // Writing to the model makes the table emit cellChanged, and that is how the picked text
        // reaches criterionEdited.
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            model->setData(index, combo->currentText());
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }
};

QPlainTextEdit *sqlEditor(QWidget *parent, const QString &name)
{
    auto *editor = new QPlainTextEdit(parent);
    editor->setObjectName(name);
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    new PatternHighlighter(PatternHighlighter::Sql, editor->document());
    return editor;
}


} // namespace

TfrmCustomReport::TfrmCustomReport(Engine::Database *database, QWidget *parent)
    : QDialog(parent)
    , m_editing(database)
    , m_database(database)
    , m_name(new QLineEdit(this))
    , m_description(new QLineEdit(this))
    , m_category(new QComboBox(this))
    , m_dataView(new QComboBox(this))
    , m_pages(new QTabWidget(this))
    , m_sqlPages(new QTabWidget(this))
    , m_setupSql(sqlEditor(this, QStringLiteral("memSetupSql")))
    , m_reportSql(sqlEditor(this, QStringLiteral("memReportSql")))
    , m_postSql(sqlEditor(this, QStringLiteral("memPostSql")))
    , m_xml(new QPlainTextEdit(this))
    , m_grid(new QTableWidget(0, int(std::size(gridColumns)), this))
{
    setObjectName(QStringLiteral("frmCustomReport"));
    setWindowTitle(QStringLiteral("Special Report Definition"));
    // The customised title bar has no close button, so the user leaves through the tool bar or
    // with Esc, which QDialog treats as a reject.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(757, 526);

    auto *layout = new QVBoxLayout(this);
    auto *tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("tbrTools"));
    for (const ToolSpec &spec : toolSpecs) {
        auto *button = new QToolButton(tools);
        button->setObjectName(QLatin1String(spec.name));
        button->setText(QLatin1String(spec.caption));
        button->setToolTip(QString::fromLatin1(spec.hint).section(u'|', 1));
        button->setStatusTip(QString::fromLatin1(spec.hint).section(u'|', 0, 0));
        tools->addWidget(button);
        const auto action = spec.action;
        // The name is copied into a QByteArray so that the comparisons below test the text and not
        // the address of a literal.
        connect(button, &QToolButton::clicked, this, [this, action, name = QByteArray(spec.name)] {
            if (action)
                (this->*action)();
            else if (name == "btnCancel")
                cancelAction(this);
            else if (name == "btnImport")
                ImportClick();
            else if (name == "btnExport")
                ExportClick();
        });
    }
    layout->addWidget(tools);

    auto *header = new QGridLayout;
    m_name->setObjectName(QStringLiteral("edtName"));
    m_name->setReadOnly(true);
    m_description->setObjectName(QStringLiteral("edtDescription"));
    m_category->setObjectName(QStringLiteral("cmbCategory"));
    m_category->setEditable(true);
    m_dataView->setObjectName(QStringLiteral("cmbDataView"));
    m_dataView->setEditable(true);
    header->addWidget(m_name, 1, 0);
    header->addWidget(new QLabel(QStringLiteral("Report Name"), this), 0, 1);
    header->addWidget(m_description, 1, 1);
    header->addWidget(new QLabel(QStringLiteral("Category"), this), 0, 2);
    header->addWidget(m_category, 1, 2);
    header->addWidget(new QLabel(QStringLiteral(" Data View"), this), 0, 3);
    header->addWidget(m_dataView, 1, 3);
    layout->addLayout(header);

    m_pages->setObjectName(QStringLiteral("pgcMain"));
    m_sqlPages->setObjectName(QStringLiteral("pgcSql"));
    m_sqlPages->setTabPosition(QTabWidget::South);
    m_sqlPages->addTab(m_setupSql, QStringLiteral("Setup SQL"));
    m_sqlPages->addTab(m_reportSql, QStringLiteral("Report SQL"));
    m_sqlPages->addTab(m_postSql, QStringLiteral("Post Report SQL"));
    // The report SQL is in front although it is the second tab.
    m_sqlPages->setCurrentWidget(m_reportSql);
    m_pages->addTab(m_sqlPages, QStringLiteral("SQL "));
    m_grid->setObjectName(QStringLiteral("tlCriteria"));
    QStringList captions;
    for (const GridColumn &c : gridColumns)
        captions << QLatin1String(c.caption);
    m_grid->setHorizontalHeaderLabels(captions);
    // A view does not own its delegate, so the grid is made its parent to have it deleted.
    m_grid->setItemDelegate(new PickListDelegate(m_grid));
    m_pages->addTab(m_grid, QStringLiteral("Fields"));
    m_xml->setObjectName(QStringLiteral("memXml"));
    m_xml->setLineWrapMode(QPlainTextEdit::NoWrap);
    new PatternHighlighter(PatternHighlighter::Xml, m_xml->document());
    m_pages->addTab(m_xml, QStringLiteral("XML"));
    // The order of the addTab calls fixes the page numbers that showPage and collect test: 0 SQL,
    // 1 Fields, 2 XML.
    m_pages->setTabToolTip(2, QStringLiteral("XML Script "));
    layout->addWidget(m_pages, 1);

    // Connected last, because adding the first tab already emits currentChanged, which would run
    // collect() on a half-built dialog.
    connect(m_pages, &QTabWidget::currentChanged, this, &TfrmCustomReport::showPage);
    connect(m_grid, &QTableWidget::cellChanged, this, &TfrmCustomReport::criterionEdited);
}

void TfrmCustomReport::install()
{
    WindowOpeners::install(QStringLiteral("frmCustomReport"), [](const QVariantList &arguments) {
        TfrmCustomReport form(ReportDatabase(), TFMain::instance());
        // A missing argument yields an empty name here, since QList::value returns a default for
        // an index out of range.
        form.LoadReport(arguments.value(0).toString());
        if (arguments.size() > 1 && !arguments.at(1).toString().isEmpty())
            form.ImportClick(arguments.at(1).toString());
        form.exec();
        // Read after the dialog closes, whichever way it was closed. The shared flag is only ever
        // set here, never cleared, so an earlier change stays recorded.
        if (form.MenuChanged())
            ReportServices::values().CustomMenuChanged = true;
    });
}

// Runs a handler's body with two layers of error handling. EditRefused is caught inside and shown
// as a message, so the outer Guarded does not see it as a failure; other exceptions pass on to
// Guarded. The result is true only if neither happened, but a body that returns early, as after a
// cancelled file dialog, also counts as success.
bool TfrmCustomReport::guarded(const QString &routine, const std::function<void()> &body)
{
    bool refused = false;
    const bool ok = TovrinCommon::Guarded(QStringLiteral("frmCustomReport.") + routine, [&] {
        try {
            body();
        } catch (const EditRefused &e) {
            refused = true;
            QVariant unused;
            TovrinCommon::DisplayDialog(5, windowTitle(), e.message(), QString(), QString(), false, unused);
            // A refused description shows the accepted one again.
            if (m_description->text() != m_editing.definition.Description) {
                // Text and focus change only when the box differs from the definition, so a
                // refusal about something else leaves the cursor where it was.
                m_description->setText(m_editing.definition.Description);
                m_description->setFocus();
            }
        }
    });
    return ok && !refused;
}

// Fills the two pick lists before showDefinition(). Filling an empty combo box selects its first
// item, so in the reverse order that item would replace the stored category or data view, and the
// next collect() would keep it.
void TfrmCustomReport::LoadReport(const QString &name)
{
    m_editing.LoadReport(name);
    m_name->setText(m_editing.name());
    m_category->clear();
    m_category->addItems(m_editing.LoadCategories());
    m_dataView->clear();
    m_dataView->addItems(m_editing.DataViewNames());
    showDefinition();
}

void TfrmCustomReport::collect()
{
    TCustomReportSql &d = m_editing.definition;
    // m_page is the page being left, not the one just opened. XML edited there takes precedence
    // over everything else on screen: it is loaded as the whole definition and the other widgets
    // are refilled from it.
    if (m_page == 2 && m_xml->document()->isModified()) {
        m_editing.LoadSettings(m_xml->toPlainText());
        // Reached only if LoadSettings did not throw. After an exception the text stays marked as
        // modified, so the next collect() tries it again.
        m_xml->document()->setModified(false);
        showDefinition();
        return;
    }
    // Criteria are not gathered here because criterionEdited has already stored each grid edit.
    d.SetupSql = splitSqlLines(m_setupSql->toPlainText());
    d.ReportSql = splitSqlLines(m_reportSql->toPlainText());
    d.PostSql = splitSqlLines(m_postSql->toPlainText());
    d.Description = m_description->text();
    d.MenuCategory = m_category->currentText();
    d.DataView = m_dataView->currentText();
}

void TfrmCustomReport::showDefinition()
{
    const TCustomReportSql &d = m_editing.definition;
    m_description->setText(d.Description);
    m_category->setCurrentText(d.MenuCategory);
    m_dataView->setCurrentText(d.DataView);
    m_setupSql->setPlainText(d.SetupSql.join(u'\n'));
    m_reportSql->setPlainText(d.ReportSql.join(u'\n'));
    m_postSql->setPlainText(d.PostSql.join(u'\n'));
    m_xml->setPlainText(d.SaveToXml());
    // Text placed by code is not a user's edit; with the flag set, collect() would parse it back
    // over newer changes.
    m_xml->document()->setModified(false);
    RefreshCriteria();
}

// Stores the page being left, then prepares the one being opened. collect() must run before m_page
// changes, since it uses m_page to tell whether the XML was in use. If collect() throws when going
// from page 2 to page 1, m_page stays 2 and the pending XML is read again at the next attempt.
void TfrmCustomReport::showPage(int index)
{
    guarded(QStringLiteral("PageChange"), [&] {
        collect();
        m_page = index;
        if (index == 1)
            RefreshCriteria();
        else if (index == 2) {
            m_xml->setPlainText(m_editing.definition.SaveToXml());
            m_xml->document()->setModified(false);
        }
    });
}

void TfrmCustomReport::RefreshCriteria()
{
    // The qualified name calls the free function, which updates the definition's criteria; without
    // it this member would call itself. The grid is then rebuilt from the result.
    CustomReports::RefreshCriteria(m_editing.definition);
    // Placing items emits cellChanged, so the flag keeps criterionEdited from treating the filling
    // as user edits.
    m_filling = true;
    m_grid->setRowCount(0);
    const TCustomSqlFields &criteria = m_editing.definition.Criteria;
    for (int row = 0; row < criteria.Count(); ++row) {
        m_grid->insertRow(row);
        const TCustomSqlField &field = *criteria.GetItem(row);
        for (int c = 0; c < int(std::size(gridColumns)); ++c) {
            auto *cell = new QTableWidgetItem(field.*gridColumns[c].field);
            // The name is the key by which criterionEdited finds the criterion, so it must not be
            // changed in the grid.
            if (c == FieldName)
                cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
            if (c == AllowAll) {
                // The stored text gives way to a check box, which can be ticked but not typed
                // into.
                cell->setText(QString());
                cell->setFlags((cell->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
                cell->setCheckState(field.allowsAll() ? Qt::Checked : Qt::Unchecked);
            }
            m_grid->setItem(row, c, cell);
        }
    }
    m_filling = false;
}

void TfrmCustomReport::criterionEdited(int row, int column)
{
    if (m_filling)
        return;
    // The criterion is looked up by the name in the row's first cell, not by row number.
    TCustomSqlField *field = m_editing.definition.Criteria.Find(m_grid->item(row, FieldName)->text(), QString());
    QTableWidgetItem *cell = m_grid->item(row, column);
    if (!field || !cell || column == FieldName)
        return;
    // A check box has no useful text, so its state is turned into the stored "True" or "False".
    if (column == AllowAll)
        field->allow_all = cell->checkState() == Qt::Checked ? QStringLiteral("True") : QStringLiteral("False");
    else
        field->*gridColumns[column].field = cell->text();
}

// Brings the screen into the definition, stores it and rewrites the XML page to match. The result
// is always true; a refusal or failure leaves as an exception, so call this inside guarded().
bool TfrmCustomReport::save()
{
    collect();
    m_editing.SaveDefinition();
    m_xml->setPlainText(m_editing.definition.SaveToXml());
    m_xml->document()->setModified(false);
    return true;
}

bool TfrmCustomReport::ExitClick()
{
    const bool ok = guarded(QStringLiteral("ExitClick"), [this] { save(); });
    // Closing depends on a successful save, so refused edits stay on screen to be corrected.
    if (ok)
        accept();
    return ok;
}

void TfrmCustomReport::CancelClick()
{
    // Drops only what was changed since the last save. Preview, Edit, Populate, Export and Delete
    // save first, and those saves are not undone.
    reject();
}

// Edits are saved before the question is asked, so they remain stored if the user answers no. The
// result tells whether the report was deleted: false covers a "no" as well as a failure. After
// deletion the dialog stays open and shows what the definition then holds.
bool TfrmCustomReport::DeleteClick()
{
    bool deleted = false;
    guarded(QStringLiteral("DeleteClick"), [&] {
        save();
        QVariant unused;
        if (TovrinCommon::DisplayDialog(0, QStringLiteral("Warning"),
                                        QStringLiteral("Are you sure you want to delete this custom report? THIS IS NOT "
                                                       "REVERSIBLE."),
                                        QString(), QString(), false, unused)
            != int(DialogResult::Yes))
            return;
        m_editing.DeleteDefinition();
        showDefinition();
        deleted = true;
    });
    return deleted;
}

bool TfrmCustomReport::PreviewClick()
{
    return guarded(QStringLiteral("PreviewClick"), [this] {
        // The filter dialog is given only the report's name, so it cannot see edits that are still
        // on screen.
        save();
        TfrmCustomFilter filter(m_database, this);
        filter.Execute(m_editing.name(), false, true);
        filter.exec();
    });
}

// Runs the criteria dialog in execute-only mode first and opens the designer only if that dialog
// is accepted. Backing out there still counts as success.
bool TfrmCustomReport::EditClick()
{
    return guarded(QStringLiteral("EditClick"), [this] {
        save();
        TfrmCustomFilter filter(m_database, this);
        filter.Execute(m_editing.name(), true, true);
        if (filter.exec() != QDialog::Accepted)
            return;
        std::unique_ptr<ReportEngine::Report> report = m_editing.PrepareDesign(ReportCustom::CurrentUserCode());
        // Calling an empty std::function would throw, so a designer that was not installed is
        // handled here.
        if (!designTemplate)
            return WindowOpeners::NotAvailable();
        // The report is passed by reference and destroyed when this body ends, so the designer
        // must not keep it.
        designTemplate(*report, m_editing.name(), m_editing.folderId());
    });
}

bool TfrmCustomReport::PopulateClick()
{
    return guarded(QStringLiteral("PopulateClick"), [this] {
        save();
        if (m_editing.Populate()) {
            // The second save() collects from the screen, so the screen must be refilled first;
            // otherwise the old texts would overwrite what Populate just produced.
            showDefinition();
            save();
        }
    });
}

bool TfrmCustomReport::ExportClick(const QString &fileName)
{
    return guarded(QStringLiteral("ExportClick"), [&] {
        save();
        const QString chosen = fileName.isEmpty()
                                   ? QFileDialog::getSaveFileName(this, QString(), QString(), QStringLiteral("XML Files (*.xml)"))
                                   : fileName;
        // Cancelling the file dialog gives an empty name: nothing is exported, but the save above
        // has been made and the result is true.
        if (!chosen.isEmpty())
            m_editing.ExportDefinition(chosen);
    });
}

bool TfrmCustomReport::ImportClick(const QString &fileName)
{
    return guarded(QStringLiteral("ImportClick"), [&] {
        // Takes over the screen without saving it, unlike the other actions that use the
        // definition.
        collect();
        const QString chosen = fileName.isEmpty()
                                   ? QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("XML Files (*.xml)"))
                                   : fileName;
        if (chosen.isEmpty())
            return;
        m_editing.ImportDefinition(chosen);
        // Clearing the list also disturbs the shown data view, so showDefinition() comes last to
        // set it from the imported definition.
        m_dataView->clear();
        m_dataView->addItems(m_editing.DataViewNames());
        showDefinition();
    });
}

} // namespace CustomReports
