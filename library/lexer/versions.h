// Sets of document versions.
#pragma once

#include <cstdint>

namespace vesk {

using VersionSet = uint32_t;

enum : VersionSet {
    Html20 = 0x1,
    Html32 = 0x2,
    Html40Strict = 0x4,
    Html40Transitional = 0x8,
    Html40Frameset = 0x10,
    Html401Strict = 0x20,
    Html401Transitional = 0x40,
    Html401Frameset = 0x80,
    Xhtml10Strict = 0x100,
    Xhtml10Transitional = 0x200,
    Xhtml10Frameset = 0x400,
    Xhtml11 = 0x800,
    XhtmlBasic10 = 0x1000,
    Proprietary1 = 0x2000,
    Proprietary2 = 0x4000,
    Proprietary3 = 0x8000,
    VersionXml = 0x10000,
    Html5 = 0x20000,
    Xhtml5 = 0x40000,
    VersionsAtStart = 0x6ffff,  // every version and vendor bit but not VersionXml
};

}  // namespace vesk
