// Insert on a record window: the new main record of the current kind, keyed and defaulted, and
// posted at once so that the user edits a stored record from the first keystroke.

#include "RecordRules.h"
#include "RecordSupport.h"
#include "RecordTables.h"

#include "data/RecordWindowServices.h"
#include "data/modules/CustomTables.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "engine/SchemaCache.h"
#include "foundation/ErrorReport.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "shared/EmailDataShare.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "platform/ScopedValue.h"
#include "platform/UiServices.h"
#include "shared/CommonDataShare.h"
#include "shared/TtvnDBISAMTable.h"
#include "shared/ShareState.h"
#include "shared/custom/CustomShare.h"
#include "shared/DataSetUtilities.h"

namespace RecordRules {

namespace {

using namespace RecordTables;

// View scope bits of the user (ShareState::UserViewWhich).
constexpr int ViewSubordinates = 2;
// With this bit a new employee's SecurityLevel starts as the user's own UserViewNbr. The scopes
// are separate bits (2, 8, 16), so one user can have several.
constexpr int ViewSecurityLevel = 8;
// With this bit a new location is also added to memLocation.
constexpr int ViewChosenLocations = 16;

// What one insert needs, gathered by NewRecord, which then calls the one method that fits the
// kind. The methods are const because they change the data set and the window, not the step. The
// module and the data set are held by reference, so the step must not outlive that call.
struct NewRecordStep
{
    TCustomTables &module;
    Engine::DataSet &dataSet;
    const Posting::RuleContext context;
    // Drawn before the step is built and at least 1, since NewRecord turns back below that.
    qint64 code;
    bool createTopLevel;

    Engine::Field &field(const char *name) const { return *dataSet.fieldByName(QLatin1String(name)); }
    void set(const char *name, const QVariant &value) const { field(name).setValue(value); }

    // The current record's place in its tree, read before the new row is appended.
    struct Current
    {
        qint64 code = 0;
        int level = 0;
        qint64 location = 0;
        QDate created;
    };
    // Call it while the cursor still stands on the old record; after the append it would read the
    // new, empty row. Location and created date are read only on request: when not asked for, they
    // stay 0 and a null date.
    Current current(bool withLocation, bool withCreated) const
    {
        Current read;
        read.code = codeOf(dataSet, QStringLiteral("Code"));
        read.level = int(codeOf(dataSet, QStringLiteral("Level")));
        if (withLocation)
            read.location = codeOf(dataSet, QStringLiteral("LocationCode"));
        if (withCreated)
            read.created = createdOr1990(dateOf(dataSet, QStringLiteral("Created")));
        return read;
    }

    // A root under "Create Top Level" or without a current record, else a child one level down.
    bool placeInTree(const Current &parent) const
    {
        // Stored roots have level 1, so level 0 can stand for no current record. With a parent of
        // code 40 at level 2, the new row gets Level 3 and ParentCode 40; with createTopLevel the
        // same parent gives Level 1 and an empty ParentCode.
        const bool root = createTopLevel || parent.level == 0;
        if (root) {
            set("Level", 1);
            field("ParentCode").clear();
        } else {
            set("Level", parent.level + 1);
            set("ParentCode", parent.code);
        }
        // Areas and positions use the result to decide whether the parent's location is taken
        // over.
        return root;
    }

    // Does nothing when the condition is false or the list is absent or closed, so the callers
    // need no checks of their own. The list row is posted here, separately from the main record.
    void appendToVisibleList(const char *list, const char *listField, bool when) const
    {
        Engine::DataSet *visible = context.find(QLatin1String(list));
        if (!when || !visible || !visible->isActive())
            return;
        visible->append();
        visible->fieldByName(QLatin1String(listField))->setAsInteger(code);
        visible->post();
    }

    // An edit pending on the old record is posted first, so that a refused post stops the insert
    // before a new row exists. Null leaves the focus to the caller; committees and areas set
    // theirs after they have read the parent.
    void startPage(const char *firstEdit) const
    {
        Custom::PostIfEditing(dataSet);
        RecordWindowServices::instance().RecordKindRoutine(QStringLiteral("Custom.ShowFirstPage"), {});
        if (firstEdit)
            UiServices::instance().focusControl(QLatin1String(firstEdit));
    }

    // The structure and position forms' first edit, usable again after the post.
    static void readyFirstEdit()
    {
        const QString edit = QStringLiteral("wwDBEdit1");
        RecordWindowServices &window = RecordWindowServices::instance();
        window.setControlEnabled(edit, true);
        window.setControlColour(edit, RecordWindowServices::Colour::Window);
        if (UiServices::instance().controlCanFocus(edit))
            UiServices::instance().focusControl(edit);
    }

    void employee() const;
    void caseRecord(int kind) const;
    void committee() const;
    void area() const;
    void location() const;
    void position() const;
};

// Tries the control bound to EmploymentType, then the one bound to PayrollKey, and stops at the
// first that exists and can take the focus. The header panel is the fallback when neither can.
void focusEmployeeHeader()
{
    RecordWindowServices &window = RecordWindowServices::instance();
    UiServices &ui = UiServices::instance();
    for (const char *field : {"EmploymentType", "PayrollKey"}) {
        const QString control = window.controlOfField(QStringLiteral("TStaff"), QLatin1String(field));
        if (!control.isEmpty() && ui.controlCanFocus(control)) {
            ui.focusControl(control);
            return;
        }
    }
    window.RecordKindRoutine(QStringLiteral("Custom.FocusHeaderPanel"), {});
}

// The order matters: the page is readied, the rows are made and posted as one unit, the follow-up
// work starts from the stored employee, and only then does the after-scroll run, with the
// follow-up codes written back behind it.
void NewRecordStep::employee() const
{
    TCustomTables::Marks &marks = module.marks();
    // The follow-up codes must outlive the after-scroll that the creation itself causes.
    struct FollowUp
    {
        qint64 review, training, holding;
    } kept{marks.initialReviewCode, marks.initialTrainingCode, marks.newPositionStaffCode};
    // Until the follow-up work has run, kept holds the codes found on entry, so a creation that
    // fails or makes nothing restores them. If the follow-up leaves review 9, training 0 and
    // holding 4, those three are written back whatever the after-scroll did to the marks.
    auto putBack = [&] {
        marks.initialReviewCode = kept.review;
        marks.initialTrainingCode = kept.training;
        marks.newPositionStaffCode = kept.holding;
    };
    try {
        {
            // Lasts to the end of this block only, so the controls are live again when the
            // after-scroll runs.
            ControlsDisabled disabled(dataSet);
            Custom::PostIfEditing(dataSet);
            RecordWindowServices::instance().RecordKindRoutine(QStringLiteral("Custom.ShowFirstPage"), {});
            focusEmployeeHeader();
            // The contact with its sets, the accrual rows and the staff row are one unit: a
            // failure anywhere leaves none of them.
            bool made = false;
            try {
                // This outer unit names the staff set, which the unit inside newEmployeeRows does
                // not, and it also takes in the post. A refused post therefore undoes the contact
                // and accrual rows too.
                runAsOneUnit(module, {&dataSet}, [&] {
                    made = newEmployeeRows(module, QString(), code, ShareState::instance().RegisteredCompanyCode,
                                           dataSet);
                    if (!made)
                        return;
                    if (TovrinCommonShare::SecurityFlagSet(ViewSecurityLevel))
                        set("SecurityLevel", AdministrationServices::values().UserViewNbr);
                    // Holds back the e-mail triggers for this one post; EmailPending, set below,
                    // keeps the alerts for later. The scope ends with the unit's body, so the
                    // follow-up work runs with the earlier setting.
                    ScopedValue<bool> suspended(EmailDataShare::EmailTriggersSuspended, true);
                    dataSet.post();
                });
            } catch (...) {
                // A refused post leaves the row in insert. It is cancelled here, before the outer
                // handler runs the after-scroll.
                if (dataSet.isEditing())
                    dataSet.cancel();
                throw;
            }
            if (made) {
                // Stands after the unit, so that a creation that was undone leaves no code in the
                // list.
                appendToVisibleList("memStaff", "StaffCode", TovrinCommonShare::SecurityFlagSet(ViewSubordinates));
                // The user's first post of the employee raises the new-record alerts.
                if (auto *staff = dynamic_cast<TtvnDBISAMTable *>(&dataSet))
                    staff->InsertedFlags.EmailPending = true;
                // Cleared first, so that the codes read back after AddProcessDriven belong to this
                // employee. A follow-up step that makes nothing then leaves 0, not the code of an
                // earlier employee.
                marks.initialReviewCode = marks.initialTrainingCode = marks.newPositionStaffCode = 0;
                AddProcessDriven(module, code);
                kept = {marks.initialReviewCode, marks.initialTrainingCode, marks.newPositionStaffCode};
            }
        }
        runAfterScroll(dataSet);
        putBack();
    } catch (...) {
        // An error in this after-scroll is swallowed, so that the marks are still put back and the
        // rethrow below passes on the error that stopped the creation.
        try {
            runAfterScroll(dataSet);
        } catch (...) {
        }
        putBack();
        throw;
    }
}

// Equipment rows are filled here, while hazards and incidents are filled by the shared
// AppendCaseEntry. The post falls inside the block with the controls disabled, and the
// after-scroll waits until that block has ended.
void NewRecordStep::caseRecord(int kind) const
{
    static const char *const firstEdits[] = {"hzdEdit1", "incEdit1", "eqpEdit1"};
    {
        ControlsDisabled disabled(dataSet);
        // The index needs the three kinds to be consecutive in the order hazard, incident,
        // equipment: HazardKind gives place 0 and EquipmentKind place 2. Another kind would read
        // outside the array; the switch in NewRecord lets only these three through.
        startPage(firstEdits[kind - HazardKind]);
        if (kind == EquipmentKind) {
            dataSet.append();
            set("Code", code);
            set("Active", true);
        } else {
            CustomShare::AppendCaseEntry(kind, dataSet, keysOf().tableCode, code);
        }
        // Posted with the triggers on: the new-record alerts are raised now.
        dataSet.post();
    }
    runAfterScroll(dataSet);
}

void NewRecordStep::committee() const
{
    {
        ControlsDisabled disabled(dataSet);
        startPage(nullptr);
        // Must come before the append, which moves the cursor off the parent.
        const Current parent = current(false, false);
        UiServices::instance().focusControl(QStringLiteral("comEdit1"));
        dataSet.append();
        set("Code", code);
        placeInTree(parent);
        RecordWindowServices::instance().setControlText(QStringLiteral("comFilenameEdit1"), QString());
    }
    try {
        // Posted after the block, with the controls live again. If the post is refused, the
        // after-scroll still runs before the error goes on to NewRecord.
        dataSet.post();
    } catch (...) {
        runAfterScroll(dataSet);
        throw;
    }
    runAfterScroll(dataSet);
}

void NewRecordStep::area() const
{
    // Raised until the function ends, so the fill, the post and the after-scroll on either way out
    // all run with it set.
    ScopedValue<bool> creating(AppState::instance().newAreaRunning, true);
    auto finish = [&] { runAfterScroll(dataSet); };
    try {
        {
            ControlsDisabled disabled(dataSet);
            startPage(nullptr);
            const Current parent = current(true, true);
            UiServices::instance().focusControl(QStringLiteral("areEdit1"));
            dataSet.append();
            set("Code", code);
            // placeInTree stands first in the condition because it must run in every case: it
            // writes Level and ParentCode. A child of an area at location 12 gets location 12; a
            // root, or a child of an area without a location, gets none.
            if (!placeInTree(parent) && parent.location > 0) {
                set("LocationCode", parent.location);
                module.SetLocationDescriptions(field("LocationCode"), false);
            }
            set("Created", parent.created);
            RecordWindowServices::instance().setControlText(QStringLiteral("areFilenameEdit1"), QString());
            // Not tied to a view scope bit, unlike employees, locations and positions: an open
            // memArea takes each new area.
            appendToVisibleList("memArea", "AreaCode", true);
        }
        dataSet.post();
        // Comes after the post, so that the area is already stored when its time sheet default is
        // added. A failure here still goes through finish.
        module.AddAreaTimeSheetDefault(code, contextOf(module).dataSet(QStringLiteral("TAreaTimesheet")));
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void NewRecordStep::location() const
{
    try {
        {
            ControlsDisabled disabled(dataSet);
            startPage(nullptr);
            // Read before the append. A current location of code 7 at level 2 gives the new row
            // Level 3 and ParentCode 7; without a current record, level 0 leads to Level 1.
            const Current parent = current(false, true);
            const CommonDataShare::KeyCursors keys = keysOf();
            // Both keys are fetched before the append, so an error here comes before the location
            // row is begun. They are linked to the row below through AddressCode and PhoneCode.
            const qint64 address = CommonDataShare::AddressNewEntryShare(keys, false);
            const qint64 phone = CommonDataShare::PhoneNewEntryShare(keys, false);
            dataSet.append();
            set("Code", code);
            // Always a child of the current location; "Create Top Level" does not apply.
            set("Level", parent.level + 1);
            appendToVisibleList("memLocation", "LocationCode",
                                TovrinCommonShare::SecurityFlagSet(ViewChosenLocations));
            set("ParentCode", parent.code);
            set("ProtectedFlag", false);
            set("AddressCode", address);
            set("PhoneCode", phone);
            set("SetAddress1", int(CommonDataShare::PhysicalAddress));
            set("SetAddress2", int(CommonDataShare::PostalAddress));
            set("SetPhone1", int(CommonDataShare::SwitchPhone));
            set("SetPhone2", int(CommonDataShare::FaxPhone));
            set("Created", parent.created);
        }
        dataSet.post();
    } catch (...) {
        // The same two calls end the success path. readyFirstEdit comes second so that it has the
        // last word on the first edit, whatever the after-scroll did to that control.
        runAfterScroll(dataSet);
        readyFirstEdit();
        throw;
    }
    runAfterScroll(dataSet);
    readyFirstEdit();
}

void NewRecordStep::position() const
{
    // Remains set through the post, the after-scroll and the focusing of the first edit, and is
    // put back when the function is left.
    ScopedValue<bool> creating(AppState::instance().newPositionRunning, true);
    try {
        {
            ControlsDisabled disabled(dataSet);
            startPage(nullptr);
            const Current parent = current(true, false);
            dataSet.append();
            set("Code", code);
            set("Active", true);
            // As for areas, placeInTree has to be evaluated first because it writes the tree
            // fields; only a child whose parent has a location takes one over.
            if (!placeInTree(parent) && parent.location > 0)
                set("LocationCode", parent.location);
            set("WorkerCompPercent", 0);
            set("Equivalence", 100);
            set("Created", Clock::today());
            appendToVisibleList("memPosition", "PositionCode", TovrinCommonShare::SecurityFlagSet(ViewSubordinates));
        }
        dataSet.post();
    } catch (...) {
        runAfterScroll(dataSet);
        readyFirstEdit();
        throw;
    }
    runAfterScroll(dataSet);
    readyFirstEdit();
}

} // namespace

// Draws the key, builds the step and hands over to the method for the kind, which posts the row
// itself. An error from that method passes through here, so the counter is updated on both ways
// out before the guard receives it.
void NewRecord(TCustomTables &module, Engine::DataSet &dataSet, bool createTopLevel)
{
    TovrinCommon::Guarded(QStringLiteral("Custom.NewRecord"), [&] {
        // The keys, the rows and the after-scroll open cursors on many tables: on the server the
        // catalogue is checked once for all of them.
        const Engine::SchemaCache::Hold catalogueHeld;
        const int kind = AppState::instance().currentRecordKind;
        const MainTable *main = mainTableOf(kind);
        if (!main)
            return;
        // The key is drawn before the window or the data set is touched, so turning back on a
        // value below 1 leaves both as they were.
        const qint64 code = drawKey(module, main->counter, QLatin1String(main->table));
        if (code < 1)
            return;
        RecordWindowServices::instance().RecordKindRoutine(QStringLiteral("Custom.ShowPageControl"), {});
        const NewRecordStep step{module, dataSet, contextOf(module), code, createTopLevel};
        try {
            switch (kind) {
            case Biography:
                step.employee();
                break;
            case HazardKind:
            case IncidentKind:
            case EquipmentKind:
                step.caseRecord(kind);
                break;
            case CommitteeKind:
                step.committee();
                break;
            case AreaKind:
                step.area();
                break;
            case Structure:
                step.location();
                break;
            // Kinds without a main table have already returned above, so any remaining kind that
            // has one is handled as a position.
            default:
                step.position();
                break;
            }
        } catch (...) {
            // A row whose post failed stays in insert for the user to correct (a new employee's
            // unit has cancelled its own).
            RecordWindowServices::instance().UpdateCounter(0);
            throw;
        }
        RecordWindowServices::instance().UpdateCounter(0);
    });
}

} // namespace RecordRules
