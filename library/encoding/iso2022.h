// The ISO-2022 escape recogniser shared by the input and output streams. It follows
// escape sequences just far enough to know whether two-byte mode is on.
//
// States: 0 single-byte, 1 after ESC, 2 after ESC $, 3 after ESC $ (, 4 after ESC (,
// 5 two-byte mode.
#pragma once

#include <cstdint>

namespace vesk {

constexpr int Iso2022TwoByte = 5;

inline int iso2022Step(int state, uint32_t c) {
    if (c == 27) return 1;
    switch (state) {
        case 1: return c == '$' ? 2 : c == '(' ? 4 : 0;
        case 2: return c == '(' ? 3 : Iso2022TwoByte;
        case 3: return Iso2022TwoByte;
        case 4: return 0;
        default: return state;  // 0 and 5 hold until the next escape
    }
}

}  // namespace vesk
