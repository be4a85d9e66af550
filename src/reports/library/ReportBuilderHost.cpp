/*
 * Creates and keeps the program-wide host of the report library and registers the opener that
 * reaches it. The opener builds the host on first use; the constructor prepares the root folders
 * and the merge folder, then shows the explorer through a callback which the explorer registers,
 * so install() has to run before the first opening. Later openings reuse the same host. The merge
 * hook stands apart: it works on the report it is given and on the shared report values.
 */
#include "ReportBuilderHost.h"

#include "LibraryDesigner.h"
#include "ReportExplorer.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Session.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "foundation/neighbours/EmailServices.h"
#include "foundation/neighbours/ReportServices.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "platform/AppState.h"
#include "reportengine/Report.h"
#include "reports/query/ReportRun.h"
#include "shared/OptionValues.h"

#include <exception>

namespace ReportLibrary {

namespace {

ReportBuilderHost *g_host = nullptr;

// The callback lives in a function-local static, which exists from the first call on, so
// registering it does not depend on the order in which globals are initialised.
std::function<void(ReportBuilderHost &)> &explorerShower()
{
    static std::function<void(ReportBuilderHost &)> shower;
    return shower;
}

void reportFailure(const std::exception_ptr &failure)
{
    // The stored exception is rethrown here to regain its type. LibraryError derives from
    // std::exception, so its handler has to come first to be reached.
    try {
        std::rethrow_exception(failure);
    } catch (const LibraryError &error) {
        TovrinCommon::CallError(error.text());
    } catch (const std::exception &error) {
        TovrinCommon::CallError(QString::fromUtf8(error.what()));
    }
}

} // namespace

QString ReportBuilderHost::aliasColumn(bool fieldDefinitions)
{
    return fieldDefinitions ? QStringLiteral("FieldAlias") : QStringLiteral("UserAlias");
}

ReportBuilderHost::ReportBuilderHost(Engine::Database *database, LibraryUser user, bool fieldDefinitions)
    : m_library(database, std::move(user))
    , m_fieldAlias(aliasColumn(fieldDefinitions))
{
    // The first host is the program's: the designer and the editors find the library through it.
    if (!g_host)
        g_host = this;
    // The two setup steps share one try: when the root folders fail, DefaultMergeFolder keeps its
    // former value. The error waits in this variable because its message is to come after the
    // explorer.
    std::exception_ptr failure;
    try {
        m_library.ensureRootFolders();
        ReportServices::values().DefaultMergeFolder =
            m_library.folderOfNamedItem(EmailServices::instance().defaultMergeName());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!busy())
        showExplorer();
    if (failure)
        reportFailure(failure);
}

ReportBuilderHost::~ReportBuilderHost()
{
    // A further host may come and go without unregistering the first one.
    if (g_host == this)
        g_host = nullptr;
}

ReportBuilderHost *ReportBuilderHost::instance()
{
    return g_host;
}

void ReportBuilderHost::destroyInstance()
{
    // Deleting null does nothing, so this may be called when no host was ever made.
    delete g_host;
    g_host = nullptr;
}

void ReportBuilderHost::setExplorerShower(std::function<void(ReportBuilderHost &)> shower)
{
    explorerShower() = std::move(shower);
}

bool ReportBuilderHost::busy()
{
    const AppState &state = AppState::instance();
    return state.emailWindowOpen || state.emailDefaultWindowOpen || EmailServices::instance().busy
        || ReportServices::values().ReportPrintingFlag;
}

void ReportBuilderHost::showExplorer()
{
    if (explorerShower())
        explorerShower()(*this);
    else
        WindowOpeners::NotAvailable();
}

bool ReportBuilderHost::fieldDefinitionsOption()
{
    return OptionValues::boolean(QStringLiteral("FieldDefinitions"));
}

Engine::Database *ReportBuilderHost::libraryDatabase()
{
    Engine::Session *session = Engine::Session::find(ReportQuery::ReportSession);
    Engine::Database *database = session ? session->databaseByName(ReportQuery::ReportDatabase) : nullptr;
    if (!database)
        throw Engine::EngineError(QStringLiteral("The report library's database is not open."));
    return database;
}

void ReportBuilderHost::install()
{
    ReportExplorer::install();
    LibraryDesigner::install();
    WindowOpeners::install(QStringLiteral("FReportBuilder"), [](const QVariantList &arguments) {
        if (!g_host) {
            // The constructor shows the explorer itself unless a busy flag is up, so the first
            // call returns here whatever its argument. If the database is not open, the exception
            // leaves g_host null and the next call tries again.
            g_host = new ReportBuilderHost(libraryDatabase(), LibraryUser::current(), fieldDefinitionsOption());
            return;
        }
        if (arguments.value(0).toString() == QLatin1String("ppReportExplorer1"))
            g_host->showExplorer();
    });
}

bool ReportBuilderHost::mergeBeforePrint(ReportEngine::Report &report)
{
    const ReportServices::Values &values = ReportServices::values();
    // The list is tested for emptiness before first(), which must not be called on an empty list.
    const bool possible = !report.dataViews.isEmpty() && !report.dataViews.first().pipeline.isEmpty()
                       && !values.MergeKeyField.isEmpty();
    if (!possible) {
        QVariant unused;
        TovrinCommon::DisplayDialog(6, QStringLiteral("Merging Error"),
                                    QStringLiteral("Could not merge email entry.  You need to check that ReportBuilder "
                                                   "template has the following:"),
                                    QStringLiteral("Report master pipeline is called \"Email\"\r"
                                                   "Primary key (code) of data has been included in data definition"),
                                    QString(), false, unused);
        return false;
    }
    // Criteria already on the report are dropped, so that the merge key alone selects the data.
    // With the field "Code" and the key 42 the one criterion is Code equal to the text "42".
    report.criteria.clear();
    ReportEngine::SearchCriterion criterion;
    criterion.pipeline = report.dataViews.first().pipeline;
    criterion.field = values.MergeKeyField;
    criterion.op = ReportEngine::SearchOperator::Equal;
    criterion.value = QString::number(values.MergeKeyValue);
    criterion.showAllValues = false;
    report.criteria.append(criterion);
    return true;
}

} // namespace ReportLibrary
