// The report screen's run: the Process command, the record filter of the report table, the
// layout of the result and its printing.
#include "TFReport.h"

#include "reports/catalogue/ReportCatalogue.h"
#include "reports/catalogue/ReportErrors.h"
#include "reports/fields/Criteria.h"
#include "reports/fields/ReportFields.h"
#include "reports/layout/ReportPrinters.h"
#include "shared/DataModule.h"

#include "engine/Field.h"
#include "engine/Query.h"
#include "foundation/ErrorReport.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "platform/Clock.h"
#include "platform/ScopedValue.h"
#include "reportengine/ReportError.h"
#include "reportengine/ReportLayout.h"
#include "reportengine/ReportPrinter.h"
#include "reportengine/ReportViewer.h"
#include "screens/main/ModuleLookup.h"
#include "screens/main/TFMain.h"
#include "data/modules/CommonTables.h"
#include "toolkit/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>

namespace Reports {

namespace {

enum Tab { CriteriaTab = 0, SelectedTab = 1, FormattingTab = 2 };

// Reads the code and security level of every staff row through a query of its own in the report
// session, so no shared cursor moves.
QList<QPair<qint64, QVariant>> staffLevels()
{
    QList<QPair<qint64, QVariant>> levels;
    Engine::Query query;
    query.setSessionName(ReportQuery::ReportSession);
    query.setDatabaseName(ReportQuery::ReportDatabase);
    query.setSql(QStringLiteral("SELECT Code, SecurityLevel FROM 'STAFF.DAT'"));
    query.open();
    for (const QVariantList &row : query.columnValues({query.fieldByName(QStringLiteral("Code")),
                                                        query.fieldByName(QStringLiteral("SecurityLevel"))}))
        levels << qMakePair(row.at(0).toLongLong(), row.at(1));
    return levels;
}

} // namespace

// Gathers what decides which records the user may see. applyVisibility uses the result as a table
// filter and UpdateReportProcessFile as SQL, so both views of the data follow one rule.
ReportQuery::Visibility TFReport::visibility() const
{
    const ReportCustom::DataSetInfo *info = ReportCustom::dataSetOf(m_dataSet);
    // An unknown data set yields a default Visibility.
    if (!info)
        return {};
    ReportQuery::VisibilityInput input;
    input.keyField = QLatin1String(info->keyField);
    input.selectionTable = QLatin1String(info->selectionTable);
    input.hasAreaField = m_tables.repTable.hasField(QStringLiteral("AreaCode"));
    input.scope = CustomData::ViewScope::current();
    // A contact code of -1 stands for no linked contact; any other value counts as linked.
    input.linked = MainWindowServices::values().UserContactCode != -1;
    input.listOf = componentOf();
    // The function itself is handed over, not its result, so the staff query does not run at this
    // point.
    input.staffLevels = staffLevels;
    return ReportQuery::RecordVisibility(input);
}

void TFReport::applyVisibility()
{
    // The report table is the new data set's: the last one's limit goes first.
    m_tables.repTable.setFiltered(false);
    // The old filter is switched off and emptied before the new one is worked out. When the new
    // visibility is not restricted, the table simply stays unfiltered.
    m_tables.repTable.setFilter(QString());
    const ReportQuery::Visibility seen = visibility();
    if (seen.restricted)
        CustomData::applySecurityFilter(m_tables.repTable, seen.filter);
}

// The printer name goes first because SetCurrentPaper needs it to look up the paper. An empty box
// is treated as "Default".
void TFReport::applyPrintSettings()
{
    ReportEngine::PageSetup &page = m_report.page;
    const QString printer = repPrinterDefault->currentText();
    page.printerName = printer.isEmpty() ? QStringLiteral("Default") : printer;
    ReportLayouts::SetCurrentPaper(page, page.printerName, repPrinterPaper->currentText());
    ReportLayouts::SetCurrentOrientation(page, repPrinterOrientation->currentText());
}

// The printer box lists the installed printers; choosing one offers its papers.
void TFReport::SetCurrentPrinter()
{
    ReportCustom::FormGuarded(QStringLiteral("SetCurrentPrinter"), [this] {
        // The chosen paper is remembered because clear() loses it.
        const QString chosen = repPrinterPaper->currentText();
        const QSignalBlocker quiet(repPrinterPaper);
        repPrinterPaper->clear();
        repPrinterPaper->addItem(QStringLiteral("Default"));
        for (const ReportLayouts::PaperName &paper : ReportLayouts::GetPapernames(repPrinterDefault->currentText()))
            repPrinterPaper->addItem(paper.name, paper.number);
        // If the new printer also offers the earlier paper it stays chosen. Otherwise findText
        // gives -1 and the choice drops to entry 0, "Default".
        const int at = repPrinterPaper->findText(chosen);
        repPrinterPaper->setCurrentIndex(at < 0 ? 0 : at);
    });
}

void TFReport::fillPrinters()
{
    // The blocker holds back the box's signals for the whole method, which is why
    // SetCurrentPrinter is called directly at the end to fill the papers.
    const QSignalBlocker quiet(repPrinterDefault);
    repPrinterDefault->clear();
    repPrinterDefault->addItem(QStringLiteral("Default"));
    repPrinterDefault->addItems(QPrinterInfo::availablePrinterNames());
    connect(repPrinterDefault, &QComboBox::currentTextChanged, this, [this] { SetCurrentPrinter(); });
    SetCurrentPrinter();
}

// "Which?" offers every registered company's name; read without moving the shared cursor.
void TFReport::fillCompanies()
{
    const QSignalBlocker quiet(repCompanyText);
    repCompanyText->clear();
    // The linked registration set is preferred and the security module's is the substitute. If
    // neither exists, or the set is not open, the list stays empty.
    Engine::DataSet *registration = m_links.registration;
    if (!registration)
        if (DataModule *security = DataModule::named(QStringLiteral("SecurityTables")))
            registration = security->component(QStringLiteral("FcomRegistration"));
    if (!registration || !registration->isActive())
        return;
    Engine::Field *name = registration->fieldByName(QStringLiteral("CompanyName"));
    for (const QVariantList &row : registration->columnValues({name}))
        repCompanyText->addItem(row.value(0).toString());
}

// Runs the report from the current settings: printer, criteria, result query, layout, then
// preview. The steps depend on each other: CriteriaStore fills m_runCriteria,
// UpdateReportProcessFile builds the statement from it, and TemplateSetup lays out that
// statement's columns. An early return skips OptionsChange altogether.
void TFReport::RefreshRepClick(int rowLimit)
{
    const ReportCustom::GaugeScope gauge(QStringLiteral("Processing"));
    applyPrintSettings();
    int mode = tabExtended->currentIndex();
    // The formatting tab selects no records of its own, so index 2 runs as mode 0. The selected
    // tab keeps mode 1, which limits the run to chosen rows.
    if (mode == FormattingTab)
        mode = CriteriaTab;
    const ScopedValue<bool> processing(m_processing, true);
    ReportLayouts::TemplateCleanup(m_report, m_layoutState);
    Engine::DataSet &repTable = m_tables.repTable;
    // Taken before the run so that Restore can put the table back on the user's row. A closed
    // table gives an empty bookmark.
    const Engine::Bookmark tableRow = repTable.isActive() ? repTable.bookmark() : Engine::Bookmark();
    repTable.disableControls();
    ExtendedGrid1->setUpdatesEnabled(false);
    // The destructor does the restoring, so it happens on every way out: success, early return or
    // exception. The row goes back before the controls are enabled again, so the grid does not
    // show the jump. Errors are swallowed because a destructor must not throw.
    struct Restore
    {
        TFReport *screen;
        Engine::DataSet &table;
        Engine::Bookmark row;
        ~Restore()
        {
            try {
                if (table.isActive() && table.bookmarkValid(row))
                    table.gotoBookmark(row);
            } catch (...) {
            }
            screen->ExtendedGrid1->setUpdatesEnabled(true);
            table.enableControls();
        }
    } restore{this, repTable, tableRow};

    m_rowLimit = rowLimit;
    Engine::MemTable &fields = m_fieldGrid.table();
    // A cell still being edited has to be posted first, or its new value would be missing from the
    // criteria read below.
    if (fields.isEditing())
        fields.post();
    const ReportFieldGrid::Guard guard(m_fieldGrid);
    try {
        if (!(m_extended && tabExtended->currentIndex() == SelectedTab))
            GridShowFields(false);
        // The sort order is compacted before the criteria and the statement are read from the
        // grid, so both see the final numbering.
        m_fieldGrid.CompactSortOrder();
        QString description;
        m_runCriteria = ReportCriteria::CriteriaStore(m_fieldGrid, description);
        m_criteriaDescription = description;
        if (!UpdateReportProcessFile(description, mode))
            return;
        // An empty result ends the run with a message before any layout is set up.
        if (m_run.repQuery.recordCount() == 0) {
            TovrinCommon::CallError(QStringLiteral("(C53) No entries to print for selected report"));
            return;
        }
        ReportLayouts::TemplateSetup(m_report, m_layoutState, layoutInput());
        // For kind "F" the template is still set up, but no pages are produced here and the
        // preview is left alone.
        if (m_kind != QLatin1String("F")) {
            m_report.printDateTime = Clock::now();
            m_report.setPipeline(QStringLiteral("DataPipe"), &m_run.repQuery);
            m_pages = ReportEngine::ReportLayout::run(m_report);
            Preview1->setReport(m_pages);
        }
        OptionsChange(0);
    } catch (const std::exception &error) {
        // The layout failed: nothing can be printed, and the user is told why.
        OptionsChange(1);
        // An engine error carries its own message text; any other exception is shown by its
        // what().
        const auto *engine = dynamic_cast<const Engine::EngineError *>(&error);
        TovrinCommon::CallError(QStringLiteral("(PRG) ReportForm.RefreshRepClick\r\r")
                                + (engine ? engine->message() : QString::fromUtf8(error.what())));
    }
}

// Collects the grid, criteria, visibility and selected rows into one input and lets m_run execute
// it. It relies on m_runCriteria and m_rowLimit, which RefreshRepClick sets beforehand. False
// means there is no result to lay out.
bool TFReport::UpdateReportProcessFile(const QString &criteriaDescription, int mode)
{
    ReportQuery::RunInput input;
    ReportQuery::StatementInput &s = input.statement;
    s.dataSet = m_dataSet;
    s.baseFile = m_tables.baseFile;
    s.tableFields = m_fieldGrid.tableFieldList();
    s.grid = ReportQuery::gridRows(m_fieldGrid);
    s.criteria = m_runCriteria;
    s.criteriaDescription = criteriaDescription;
    s.rowLimit = m_rowLimit;
    s.mode = mode;
    const ReportTables::ComponentOf find = componentOf();
    Engine::DataSet *owner = m_tables.ownerTable.isEmpty() || !find ? nullptr : find(m_tables.ownerTable);
    Engine::DataSet *questions = find ? find(QStringLiteral("memQuestion")) : nullptr;
    // The report table and its owner are searched first, and only a field of QUESTIONS goes on to
    // the question set. The result may be null.
    s.fieldOf = [this, owner, questions](const QString &table, const QString &name) -> const Engine::Field * {
        if (const Engine::Field *field = ReportFields::ReportFieldFind(m_tables.repTable, owner, name))
            return field;
        if (table != QLatin1String("QUESTIONS") || !questions)
            return nullptr;
        // Question fields are named by what lies between the first character and the first
        // underscore: "Q12_3" is looked up as "12".
        return questions->findField(name.mid(1).section(QLatin1Char('_'), 0, 0));
    };
    // Aliases apply only when the FieldDefinitions option is on. A field without an alias keeps
    // its label.
    if (TFMain::values().FieldDefinitions)
        s.aliasOf = [](const QString &table, const QString &field, const QString &label) {
            QString alias;
            TCommonTables *common = ModuleLookup::commonTables();
            return common && common->UserAliasFieldFound(table, field, alias) ? alias : label;
        };
    const ReportQuery::Visibility seen = visibility();
    s.visibility = seen.sql;
    // These two flags must be set before the run, because the calcFields callback reads m_calc
    // when it is called, not when it is created.
    m_calc.selectedPageShown = m_extended && tabExtended->currentIndex() == SelectedTab;
    m_calc.questionsShown = !s.tableFields.filter(QStringLiteral("QUESTIONS^"), Qt::CaseInsensitive).isEmpty();
    if (!m_fieldGrid.calcFieldList().isEmpty())
        input.calcFields = [this](Engine::DataSet &dataSet) { ReportCustom::repTableCalcFields(dataSet, m_calc); };
    if (mode == 1 && m_tables.repTable.isActive()) {
        // Without a Code field no row can be identified, so no codes are collected.
        const Engine::Field *code = m_tables.repTable.findField(QStringLiteral("Code"));
        if (QItemSelectionModel *selection = ExtendedGrid1->view()->selectionModel(); selection && code)
            for (const QModelIndex &index : selection->selectedRows()) {
                // View rows count from 0 and rowsAt from 1, so the top row, index 0, is fetched as
                // record 1. Reading this way needs no move of the table's cursor.
                const QList<Engine::RowValues> row = m_tables.repTable.rowsAt(index.row() + 1, 1);
                if (!row.isEmpty())
                    input.selectedCodes.insert(row.first().values.value(code->index()).toLongLong());
            }
    }
    // The result set's controls are held off while it is rebuilt, so nothing attached to it
    // redraws halfway.
    m_run.repQuery.disableControls();
    const bool ran = m_run.UpdateReportProcessFile(input);
    m_run.repQuery.enableControls();
    return ran;
}

// Must be called after a successful run, since columns, group count and summary come from the
// statement that m_run has just built.
ReportLayouts::LayoutInput TFReport::layoutInput() const
{
    ReportLayouts::LayoutInput input;
    const ReportQuery::ReportStatement &statement = m_run.statement();
    input.columns = statement.columns;
    input.groupCount = statement.groupCount;
    input.printableWidth = ReportLayouts::printableWidth(m_report);
    // gridRows takes a non-const grid, hence the cast in this const method.
    input.grid = ReportQuery::gridRows(const_cast<ReportFieldGrid &>(m_fieldGrid));
    input.summary = statement.summary;
    input.settings = formattingSettings();
    const TFMain::Values &options = TFMain::values();
    ReportLayouts::ReportDefaults &d = input.defaults;
    // An empty text option keeps the value ReportDefaults starts with. The flags, formats and
    // company text are copied as they are, even when empty.
    const auto orDefault = [](const QString &value, const QString &fallback) { return value.isEmpty() ? fallback : value; };
    d.titleAlign = orDefault(options.TitleAlign, d.titleAlign);
    d.dateFlag = options.DateFlag;
    d.pageFlag = options.PageFlag;
    d.companyFlag = options.CompanyFlag;
    d.dateText = orDefault(options.DateText, d.dateText);
    d.dateAlign = orDefault(options.DateAlign, d.dateAlign);
    d.pageText = orDefault(options.PageText, d.pageText);
    d.pageAlign = orDefault(options.PageAlign, d.pageAlign);
    d.companyText = options.CompanyText;
    d.companyAlign = orDefault(options.CompanyAlign, d.companyAlign);
    d.moneyFormat = options.MoneyFormat;
    d.numberFormat = options.NumberFormat;
    d.floatFormat = options.FloatFormat;
    d.dateFormat = options.DateFormat;
    const ReportTables::ComponentOf find = componentOf();
    Engine::DataSet *questions = find ? find(QStringLiteral("memQuestion")) : nullptr;
    const Engine::DataSet *repTable = &m_tables.repTable;
    // Gives the field's display width, or the grid row's own width when the field isn't found.
    // "Q7_2" of QUESTIONS is looked up as "7"; without a question set the report table is searched
    // by the full name. The lambda keeps plain pointers, so both sets must outlive the input.
    input.displayWidthOf = [repTable, questions](const ReportQuery::GridRow &row) {
        const Engine::Field *field = row.tableName.compare(QLatin1String("QUESTIONS"), Qt::CaseInsensitive) == 0 && questions
                                         ? questions->findField(row.fieldName.mid(1).section(QLatin1Char('_'), 0, 0))
                                         : repTable->findField(row.fieldName);
        return field ? field->displayWidth() : row.width;
    };
    return input;
}

void TFReport::Print()
{
    printTo(printTarget());
}

// The printer comes from the report's page settings, not from the combo box, so a newly chosen
// printer takes effect only after applyPrintSettings has run.
ReportEngine::DeviceTarget TFReport::printTarget() const
{
    ReportEngine::DeviceTarget target;
    target.printerName = m_report.page.printerName;
    // The print dialog also offers printing to a PDF file.
    target.showPrintDialog = m_report.showPrintDialog;
    return target;
}

bool TFReport::printTo(const ReportEngine::DeviceTarget &target)
{
    return ReportCustom::FormGuarded(QStringLiteral("BtnPrintClick"), [this, &target] {
        const ReportCustom::GaugeScope gauge{QString()};
        if (TFMain *main = TFMain::instance())
            main->StatusBarWrite(QStringLiteral("Printing Report..."));
        // Nothing is sent to the printer while there are no laid-out pages, for example before the
        // first run.
        if (m_pages.pageCount() == 0)
            return;
        ReportEngine::ReportPrinter::print(m_pages, QStringLiteral("Printer"), target);
    });
}

// Uses a fresh target holding only the file name, so the page's printer and its print dialog
// setting are not carried over. The pages are those of the last layout; nothing is run again.
bool TFReport::writePdf(const QString &fileName)
{
    return ReportCustom::FormGuarded(QStringLiteral("writePdf"), [this, &fileName] {
        ReportEngine::DeviceTarget target;
        target.fileName = fileName;
        ReportEngine::ReportPrinter::print(m_pages, QStringLiteral("PDFFile"), target);
    });
}

} // namespace Reports
