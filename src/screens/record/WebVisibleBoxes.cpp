/*
 * Keeps one check box enabled only while another is ticked. Two triggers, a toggle of the ticked
 * box and a scroll of the list, lead to the same function, which finds both boxes by name on each
 * call.
 */
#include "WebVisibleBoxes.h"

#include "KindForm.h"

#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"

#include <QCheckBox>

namespace RecordForms {

void enableVisibleToAll(TKindForm &form, const char *visible, const char *visibleToAll)
{
    auto *web = form.controlAs<QCheckBox>(QLatin1String(visible));
    QWidget *all = form.control(QLatin1String(visibleToAll));
    if (web && all)
        all->setEnabled(web->isChecked());
}

void followWebVisible(TKindForm &form, const char *visible, const char *visibleToAll, const char *grid)
{
    TKindForm *owner = &form;
    // The form is the context, so the connections end with it. The lambdas keep the bare name
    // pointers, so the texts must live as long as the form, as string literals do.
    if (auto *web = form.controlAs<QCheckBox>(QLatin1String(visible)))
        QObject::connect(web, &QCheckBox::toggled, owner,
                         [owner, visible, visibleToAll] { enableVisibleToAll(*owner, visible, visibleToAll); });
    auto *list = form.controlAs<Toolkit::DataGrid>(QLatin1String(grid));
    if (list && list->dataSource())
        QObject::connect(list->dataSource(), &Toolkit::DataSource::scrolled, owner,
                         [owner, visible, visibleToAll] { enableVisibleToAll(*owner, visible, visibleToAll); });
    // Made after the list's rows were read, the boxes start as its last scroll would have left them.
    if (list && list->dataSource() && list->dataSource()->isActive())
        enableVisibleToAll(form, visible, visibleToAll);
}

} // namespace RecordForms
