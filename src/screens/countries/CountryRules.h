#pragma once

// The rules of the country window that need no widget: the tree's node types, new numbers and
// the deletion of a node with everything below it.

#include <QChar>
#include <QList>
#include <QString>

namespace CommonDataShare {
struct KeyCursors;
}
namespace Engine {
class DataSet;
class Table;
} // namespace Engine

namespace Countries {

inline constexpr qint64 CountryCounter = 18;
inline constexpr QChar CountryType = u'C', StateType = u'S', SuburbType = u'B';

// The lower box of a node type: its label and the field it edits ('C' "Phone Prefix" on
// PhonePrefix, 'S' "Abbreviation", 'B' "Postcode" on PostCode); empty for another type.
struct LowerField
{
    QString caption;
    QString field;
};
LowerField lowerFieldOf(const QString &type);

// A new node: its Number drawn from counter 18 under the counter's lock (so that two
// workstations never draw the same one), appended with its parent and type, every other field
// empty, and posted. The number, or 0 or less when none could be drawn (reported).
qint64 addNode(Engine::DataSet &countries, const CommonDataShare::KeyCursors &keys, const QString &session, QChar type,
               qint64 parent);

// The Numbers of every row below the node, not the node itself.
QList<qint64> numbersBelow(const Engine::DataSet &countries, qint64 node);

// Deletes the rows and then the node as one unit: a row that cannot be deleted (locked, gone)
// leaves every row as it was and the error reaches the caller.
void deleteSubtree(Engine::Table &countries, qint64 node, const QList<qint64> &below);

} // namespace Countries
