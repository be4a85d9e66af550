// The record window's sub-process entries: each carries its Tag (11 to 19), is shown by the
// kind's process menu and hands its Tag to the payroll link's record-form process.
#include "TFSub.h"

#include "engine/DataSet.h"
#include "foundation/ErrorReport.h"
#include "foundation/neighbours/PayrollServices.h"
#include "screens/main/ModuleLookup.h"

#include <QAction>
#include <QMenu>

namespace {

constexpr int FirstSubProcessTag = 11, LastSubProcessTag = 19;
constexpr int BiographyKind = 2, LeaveTab = 8;

// An action without a Tag reads as 0, which lies outside the range, so it does not count as a
// sub-process.
bool isSubProcess(const QAction *action)
{
    const int tag = action->property("tag").toInt();
    return tag >= FirstSubProcessTag && tag <= LastSubProcessTag;
}

} // namespace

// Until this runs an entry's text is its name, and the number at the end gives the Tag:
// "mnuSubProcess3" gets 13, "mnuProcess3" gets 3. The name is saved as the object name because
// SubProcessMenuEnable later replaces the text with a caption.
void TFSub::wireProcessMenu()
{
    const QList<QAction *> actions = m_popProcess->actions();
    for (QAction *action : actions) {
        const QString name = action->text();
        if (name.startsWith(QLatin1String("mnuSubProcess"))) {
            action->setObjectName(name);
            action->setProperty("tag", name.mid(13).toInt() + 10);
            connect(action, &QAction::triggered, this, [this, action] { mnuSubProcessClick(action->property("tag").toInt()); });
        } else if (name.startsWith(QLatin1String("mnuProcess"))) {
            // "mnuProcessSeparator" comes here too: its ending is no number, so its Tag is 0, and
            // the methods below find it by this object name.
            action->setObjectName(name);
            action->setProperty("tag", name.mid(10).toInt());
        }
    }
}

// Shows the entry with this Tag and leaves the other sub-process entries as they were.
void TFSub::SubProcessMenuEnable(int tag, const QString &caption, bool enabled, const QString &hint)
{
    bool generalShown = false;
    const QList<QAction *> actions = m_popProcess->actions();
    for (QAction *action : actions) {
        if (!action->isSeparator() && !isSubProcess(action) && action->isVisible())
            generalShown = true;
        if (isSubProcess(action) && action->property("tag").toInt() == tag) {
            action->setText(caption);
            action->setEnabled(enabled);
            action->setToolTip(hint);
            action->setStatusTip(hint);
            action->setVisible(true);
        }
    }
    // A second pass, because generalShown is known only after the whole menu has been read; with
    // no general entry visible the separator would divide nothing.
    for (QAction *action : actions)
        if (action->objectName() == QLatin1String("mnuProcessSeparator"))
            action->setVisible(generalShown);
}

void TFSub::hideSubProcessEntries()
{
    const QList<QAction *> actions = m_popProcess->actions();
    for (QAction *action : actions)
        if (isSubProcess(action) || action->objectName() == QLatin1String("mnuProcessSeparator"))
            action->setVisible(false);
}

void TFSub::mnuSubProcessClick(int tag)
{
    TovrinCommon::Guarded(QStringLiteral("SubForm.mnuSubProcessClick"), [this, tag] {
        // A leave record still in edit is posted before the process starts; if post throws, the
        // process call is not reached.
        if (m_kind == BiographyKind && tag > 9 && activePageTag() == LeaveTab) {
            Engine::DataSet *leave = ModuleLookup::customDataSet(QStringLiteral("TStaffLeave"));
            if (leave && leave->isEditing())
                leave->post();
        }
        PayrollServices::instance().RecordFormProcess(tag);
    });
}
