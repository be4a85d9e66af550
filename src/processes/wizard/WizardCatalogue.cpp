#include "WizardCatalogue.h"

#include "WizardType.h"

#include "foundation/Rights.h"
#include "shared/OptionValues.h"

#include <QHash>
#include <QList>

namespace WizardCatalogue {

namespace {

// A screen's change right together with one of its tabs'.
struct ScreenTab
{
    int screen;
    int tab;
};

// Who may run a type: any one of the screen-and-tab pairs, or all of the single rights; with
// the payroll option on when asked.
struct Condition
{
    int type;
    QList<ScreenTab> anyOf;
    QList<int> allRights;
    bool needsPayrollOption;
};

constexpr ScreenTab BiographyLeave{2, 8};
constexpr ScreenTab KnowledgeEducation{3, 1};
constexpr ScreenTab KnowledgeSkills{3, 5};
constexpr ScreenTab MonetaryRemuneration{5, 1};
constexpr ScreenTab PositionEducation{12, 2};
constexpr ScreenTab PositionSkills{12, 3};

const TypeEntry Types[TypeCount] = {
    // type, choice line, title, keeps data, keeps action, reset next page, Previous from page 2
    // free, Process enabled again, Previous hidden on the last page
    {1, "At Installation", "At Installation", false, false, true, true, true, false},
    {2, "Update Leave Approval/Taken", "Update Leave Approval/Taken", true, false, true, true, true, false},
    {3, "Leave To Payroll Process", "Leave To Payroll Process", true, true, true, true, false, true},
    {4, "Move Medical History Items to Leave History", "Move Medical History Items to Leave History", true, false,
     true, true, true, true},
    {5, "Education Bulk Change", "Education Bulk Add/Modify/Delete", true, false, false, false, false, false},
    {6, "Update Education Approval", "Update Education Approval", false, false, false, true, false, false},
    {7, "Remuneration Bulk Change", "Remuneration Bulk Change", true, false, true, true, true, false},
    {8, "Update Employee Educ/Train From Position", "Update Employee Educ/Train from Position", true, false, true,
     true, false, false},
    {9, "Update Employee Skills From Position", "Update Employee Skills from Position", true, false, true, true,
     false, false},
};

// "At Installation" replaces code lists and field captions: it needs the rights to both.
const Condition &conditionOf(int type)
{
    static const Condition conditions[TypeCount] = {
        {1, {}, {Rights::ToolGeneralCodes, Rights::ToolFieldDefinitions}, false},
        {2, {BiographyLeave}, {}, false},
        {3, {BiographyLeave}, {}, true},
        {4, {BiographyLeave}, {}, false},
        {5, {KnowledgeEducation}, {}, false},
        {6, {KnowledgeEducation}, {}, false},
        {7, {MonetaryRemuneration}, {}, false},
        {8, {KnowledgeEducation, PositionEducation}, {}, false},
        {9, {KnowledgeSkills, PositionSkills}, {}, false},
    };
    return conditions[type - 1];
}

QHash<int, Factory> &factories()
{
    static QHash<int, Factory> registered;
    return registered;
}

} // namespace

const TypeEntry *entry(int type)
{
    return type >= 1 && type <= TypeCount ? &Types[type - 1] : nullptr;
}

bool conditionHolds(int type)
{
    if (!entry(type))
        return false;
    const Condition &condition = conditionOf(type);
    bool granted = condition.anyOf.isEmpty();
    for (const ScreenTab &pair : condition.anyOf)
        granted = granted || Custom::HasRight(pair.screen, pair.tab, Custom::RightChange);
    for (int position : condition.allRights)
        granted = granted && Rights::user(position);
    if (condition.needsPayrollOption)
        granted = granted && OptionValues::boolean(QStringLiteral("lveUsePayroll"));
    return granted;
}

void registerType(int type, Factory factory)
{
    if (factory)
        factories().insert(type, std::move(factory));
    else
        factories().remove(type);
}

bool isRegistered(int type)
{
    return entry(type) && factories().contains(type);
}

std::unique_ptr<WizardType> create(int type)
{
    return isRegistered(type) ? factories().value(type)() : nullptr;
}

bool offered(int type)
{
    return isRegistered(type) && conditionHolds(type);
}

} // namespace WizardCatalogue
