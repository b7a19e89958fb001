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

// Every kind from `first` on has its routine.
template <typename Routine, size_t Kinds>
constexpr bool hasEveryRoutine(const std::array<Routine, Kinds>& table, size_t first) {
    for (size_t kind = first; kind < Kinds; ++kind)
        if (!table[kind]) return false;
    return true;
}

}  // namespace vesk
