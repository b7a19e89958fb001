// Tables of routines indexed by a kind enumeration (value checkers, element checkers),
// built at compile time from {kind, routine} rows so that a dispatch is one load.
#pragma once

#include <array>
#include <cstddef>

namespace vesk {

template <typename Routine, size_t Kinds, typename Row, size_t Rows>
constexpr std::array<Routine, Kinds> routinesByKind(const Row (&rows)[Rows]) {
    std::array<Routine, Kinds> table{};
    for (const Row& row : rows) table[size_t(row.kind)] = row.routine;
    return table;
}

// The rows name every kind from `first` on exactly once, and no other kind. (The rows'
// kinds are checked rather than the table's pointers: a function's address is not a
// constant that every build may compare.)
template <size_t Kinds, typename Row, size_t Rows>
constexpr bool namesEveryKindOnce(const Row (&rows)[Rows], size_t first) {
    for (const Row& row : rows)
        if (size_t(row.kind) < first || size_t(row.kind) >= Kinds) return false;
    for (size_t kind = first; kind < Kinds; ++kind) {
        size_t seen = 0;
        for (const Row& row : rows) seen += size_t(row.kind) == kind;
        if (seen != 1) return false;
    }
    return true;
}

}  // namespace vesk
