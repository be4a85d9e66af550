/*
 * Registers an opener that builds the viewer on first use and afterwards brings the same window to
 * the front.
 */
#include "GraphViewerOpener.h"

#include "TFGraph.h"

#include "engine/Errors.h"
#include "engine/Session.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "graphs/source/GraphCustom.h"
#include "screens/main/TFMain.h"

#include <QPointer>

namespace GraphViewer {
namespace {

// Becomes null when the window is destroyed, so the next call builds a new one.
QPointer<TFGraph> viewer;

void open()
{
    if (!viewer) {
        // Static, because the viewer is given a reference to it and must not outlive it.
        static GraphCustom source;
        Engine::Session *session = Engine::Session::find(QStringLiteral("sesDBCustom"));
        if (!session)
            throw Engine::NotFound(QStringLiteral("The graph viewer needs the session sesDBCustom"));
        viewer = new TFGraph(*session->databaseByName(QStringLiteral("DBCustom")), source, TFMain::instance());
        viewer->setWindowFlag(Qt::Window);
    }
    if (viewer->isMinimized())
        viewer->showMaximized();
    else
        viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

} // namespace

void install()
{
    WindowOpeners::install(QStringLiteral("FGraph"), [](const QVariantList &) { open(); });
}

} // namespace GraphViewer
