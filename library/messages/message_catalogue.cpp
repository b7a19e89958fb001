// The key, dispatch and dialogue tables, with indexes built at compile time so that a
// report finds its row with one load.
#include "messages/message_catalogue.h"

#include <array>
#include <cstring>

namespace vesk {

namespace {

// Finds what a message code stands for: its key, its dispatch row or the level of its dialogue
// text, and the code for a key. Constant tables hold the rows, and two indexes computed by the
// compiler map a code to one plus its row number, so that zero can mean no row. Lookups by code in
// the key and dispatch tables use the indexes, while key and dialogue lookups scan their tables.
// Nothing here changes at run time; an iteration over the keys keeps its state in the caller's
// cursor.
struct KeyRow {
    const char* key;
    uint32_t code;
};

// The # operator takes the argument as spelled, so the key string is exactly the code's identifier
// even when that name is itself a macro.
#define KEY(name) {#name, name}
constexpr KeyRow keyRows[] = {
#include "messages/message_keys.inc"
};
#undef KEY

constexpr DispatchRow dispatchRows[] = {
#include "messages/dispatch_table.inc"
};

struct DialogueRow {
    uint32_t code;
    uint32_t level;
};

// The texts reported without a position, with the level they are printed at.
constexpr DialogueRow dialogueRows[] = {
    {STRING_HELLO_ACCESS, InformationLevel},
    {TEXT_GENERAL_INFO, InformationLevel},
    {TEXT_GENERAL_INFO_PLEA, InformationLevel},
    {STRING_NEEDS_INTERVENTION, SummaryLevel},
    {STRING_ERROR_COUNT, SummaryLevel},
    {STRING_NO_ERRORS, SummaryLevel},
    {STRING_NOT_ALL_SHOWN, SummaryLevel},
    {STRING_WOULD_CHANGE, SummaryLevel},
    {FOOTNOTE_TRIM_EMPTY_ELEMENT, FootnoteLevel},
    {TEXT_ACCESS_ADVICE1, FootnoteLevel},
    {TEXT_ACCESS_ADVICE2, FootnoteLevel},
    {TEXT_BAD_FORM, FootnoteLevel},
    {TEXT_BAD_MAIN, FootnoteLevel},
    {TEXT_HTML_T_ALGORITHM, FootnoteLevel},
    {TEXT_INVALID_URI, FootnoteLevel},
    {TEXT_INVALID_UTF8, FootnoteLevel},
    {TEXT_INVALID_UTF16, FootnoteLevel},
    {TEXT_M_IMAGE_ALT, FootnoteLevel},
    {TEXT_M_IMAGE_MAP, FootnoteLevel},
    {TEXT_M_LINK_ALT, FootnoteLevel},
    {TEXT_M_SUMMARY, FootnoteLevel},
    {TEXT_SGML_CHARS, FootnoteLevel},
    {TEXT_USING_BODY, FootnoteLevel},
    {TEXT_USING_FONT, FootnoteLevel},
    {TEXT_USING_FRAMES, FootnoteLevel},
    {TEXT_USING_LAYER, FootnoteLevel},
    {TEXT_USING_NOBR, FootnoteLevel},
    {TEXT_USING_SPACER, FootnoteLevel},
    {TEXT_VENDOR_CHARS, FootnoteLevel},
};

constexpr uint32_t CodeLimit = MessageCodeEnd;

// 1 + the index of the first row with each code; 0 for codes without a row.
template <typename Row, size_t N>
constexpr std::array<uint16_t, CodeLimit> buildIndex(const Row (&rows)[N]) {
    std::array<uint16_t, CodeLimit> index{};
    for (size_t i = 0; i < N; ++i) {
        uint32_t code = rows[i].code;
        // Reached during constant evaluation, the throw is a compile error, so a row out of range
        // stops the build.
        if (code >= CodeLimit) throw "catalogue row with a code outside the code space";
        // With two rows for one code the first one wins.
        if (index[code] == 0) index[code] = uint16_t(i + 1);
    }
    return index;
}

constexpr auto keyIndex = buildIndex(keyRows);
constexpr auto dispatchIndex = buildIndex(dispatchRows);

constexpr uint32_t keyCount = uint32_t(std::size(keyRows));
static_assert(keyCount == 390, "the key table has one row per public code");
static_assert(std::size(dispatchRows) == 237, "one dispatch row per report message and finding");

}  // namespace

const char* keyOfCode(uint32_t code) {
    if (code < CodeLimit && keyIndex[code]) return keyRows[keyIndex[code] - 1].key;
    return "UNDEFINED";
}

int codeOfKey(const char* key) {
    if (!key) return -1;
    for (const KeyRow& row : keyRows)
        if (strcmp(row.key, key) == 0) return int(row.code);
    return -1;
}

uint32_t nextKeyCode(uint32_t* cursor) {
    if (!cursor) return 0;
    // The cursor is a row number counted from 1. At 390 the last code is returned and the cursor
    // becomes 0, so the next call ends here.
    if (*cursor == 0 || *cursor > keyCount) {
        *cursor = 0;
        return 0;
    }
    uint32_t code = keyRows[*cursor - 1].code;
    *cursor = *cursor < keyCount ? *cursor + 1 : 0;
    return code;
}

uint32_t messageKeyCount() { return keyCount; }

const DispatchRow* findDispatchRow(uint32_t code) {
    if (code < CodeLimit && dispatchIndex[code]) return &dispatchRows[dispatchIndex[code] - 1];
    return nullptr;
}

uint32_t dialogueLevel(uint32_t code) {
    for (const DialogueRow& row : dialogueRows)
        if (row.code == code) return row.level;
    return 0;
}

}  // namespace vesk
