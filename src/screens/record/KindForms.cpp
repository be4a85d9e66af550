/*
 * Keeps one form per record kind in a function-local array, with a public flag array of the same
 * size beside it, both indexed by kind minus one. CreateCurrentForm takes the current kind from
 * AppState and fills its slot through a table of maker functions; the lookups then hand out plain
 * pointers while the array keeps ownership. Freeing empties both arrays together, so a kind can be
 * made again afterwards.
 */
#include "KindForms.h"

#include "KindForm.h"
#include "forms/TFArea.h"
#include "forms/TFBiog.h"
#include "forms/TFCommittee.h"
#include "forms/TFEquipment.h"
#include "forms/TFHazard.h"
#include "forms/TFIncident.h"
#include "forms/TFIssue.h"
#include "forms/TFKnowledge.h"
#include "forms/TFMonetary.h"
#include "forms/TFPositionForm.h"
#include "forms/TFStructure.h"

#include "foundation/ErrorReport.h"
#include "platform/AppState.h"

#include <QPointer>
#include <QTabWidget>

#include <exception>
#include <memory>

namespace Custom {

std::array<bool, 15> KindFormCreated{};

namespace {

using Maker = TKindForm *(*)();
template<typename Form>
TKindForm *make()
{
    return new Form;
}
// Kinds 2 to 12.
const Maker Makers[] = {make<TFBiog>,      make<TFKnowledge>, make<TFIssue>,     make<TFMonetary>,
                        make<TFHazard>,    make<TFIncident>,  make<TFEquipment>, make<TFCommittee>,
                        make<TFArea>,      make<TFStructure>, make<TFPositionForm>};

// The forms' globals (FBiog ... FPositionForm), by kind.
std::array<std::unique_ptr<TKindForm>, 15> &forms()
{
    static std::array<std::unique_ptr<TKindForm>, 15> made;
    return made;
}

// Guards both index calculations: Makers holds eleven entries, so kind 2 reads entry 0 and kind 12
// reads entry 10.
bool hasForm(int kind)
{
    return kind >= 2 && kind <= 12;
}

} // namespace

void CreateCurrentForm()
{
    const int kind = AppState::instance().currentRecordKind;
    if (!hasForm(kind) || KindFormCreated[size_t(kind - 1)])
        return;
    KindFormCreated[size_t(kind - 1)] = true;
    try {
        // The two tables have different offsets: kind 5 fills slot 4 from Makers[3], a TFMonetary.
        forms()[size_t(kind - 1)].reset(Makers[kind - 2]());
    } catch (const std::exception &error) {
        TovrinCommon::CallError(QStringLiteral("(PRG) Custom.CreateCurrentForm\r\r") + QString::fromUtf8(error.what()));
    }
}

TKindForm *KindForm(int kind)
{
    return hasForm(kind) ? forms()[size_t(kind - 1)].get() : nullptr;
}

TKindForm *GetCurrentForm()
{
    return KindForm(AppState::instance().currentRecordKind);
}

void RevertParent(QTabWidget *currentPageControl)
{
    if (!currentPageControl)
        return;
    if (TKindForm *form = GetCurrentForm())
        form->revertPageControl();
}

bool KindIsNotRoot()
{
    return AppState::instance().currentRecordKind != 1;
}

bool KindIsTree()
{
    const int kind = AppState::instance().currentRecordKind;
    return kind >= 9 && kind <= 12;
}

// Pointers obtained earlier from KindForm or GetCurrentForm dangle after this call.
void FreeKindForms()
{
    for (auto &form : forms())
        form.reset();
    KindFormCreated.fill(false);
}

} // namespace Custom
