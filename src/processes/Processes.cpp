/*
 * Connects the wizards to the rest of the program. install() registers factories for wizard types
 * and an opener named "FWizard", which leads to OpenWizard(). That function sets up a shell for
 * the requested type and runs it as a modal dialog.
 */
#include "Processes.h"

#include "install/InstallWizard.h"
#include "medical/HistoryToLeaveWizard.h"
#include "remuneration/RemunerationWizard.h"
#include "smartimport/SmartImport.h"
#include "wizard/TFWizard.h"
#include "wizard/WizardCatalogue.h"

#include "data/modules/CustomTables.h"
#include "engine/Query.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "platform/AppState.h"
#include "screens/main/KindLists.h"
#include "screens/main/TFMain.h"

namespace Processes {

namespace {

// The page of type 3 that lists the processed batches.
constexpr int ProcessedBatchesPage = 5;

Engine::Query *workQuery()
{
    TCustomTables *module = TCustomTables::instance();
    // The result is also null when the component is not an Engine::Query, as dynamic_cast checks
    // the actual type.
    return module ? dynamic_cast<Engine::Query *>(module->component(QStringLiteral("qWork"))) : nullptr;
}

} // namespace

void OpenWizard(int type, const QString &data, bool fromMain, const QString &action)
{
    // The shell is a local object: it lives through the modal exec() and is destroyed on return.
    TFWizard shell(TFMain::instance(), workQuery());
    shell.Execute(type, data, fromMain, action);
    if (action == QLatin1String("Print") || action == QLatin1String("Export")) {
        // If the page cannot be entered, the wizard is not shown at all.
        if (!shell.navigator().JumpToPage(ProcessedBatchesPage))
            return;
    }
    if (shell.ShowWizard())
        shell.exec();
}

Toolkit::DataGrid *currentKindGrid()
{
    TFMain *main = TFMain::instance();
    return main ? main->lists().grid(KindLists::KindViewIndex(AppState::instance().currentRecordKind)) : nullptr;
}

void install()
{
    WizardCatalogue::registerType(1, [] { return std::make_unique<InstallWizard>(); });
    WizardCatalogue::registerType(4, [] { return std::make_unique<HistoryToLeaveWizard>(); });
    WizardCatalogue::registerType(7, [] { return std::make_unique<RemunerationWizard>(); });
    SmartImport::install();
    WindowOpeners::install(QStringLiteral("FWizard"), [](const QVariantList &arguments) {
        // QList::value() gives an empty QVariant for a missing argument, so a list holding only 4
        // opens type 4 with empty data, fromMain false and no action.
        OpenWizard(arguments.value(0).toInt(), arguments.value(1).toString(), arguments.value(2).toBool(),
                   arguments.value(3).toString());
    });
}

} // namespace Processes
