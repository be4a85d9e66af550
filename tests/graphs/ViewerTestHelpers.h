#pragma once

#include "graphs/viewer/TFGraph.h"
#include "toolkit/DataTreeList.h"

#include <QObject>
#include <QTest>

// Finding the viewer's components by name and choosing a graph in its tree, for the viewer tests.
namespace ViewerTest {

template <typename W>
W *child(QObject &form, const char *name)
{
    W *found = form.findChild<W *>(QLatin1String(name));
    if (!found)
        qWarning("no component %s", name);
    return found;
}

// Moves the tree to the row of the code.
inline void choose(TFGraph &viewer, int code)
{
    auto *tree = child<Toolkit::DataTreeList>(viewer, "DBTreeView");
    const QModelIndex index = tree->treeModel()->indexOfKey(QString::number(code));
    QVERIFY2(index.isValid(), qPrintable(QString::number(code)));
    tree->setCurrentIndex(index);
}

} // namespace ViewerTest
