/*
 * Shows a custom report's criteria as rows of controls and runs the report with what the user
 * enters. Execute loads the item and its definition and builds the rows. A button then turns the
 * controls into entries, runs the setup SQL with them, loads the template and, except for plain
 * execution, sends it to screen, printer or file. Controls are found again by object names derived
 * from the criterion's name, so building and reading must form those names alike. Every run
 * prepares the report anew.
 */
#include "TfrmCustomFilter.h"

#include "ExportTypes.h"
#include "TfrmExportOptions.h"

#include "reports/catalogue/ReportErrors.h"

#include "engine/Database.h"
#include "engine/Query.h"
#include "foundation/ErrorReport.h"
#include "foundation/FileRoutines.h"
#include "foundation/neighbours/ReportServices.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "reportengine/DataView.h"
#include "reportengine/Report.h"
#include "reportengine/ReportPrinter.h"
#include "screens/main/TFMain.h"
#include "toolkit/BusyCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace CustomReports {

namespace {

const QColor descriptionColour(Qt::blue);
const QColor operatorColour(Qt::darkGreen);

QLabel *rowLabel(QWidget *row, const QString &name, const QString &text, QRect place, Qt::Alignment align,
                 const QColor &colour)
{
    auto *label = new QLabel(text, row);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setAlignment(align | Qt::AlignVCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

bool isTrue(const QString &text)
{
    return text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

// A value as the criterion's type binds it.
QVariant typed(const QString &text, const QString &dataType)
{
    // Serves the lookup combos, whose keys are text; the other controls already hold a typed
    // value. Text that is no number gives 0 and text that is no date gives an invalid date. The
    // first ten characters are the ISO date, so a time after them is dropped.
    if (dataType == QLatin1String("ftInteger"))
        return text.toLongLong();
    if (dataType == QLatin1String("ftCurrency"))
        return text.toDouble();
    if (dataType == QLatin1String("ftDateTime"))
        return QDate::fromString(text.left(10), Qt::ISODate);
    if (dataType == QLatin1String("ftBoolean"))
        return isTrue(text);
    return text;
}

// The popular names of the tool buttons and what each does.
struct ButtonSpec
{
    const char *name;
    const char *caption;
    const char *hint;
};

const ButtonSpec buttonSpecs[] = {
    {"btnScreen", "  &Screen", "Display To Screen"},
    {"btnPrint", "   &Print", "Print To Printer"},
    {"btnExport", "  &Export", "Export to Chosen Format"},
    {"btnExecute", "   &Execute", ""},
    {"btnCancel", "  &Cancel", "Cancel changes and quit"},
};


} // namespace

TfrmCustomFilter::TfrmCustomFilter(Engine::Database *database, QWidget *parent)
    : QDialog(parent)
    , m_database(database)
    , m_criteria(new QWidget(this))
    , m_lblAll(new QLabel(QStringLiteral("All?"), this))
{
    setObjectName(QStringLiteral("frmCustomFilter"));
    setWindowTitle(QStringLiteral("Special Report Filter"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("tbrTools"));
    layout->addWidget(tools);
    auto *band = new QWidget(this);
    // The fixed height keeps the rows from shifting when the label in the band is hidden.
    band->setFixedHeight(29);
    m_lblAll->setParent(band);
    m_lblAll->setObjectName(QStringLiteral("lblAll"));
    m_lblAll->move(8, 12);
    layout->addWidget(band);
    m_criteria->setObjectName(QStringLiteral("pnlCriteria"));
    auto *rows = new QVBoxLayout(m_criteria);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // The stretch stays behind the rows and pushes them to the top. It is not a widget, so it
    // survives when the rows are deleted and rebuilt.
    rows->addStretch();
    layout->addWidget(m_criteria, 1);

    // Paired with buttonSpecs by index, so both arrays must have the same order and length. A
    // button added to one has to be added to the other at the same place.
    QToolButton **targets[] = {&m_btnScreen, &m_btnPrint, &m_btnExport, &m_btnExecute, &m_btnCancel};
    for (size_t i = 0; i < std::size(buttonSpecs); ++i) {
        auto *button = new QToolButton(tools);
        button->setObjectName(QLatin1String(buttonSpecs[i].name));
        button->setText(QLatin1String(buttonSpecs[i].caption));
        button->setToolTip(QLatin1String(buttonSpecs[i].hint));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        tools->addWidget(button);
        *targets[i] = button;
    }
    connect(m_btnScreen, &QToolButton::clicked, this, &TfrmCustomFilter::ScreenClick);
    connect(m_btnPrint, &QToolButton::clicked, this, &TfrmCustomFilter::PrintClick);
    connect(m_btnExecute, &QToolButton::clicked, this, &TfrmCustomFilter::ExecuteClick);
    connect(m_btnCancel, &QToolButton::clicked, this, &QDialog::reject);
    auto *menu = new QMenu(m_btnExport);
    menu->setObjectName(QStringLiteral("mnuExport"));
    for (const ExportType &type : exportTypes()) {
        QAction *action = menu->addAction(QLatin1String(type.item));
        action->setObjectName(QStringLiteral("mni") + QLatin1String(type.item));
        action->setData(type.tag);
        // The type number, not the menu tag, is what ExportClick expects: the entry with tag 102
        // passes 2.
        const int number = type.type;
        connect(action, &QAction::triggered, this, [this, number] { ExportClick(number); });
    }
    connect(m_btnExport, &QToolButton::clicked, this, [this, menu] {
        menu->popup(m_btnExport->mapToGlobal(QPoint(8, m_btnExport->height())));
    });
    m_lblAll->setVisible(false);
}

TfrmCustomFilter::~TfrmCustomFilter() = default;

void TfrmCustomFilter::install()
{
    // The arguments are the report name, the execute-only flag and whether to show the dialog,
    // which counts as true when it is left out.
    WindowOpeners::install(QStringLiteral("frmCustomFilter"), [](const QVariantList &arguments) {
        // The dialog lives on the stack, so it is destroyed when the opener returns or when
        // Execute throws, before its parent could delete it.
        TfrmCustomFilter dialog(ReportDatabase(), TFMain::instance());
        const bool show = arguments.value(2, true).toBool();
        dialog.Execute(arguments.value(0).toString(), arguments.value(1).toBool(), show);
        if (show)
            dialog.exec();
    });
}

void TfrmCustomFilter::Execute(const QString &reportName, bool executeOnly, bool showDialog)
{
    Q_UNUSED(showDialog); // the caller shows the dialog
    Toolkit::BusyCursor busy;
    m_executeOnly = executeOnly;
    // The item has to be loaded first, since the title and the definition text both come from it.
    LoadReport(reportName);
    setWindowTitle(m_item.description + QStringLiteral(" Report"));
    try {
        m_definition.LoadFromXml(m_item.settings);
    } catch (const DefinitionError &e) {
        // The parser's message has just a line and a column, so the error is thrown again with the
        // report's name in front.
        throw DefinitionError(
            QStringLiteral("The definition of the custom report \"%1\" does not read: %2").arg(reportName, e.message()));
    }
    BuildCriteriaPanels();
    // Execute-only mode offers Execute and Export, the normal mode Screen, Print, Export and
    // Cancel.
    m_btnScreen->setVisible(!executeOnly);
    m_btnPrint->setVisible(!executeOnly);
    m_btnCancel->setVisible(!executeOnly);
    m_btnExecute->setVisible(executeOnly);
    m_btnExport->setVisible(true);
}

void TfrmCustomFilter::LoadReport(const QString &reportName)
{
    // Tested here because the next statement dereferences the database pointer.
    if (!m_database)
        throw Engine::NotFound(QStringLiteral("The common database is not open."));
    // The namespace must be written out, since the member of the same name hides the free
    // function.
    m_item = CustomReports::LoadReport(*m_database, reportName);
}

void TfrmCustomFilter::BuildCriteriaPanels()
{
    // Direct children are the rows, and deleting a row deletes its controls. A recursive search
    // would also list those controls, and they would then be deleted twice.
    const QList<QWidget *> old = m_criteria->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    // The rows are deleted at once, not later, so that findChild cannot meet an old control with
    // the same name as a new one.
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        delete *it;
    m_lookups.clear();
    bool anyAll = false;
    auto *rows = static_cast<QVBoxLayout *>(m_criteria->layout());
    for (int i = 0; i < m_definition.Criteria.Count(); ++i) {
        const TCustomSqlField &field = *m_definition.Criteria.GetItem(i);
        // Row i goes to layout position i, which keeps the criteria in order and the stretch last.
        rows->insertWidget(i, addRow(field));
        anyAll = anyAll || field.allowsAll();
    }
    // The heading is shown when at least one row has a check box for it to stand over.
    m_lblAll->setVisible(anyAll);
}

QWidget *TfrmCustomFilter::addRow(const TCustomSqlField &field)
{
    auto *row = new QWidget(m_criteria);
    const QString rowName = QStringLiteral("pnl") + field.name;
    row->setObjectName(rowName);
    row->setFixedHeight(41);
    if (field.allowsAll()) {
        auto *all = new QCheckBox(row);
        all->setObjectName(QStringLiteral("chk") + field.name);
        all->setGeometry(6, 4, 17, 17);
        // The name is copied into the handler because the field belongs to the definition and may
        // be gone before the row is.
        connect(all, &QCheckBox::toggled, this, [this, name = field.name](bool checked) { allClicked(name, checked); });
    }
    rowLabel(row, rowName + QStringLiteral("lblDesc"), field.description, QRect(40, 8, 121, 17), Qt::AlignRight,
             descriptionColour);
    rowLabel(row, rowName + QStringLiteral("lblOperator"), field.operator_, QRect(176, 8, 57, 17), Qt::AlignRight,
             operatorColour);
    // A range gets two controls, so a criterion named Age yields AgeFrom and AgeTo; entries reads
    // them under the same names. The first control covers 243 to 364, "and" starts at 372 and the
    // second control at 406.
    if (field.operator_ == QLatin1String("Between")) {
        addValueControl(row, field, field.name + QStringLiteral("From"), 243);
        QLabel *andLabel = rowLabel(row, rowName + QStringLiteral("lblAnd"), QStringLiteral("and"),
                                    QRect(372, 8, 19, 17), Qt::AlignHCenter, operatorColour);
        andLabel->adjustSize();
        addValueControl(row, field, field.name + QStringLiteral("To"), 406);
    } else {
        addValueControl(row, field, field.name, 243);
    }
    return row;
}

QWidget *TfrmCustomFilter::addValueControl(QWidget *row, const TCustomSqlField &field, const QString &name, int left)
{
    QWidget *control = nullptr;
    const QString &type = field.data_type;
    // A lookup query takes precedence over the data type, which for such a criterion matters
    // later, when the chosen key is converted.
    if (!field.lookup_sql.trimmed().isEmpty()) {
        auto query = std::make_unique<Engine::Query>();
        query->setName(QStringLiteral("qry") + name);
        query->setDatabase(m_database);
        query->setSql(field.lookup_sql);
        query->open();
        QStringList shown;
        for (const QString &part : field.list_fields.split(u','))
            if (!part.trimmed().isEmpty())
                shown << part.trimmed();
        // Columns follow the order of the query, not that of list_fields: "Name, Code" over a
        // query giving Code and then Name shows Code first. Names that the query does not have are
        // passed over.
        QList<int> columns;
        for (int f = 0; f < query->fieldCount(); ++f)
            if (shown.contains(query->field(f)->fieldName(), Qt::CaseInsensitive))
                columns << f;
        // At least one column is kept even if no field matched, because the key is stored in the
        // first cell of each row.
        auto *model = new QStandardItemModel(0, int(std::max<qsizetype>(columns.size(), 1)), row);
        for (int c = 0; c < columns.size(); ++c)
            model->setHorizontalHeaderItem(c, new QStandardItem(query->field(columns.at(c))->fieldName()));
        auto *combo = new QComboBox(row);
        // Stays -1, meaning no selection, when the stored value equals none of the keys. If
        // several rows have the same key, the last of them is selected.
        int current = -1;
        for (query->first(); !query->eof(); query->next()) {
            QList<QStandardItem *> cells;
            for (int f : columns)
                cells << new QStandardItem(query->field(f)->asString());
            if (cells.isEmpty())
                cells << new QStandardItem;
            const QString key = query->fieldByName(field.key_field)->asString();
            // The key rides in the user role of column 0, hidden from the user. GetCriterionValue
            // reads it from that same column and role.
            cells.first()->setData(key, Qt::UserRole);
            for (QStandardItem *cell : cells)
                cell->setEditable(false);
            model->appendRow(cells);
            if (key == field.value)
                current = model->rowCount() - 1;
        }
        combo->setModel(model);
        auto *view = new QTableView(combo);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->verticalHeader()->hide();
        view->resizeColumnsToContents();
        combo->setView(view);
        combo->setMaxVisibleItems(20);
        // Has to follow setModel, which selects a row by itself; setting -1 afterwards clears that
        // choice.
        combo->setCurrentIndex(current);
        // The query is kept with the dialog until the rows are next rebuilt.
        m_lookups.push_back(std::move(query));
        control = combo;
    } else if (type == QLatin1String("ftInteger")) {
        auto *spin = new QSpinBox(row);
        // The range is set before the value, since a spin box starts with 0 to 99 and would clamp
        // a stored 250 to 99.
        spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        spin->setValue(field.value.toInt());
        control = spin;
    } else if (type == QLatin1String("ftDateTime")) {
        auto *date = new QDateEdit(row);
        date->setCalendarPopup(true);
        const QDate value = QDate::fromString(field.value.left(10), Qt::ISODate);
        // An empty or unreadable stored date starts the control at today.
        date->setDate(value.isValid() ? value : QDate::currentDate());
        control = date;
    } else if (type == QLatin1String("ftCurrency")) {
        auto *calc = new QDoubleSpinBox(row);
        // Range and decimals come before the value, because the spin box clamps and rounds what it
        // is given: 1.239 is held as 1.24.
        calc->setRange(-1e12, 1e12);
        calc->setDecimals(2);
        calc->setValue(field.value.toDouble());
        control = calc;
    } else if (type == QLatin1String("ftBoolean")) {
        auto *check = new QCheckBox(row);
        check->setChecked(isTrue(field.value));
        control = check;
    } else {
        control = new QLineEdit(field.value, row);
    }
    // Naming and placing happen after the branches, so every kind of control gets the name that
    // allClicked and GetCriterionValue search for.
    control->setObjectName(name);
    control->setGeometry(left, 5, 121, control->sizeHint().height());
    return control;
}

void TfrmCustomFilter::allClicked(const QString &criterion, bool checked)
{
    // Tries the single name and both range names, so one handler serves either kind of row; a name
    // without a control is skipped. The disabled state is also the record of the choice, which
    // GetCriterionValue reads back.
    for (const QString &name : {criterion, criterion + QStringLiteral("From"), criterion + QStringLiteral("To")})
        if (QWidget *control = m_criteria->findChild<QWidget *>(name))
            control->setEnabled(!checked);
}

TfrmCustomFilter::Value TfrmCustomFilter::GetCriterionValue(const QString &controlName, const TCustomSqlField &field) const
{
    // The kind of control decides the type of the value; a combo's key is converted by the
    // criterion's data type instead. If no control has the name, the result is returned with its
    // defaults.
    Value result;
    QWidget *control = m_criteria->findChild<QWidget *>(controlName);
    if (!control)
        return result;
    result.enabled = control->isEnabled();
    const QString &type = field.data_type;
    if (auto *combo = qobject_cast<QComboBox *>(control)) {
        // With nothing selected the current index is -1, which gives an invalid model index and so
        // an empty text.
        const QModelIndex index = combo->model()->index(combo->currentIndex(), 0);
        result.display = index.isValid() ? index.data(Qt::UserRole).toString() : QString();
        result.value = typed(result.display, type);
    } else if (auto *spin = qobject_cast<QSpinBox *>(control)) {
        result.display = spin->text();
        // Widened to 64 bits so that an integer has the same type here as one that typed makes
        // from a lookup key.
        result.value = qint64(spin->value());
    } else if (auto *date = qobject_cast<QDateEdit *>(control)) {
        result.display = date->text();
        result.value = date->date();
    } else if (auto *calc = qobject_cast<QDoubleSpinBox *>(control)) {
        result.display = calc->text();
        result.value = calc->value();
    } else if (auto *check = qobject_cast<QCheckBox *>(control)) {
        result.display = check->isChecked() ? QStringLiteral("true") : QStringLiteral("false");
        result.value = check->isChecked();
    } else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        result.display = edit->text();
        result.value = edit->text();
    }
    return result;
}

QList<CriterionEntry> TfrmCustomFilter::entries() const
{
    QList<CriterionEntry> list;
    // One entry is added per criterion, in list order, so entry i belongs to criterion i.
    for (int i = 0; i < m_definition.Criteria.Count(); ++i) {
        const TCustomSqlField &field = *m_definition.Criteria.GetItem(i);
        CriterionEntry entry;
        if (field.operator_ == QLatin1String("Between")) {
            const Value from = GetCriterionValue(field.name + QStringLiteral("From"), field);
            const Value to = GetCriterionValue(field.name + QStringLiteral("To"), field);
            // The "to" control can speak for both, because allClicked enables and disables the
            // pair together. Bounds of 5 and 10 are displayed as "5, 10".
            entry = {to.enabled, from.value, to.value, from.display + QStringLiteral(", ") + to.display};
        } else {
            const Value v = GetCriterionValue(field.name, field);
            entry = {v.enabled, v.value, {}, v.display};
        }
        list << entry;
    }
    return list;
}

void TfrmCustomFilter::PrepareReport()
{
    Toolkit::BusyCursor busy;
    // The controls are read afresh on each run, so changes made since the last click take effect.
    const PreparedSetup setup = ApplyCriteria(m_definition, entries(), ReportCustom::CurrentUserCode());
    m_captionLines = setup.captionLines;
    RunSetupSql(*m_database, setup);
    // While the flag is up the report library opens no explorer of its own.
    ReportServices::values().ReportPrintingFlag = true;
    // The guard lowers the flag on every way out, including an exception from LoadTemplate;
    // otherwise it would stay up for later reports.
    const auto lower = qScopeGuard([] { ReportServices::values().ReportPrintingFlag = false; });
    // Report and views are built in local variables and moved to the members after the template
    // has loaded. If loading throws, the members keep the previous pair.
    auto report = std::make_unique<ReportEngine::Report>();
    auto views = std::make_unique<ReportEngine::DataViewRunner>();
    LoadTemplate(*report, *views, *m_database, m_item, m_captionLines);
    m_views = std::move(views);
    m_report = std::move(report);
}

bool TfrmCustomFilter::run(const QString &routine, const std::function<void()> &body)
{
    // Puts the form's name before the routine, as in "frmCustomFilter.PrintClick", so that the
    // guard gets a full name, and hands its answer back to the click.
    return TovrinCommon::Guarded(QStringLiteral("frmCustomFilter.") + routine, body);
}

void TfrmCustomFilter::print(const QString &device, const QString &fileName)
{
    // Works on the member report, so PrepareReport must have succeeded first. The callers do both
    // in one guarded body, where an exception from preparing skips the printing.
    m_report->deviceType = device;
    // The print dialog appears for the printer without a file name. Screen output and the exports,
    // which pass a file name, go ahead without it.
    m_report->showPrintDialog = fileName.isEmpty() && device == QLatin1String("Printer");
    m_report->outputFileName = fileName;
    ReportEngine::ReportPrinter::print(*m_report);
}

bool TfrmCustomFilter::ScreenClick()
{
    return run(QStringLiteral("ScreenClick"), [this] {
        PrepareReport();
        print(QStringLiteral("Screen"), QString());
    });
}

bool TfrmCustomFilter::PrintClick()
{
    return run(QStringLiteral("PrintClick"), [this] {
        PrepareReport();
        print(QStringLiteral("Printer"), QString());
    });
}

bool TfrmCustomFilter::ExecuteClick()
{
    // Preparing is the whole job here, and nothing is printed. The dialog closes on success;
    // otherwise it stays open with the entries as they were.
    const bool ok = run(QStringLiteral("ExecuteClick"), [this] { PrepareReport(); });
    if (ok)
        accept();
    return ok;
}

bool TfrmCustomFilter::ExportClick(int exportTypeNumber)
{
    // A number that is not in the table ends the click before a dialog opens.
    const ExportType *type = exportType(exportTypeNumber);
    if (!type)
        return false;
    // Where the file goes is asked before anything runs, so Cancel leaves the data alone.
    TfrmExportOptions options(this);
    options.setWindowTitle(windowTitle());
    // The export path may hold several parts separated by semicolons, and the first is offered:
    // "a;b" gives "a".
    options.Execute(type->type, TFMain::values().ReportExportPath.section(u';', 0, 0), false, m_item.name);
    // A handler in showExportOptions, when set, replaces the modal dialog, and its answer is
    // treated in the same way.
    const int answer = showExportOptions ? showExportOptions(options) : options.exec();
    if (answer != QDialog::Accepted)
        return false;
    const TfrmExportOptions::Choice choice = options.Retrieve();
    // filePath puts the separator between directory and name, and returns the name alone if that
    // is already an absolute path.
    const QString fileName = QDir(choice.directory).filePath(choice.fileName);
    return run(QStringLiteral("ExportClick"), [&] {
        PrepareReport();
        print(QLatin1String(type->device), fileName);
        // The file is opened after print has returned, and an exception while preparing or
        // printing skips this step.
        if (choice.display == QLatin1String("T"))
            TovrinCommon::ShellExecuteGo(fileName);
    });
}

} // namespace CustomReports
