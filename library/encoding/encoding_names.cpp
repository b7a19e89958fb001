// The encoding name table and its lookups.
#include "encoding/encoding_names.h"

#include "core/strings.h"

namespace vesk {

// Maps encoding ids to names, and short names back to ids, by scanning one constant table, so a
// row's position need not equal its id. A missing row would be zero-filled and hand
// compareCaseless a null short name.
const EncodingName kEncodingNames[EncodingCount] = {
    {EncAscii, "us-ascii", "ascii"},
    {EncLatin0, "iso-8859-15", "latin0"},
    {EncLatin1, "iso-8859-1", "latin1"},
    {EncUtf8, "utf-8", "utf8"},
    {EncMac, "macintosh", "mac"},
    {EncWin1252, "windows-1252", "win1252"},
    {EncIbm858, "ibm00858", "ibm858"},
    {EncUtf16le, "utf-16", "utf16le"},
    {EncUtf16be, "utf-16", "utf16be"},
    {EncUtf16, "utf-16", "utf16"},
    {EncBig5, "big5", "big5"},
    {EncShiftjis, "shift_jis", "shiftjis"},
    {EncIso2022, nullptr, "iso2022"},
    {EncRaw, nullptr, "raw"},
};

namespace {

const EncodingName* byId(int id) {
    for (const EncodingName& e : kEncodingNames)
        if (e.id == id) return &e;
    return nullptr;
}

}  // namespace

// Charset names could not be reversed this way: EncUtf16le, EncUtf16be and EncUtf16 all share
// "utf-16".
int encodingByShortName(const char* name) {
    if (!name) return -1;
    for (const EncodingName& e : kEncodingNames)
        if (compareCaseless(name, e.shortName) == 0) return e.id;
    return -1;
}

const char* encodingCharsetName(int id) {
    const EncodingName* e = byId(id);
    return e ? e->charsetName : nullptr;
}

const char* encodingShortName(int id) {
    const EncodingName* e = byId(id);
    return e ? e->shortName : "unknown";
}

const char* encodingMessageName(int id) {
    // Null here means either no row or a row without a charset name, so EncRaw gives "unknown"
    // although encodingShortName gives "raw".
    const char* name = encodingCharsetName(id);
    return name ? name : "unknown";
}

}  // namespace vesk
