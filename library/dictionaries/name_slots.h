// Open-addressed hash tables over the names of a fixed table, built at compile time: a
// lookup is one hash of the name and, nearly always, one comparison.
//
// Each slot holds a row number of the table (0: empty); slots are a power of two at least
// twice the rows, probed one after another from the name's hash. Names are hashed as
// given (case-sensitive tables) or with ASCII letters folded to lower case (tables looked
// up without regard to case, whose names are lower case).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vesk {

constexpr uint8_t foldByte(uint8_t b) { return b >= 'A' && b <= 'Z' ? uint8_t(b + 32) : b; }

template <bool Fold>
constexpr uint32_t nameHash(const char* name, size_t length) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < length; ++i) {
        uint8_t b = static_cast<uint8_t>(name[i]);
        h = (h ^ (Fold ? foldByte(b) : b)) * 16777619u;
    }
    return h ^ (h >> 15);
}

constexpr size_t nameLength(const char* name) {
    size_t n = 0;
    while (name[n]) ++n;
    return n;
}

// The slots for rows 1..rows-1 of a table whose row r has the name nameOf(r).
template <size_t Slots, bool Fold, typename NameOf>
constexpr std::array<uint16_t, Slots> buildNameSlots(size_t rows, NameOf nameOf) {
    std::array<uint16_t, Slots> slots{};
    for (size_t r = 1; r < rows; ++r) {
        const char* name = nameOf(r);
        size_t i = nameHash<Fold>(name, nameLength(name)) & (Slots - 1);
        while (slots[i]) i = (i + 1) & (Slots - 1);
        slots[i] = uint16_t(r);
    }
    return slots;
}

// The row whose name is the `length` bytes at name (folded when Fold), 0 when none.
template <size_t Slots, bool Fold, typename NameOf>
inline unsigned findNameSlot(const std::array<uint16_t, Slots>& slots, const char* name, size_t length,
                             NameOf nameOf) {
    for (size_t i = nameHash<Fold>(name, length) & (Slots - 1);; i = (i + 1) & (Slots - 1)) {
        unsigned r = slots[i];
        if (!r) return 0;
        const char* candidate = nameOf(r);
        size_t k = 0;
        if (Fold)
            while (k < length && candidate[k] && candidate[k] == char(foldByte(static_cast<uint8_t>(name[k])))) ++k;
        else
            while (k < length && candidate[k] && candidate[k] == name[k]) ++k;
        if (k == length && candidate[k] == '\0') return r;
    }
}

}  // namespace vesk
