/*
 * Does the work common to the leave wizards: finds the cursors, creates pages on demand and
 * manages the lifetime of the leave-items form. Pages are built on first request and kept until
 * destruction, whereas the form and the navigator pointer last for one run, from Initialise to
 * Close.
 */
#include "LeaveWizard.h"

#include "LeaveBatches.h"

#include "processes/keys/KeyBlock.h"
#include "processes/pages/PageWidgets.h"
#include "processes/wizard/WizardNavigator.h"

#include "data/modules/CustomTables.h"
#include "engine/Table.h"
#include "foundation/MessageDialog.h"
#include "platform/UiServices.h"
#include "screens/record/window/RecordWindowRoutines.h"
#include "shared/DataModule.h"
#include "shared/DataSetShare.h"

#include <QVBoxLayout>
#include <QWidget>

LeaveSources LeaveSources::program()
{
    LeaveSources found;
    TCustomTables *custom = TCustomTables::instance();
    // Without both modules every member stays null, so callers must test what they use.
    if (!custom || !custom->secondModule())
        return found;
    DataModule *second = custom->secondModule();
    found.leaveTypes = custom->component(QStringLiteral("QAccrualType"));
    found.units = custom->component(QStringLiteral("QCourseDur"));
    found.shownLeave = custom->component(QStringLiteral("TStaffLeave"));
    found.leaveExport = dynamic_cast<Engine::Table *>(custom->component(QStringLiteral("FStaffLeaveExportTemp")));
    found.staffWork = second->component(QStringLiteral("FStaffWork"));
    found.leave = dynamic_cast<Engine::Table *>(second->component(QStringLiteral("FStaffLeaveWork")));
    found.database = custom->database();
    const KeyBlock::ProgramCursors keys = KeyBlock::programCursors();
    found.checkKey = keys.checkKey;
    found.counters = keys.counters;
    // Runs on every call, so each sources() request through the default provider reopens or
    // rereads these cursors. shownLeave and checkKey are not in the list. The casts give the list
    // one element type.
    for (Engine::DataSet *cursor : {found.leaveTypes, found.units, found.staffWork, found.counters,
                                    static_cast<Engine::DataSet *>(found.leave),
                                    static_cast<Engine::DataSet *>(found.leaveExport)})
        if (cursor)
            TovrinCommonShare::OpenOrRefresh(*cursor);
    return found;
}

LeaveWizard::LeaveWizard(SourcesProvider sources) : m_sources(std::move(sources)) {}

LeaveWizard::~LeaveWizard()
{
    // Members are destroyed after this body, so without the reset the form would outlive the pages
    // and any of its widgets placed on them.
    m_form.reset();
    qDeleteAll(m_pages);
}

LeaveSources LeaveWizard::sources() const
{
    return m_sources ? m_sources() : LeaveSources::program();
}

bool LeaveWizard::confirmed()
{
    QVariant unused;
    return TovrinCommon::DisplayDialog(0, LeaveBatches::ConfirmCaption, LeaveBatches::ConfirmText,
                                       LeaveBatches::ConfirmQuestion, QString(), false, unused)
        == int(DialogResult::Yes);
}

void LeaveWizard::showCommitted(const WizardNavigator &wizard, const LeaveSources &data)
{
    if (!data.shownLeave || !data.shownLeave->isActive())
        return;
    data.shownLeave->refresh();
    if (wizard.globals().WizardFromMain)
        return;
    if (const auto &afterScroll = RecordWindowRoutines::instance().AllSubAfterScroll)
        afterScroll(*data.shownLeave);
}

bool LeaveWizard::pageText(int page, PageText &text) const
{
    return PageWidgets::pageTextOf(pageTexts(), page, text);
}

bool LeaveWizard::makePages(const QString &prefix)
{
    // Lets buildPages run repeatedly: a second call finds the pages and returns false.
    if (!m_pages.isEmpty())
        return false;
    m_pages = PageWidgets::makePages(pageCount(), prefix + QStringLiteral("%1"));
    return true;
}

QWidget *LeaveWizard::page(int page)
{
    buildPages();
    // Page numbers start at 1: page 1 reads index 0, while page 0 or one past the end yields null
    // instead of failing, because value() supplies a default.
    return m_pages.value(page - 1);
}

void LeaveWizard::Initialise(WizardNavigator &wizard)
{
    // A new run starts from a new leave-items form.
    m_form.reset();
    m_wizard = &wizard;
}

void LeaveWizard::Close(WizardNavigator &wizard)
{
    Q_UNUSED(wizard)
    m_form.reset();
    m_wizard = nullptr;
}
