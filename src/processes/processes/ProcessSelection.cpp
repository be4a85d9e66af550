/*
 * Moves the choice from one process to the next: right checked, old panel hidden, number changed,
 * new panel shown, with progress displayed around the switch.
 */
#include "ProcessSelection.h"

#include "ProcessCatalogue.h"

#include "foundation/ErrorReport.h"
#include "foundation/Progress.h"

ProcessSelection::ProcessSelection(Panels panels) : m_panels(std::move(panels)) {}

void ProcessSelection::setProcessEnabled(bool enabled)
{
    if (m_processEnabled == enabled)
        return;
    m_processEnabled = enabled;
    if (processEnabledChanged)
        processEnabledChanged(enabled);
}

bool ProcessSelection::choose(int number)
{
    // Switched off before the right is checked, so neither a refusal nor the root leaves the
    // button enabled.
    setProcessEnabled(false);
    if (!ProcessCatalogue::allowed(number)) {
        TovrinCommon::CallError(QString::fromLatin1(RefusedText));
        return false;
    }
    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressStart, 1, 0, 0, QStringLiteral("Wait"), true);
    TovrinCommon::Guarded(QStringLiteral("Processes.ProcessTreeViewChange"), [&] {
        // m_current still names the old process here, and must change before show, whose handler
        // may read it.
        if (m_panels.hide)
            m_panels.hide(m_current);
        m_current = number;
        if (number == 0)
            return;
        // Enabled before show, so that show can disable it again.
        setProcessEnabled(true);
        if (m_panels.show)
            m_panels.show(number);
    });
    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressFinish, 0, 0, 0, QString(), true);
    return true;
}
