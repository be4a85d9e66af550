/*
 * Keeps the entry counters on the record form and completes rows of the panel tables. The Panels
 * table ties a dataset name to its counter label and, for medical data, an indicator letter;
 * panelOf finds the row, and the counters and TMedicalAfterInsert work from it. The remaining
 * handlers delete an emptied entry after its post and link a new inoculation to its staff row.
 */
#include "MultiEntryPanels.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "platform/AppState.h"
#include "platform/UiServices.h"

namespace CustomData {

namespace {

struct Panel
{
    const char *component;
    const char *label;
    const char *indicator; // the medical tables' Indicator, else nullptr
};

const Panel Panels[] = {
    {"TStaffPassport", "lblPassport", nullptr},
    {"TStaffChildren", "lblChildren", nullptr},
    {"TStaffVisa", "lblVisa", nullptr},
    {"TStaffCitizenship", "lblCitizenship", nullptr},
    {"TMedical", "lblAllergy", "A"},
    {"TMedical2", "lblAilment", "L"},
    {"TMedical3", "lblDisability", "D"},
    {"TInoculation", "lblInoculation", nullptr},
    {"FIncidentBodyParts", "lblBodyPart", nullptr},
};

// Compares names without regard to case and gives nullptr for a dataset without a panel, which
// callers must test.
const Panel *panelOf(const QString &componentName)
{
    for (const Panel &panel : Panels) {
        if (componentName.compare(QLatin1String(panel.component), Qt::CaseInsensitive) == 0)
            return &panel;
    }
    return nullptr;
}

// With three stored entries, spinNewRecord passes 1 and shows (4), while spinDeleteRecord passes 0
// and shows the plain count.
void showCount(Engine::DataSet &panel, int extra)
{
    if (AppState::instance().starting || panel.controlsDisabled())
        return;
    const Panel *found = panelOf(panel.name());
    if (!found)
        return;
    // A label the form lacks is a fault of the form's set-up, which the table operation reports.
    const QString label = QLatin1String(found->label);
    if (!UiServices::instance().setLabelCaption(label, QStringLiteral("(%1)").arg(panel.recordCount() + extra)))
        throw Engine::NotFound(QStringLiteral("The record form has no counter label %1").arg(label));
}

} // namespace

QString panelCounterLabel(const QString &componentName)
{
    const Panel *panel = panelOf(componentName);
    return panel ? QLatin1String(panel->label) : QString();
}

void spinNewRecord(Engine::DataSet &panel)
{
    showCount(panel, 1);
}

void spinDeleteRecord(Engine::DataSet &panel)
{
    showCount(panel, 0);
}

void TStaffMultiAfterPost(Engine::DataSet &panel, bool &emptiedEntry)
{
    if (!emptiedEntry)
        return;
    // Lowered before the delete, so a delete that throws does not leave the mark raised for the
    // next post.
    emptiedEntry = false;
    if (!panel.isEmpty())
        panel.deleteRecord();
}

void TMedicalAfterInsert(Engine::DataSet &medical, const Engine::DataSet &staff)
{
    TovrinCommon::Guarded(QStringLiteral("CustomData.TMedicalAfterInsert"), [&] {
        const Panel *panel = panelOf(medical.name());
        // A dataset without an indicator keeps that field untouched but still gets the staff code
        // and the medicine flag.
        if (panel && panel->indicator)
            medical.fieldByName(QStringLiteral("Indicator"))->setValue(QLatin1String(panel->indicator));
        medical.fieldByName(QStringLiteral("StaffCode"))->setValue(staff.fieldValue(QStringLiteral("Code")));
        medical.fieldByName(QStringLiteral("MedicineFlag"))->setValue(false);
    });
}

void TInoculationAfterInsert(Engine::DataSet &inoculation, const Engine::DataSet &staff)
{
    inoculation.fieldByName(QStringLiteral("StaffCode"))->setValue(staff.fieldValue(QStringLiteral("Code")));
}

} // namespace CustomData
