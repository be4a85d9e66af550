/*
 * Holds the fixed table that ties upgrade work to program versions and hands it out read-only.
 * Walking the rows in order and testing each with isDue gives the work a database still needs; a
 * row then names numbered steps or a script function. Nothing is run here.
 */
#include "UpgradeItems.h"

#include "VersionScripts.h"

#include <array>

namespace Upgrade {

QString Version::text() const
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(release);
}

namespace {

const std::array<Item, 42> chain = {{
    {"V3.2.0 items", {3, 2, 0}, 1, 1, nullptr},
    {"V3.3.0 items", {3, 3, 0}, 2, 2, nullptr},
    {"V3.3.3 items", {3, 3, 3}, 3, 3, nullptr},
    {"V3.4.0 items", {3, 4, 0}, 4, 4, nullptr},
    {"V3.5.0 items", {3, 5, 0}, 5, 5, nullptr},
    {"V3.5.2 items", {3, 5, 2}, 0, 6, nullptr},
    {"V3.5.3 items", {3, 5, 3}, 0, 7, nullptr},
    {"V3.5.5 items", {3, 5, 5}, 0, 8, nullptr},
    {"V3.6.0 items", {3, 6, 0}, 0, 9, nullptr},
    {"V3.6.3 items", {3, 6, 3}, 0, 10, nullptr},
    {"V3.6.8 items", {3, 6, 8}, 6, 11, nullptr},
    {"V3.6.11 items", {3, 6, 11}, 0, 12, nullptr},
    {"V3.6.17 items", {3, 6, 17}, 7, 13, nullptr},
    {"V3.6.18 items", {3, 6, 18}, 0, 14, nullptr},
    {"V4.0.0 items", {4, 0, 0}, 8, 15, nullptr},
    {"V4.0.3 items", {4, 0, 3}, 0, 16, nullptr},
    {"V4.0.5 items", {4, 0, 5}, 9, 17, nullptr},
    {"V4.0.7 items", {4, 0, 7}, 0, 18, nullptr},
    {"V4.1.0 items", {4, 1, 0}, 0, 19, nullptr},
    {"V4.2.0 items", {4, 2, 0}, 0, 20, nullptr},
    {"V4.3.0 items", {4, 3, 0}, 0, 21, nullptr},
    {nullptr, {4, 4, 0}, 0, 22, nullptr},
    {"V4.5.0 items", {4, 5, 0}, 0, 23, nullptr},
    {"V4.5.1 items", {4, 5, 1}, 0, 24, nullptr},
    {"V4.5.2 items", {4, 5, 2}, 0, 25, nullptr},
    {"V4.6.0 items", {4, 6, 0}, 0, 26, nullptr},
    {"V4.6.2 items", {4, 6, 2}, 0, 27, nullptr},
    {"V4.6.3 items", {4, 6, 3}, 0, 28, nullptr},
    {"V4.6.4 items", {4, 6, 4}, 0, 29, nullptr},
    {"V4.7.0 items", {4, 7, 0}, 0, 30, nullptr},
    {"V4.7.1 items", {4, 7, 1}, 0, 31, nullptr},
    {"V4.8.0 items", {4, 8, 0}, 0, 32, nullptr},
    {"V4.8.1 items", {4, 8, 1}, 0, 33, nullptr},
    {"V4.9.0 items", {4, 9, 0}, 0, 34, nullptr},
    {"V4.10.0 items", {4, 10, 0}, 0, 35, nullptr},
    {"V4.10.1 items", {4, 10, 1}, 0, 0, UpgradeV4_10_1},
    {"V4.10.2 items", {4, 10, 2}, 0, 0, UpgradeV4_10_2},
    {"V4.10.3 items", {4, 10, 3}, 0, 0, UpgradeV4_10_3},
    {"V5.0.0 items", {5, 0, 0}, 0, 0, UpgradeV5_0_0},
    {"V5.1.0 items", {5, 1, 0}, 0, 0, UpgradeV5_1_0},
    {"V5.5.0 items", {5, 5, 0}, 0, 0, UpgradeV5_5_0},
    {"V5.6.0 items", {5, 6, 0}, 0, 0, UpgradeV5_6_0},
}};

} // namespace

std::span<const Item> items()
{
    // The span views static storage, so it stays valid after the call.
    return chain;
}

} // namespace Upgrade
