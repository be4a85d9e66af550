/*
 * Fills the shared RecordWindowRoutines with calls into the data modules, the main window and the
 * window openers. Each routine looks its module up when it is called, so installing needs none of
 * them to exist yet. A missing module makes a routine do nothing or answer false, except the
 * own-record filter, which is set in any case. The scroll and issue routines work on one
 * synchroniser state kept in the custom tables module.
 */
#include "RecordWindowWiring.h"

#include "RecordWindowRoutines.h"

#include "data/edits/EditHandlers.h"
#include "data/edits/SaveStep.h"
#include "data/lookups/LookupControl.h"
#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "data/modules/CustomTables1.h"
#include "engine/DataSet.h"
#include "foundation/neighbours/EmailServices.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "platform/AppState.h"
#include "screens/main/KindLists.h"
#include "screens/main/ModuleLookup.h"
#include "screens/main/TFMain.h"
#include "screens/record/ComboLookup.h"
#include "screens/record/FormSources.h"
#include "toolkit/DBLookupCombo.h"

#include <stdexcept>

using Custom::ComboLookup;

namespace {

// The adders the form set-up names, by name.
using Adder = void (*)(TCommonTables &, CommonData::LookupControl &, const QString &, bool &);
// Pairs a handler name from the form set-up with the call that serves it. The lambdas below
// capture nothing, which is what lets them be stored as plain function pointers.
struct NotInListAdder
{
    const char *handler;
    Adder add;
};
const NotInListAdder Adders[] = {
    {"NotInList", [](TCommonTables &c, CommonData::LookupControl &l, const QString &t, bool &a) { c.NotInList(l, t, a); }},
    {"NotInListChoice",
     [](TCommonTables &c, CommonData::LookupControl &l, const QString &t, bool &a) { c.NotInListChoice(l, t, a); }},
    {"CompanyNotInList",
     [](TCommonTables &c, CommonData::LookupControl &l, const QString &t, bool &a) { c.CompanyNotInList(l, t, a); }},
    // A contact typed into a record form belongs to no company.
    {"ContactNotInList",
     [](TCommonTables &c, CommonData::LookupControl &l, const QString &t, bool &a) { c.ContactNotInList(0, l, t, a); }},
};

void notInList(const QString &handler, QWidget &widget, const QString &text, bool &accept)
{
    // Refusal is the starting answer, so a widget of another type, a missing module or an unknown
    // handler name all leave the text refused. Only an adder can change it.
    accept = false;
    auto *combo = qobject_cast<Toolkit::DBLookupCombo *>(&widget);
    TCommonTables *common = ModuleLookup::commonTables();
    if (!combo || !common)
        return;
    // Wraps the combo for the adders, which work on a LookupControl and not on the widget. It
    // lives on the stack, for the length of this call only.
    ComboLookup lookup(*combo);
    for (const NotInListAdder &adder : Adders)
        if (handler == QLatin1String(adder.handler)) {
            adder.add(*common, lookup, text, accept);
            return;
        }
}

// Gives a pointer into the module's own marks, not a copy, so what one scroll step records is
// there for the next. Null without the module; callers must check.
CustomData::SyncState *syncState()
{
    TCustomTables *custom = TCustomTables::instance();
    return custom ? &custom->marks().edits.sync : nullptr;
}

// The opener filters the attachments to the owner.
void showAttachments(const QString &key, const QString &caption)
{
    WindowOpeners::open(QStringLiteral("FAttachment"), {key, caption});
}

void showEmail(Engine::DataSet &record, const QString &prefix, const QString &caption, int kind, qint64 code, int tab)
{
    // The window opens only when the e-mail service agrees. The two calls order their numbers
    // differently: tab, kind, code for the service, but kind, code, tab for the opener.
    if (EmailServices::instance().EmailWindowExecute(caption, prefix, &record, tab, kind, code))
        WindowOpeners::open(QStringLiteral("FEmail"), {caption, prefix, kind, code, tab});
    // Runs whether or not the window was opened, so no filter is left on the e-mail table for its
    // next reader.
    if (Engine::DataSet *email = RecordForms::formDataSet(QStringLiteral("TcomEmail"))) {
        email->setFiltered(false);
        email->setFilter(QString());
    }
}

} // namespace

namespace RecordWindow {

void installRoutines()
{
    // Only the members assigned below change. TransactionProcess is not among them, so the
    // pending-edit step keeps its fallback unless another unit sets it.
    RecordWindowRoutines &routines = RecordWindowRoutines::instance();
    routines.AllAfterScroll = [](Engine::DataSet *dataSet) {
        if (CustomData::SyncState *state = syncState())
            CustomData::synchronizerOver(*state).AllAfterScroll(dataSet);
    };
    routines.AllSubAfterScroll = [](Engine::DataSet &dataSet) {
        if (CustomData::SyncState *state = syncState())
            CustomData::synchronizerOver(*state).AllSubAfterScroll(dataSet);
    };
    routines.SynchronizeIssue = [] {
        if (CustomData::SyncState *state = syncState())
            CustomData::synchronizerOver(*state).SynchronizeIssue();
    };
    routines.SynchronizeAddressPhone = [](int which) {
        if (TCustomTables *custom = TCustomTables::instance())
            custom->SynchronizeAddressPhone(which);
    };
    routines.RefreshButton = [] {
        if (TFMain *main = TFMain::instance())
            main->lists().RefreshButton();
    };
    // The save step takes the kind current at the time of saving, not the one at installation.
    routines.FSubSaveRec = [] { return CustomData::FSubSaveRec(AppState::instance().currentRecordKind); };
    // Both options must be on, and they are read at each call, so a changed option counts at the
    // next question.
    routines.EmailShown = [] { return TFMain::values().EmailFunctionsAllowed && TFMain::values().EmailActive; };
    routines.QuestionsExist = [](int kind, int tab) {
        TCustomTables1 *second = TCustomTables1::instance();
        return second && second->QuestionsExist(kind, tab);
    };
    routines.NotInList = &notInList;
    routines.OwnStaffFilter = [](Engine::DataSet &staff, qint64 linkedContact) {
        TCustomTables *custom = TCustomTables::instance();
        // Without the module, or with a contact of 0 or less, the code is 0 and the filter becomes
        // "Code = 0". The filter is still switched on, so a user without a linked contact does not
        // get the unfiltered employee table.
        const qint64 code = custom && linkedContact > 0 ? custom->FindStaffFromContact(linkedContact) : 0;
        staff.setFilter(QStringLiteral("Code = %1").arg(code));
        staff.setFiltered(true);
    };
    routines.ShowAttachments = &showAttachments;
    routines.ShowEmail = &showEmail;
    routines.ShowChecklist = [](int kind, int tab, qint64 code) {
        // Only the name is fixed here. The opener is looked up when the routine runs, so it may be
        // registered after this point, as install in the SubFormHost unit does.
        WindowOpeners::open(QStringLiteral("FQuestions"), {kind, tab, code});
    };
}

} // namespace RecordWindow
