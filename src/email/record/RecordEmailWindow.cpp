// The record window's e-mail commands: EmailWindowExecute prepares the window and the opener
// "FEmail" shows it; one window waits between the two.

#include "TFEmail.h"

#include "email/EmailModuleServices.h"
#include "email/TEmailTables.h"
#include "email/alerts/StandardAlertTree.h"
#include "foundation/ErrorReport.h"
#include "foundation/neighbours/WindowOpeners.h"

#include <QApplication>

namespace {

std::unique_ptr<TFEmail> &pendingWindow()
{
    static std::unique_ptr<TFEmail> window;
    return window;
}

} // namespace

TFEmail *TFEmail::pending()
{
    return pendingWindow().get();
}

void TFEmail::install()
{
    WindowOpeners::install(QStringLiteral("FEmail"), [](const QVariantList &) {
        std::unique_ptr<TFEmail> window = std::move(pendingWindow());
        if (window)
            window->exec();
    });
}

bool EmailModuleServices::EmailWindowExecute(const QString &caption, const QString &keyPrefix, Engine::DataSet *dataSet,
                                             int tab, int kind, qint64 code)
{
    Q_UNUSED(keyPrefix) // the record window's prefix names no group of the tree
    pendingWindow().reset();
    TEmailTables *module = TEmailTables::instance();
    const QString group = EmailCustom::emailGroupOf(kind, tab);
    if (!module || !dataSet || group.isEmpty())
        return false;
    bool shown = false;
    TovrinCommon::Guarded(QStringLiteral("EmailForm.Execute"), [&] {
        auto window = std::make_unique<TFEmail>(*module, QApplication::activeWindow());
        shown = window->Execute(caption, group, dataSet, code);
        if (shown)
            pendingWindow() = std::move(window);
    });
    return shown;
}
