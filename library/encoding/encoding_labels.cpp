// The label table. Labels are the ones browsers accept, each mapped to its encoding; a
// label is at most 19 bytes, so a lookup copies it lower-cased and compares whole words.
#include "encoding/encoding_labels.h"

#include <cstring>

namespace vesk {

namespace {

// Resolves an encoding label to a shared, constant description of the encoding. The data sits in
// two tables: kLabels maps each accepted spelling to a WebId, and that WebId is the index of a row
// in kWebEncodings. A lookup trims and lower-cases the label, searches the first table and returns
// the address of the row in the second. Nothing is allocated or changed at run time, so callers
// hold plain pointers that stay valid for the whole program and have nothing to release.
enum WebId : int {
    // The values count up from 0 without gaps because they serve as array indexes. A new encoding
    // needs its row in kWebEncodings at the same position as its name here, or every later label
    // resolves to its neighbour's row.
    WebUtf8, WebIbm866, WebIso8859_2, WebIso8859_3, WebIso8859_4, WebIso8859_5, WebIso8859_6,
    WebIso8859_7, WebIso8859_8, WebIso8859_8i, WebIso8859_10, WebIso8859_13, WebIso8859_14,
    WebIso8859_15, WebIso8859_16, WebKoi8r, WebKoi8u, WebMacintosh, WebWindows874, WebWindows1250,
    WebWindows1251, WebWindows1252, WebWindows1253, WebWindows1254, WebWindows1255, WebWindows1256,
    WebWindows1257, WebWindows1258, WebMacCyrillic, WebGbk, WebGb18030, WebBig5, WebEucJp,
    // WebUserDefined has to stay last: the size check below takes it as the highest index.
    WebIso2022Jp, WebShiftJis, WebEucKr, WebUtf16be, WebUtf16le, WebUserDefined,
};

// In WebId order.
constexpr WebEncoding kWebEncodings[] = {
    {"UTF-8", EncUtf8, false},
    {"IBM866", -1, false},
    {"ISO-8859-2", -1, false},
    {"ISO-8859-3", -1, false},
    {"ISO-8859-4", -1, false},
    {"ISO-8859-5", -1, false},
    {"ISO-8859-6", -1, false},
    {"ISO-8859-7", -1, false},
    {"ISO-8859-8", -1, false},
    {"ISO-8859-8-I", -1, false},
    {"ISO-8859-10", -1, false},
    {"ISO-8859-13", -1, false},
    {"ISO-8859-14", -1, false},
    {"ISO-8859-15", EncLatin0, false},
    {"ISO-8859-16", -1, false},
    {"KOI8-R", -1, false},
    {"KOI8-U", -1, false},
    {"macintosh", EncMac, false},
    {"windows-874", -1, false},
    {"windows-1250", -1, false},
    {"windows-1251", -1, false},
    {"windows-1252", EncWin1252, false},
    {"windows-1253", -1, false},
    {"windows-1254", -1, false},
    {"windows-1255", -1, false},
    {"windows-1256", -1, false},
    {"windows-1257", -1, false},
    {"windows-1258", -1, false},
    {"x-mac-cyrillic", -1, false},
    {"GBK", -1, false},
    {"gb18030", -1, false},
    {"Big5", EncBig5, true},
    {"EUC-JP", -1, false},
    {"ISO-2022-JP", EncIso2022, true},
    {"Shift_JIS", EncShiftjis, true},
    {"EUC-KR", -1, false},
    {"UTF-16BE", EncUtf16be, false},
    {"UTF-16LE", EncUtf16le, false},
    {"x-user-defined", -1, false},
};
// WebUserDefined is 38, so the table must hold 39 rows. This catches a row that was forgotten or
// added twice, but not two rows in the wrong order, which would still compile.
static_assert(sizeof kWebEncodings / sizeof kWebEncodings[0] == WebUserDefined + 1);

struct Label {
    // The lookup compares it with text already lower-cased, so an entry holding a capital could
    // never match.
    const char* label;  // lower case
    // Used directly as the index into kWebEncodings.
    WebId encoding;
};

// Many spellings share one encoding, and some lead to a different name than they spell:
// "iso-8859-1", "latin1" and "ascii" all give windows-1252, "iso-8859-9" gives windows-1254 and
// "gb2312" gives GBK. The groups follow WebId order for the reader's sake only; the search relies
// on no order, so an entry may go anywhere as long as its label is not listed twice.
constexpr Label kLabels[] = {
    {"unicode-1-1-utf-8", WebUtf8}, {"unicode11utf8", WebUtf8}, {"unicode20utf8", WebUtf8},
    {"utf-8", WebUtf8}, {"utf8", WebUtf8}, {"x-unicode20utf8", WebUtf8},
    {"866", WebIbm866}, {"cp866", WebIbm866}, {"csibm866", WebIbm866}, {"ibm866", WebIbm866},
    {"csisolatin2", WebIso8859_2}, {"iso-8859-2", WebIso8859_2}, {"iso-ir-101", WebIso8859_2},
    {"iso8859-2", WebIso8859_2}, {"iso88592", WebIso8859_2}, {"iso_8859-2", WebIso8859_2},
    {"iso_8859-2:1987", WebIso8859_2}, {"l2", WebIso8859_2}, {"latin2", WebIso8859_2},
    {"csisolatin3", WebIso8859_3}, {"iso-8859-3", WebIso8859_3}, {"iso-ir-109", WebIso8859_3},
    {"iso8859-3", WebIso8859_3}, {"iso88593", WebIso8859_3}, {"iso_8859-3", WebIso8859_3},
    {"iso_8859-3:1988", WebIso8859_3}, {"l3", WebIso8859_3}, {"latin3", WebIso8859_3},
    {"csisolatin4", WebIso8859_4}, {"iso-8859-4", WebIso8859_4}, {"iso-ir-110", WebIso8859_4},
    {"iso8859-4", WebIso8859_4}, {"iso88594", WebIso8859_4}, {"iso_8859-4", WebIso8859_4},
    {"iso_8859-4:1988", WebIso8859_4}, {"l4", WebIso8859_4}, {"latin4", WebIso8859_4},
    {"csisolatincyrillic", WebIso8859_5}, {"cyrillic", WebIso8859_5}, {"iso-8859-5", WebIso8859_5},
    {"iso-ir-144", WebIso8859_5}, {"iso8859-5", WebIso8859_5}, {"iso88595", WebIso8859_5},
    {"iso_8859-5", WebIso8859_5}, {"iso_8859-5:1988", WebIso8859_5},
    {"arabic", WebIso8859_6}, {"asmo-708", WebIso8859_6}, {"csiso88596e", WebIso8859_6},
    {"csiso88596i", WebIso8859_6}, {"csisolatinarabic", WebIso8859_6}, {"ecma-114", WebIso8859_6},
    {"iso-8859-6", WebIso8859_6}, {"iso-8859-6-e", WebIso8859_6}, {"iso-8859-6-i", WebIso8859_6},
    {"iso-ir-127", WebIso8859_6}, {"iso8859-6", WebIso8859_6}, {"iso88596", WebIso8859_6},
    {"iso_8859-6", WebIso8859_6}, {"iso_8859-6:1987", WebIso8859_6},
    {"csisolatingreek", WebIso8859_7}, {"ecma-118", WebIso8859_7}, {"elot_928", WebIso8859_7},
    {"greek", WebIso8859_7}, {"greek8", WebIso8859_7}, {"iso-8859-7", WebIso8859_7},
    {"iso-ir-126", WebIso8859_7}, {"iso8859-7", WebIso8859_7}, {"iso88597", WebIso8859_7},
    {"iso_8859-7", WebIso8859_7}, {"iso_8859-7:1987", WebIso8859_7}, {"sun_eu_greek", WebIso8859_7},
    {"csiso88598e", WebIso8859_8}, {"csisolatinhebrew", WebIso8859_8}, {"hebrew", WebIso8859_8},
    {"iso-8859-8", WebIso8859_8}, {"iso-8859-8-e", WebIso8859_8}, {"iso-ir-138", WebIso8859_8},
    {"iso8859-8", WebIso8859_8}, {"iso88598", WebIso8859_8}, {"iso_8859-8", WebIso8859_8},
    {"iso_8859-8:1988", WebIso8859_8}, {"visual", WebIso8859_8},
    {"csiso88598i", WebIso8859_8i}, {"iso-8859-8-i", WebIso8859_8i}, {"logical", WebIso8859_8i},
    {"csisolatin6", WebIso8859_10}, {"iso-8859-10", WebIso8859_10}, {"iso-ir-157", WebIso8859_10},
    {"iso8859-10", WebIso8859_10}, {"iso885910", WebIso8859_10}, {"l6", WebIso8859_10},
    {"latin6", WebIso8859_10},
    {"iso-8859-13", WebIso8859_13}, {"iso8859-13", WebIso8859_13}, {"iso885913", WebIso8859_13},
    {"iso-8859-14", WebIso8859_14}, {"iso8859-14", WebIso8859_14}, {"iso885914", WebIso8859_14},
    {"csisolatin9", WebIso8859_15}, {"iso-8859-15", WebIso8859_15}, {"iso8859-15", WebIso8859_15},
    {"iso885915", WebIso8859_15}, {"iso_8859-15", WebIso8859_15}, {"l9", WebIso8859_15},
    {"iso-8859-16", WebIso8859_16},
    {"cskoi8r", WebKoi8r}, {"koi", WebKoi8r}, {"koi8", WebKoi8r}, {"koi8-r", WebKoi8r}, {"koi8_r", WebKoi8r},
    {"koi8-ru", WebKoi8u}, {"koi8-u", WebKoi8u},
    {"csmacintosh", WebMacintosh}, {"mac", WebMacintosh}, {"macintosh", WebMacintosh},
    {"x-mac-roman", WebMacintosh},
    {"dos-874", WebWindows874}, {"iso-8859-11", WebWindows874}, {"iso8859-11", WebWindows874},
    {"iso885911", WebWindows874}, {"tis-620", WebWindows874}, {"windows-874", WebWindows874},
    {"cp1250", WebWindows1250}, {"windows-1250", WebWindows1250}, {"x-cp1250", WebWindows1250},
    {"cp1251", WebWindows1251}, {"windows-1251", WebWindows1251}, {"x-cp1251", WebWindows1251},
    {"ansi_x3.4-1968", WebWindows1252}, {"ascii", WebWindows1252}, {"cp1252", WebWindows1252},
    {"cp819", WebWindows1252}, {"csisolatin1", WebWindows1252}, {"ibm819", WebWindows1252},
    {"iso-8859-1", WebWindows1252}, {"iso-ir-100", WebWindows1252}, {"iso8859-1", WebWindows1252},
    {"iso88591", WebWindows1252}, {"iso_8859-1", WebWindows1252}, {"iso_8859-1:1987", WebWindows1252},
    {"l1", WebWindows1252}, {"latin1", WebWindows1252}, {"us-ascii", WebWindows1252},
    {"windows-1252", WebWindows1252}, {"x-cp1252", WebWindows1252},
    {"cp1253", WebWindows1253}, {"windows-1253", WebWindows1253}, {"x-cp1253", WebWindows1253},
    {"cp1254", WebWindows1254}, {"csisolatin5", WebWindows1254}, {"iso-8859-9", WebWindows1254},
    {"iso-ir-148", WebWindows1254}, {"iso8859-9", WebWindows1254}, {"iso88599", WebWindows1254},
    {"iso_8859-9", WebWindows1254}, {"iso_8859-9:1989", WebWindows1254}, {"l5", WebWindows1254},
    {"latin5", WebWindows1254}, {"windows-1254", WebWindows1254}, {"x-cp1254", WebWindows1254},
    {"cp1255", WebWindows1255}, {"windows-1255", WebWindows1255}, {"x-cp1255", WebWindows1255},
    {"cp1256", WebWindows1256}, {"windows-1256", WebWindows1256}, {"x-cp1256", WebWindows1256},
    {"cp1257", WebWindows1257}, {"windows-1257", WebWindows1257}, {"x-cp1257", WebWindows1257},
    {"cp1258", WebWindows1258}, {"windows-1258", WebWindows1258}, {"x-cp1258", WebWindows1258},
    {"x-mac-cyrillic", WebMacCyrillic}, {"x-mac-ukrainian", WebMacCyrillic},
    {"chinese", WebGbk}, {"csgb2312", WebGbk}, {"csiso58gb231280", WebGbk}, {"gb2312", WebGbk},
    {"gb_2312", WebGbk}, {"gb_2312-80", WebGbk}, {"gbk", WebGbk}, {"iso-ir-58", WebGbk}, {"x-gbk", WebGbk},
    {"gb18030", WebGb18030},
    {"big5", WebBig5}, {"big5-hkscs", WebBig5}, {"cn-big5", WebBig5}, {"csbig5", WebBig5},
    {"x-x-big5", WebBig5},
    {"cseucpkdfmtjapanese", WebEucJp}, {"euc-jp", WebEucJp}, {"x-euc-jp", WebEucJp},
    {"csiso2022jp", WebIso2022Jp}, {"iso-2022-jp", WebIso2022Jp},
    {"csshiftjis", WebShiftJis}, {"ms932", WebShiftJis}, {"ms_kanji", WebShiftJis},
    {"shift-jis", WebShiftJis}, {"shift_jis", WebShiftJis}, {"sjis", WebShiftJis},
    {"windows-31j", WebShiftJis}, {"x-sjis", WebShiftJis},
    {"cseuckr", WebEucKr}, {"csksc56011987", WebEucKr}, {"euc-kr", WebEucKr}, {"iso-ir-149", WebEucKr},
    {"korean", WebEucKr}, {"ks_c_5601-1987", WebEucKr}, {"ks_c_5601-1989", WebEucKr},
    {"ksc5601", WebEucKr}, {"ksc_5601", WebEucKr}, {"windows-949", WebEucKr},
    {"unicodefffe", WebUtf16be}, {"utf-16be", WebUtf16be},
    {"csunicode", WebUtf16le}, {"iso-10646-ucs-2", WebUtf16le}, {"ucs-2", WebUtf16le},
    {"unicode", WebUtf16le}, {"unicodefeff", WebUtf16le}, {"utf-16", WebUtf16le}, {"utf-16le", WebUtf16le},
    {"x-user-defined", WebUserDefined},
};

// Set by "cseucpkdfmtjapanese". Adding a longer label means raising this too: nothing checks it at
// compile time, and the new label would be turned away before the search.
constexpr size_t LongestLabel = 19;

// A fixed ASCII set, independent of the locale. Vertical tab is not in it, so a label padded with
// one is not trimmed and finds nothing.
inline bool isAsciiWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

}  // namespace

// The length is passed separately, so the label may be a slice of a larger buffer with no
// terminator, as when the declaration scan passes part of an attribute value. Null comes back for
// a null, blank, overlong or unknown label. A known encoding is returned even when its row holds
// -1 in place of an Enc constant, so a result alone does not mean that there is such a constant.
const WebEncoding* webEncodingForLabel(const char* label, size_t length) {
    if (!label) return nullptr;
    while (length > 0 && isAsciiWhite(*label)) ++label, --length;
    while (length > 0 && isAsciiWhite(label[length - 1])) --length;
    // Measured after trimming, so padding does not count: "utf-8" with 30 spaces around it is 5
    // bytes long here. The upper limit also keeps the copy below within its array.
    if (length == 0 || length > LongestLabel) return nullptr;
    // One byte more than the longest label, for the terminator that strcmp needs.
    char lower[LongestLabel + 1];
    // Only A to Z change, by adding 32: "Shift_JIS" becomes "shift_jis". Digits, punctuation and
    // bytes above 0x7F stay as they are.
    for (size_t i = 0; i < length; ++i) {
        char c = label[i];
        lower[i] = c >= 'A' && c <= 'Z' ? char(c + 32) : c;
    }
    // At the full 19 bytes this writes index 19, the last one in the array.
    lower[length] = '\0';
    // A linear search that takes the first equal entry. "shift_jis" stops at the entry carrying
    // WebShiftJis, whose row is named "Shift_JIS", so callers get the table's spelling and not
    // their own.
    for (const Label& entry : kLabels)
        if (strcmp(entry.label, lower) == 0) return &kWebEncodings[entry.encoding];
    return nullptr;
}

// Reads the row by index with no label search, so it cannot return null. findDeclaredEncoding
// answers with it when a page declares UTF-16.
const WebEncoding* webEncodingUtf8() { return &kWebEncodings[WebUtf8]; }

}  // namespace vesk
