/*
 * Turns a record kind into the names of its files through one fixed table, and publishes them as
 * the current files. AssignCurrentFiles puts the key and name fields in two globals and the
 * datasets in ScreenState, so readers see whatever kind was assigned last.
 */
#include "KindFiles.h"

#include "screens/main/ScreenState.h"
#include "screens/record/FormSources.h"

namespace Custom {

QString CurrentKeyField;
QString CurrentNameField;

namespace {

struct Row
{
    int firstKind, lastKind;
    const char *mainTable, *dataSource, *nameField, *workTable;
};

// The ranges do not overlap, so the order of the rows does not matter. Kind 4 falls in the row 2
// to 5 and gets "TStaff" with the work table "FStaffWork".
const Row Rows[] = {
    {2, 5, "TStaff", "SStaff", "FullName", "FStaffWork"},
    {6, 6, "THazard", "SHazard", "Description", ""},
    {7, 7, "TIncident", "SIncident", "Description", ""},
    {8, 8, "TEquipment", "SEquipment", "Description", ""},
    {9, 9, "TCommittee", "SCommittee", "Name", ""},
    {10, 10, "TArea", "SArea", "Name", ""},
    {11, 11, "TLocation", "SLocation", "Name", ""},
    {12, 12, "TPosition", "SPosition", "Description", ""},
};

} // namespace

KindFiles kindFiles(int kind)
{
    for (const Row &row : Rows)
        if (kind >= row.firstKind && kind <= row.lastKind)
            return {QLatin1String(row.mainTable), QLatin1String(row.dataSource), QLatin1String(row.nameField),
                    QLatin1String(row.workTable)};
    return {};
}

void AssignCurrentFiles(int kind)
{
    const KindFiles files = kindFiles(kind);
    ScreenState &state = ScreenState::instance();
    CurrentKeyField = QStringLiteral("Code");
    CurrentNameField = files.nameField;
    // An empty name clears the pointer, so no dataset of the previous kind stays current: kind 6
    // leaves no work table, kind 0 neither table.
    state.CurrentMainTable = files.mainTable.isEmpty() ? nullptr : RecordForms::formDataSet(files.mainTable);
    state.CurrentWorkTable = files.workTable.isEmpty() ? nullptr : RecordForms::formDataSet(files.workTable);
}

} // namespace Custom
