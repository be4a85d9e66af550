#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class TFMain;
namespace Engine {
class DataSet;
}

// The grid filters and sort indexes of the lists, with their stored choices in the user's
// settings. They need no main window: the record window restores a list's filter and sort with
// them, and the main window's popup commands run them for the list the popup was opened on.
namespace MainLists {

// The section a list's settings live in: its component name, "_" and its Tag.
QString listSection(const QWidget &list);
// The section of a list's filter and sort: "SelectGrid" + slot + "_" + slot for a record list in
// any of its views, else the list's own section.
QString filterSection(const QWidget &list);
// A record list (the grid, tree list or chart of a slot).
bool isRecordList(const QWidget &list);
// The dataset the list shows, nullptr when none.
Engine::DataSet *listDataSet(const QWidget *list);

// Grid filter n (0 none, 1-8 the kind's filter lines, 9 the edited filter; any other number is
// 0) on the table, its line shown on the form, the choice stored in the section. Silent: no
// gauge and, for 9, the stored filter without the editor and nothing stored.
void AssignGridFilter(int n, bool silent, const QString &section, QWidget *form, Engine::DataSet *table);

// The sort indexes "idxSort1" to "idxSort9" of the table: the fields of each (empty when missing).
QList<QStringList> sortIndexes(Engine::DataSet &table);
// The sort line's caption: the index fields' display labels joined by ",".
QString sortCaption(Engine::DataSet &table, const QStringList &fields);
// Sort n of the table (0 natural order). List mode: the main window's sort lines are rebuilt
// from the table's indexes and nothing is stored; otherwise IndexNbr = n. A missing index
// leaves the order; errors are ignored.
void AssignGridSort(int n, bool listMode, const QString &section, Engine::DataSet *table, TFMain *main);

} // namespace MainLists
