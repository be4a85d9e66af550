/*
 * Registers the "FImport" opener, which shows either the import layout dialog or the smart import
 * panel in a modal window. install() must run before anything asks for that opener. Both branches
 * need the custom and the common module; the common one is found by searching the module list.
 */
#include "SmartImport.h"

#include "SmartImportPanel.h"
#include "TFImport.h"

#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "foundation/neighbours/WindowOpeners.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace SmartImport {

namespace {

TCommonTables *commonModule()
{
    for (DataModule *module : DataModule::modules())
        if (auto *common = dynamic_cast<TCommonTables *>(module))
            return common;
    return nullptr;
}

void openPanel(TCustomTables &custom, TCommonTables &common)
{
    QDialog window(QApplication::activeWindow());
    window.setObjectName(QStringLiteral("FSmartImport"));
    window.setWindowTitle(QStringLiteral("Smart Import Facility"));
    auto *panel = new SmartImportPanel(custom, common, &window);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &window);
    QPushButton *process = buttons->addButton(QStringLiteral("Process"), QDialogButtonBox::ActionRole);
    process->setObjectName(QStringLiteral("btnProcess"));
    QObject::connect(process, &QPushButton::clicked, panel, [panel] {
        if (panel->canProcess())
            panel->process();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
    auto *page = new QVBoxLayout(&window);
    page->addWidget(panel, 1);
    page->addWidget(buttons);
    window.resize(760, 600);
    // Fills the lists and hides the grid before the window appears; exec() then blocks until it is
    // closed, and the panel goes with the window as its child.
    panel->prepare();
    window.exec();
}

} // namespace

void install()
{
    WindowOpeners::install(QStringLiteral("FImport"), [](const QVariantList &arguments) {
        // Looked up at each opening, not at install time, so install() may run before the modules
        // exist.
        TCustomTables *custom = TCustomTables::instance();
        TCommonTables *common = commonModule();
        if (!custom || !common) {
            WindowOpeners::NotAvailable();
            return;
        }
        // Without arguments value(0) is an invalid QVariant whose text is empty, so the layout
        // dialog opens.
        if (arguments.value(0).toString() == QLatin1String("Process")) {
            openPanel(*custom, *common);
            return;
        }
        TFImport dialog(common->dataSet(QStringLiteral("TcomImportDefinition")), QApplication::activeWindow());
        dialog.exec();
    });
}

} // namespace SmartImport
