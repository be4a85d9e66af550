#pragma once

#include <vector>

// The datasets each record kind opens, in their order: the kind's code lists first, then the
// rest, with the shared step where the kind runs it. Names of the second custom module carry its
// prefix, "CustomTables1.".
namespace CustomData::OpenTablesKinds {

inline constexpr int FirstKind = 1;
inline constexpr int LastKind = 12;

// Marks the place of the shared step in a sequence.
inline constexpr const char *SharedStep = nullptr;

// Empty outside FirstKind..LastKind.
const std::vector<const char *> &sequence(int kind);

} // namespace CustomData::OpenTablesKinds
