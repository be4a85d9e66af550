#pragma once

#include <QString>

namespace Upgrade {

// Makes the key column of the table unique: of every value held by several rows one row keeps it
// and the others take the numbers after the table's largest, in turn; the counter then continues
// after the last one given. A table without duplicates, its counter included, is left alone.
void RenumberDuplicateCodes(const QString &key, const QString &table, int counter);

} // namespace Upgrade
