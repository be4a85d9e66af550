/*
 * Finds the code list behind a list's numbered tab filter by scanning a fixed table. A row is
 * chosen by record kind and list name together, and the filter number then picks a lookup within
 * the row. Callers pass the cursor name they get back to tabFilterCursor to reach the data set
 * itself.
 */
#include "TabFilterLookups.h"

#include "ModuleLookup.h"

#include <iterator>

namespace MainLists {

namespace {

// A tab filter's cursor; a key of nullptr is DescriptionLong.
struct Lookup
{
    const char *cursor;
    const char *key = nullptr;
};

struct ListLookups
{
    int kind;
    const char *list;
    // Filters a row doesn't name keep a null cursor, which the search reads as no lookup. The size
    // is also the upper limit of n in tabFilterLookup, so the two must change together.
    Lookup lookups[9];
};

constexpr const char *Code = "Code";

// List names repeat between kinds: dxDBGrid1 stands under kinds 3, 4 and 5 with different lookups.
// The order inside a row is the filter number, so moving an entry changes which filter it serves.
const ListLookups Lookups[] = {
    {2, "SelectGrid2", {{"QEmployType"}, {"QClass"}}},
    {2, "dxDBGrid6", {{"QMedAction", Code}, {"QMedCat"}}},
    {2, "dxDBGrid8", {{"QAccrualType", Code}, {"QLeaveCategory"}}},
    {3, "dxDBGrid1", {{"QCourseSub", Code}, {"QCourseCat"}}},
    {3, "dxDBGrid2", {{"QJobFamily"}, {"QTermReason"}}},
    {3, "dxDBGrid3", {{"QPerfType", Code}}},
    {3, "dxDBGrid4", {{"QMembType", Code}}},
    {3, "dxDBGrid5", {{"QSkillType", Code}, {"QSkillType2"}, {"QSkillCat"}}},
    {4, "dxDBGrid1", {{"QGenItem", Code}}},
    {5, "dxDBGrid1", {{"QRemComp", Code}, {"QRemInd", Code}, {"QRemReason"}}},
    {6, "SelectGrid5", {{"QHzdCat"}, {"QHzdCat2"}, {"QHzdCat3"}, {"QHzdCat4"}, {"QHzdRisk"}}},
    {6, "hzdGrid1", {{"QHzdAction", Code}, {"QHzdActCat"}}},
    {7, "SelectGrid6",
     {{"QIncCat"}, {"QIncCat2"}, {"QIncCat3"}, {"QIncCat4"}, {"QIncCat5"}, {"QIncCat6"}, {"QIncCat7"}, {"QIncCat8"},
      {"QIncCat9"}}},
    {7, "incGrid2", {{"QIncAction", Code}, {"QIncReason"}, {"QIncActCat"}}},
    {7, "incGridRTW", {{"QIncRTW", Code}, {"QIncRTWStatus", Code}}},
    {7, "incGrid3", {{"QIncComp", Code}}},
    {8, "SelectGrid7", {{"QEqpCat"}}},
    {8, "eqpGrid1", {{"QEqpAction", Code}, {"QEqpHistCat"}}},
    {9, "comGrid1", {{"QComPos"}, {"QComRole"}}},
    {9, "comGrid2", {{"QComMeet"}}},
    {9, "comGrid3", {{"QComAudit"}, {"QComAudCat"}}},
    {9, "comGrid4", {{"QComIssue"}, {"QComIssCat"}, {"QComIssCat2"}}},
    {10, "areGrid2", {{"QAreGuide"}, {"QAreGdCat"}, {"QAreTarget"}}},
    {11, "locGrid2", {{"QLocPolicy"}, {"QPolicyCat"}, {"QPolicyTarget"}}},
    {12, "SelectTrees4", {{"QJobFamily"}}},
    {12, "dxDBGrid2", {{"QSkillType", Code}, {"QSkillType2"}, {"QSkillCat"}}},
    {12, "dxDBGrid5", {{"QCourseSub", Code}, {"QCourseCat"}}},
};

} // namespace

TabFilterLookup tabFilterLookup(int kind, const QString &listName, int n)
{
    // Filters count from 1. For kind 3 and dxDBGrid5, n = 1 gives QSkillType with Code, n = 2
    // gives QSkillType2 with DescriptionLong, and n = 4 gives an empty result.
    if (n < 1 || n > 9)
        return {};
    for (const ListLookups &row : Lookups) {
        // Case is ignored in the list name, and the first matching row decides.
        if (row.kind != kind || listName.compare(QLatin1String(row.list), Qt::CaseInsensitive) != 0)
            continue;
        const Lookup &lookup = row.lookups[n - 1];
        if (!lookup.cursor)
            return {};
        return {QLatin1String(lookup.cursor), lookup.key ? QLatin1String(lookup.key) : QStringLiteral("DescriptionLong")};
    }
    return {};
}

Engine::DataSet *tabFilterCursor(const QString &cursor)
{
    return ModuleLookup::customDataSet(cursor);
}

} // namespace MainLists
