#pragma once

#include "foundation/Rights.h"
#include "screens/catalogue/FormCatalogue.h"

#include <QList>
#include <QString>

// What the report tests set up: every record kind visible and named "Kind<k>", every tab
// visible with caption "Cap<k>.<t>" and name "Tab<k>.<t>"; rights granting only some positions.
inline void showEveryKind()
{
    for (int kind = 1; kind <= TovrinCommon::NumberOfScreens; ++kind) {
        TovrinCommon::FormInfo[size_t(kind)].Name = QStringLiteral("Kind%1").arg(kind);
        TovrinCommon::FormInfo[size_t(kind)].Visible = true;
        for (int tab = 1; tab <= TovrinCommon::NumberOfTabs; ++tab)
            TovrinCommon::tabOf(kind, tab) =
                TTabs{QStringLiteral("Tab%1.%2").arg(kind).arg(tab), QStringLiteral("Cap%1.%2").arg(kind).arg(tab), true};
    }
}

inline QString rightsWith(const QList<int> &positions)
{
    QString rights = Rights::all(false);
    for (int position : positions)
        Rights::set(rights, position, true);
    return rights;
}
