#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The six processes of the Processes screen in one table: the tree reads their captions, the
// gate their rights, the standard panel its texts and the security screen their rights names.
namespace ProcessCatalogue {

enum class Panel { PayrollImport, InvalidLinks, Standard, SmartImport };

struct Entry
{
    int number;            // the node's place in the expanded tree, the root being 0
    const char *caption;   // the tree node
    Panel panel;
    int right;             // rights position, 349 + number
    const char *heading;   // standard panel only
    const char *description;
    const char *routine;   // named in "(PRG) " reports of the run
};

inline constexpr int Count = 6;

const QList<Entry> &entries();
// The entry of a process number; nullptr for 0 (the root) and anything outside 1..Count.
const Entry *entry(int number);

// The rights names of the six processes, in the table's order.
QStringList rightsNames();

// The user may run the process: its right is granted. The root is always allowed.
bool allowed(int number);

} // namespace ProcessCatalogue
