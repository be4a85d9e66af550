#pragma once

#include "TestDatabase.h"

#include "engine/MemTable.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "graphs/viewer/TFGraph.h"
#include "platform/Clock.h"
#include "screens/catalogue/FormCatalogue.h"
#include "shared/MemIniFile.h"
#include "toolkit/DataTreeList.h"

#include <QObject>
#include <QTest>

// The viewer tests' setting, finding the viewer's components by name and choosing a graph in its
// tree.
namespace ViewerTest {

// A fixed clock, the custom database, the catalogue's forms and tabs and every right.
struct Setting
{
    TestDatabase data{QStringLiteral("sesDBCustom")};
    Engine::Database *db = nullptr;
    Engine::MemTable memForm, memTab;

    Setting()
    {
        Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
        db = data.addDatabase(QStringLiteral("DBCustom"));
        FormCatalogue::defineFormTable(memForm);
        FormCatalogue::defineTabTable(memTab);
        FormCatalogue::load(memForm, memTab, MemIniFile());
        AdministrationServices::values().UserRights = QString(571, QLatin1Char('Y'));
    }
};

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
