/*
 * Builds a main window whose kind check accepts every kind, then drives it through its selector.
 * The catalogue is loaded into the window's own form and tab tables before the available screens
 * are assigned. Opening a kind sets the selector and then runs its change handler directly.
 */
#include "MainWithEveryKind.h"

#include "foundation/neighbours/AdministrationServices.h"
#include "screens/catalogue/FormCatalogue.h"
#include "screens/main/KindLists.h"
#include "screens/record/window/TFSub.h"
#include "toolkit/DataGrid.h"
#include "toolkit/GridSettings.h"
#include "shared/MemIniFile.h"

#include <QComboBox>

MainWithEveryKind::MainWithEveryKind(const MemIniFile &options, const TFMain::Links &links)
    : everyKind(AdministrationServices::mainFormStart().KindAvailable, [](int) { return true; })
    , main(links)
{
    FormCatalogue::load(main.memForm(), main.memTab(), options);
    main.AssignAvailableScreens();
}

TFSub *MainWithEveryKind::open(int kind)
{
    // SelectorPosition counts from 1 and combo indexes from 0, so position 1 selects index 0.
    main.selector()->setCurrentIndex(TovrinCommon::FormInfo[kind].SelectorPosition - 1);
    main.COptionSelectChange();
    return TFSub::instance();
}

Toolkit::DataGrid *MainWithEveryKind::grid(int kind)
{
    return main.lists().grid(KindLists::KindViewIndex(kind));
}

void showColumns(Toolkit::DataGrid &grid, std::initializer_list<const char *> fields)
{
    QList<Toolkit::GridColumn> columns;
    for (const char *field : fields) {
        Toolkit::GridColumn column;
        column.fieldName = QLatin1String(field);
        columns << column;
    }
    grid.setColumns(columns);
}
