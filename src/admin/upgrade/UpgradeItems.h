#pragma once

#include <QString>
#include <QtGlobal>
#include <span>

// The chain of upgrade items: one per older program version that changed the database, in the
// order they run.
namespace Upgrade {

struct Version
{
    quint16 major = 0;
    quint16 minor = 0;
    quint16 release = 0;

    QString text() const;
    friend auto operator<=>(const Version &, const Version &) = default;
};

using Script = void (*)();

struct Item
{
    const char *entry;  // the check-list line; nullptr for the one item that shows none
    Version version;
    int sharedStep;     // UpgradeCommonFiles number run first, 0 for none
    int customStep;     // UpgradeStep number, 0 when the item is a version script
    Script script;      // the version script the driver calls itself
};

std::span<const Item> items();

// An item is due when the stored version is lower than the item's.
inline bool isDue(const Item &item, const Version &stored)
{
    return stored < item.version;
}

} // namespace Upgrade
