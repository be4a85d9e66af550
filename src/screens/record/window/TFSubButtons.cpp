// The record window's attachment, e-mail and checklist buttons for the main record and the child
// rows, its refresh button, and the main window's items that follow the open record window.
#include "TFSub.h"

#include "KindFiles.h"
#include "RecordKeys.h"
#include "RecordWindowRoutines.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "screens/catalogue/FormCatalogue.h"
#include "screens/main/ScreenState.h"
#include "screens/main/TFMain.h"
#include "screens/record/KindForm.h"
#include "screens/record/processes/SubProcessMenus.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"

#include <QAction>
#include <QToolButton>

namespace {

// Returns a data set only when it is open, so callers test one pointer to cover a missing
// navigator, a missing source, a missing data set and a closed one. An empty but open data set is
// still returned, which is why the callers test isEmpty() themselves.
Engine::DataSet *dataSetOf(const Toolkit::RecordNavigator *navigator)
{
    Engine::DataSet *dataSet = navigator && navigator->dataSource() ? navigator->dataSource()->dataSet() : nullptr;
    return dataSet && dataSet->isActive() ? dataSet : nullptr;
}

// Gives 0 when the data set has no Code field, so a caller cannot tell that case from a stored
// code of 0.
qint64 codeOf(const Engine::DataSet &dataSet)
{
    const Engine::Field *code = dataSet.findField(QStringLiteral("Code"));
    return code ? code->asInteger() : 0;
}

// The upper bound is inclusive: FormInfo is indexed directly by kind, from 0 to NumberOfScreens. A
// kind outside that range gives an empty name, which leaves a gap in the caption instead of
// reading past the table.
QString kindName(int kind)
{
    return kind >= 0 && kind <= TovrinCommon::NumberOfScreens ? TovrinCommon::FormInfo[size_t(kind)].Name : QString();
}

QString tabCaption(int kind, int tab)
{
    return TovrinCommon::tabOf(kind, tab).Caption.trimmed();
}

QAction *mainItem(const char *name)
{
    TFMain *main = TFMain::instance();
    return main ? main->item(QLatin1String(name)) : nullptr;
}

// The record e-mail window reports fields an incident lacks; those are no error of the user's.
bool ignoredEmailError(std::exception_ptr error)
{
    // The match is on the start of the message text and is case-sensitive, so an error worded
    // differently is reported to the user.
    return TovrinCommon::exceptionMessage(error).startsWith(QLatin1String("TIncident: Field"));
}

} // namespace

// Looks the buttons up by object name among the window's children, so they must exist under these
// names before the call. A name that is not found is skipped silently and its button stays without
// an action.
void TFSub::wireTopButtons()
{
    const struct
    {
        const char *button;
        void (TFSub::*click)();
    } buttons[] = {
        {"SpeedButton8", &TFSub::AttachmentShow},
        {"SpeedButton9", &TFSub::EmailShow},
        {"btnChecklist", &TFSub::btnChecklistClick},
        {"btnRefresh", &TFSub::btnRefreshClick},
    };
    for (const auto &wired : buttons)
        if (auto *button = findChild<QToolButton *>(QLatin1String(wired.button)))
            connect(button, &QToolButton::clicked, this, wired.click);
}

// Finds the buttons in the kind form by prefix and tab number, for example "SubAttach2" for tab 2.
// Each call adds new connections, so wiring the same tab twice would run its action twice per
// click.
void TFSub::wireSubButtons(int tab)
{
    if (!m_form)
        return;
    const QString number = QString::number(tab);
    const struct
    {
        const char *prefix;
        void (TFSub::*click)(int);
    } buttons[] = {
        {"SubAttach", &TFSub::AttachmentSubShow},
        {"SubEmail", &TFSub::EmailSubShow},
        {"SubChecklist", &TFSub::ChecklistSubClick},
    };
    for (const auto &wired : buttons)
        if (auto *button = m_form->controlAs<QToolButton>(QLatin1String(wired.prefix) + number)) {
            // The member pointer is copied because the lambda outlives the loop and the local
            // table. The tab number is read from the button's tag at click time, not captured from
            // the parameter, so the tag must hold the tab number.
            const auto click = wired.click;
            // The window is the context: the connection goes with it, the kind form stays.
            connect(button, &QToolButton::clicked, this, [this, button, click] {
                (this->*click)(button->property("tag").toInt());
            });
        }
}

// Takes the name from the screen state's current main table, not from the navigator. A missing or
// closed table, or one without the field, gives an empty string, so captions can still be built.
QString TFSub::mainRecordName() const
{
    const Engine::DataSet *main = ScreenState::instance().CurrentMainTable;
    const Engine::Field *name = main && main->isActive() ? main->findField(Custom::CurrentNameField) : nullptr;
    return name ? name->asString() : QString();
}

void TFSub::AttachmentShow()
{
    TovrinCommon::Guarded(QStringLiteral("SubForm.AttachmentShow"), [this] {
        const Engine::DataSet *main = ScreenState::instance().CurrentMainTable;
        const auto &show = RecordWindowRoutines::instance().ShowAttachments;
        // Without a name field for the kind, an open main table or a registered routine, the click
        // does nothing and shows no message.
        if (Custom::CurrentNameField.isEmpty() || !main || !main->isActive() || !show)
            return;
        // The key and the kind named in the caption both go through RecordKeys, so the caption
        // names the kind the attachments are filed under, which may differ from m_kind.
        show(RecordKeys::mainAttachKey(m_kind, mainCode()),
             QStringLiteral("Attachments for ") + kindName(RecordKeys::mainKeyKind(m_kind)) + QStringLiteral(" - ")
                 + mainRecordName());
        // Counted again once the routine returns, so attachments changed there can show on the
        // button's label.
        DisplayAttachNbr();
    });
}

void TFSub::AttachmentSubShow(int tab)
{
    TovrinCommon::Guarded(QStringLiteral("SubForm.AttachmentSubShow"), [this, tab] {
        Engine::DataSet *child = dataSetOf(m_navigatorSub);
        const auto &show = RecordWindowRoutines::instance().ShowAttachments;
        if (Custom::CurrentNameField.isEmpty() || !child || child->isEmpty() || !show)
            return;
        // The caption narrows from kind to record to tab, then to the row's description if there
        // is one: "Attachments for Kind - Record - Tab - Description". An empty description adds
        // no trailing dash.
        QString caption = QStringLiteral("Attachments for ") + kindName(m_kind) + QStringLiteral(" - ") + mainRecordName()
            + QStringLiteral(" - ") + tabCaption(m_kind, tab);
        const QString description = Custom::AttachSubDescription(tab);
        if (!description.isEmpty())
            caption += QStringLiteral(" - ") + description;
        show(RecordKeys::childAttachKey(m_kind, codeOf(*child), tab), caption);
        DisplayAttachSubNbr(tab);
    });
}

// Has its own try block instead of Guarded, because one family of errors has to be dropped
// silently. Other errors are reported under the routine's name.
void TFSub::EmailShow()
{
    try {
        Engine::DataSet *record = dataSetOf(m_navigator);
        const auto &show = RecordWindowRoutines::instance().ShowEmail;
        if (Custom::CurrentNameField.isEmpty() || !record || record->isEmpty() || !show)
            return;
        // A pending edit is posted before the record is handed over. If the post throws, the
        // e-mail routine is not reached and the catch below deals with the error.
        if (record->isEditing())
            record->post();
        // The caption names m_kind, while the kind passed as the key comes from mainKeyKind. The
        // last argument is the tab number for child rows; -1 stands for the main record.
        show(*record, RecordKeys::mainEmailPrefix(m_kind),
             QStringLiteral("Email for ") + kindName(m_kind) + QStringLiteral(" - ") + mainRecordName(),
             RecordKeys::mainKeyKind(m_kind), codeOf(*record), -1);
    } catch (...) {
        if (!ignoredEmailError(std::current_exception()))
            TovrinCommon::CallError(TovrinCommon::routineErrorText(
                QStringLiteral("SubForm.EmailShow"), TovrinCommon::exceptionMessage(std::current_exception())));
    }
}

void TFSub::EmailSubShow(int tab)
{
    TovrinCommon::Guarded(QStringLiteral("SubForm.EmailSubShow"), [this, tab] {
        Engine::DataSet *child = dataSetOf(m_navigatorSub);
        const auto &show = RecordWindowRoutines::instance().ShowEmail;
        if (Custom::CurrentNameField.isEmpty() || !child || child->isEmpty() || !show)
            return;
        // As with the main record, the row's pending edit is posted first, and a failing post
        // stops the e-mail.
        if (child->isEditing())
            child->post();
        show(*child, RecordKeys::childEmailPrefix(m_kind, tab),
             QStringLiteral("Email for ") + kindName(m_kind) + QStringLiteral(" - ") + mainRecordName()
                 + QStringLiteral(" - ") + tabCaption(m_kind, tab),
             m_kind, codeOf(*child), tab);
    });
}

void TFSub::btnChecklistClick()
{
    TovrinCommon::Guarded(QStringLiteral("SubForm.btnChecklistClick"), [this] {
        Engine::DataSet *main = dataSetOf(m_navigator);
        const auto &show = RecordWindowRoutines::instance().ShowChecklist;
        // The record's kind is mapped through mainKeyKind here, whereas the child checklist passes
        // m_kind unchanged together with its tab.
        if (main && !main->isEmpty() && show)
            show(RecordKeys::mainKeyKind(m_kind), 1, codeOf(*main));
    });
}

void TFSub::ChecklistSubClick(int tab)
{
    TovrinCommon::Guarded(QStringLiteral("SubForm.ChecklistSubClick"), [this, tab] {
        // The row comes from the screen state's current child grid, not from the child navigator
        // used for attachments and e-mail. If the current child view is not a DataGrid the cast
        // gives null and nothing opens.
        auto *grid = qobject_cast<Toolkit::DataGrid *>(ScreenState::instance().CurrentChildGrid);
        Engine::DataSet *child = grid && grid->dataSource() ? grid->dataSource()->dataSet() : nullptr;
        const auto &show = RecordWindowRoutines::instance().ShowChecklist;
        if (child && child->isActive() && !child->isEmpty() && show)
            show(m_kind, tab, codeOf(*child));
    });
}

void TFSub::btnRefreshClick()
{
    TovrinCommon::Guarded(QStringLiteral("SubForm.btnRefreshClick"), [] {
        // The routine is optional; while none is registered, the button has no effect.
        if (const auto &refresh = RecordWindowRoutines::instance().RefreshButton)
            refresh();
    });
}

void TFSub::showChildItems(bool shown)
{
    for (const char *name : {"MAddChild", "MDeleteChild"})
        if (QAction *item = mainItem(name))
            item->setVisible(shown);
}

void TFSub::enableDeleteChild(bool enabled)
{
    if (QAction *item = mainItem("MDeleteChild"))
        item->setEnabled(enabled);
}

void TFSub::itemMenuEnabled(bool enabled)
{
    // The flag is inverted on the way: true passes 0 to OptionsChange and false passes 1. Without
    // a main window there is no menu to change, so the call does nothing.
    if (TFMain *main = TFMain::instance())
        main->OptionsChange(enabled ? 0 : 1);
}
