/*
 * Handles clicks and combo events on the incident and committee forms by working on the open data
 * sets that RecordForms finds by name. A Yes/No click is matched to its row in the YesNoPairs
 * table, unticks its partner, and then creates, reopens or deletes the linked entry that the
 * options choose. The person and hazard filters come in pairs: one call narrows a combo's lookup
 * and a later call must put the lookup's own filter back. The close-up handlers copy values that
 * follow from the chosen item into the combo's row, and the staff checks enable boxes only for
 * employees.
 */
#include "IncidentHandlers.h"
#include "HandlerKinds.h"

#include "IncidentDialogs.h"

#include "data/modules/CustomTables.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "platform/Clock.h"
#include "platform/ScopedValue.h"
#include "screens/record/FormSources.h"
#include "screens/record/KindForm.h"
#include "screens/record/LookupColumns.h"
#include "screens/record/window/RecordWindowRoutines.h"
#include "shared/OptionValues.h"
#include "shared/ShareState.h"
#include "shared/ShareDates.h"
#include "shared/custom/CustomDataShare.h"
#include "shared/custom/RuleSupport.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/DataAware.h"
#include "toolkit/DataSource.h"

#include <QAbstractButton>

namespace Custom {

namespace {

constexpr int ActionsTab = 4;
constexpr int RTWTab = 5;
constexpr int DialogYes = 6;

// A linked entry a Yes answer makes: its item name, the option switching it on and the option
// holding its action code, the target and its tab, the link field on the box's row.
struct LinkedEntry
{
    // A null item marks an empty slot. The {} entries in YesNoPairs rely on these defaults, and
    // chosenEntry skips them.
    const char *item = nullptr;
    const char *toOption = nullptr;
    const char *actionOption = nullptr;
    const char *target = nullptr;
    int tab = 0;
    const char *linkField = nullptr;
};

// A Yes/No pair: the boxes' names without "Yes"/"No", the data set of their row, their Tag and
// the entries they may make (actions before return to work).
struct YesNoPair
{
    const char *prefix;
    const char *dataSet;
    int tag;
    // The order matters because chosenEntry stops at the first entry whose option is on.
    LinkedEntry entries[2];
};

// The names are matched and looked up as plain text, so a misspelt one gives no build error. The
// last pair has two empty slots: its boxes only exclude each other and never touch a linked entry.
const YesNoPair YesNoPairs[] = {
    {"incChkFirstAidAdministered", "TIncidentEmployee", 2,
     {{"FirstAid_Actions", "incFirstAidToActions", "incFirstAidAction", "TIncidentAction", ActionsTab, "faActionCode"},
      {"FirstAid_RTW", "incFirstAidToRTW", "incFirstAidRTWAction", "TIncidentRTW", RTWTab, "faRTWCode"}}},
    {"incChkFollowupCare", "TIncidentEmployee", 3,
     {{"FollowupCare_Actions", "incFollowupCareToActions", "incFollowupCareAction", "TIncidentAction", ActionsTab,
       "fcActionCode"},
      {"FollowupCare_RTW", "incFollowupCareToRTW", "incFollowupCareRTWAction", "TIncidentRTW", RTWTab, "fcRTWCode"}}},
    {"incChkRTWInsurerNotified", "TIncidentRTW", 1,
     {{"Insurer_Comp", "incInsurerToComp", "incInsurerCompAction", "TIncidentCompensation", 6, "CompensationCode"}, {}}},
    {"incChkRTWCoordinatorAssigned", "TIncidentEmployee", 1, {{}, {}}},
};

// The whole name must match: incChkFollowupCareYes finds the second pair, while incChkFollowupCare
// alone finds none and gives nullptr.
const YesNoPair *pairOf(const QString &name)
{
    for (const YesNoPair &pair : YesNoPairs)
        if (name == QLatin1String(pair.prefix) + QLatin1String("Yes") || name == QLatin1String(pair.prefix) + QLatin1String("No"))
            return &pair;
    return nullptr;
}

// A null row counts as not editing, so callers may pass the result of a failed search directly.
bool editing(const Engine::DataSet *row)
{
    return row && (row->state() == Engine::DataSetState::Edit || row->state() == Engine::DataSetState::Insert);
}

// A missing field and a null value both give 0, which the callers treat as "no code" by testing
// for values below 1.
qint64 codeOf(const Engine::DataSet &row, const QString &field)
{
    const Engine::Field *value = row.findField(field);
    return value && !value->isNull() ? value->asInteger() : 0;
}

bool askYes(const QString &caption, const QString &text)
{
    QVariant unused;
    return TovrinCommon::DisplayDialog(0, caption, text, QString(), QString(), false, unused) == DialogYes;
}

// The entry the options choose for the pair; nullptr when none is switched on with an action.
const LinkedEntry *chosenEntry(const YesNoPair &pair, qint64 &actionCode)
{
    // The first entry switched on decides alone. If incFirstAidToActions is on but
    // incFirstAidAction is 0, the result is nullptr and the return-to-work entry is not tried,
    // even when its own option is on.
    for (const LinkedEntry &entry : pair.entries) {
        if (!entry.item || !OptionValues::boolean(QLatin1String(entry.toOption)))
            continue;
        actionCode = OptionValues::integer(QLatin1String(entry.actionOption));
        return actionCode > 0 ? &entry : nullptr;
    }
    return nullptr;
}

void showDialog(const LinkedEntry &entry, Engine::DataSet &target, QWidget *parent)
{
    // The insurer entry has a dialog of its own that takes no item name or source; the other
    // entries share the detail popup.
    if (QLatin1String(entry.item) == QLatin1String("Insurer_Comp")) {
        TFIncidentRTWPopup dialog(parent);
        dialog.exec();
        return;
    }
    TFIncidentExtraDetailPopup dialog(parent);
    // The form source's name is the data set's with its first letter replaced by S, so
    // TIncidentAction becomes SIncidentAction. Data sets and sources must keep to this naming.
    dialog.SetupDetail(QLatin1String(entry.item), RecordForms::formSource(QStringLiteral("S") + target.name().mid(1)));
    dialog.exec();
}

// Yes: the linked entry reopened, or made for the incident, shown in its dialog and posted. A post
// that fails drops a new entry and puts the person's link back.
void answerYes(const LinkedEntry &entry, qint64 actionCode, Engine::DataSet &row, QWidget *parent)
{
    Engine::DataSet *target = RecordForms::formDataSet(QLatin1String(entry.target));
    if (!target || !target->isActive())
        return;
    const QString linkField = QLatin1String(entry.linkField);
    // Kept as a variant and not as the number from codeOf, so that a null link can be put back as
    // null instead of 0.
    const QVariant previousLink = row.fieldByName(linkField)->value();
    const qint64 link = codeOf(row, linkField);
    // A link counts only if its entry can still be found. When the entry has been deleted, the
    // locate fails and a new entry is made, which overwrites the old link.
    if (link >= 1 && target->locate(QStringLiteral("Code"), link)) {
        target->edit();
    } else {
        const qint64 code =
            MainWindowServices::NewSubRecord(HandlerKinds::Incident, target, false, codeOf(row, QStringLiteral("IncidentCode")), entry.tab);
        // Success needs both a positive code and a target left in Insert. Anything else ends here
        // before the person's row is touched, and a half-started insert is cancelled so that it
        // can't be posted later.
        if (code <= 0 || target->state() != Engine::DataSetState::Insert) {
            if (target->state() == Engine::DataSetState::Insert)
                target->cancel();
            return;
        }
        target->fieldByName(QStringLiteral("ContactCode"))->setValue(row.fieldByName(QStringLiteral("ContactCode"))->value());
        target->fieldByName(QStringLiteral("ActionCode"))->setAsInteger(actionCode);
        // Only the field is set here; the person's row is not posted. The row must already be in
        // Edit or Insert, which YesNoClick has checked.
        row.fieldByName(linkField)->setAsInteger(code);
    }
    showDialog(entry, *target, parent);
    try {
        // The dialog may have posted or cancelled the entry itself, so the post runs only if the
        // target is still being edited.
        if (editing(target))
            target->post();
    } catch (...) {
        // The cancel drops a new entry or undoes the edits to a reopened one. The link must then
        // go back too, or the person would point to an entry that was never stored. The exception
        // is passed on so the caller still learns of the failure.
        if (editing(target))
            target->cancel();
        if (editing(&row))
            row.fieldByName(linkField)->setValue(previousLink);
        throw;
    }
}

// Asks only when the link leads to an entry that exists, so a No without a linked entry passes
// silently. The locate also places the target on the row that deleteRecord removes.
void answerNo(const LinkedEntry &entry, Engine::DataSet &row)
{
    Engine::DataSet *target = RecordForms::formDataSet(QLatin1String(entry.target));
    const qint64 link = codeOf(row, QLatin1String(entry.linkField));
    if (!target || !target->isActive() || link < 1 || !target->locate(QStringLiteral("Code"), link))
        return;
    if (askYes(QStringLiteral("Delete?"), QStringLiteral("There is an Action item. Do you wish to remove it as well?")))
        target->deleteRecord();
}

// One flag shared by all the boxes, set while a click is being handled. Unticking the partner can
// raise a click of its own, which must not start a second round of dialogs.
bool &insideYesNo()
{
    static bool inside = false;
    return inside;
}

Engine::DataSet *lookupOf(const Toolkit::DBLookupCombo &combo)
{
    return combo.lookupDataSet();
}

// The person a combo of the action or RTW page shows is an employee.
bool showsEmployee(const Toolkit::DBLookupCombo *combo)
{
    TCustomTables *module = TCustomTables::instance();
    if (!combo || !module)
        return false;
    // A combo without a value, or with one that is not a number, fails the conversion and counts
    // as not an employee.
    bool isNumber = false;
    const qint64 contact = combo->value().toLongLong(&isNumber);
    return isNumber && contact > 0 && module->FindStaffFromContact(contact) > 0;
}

// A form without the named control is left alone, so the checks can run on forms that lack some of
// the boxes.
void enableBox(TKindForm &form, const char *name, bool enabled)
{
    if (QWidget *box = form.control(QLatin1String(name)))
        box->setEnabled(enabled);
}

} // namespace

bool isYesNoBox(const QString &name)
{
    return pairOf(name);
}

// Ticking Yes leads to answerYes; ticking No or unticking Yes leads to answerNo; unticking No does
// nothing. Nothing happens either when the box's row is not in Edit or Insert, since the fields
// could not be written.
void YesNoClick(TKindForm &form, QAbstractButton &box)
{
    const QString name = box.objectName();
    const YesNoPair *pair = pairOf(name);
    auto *aware = dynamic_cast<Toolkit::DataAware *>(&box);
    Engine::DataSet *row = aware && aware->dataSource() ? aware->dataSource()->dataSet() : nullptr;
    if (!pair || !editing(row) || insideYesNo())
        return;
    // Searching for "Yes" anywhere in the name is enough because none of the prefixes in
    // YesNoPairs contains it. A new prefix must keep to this.
    const bool namedYes = name.contains(QLatin1String("Yes"));
    if (!box.isChecked() && !namedYes)
        return;
    ScopedValue<bool> inside(insideYesNo(), true);
    const bool yes = namedYes && box.isChecked();
    if (box.isChecked()) {
        const QString partner = QLatin1String(pair->prefix) + (namedYes ? QLatin1String("No") : QLatin1String("Yes"));
        if (auto *other = form.controlAs<QAbstractButton>(partner); other && other->isChecked()) {
            auto *otherAware = dynamic_cast<Toolkit::DataAware *>(other);
            // The partner's field is cleared directly, before its tick is removed, so the row
            // never depends on the partner's own click handling to store False.
            if (otherAware && !otherAware->dataField().isEmpty())
                row->fieldByName(otherAware->dataField())->setAsBoolean(false);
            other->setChecked(false);
        }
    }
    qint64 actionCode = 0;
    const LinkedEntry *entry = chosenEntry(*pair, actionCode);
    // The partner has already been unticked at this point, so the two boxes exclude each other
    // even when no linked entry is configured.
    if (!entry)
        return;
    if (yes)
        answerYes(*entry, actionCode, *row, form.window());
    else
        answerNo(*entry, *row);
}

void IconFormDisplayClick(TKindForm &form)
{
    TFPersonAtTime dialog(form.window());
    dialog.exec();
}

// The dialog is given no person, so TIncidentEmployee is first moved to the row of the return to
// work's contact. If the contact is missing or not among the incident's persons, nothing opens.
void incBtnAtTimeDetailsClick(TKindForm &form)
{
    Engine::DataSet *rtw = RecordForms::formDataSet(QStringLiteral("TIncidentRTW"));
    Engine::DataSet *persons = RecordForms::formDataSet(QStringLiteral("TIncidentEmployee"));
    const qint64 contact = rtw && rtw->isActive() ? codeOf(*rtw, QStringLiteral("ContactCode")) : 0;
    if (contact > 0 && persons && persons->isActive() && persons->locate(QStringLiteral("ContactCode"), contact))
        IconFormDisplayClick(form);
}

namespace {

// A lookup's own filter is kept on the combo from its drop-down to its close-up.
constexpr const char *KeptFilter = "keptLookupFilter";
constexpr const char *KeptFiltered = "keptLookupFiltered";

// Replaces the lookup's filter instead of adding to it, so the lookup's own conditions do not
// apply until restoreLookup runs.
void narrowLookup(Toolkit::DBLookupCombo &combo, const QString &filter)
{
    Engine::DataSet *lookup = lookupOf(combo);
    if (!lookup)
        return;
    // The filter is saved only on the first narrowing. If a combo is narrowed twice before it
    // closes, the second call must not save the first call's filter as the original.
    if (!combo.property(KeptFilter).isValid()) {
        combo.setProperty(KeptFilter, lookup->filter());
        combo.setProperty(KeptFiltered, lookup->isFiltered());
    }
    lookup->setFilter(filter);
    lookup->setFiltered(true);
}

void restoreLookup(Toolkit::DBLookupCombo &combo)
{
    const QVariant kept = combo.property(KeptFilter);
    Engine::DataSet *lookup = lookupOf(combo);
    // Without a saved filter this does nothing, so a close-up that had no drop-down before it
    // leaves the lookup unchanged.
    if (!kept.isValid() || !lookup)
        return;
    lookup->setFilter(kept.toString());
    lookup->setFiltered(combo.property(KeptFiltered).toBool());
    // An invalid variant removes the property, so the next narrowLookup saves the filter afresh.
    combo.setProperty(KeptFilter, QVariant());
}

} // namespace

void SetVictimFilter(Toolkit::DBLookupCombo &combo)
{
    TovrinCommon::Guarded(QStringLiteral("Custom.SetVictimFilter"), [&] {
        Engine::DataSet *persons = RecordForms::formDataSet(QStringLiteral("TIncidentEmployee"));
        if (!persons || !persons->isActive())
            return;
        // The incident-person lookup follows the incident's persons; a combo over the contacts
        // offers those persons only.
        if (Engine::DataSet *victims = RecordForms::formDataSet(QStringLiteral("FIncidentEmployeeLookup"));
            victims && victims != lookupOf(combo) && victims->isActive()) {
            // Skipped when this data set is the combo's own lookup, because narrowLookup below
            // handles that one and must find its original filter still in place to save it.
            victims->setFilter(persons->filter());
            victims->setFiltered(true);
        }
        QStringList codes;
        for (const QVariantList &row : RuleSupport::readRows(*persons, {QStringLiteral("ContactCode")}))
            if (row.first().toLongLong() > 0)
                codes << QStringLiteral("(Code = %1)").arg(row.first().toLongLong());
        // Contacts 12 and 40 give "(Code = 12) or (Code = 40)". With no persons the filter becomes
        // "Code = -1", because an empty filter would offer every contact.
        narrowLookup(combo, codes.isEmpty() ? QStringLiteral("Code = -1") : codes.join(QStringLiteral(" or ")));
    });
}

void CancelContactFilter(Toolkit::DBLookupCombo &combo)
{
    TovrinCommon::Guarded(QStringLiteral("Custom.CancelContactFilter"), [&] {
        // This runs before restoreLookup on purpose: if the combo's own lookup is this data set,
        // the saved filter is put back last and survives the clearing.
        if (Engine::DataSet *victims = RecordForms::formDataSet(QStringLiteral("FIncidentEmployeeLookup")); victims && victims->isActive()) {
            victims->setFiltered(false);
            victims->setFilter(QString());
        }
        restoreLookup(combo);
    });
}

// Must be followed by CancelLinkedHazardFilter on the same combo, since the saved filter is kept
// on that combo.
void LinkedHazardFilter(Toolkit::DBLookupCombo &combo)
{
    narrowLookup(combo, QStringLiteral("CaseCode <> ''"));
}

void CancelLinkedHazardFilter(Toolkit::DBLookupCombo &combo)
{
    restoreLookup(combo);
}

// Does two separate jobs. The preferred unit is filled in at any close-up that shows a leave type;
// the type and category are copied only when incLookupCombo6 closes with a changed value.
void incActionCloseup(Toolkit::DBLookupCombo &combo, bool changed)
{
    TovrinCommon::Guarded(QStringLiteral("Custom.incActionCloseup"), [&] {
        Toolkit::DataSource *source = combo.dataSource();
        Engine::DataSet *action = source ? source->dataSet() : nullptr;
        if (!action || !action->isActive())
            return;
        const QString shown = combo.currentText();
        const ShareState &share = ShareState::instance();
        const bool leaveType = std::any_of(share.LeaveTypes.begin(), share.LeaveTypes.end(),
                                           [&](const TLeaveTypes &type) { return !shown.isEmpty() && type.Description == shown; });
        Engine::Field *unit = action->findField(QStringLiteral("DurationType"));
        // Only an empty unit is filled, so a unit the user has chosen is never overwritten.
        if (leaveType && unit && unit->asString().isEmpty()) {
            // No preferred unit (0, or beyond the units) leaves the unit empty.
            const qint64 place = OptionValues::integer(QStringLiteral("bioLeavePrefUnit"));
            // The option counts from 1 and the list from 0: a value of 2 takes UnitTypes.at(1).
            if (place >= 1 && place <= share.UnitTypes.size()) {
                // Only a browsing row needs edit(); a row already in Edit or Insert keeps its
                // pending changes.
                if (action->state() == Engine::DataSetState::Browse)
                    action->edit();
                unit->setAsString(share.UnitTypes.at(place - 1).Description);
            }
        }
        Engine::DataSet *codes = combo.lookupDataSet();
        if (combo.objectName() != QLatin1String("incLookupCombo6") || !changed || !codes)
            return;
        const QVariantList parameters = codes->lookup(QStringLiteral("Code"), {combo.value()},
                                                      QStringLiteral("ParameterString1;ParameterString2"));
        // Both values are needed. If the code isn't found, or its first parameter is blank, the
        // action keeps the type and category it has.
        if (parameters.size() < 2 || parameters.at(0).toString().isEmpty())
            return;
        if (action->state() == Engine::DataSetState::Browse)
            action->edit();
        action->fieldByName(QStringLiteral("Type"))->setValue(parameters.at(0));
        action->fieldByName(QStringLiteral("Category"))->setValue(parameters.at(1));
    });
}

void PersonAtTimeCloseUp(int kind, Toolkit::DBLookupCombo &combo)
{
    TovrinCommon::Guarded(QStringLiteral("CustomDataShare.SetPosAtTime"), [&] {
        Toolkit::DataSource *source = combo.dataSource();
        Engine::DataSet *row = source ? source->dataSet() : nullptr;
        if (!row || !row->isActive() || row->isEmpty())
            return;
        // The empty date stays in use when there is no open incident to take OccurDate from, or
        // when the kind is neither incident nor committee.
        double date = TovrinCommonShare::EmptyDate();
        QString contactField = QStringLiteral("ContactCode");
        if (kind == HandlerKinds::Incident) {
            Engine::DataSet *incident = RecordForms::formDataSet(QStringLiteral("TIncident"));
            if (incident && incident->isActive() && !incident->isEmpty())
                date = TovrinCommonShare::DateNumber(*incident->fieldByName(QStringLiteral("OccurDate")));
        } else if (kind == HandlerKinds::Committee) {
            date = TovrinCommonShare::DateNumber(*row->fieldByName(QStringLiteral("StartDate")));
            contactField = QStringLiteral("Incumbent");
        }
        const qint64 contact = codeOf(*row, contactField);
        Engine::DataSet *holdings = RecordForms::formDataSet(QStringLiteral("FPositionStaffWork"));
        Engine::DataSet *staff = RecordForms::formDataSet(QStringLiteral("FStaffWork"));
        Engine::DataSet *contacts = RecordForms::formDataSet(QStringLiteral("FcomContactWork"));
        Engine::DataSet *positions = RecordForms::formDataSet(QStringLiteral("FPositionWork"));
        if (contact <= 0 || !holdings || !staff || !contacts || !positions)
            return;
        // The work data sets are opened at first need and stay open for later calls.
        for (Engine::DataSet *work : {holdings, staff, contacts, positions})
            if (!work->isActive())
                work->open();
        CustomDataShare::PositionAtTime(contact, *row, *holdings, date, *staff, *contacts, *positions);
        // The row has not scrolled, so the after-scroll routine is called by hand to let the form
        // follow the new person.
        if (kind == HandlerKinds::Incident)
            if (const auto &afterScroll = RecordWindowRoutines::instance().AllSubAfterScroll)
                afterScroll(*row);
    });
}

// The person step runs at every close-up; only the company step is told whether the value changed.
void IncumbentCloseUp(Toolkit::DBLookupCombo &combo, bool changed)
{
    PersonAtTimeCloseUp(HandlerKinds::Committee, combo);
    ContactCompanyCloseUp(HandlerKinds::Committee, combo, changed);
}

void IncidentVictimNotInList(Toolkit::DBLookupCombo &combo, const QString &text, bool &accept)
{
    TovrinCommon::Guarded(QStringLiteral("Custom.IncidentVictimNotInList"), [&] {
        // Refused until the routine says otherwise, so the typed text is turned down when no
        // routine is installed.
        accept = false;
        const auto &routine = RecordWindowRoutines::instance().NotInList;
        if (!routine)
            return;
        routine(QStringLiteral("ContactNotInList"), combo, text, accept);
        if (accept)
            PersonAtTimeCloseUp(HandlerKinds::Incident, combo);
    });
}

// Without the right to change the actions tab the boxes are left exactly as they are, so this
// check can't enable something that was disabled for lack of rights.
void VictimStaffCheck(TKindForm &form)
{
    if (!HasRight(HandlerKinds::Incident, ActionsTab, RightChange))
        return;
    const bool employee = showsEmployee(form.controlAs<Toolkit::DBLookupCombo>(QStringLiteral("incLookupCombo9")));
    enableBox(form, "incCheckBox5", employee);
    enableBox(form, "incCheckBox7", employee);
}

// Works like VictimStaffCheck but tests the right for the return-to-work tab, since the two tabs
// can have different rights. A missing combo counts as no employee and disables the box.
void RTWVictimStaffCheck(TKindForm &form)
{
    if (!HasRight(HandlerKinds::Incident, RTWTab, RightChange))
        return;
    enableBox(form, "incChkRTWIncInHistory",
              showsEmployee(form.controlAs<Toolkit::DBLookupCombo>(QStringLiteral("incLookupComboRTWVictim"))));
}

} // namespace Custom
