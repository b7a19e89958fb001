// What the accessibility checks share: the state of one pass, the priority gates, the
// reporting of a finding, and the predicates over texts, references and colours.
//
// Conventions of the checks (content_checks.cpp, structure_checks.cpp, table_checks.cpp):
// each is a routine (state, element) named after what it looks at, started by the element
// walk for the tags of its row (accessibility.cpp) or by the entry sequence; each asks its
// own gate with atPriority before it reports. Findings have no arguments: the node they
// are reported at is the element looked at, or the root for the whole document. Nothing
// here changes the tree.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vesk/message_codes.h"

namespace vesk {

struct Attribute;
struct Document;
struct Node;
struct LinkTargets;

// The state of one pass; cleared at its start, so nothing survives into the next document.
// Apart from labelPairCount and frameCount, which the checks reset themselves, the flags
// and counters span the whole document: what one table or label sets stays set.
struct AccessState {
    Document* doc;
    int level;                  // accessibility-check when the pass began: 1, 2 or 3
    char textBuffer[128];       // nodeText's result, overwritten by each call
    int frameCount;             // frames seen since the last missing-longdesc finding
    int frameLongdescCount;     // frames with a long description
    int tableRowChecks;         // header analyses run
    bool headerCellSeen;        // some analysed row began with a th
    bool headerRow;             // a first row was all headers with text
    bool mixedHeaders;          // a first row mixed header and data cells
    bool allRowsHeaded;         // every row of a table began with a header with text
    bool partlyRowsHeaded;      // some, but neither one nor all, rows did
    bool labelForSeen;          // some label names its control with for
    bool inputIdSeen;           // some input has an id
    int labelPairCount;         // labels and inputs since the last association check
    LinkTargets* linkTargets;   // every link's href, gathered at the first image map
};

// Whether the pass runs checks gated at this priority (1, 2 or 3).
inline bool atPriority(const AccessState& state, int priority) { return state.level >= priority; }

// Reports a finding at the node (no enclosing element, no arguments).
void reportFinding(AccessState& state, Node* node, MessageCode code);

// ---- texts ----

// A node's text span: the bytes and their length; nothing for a node without text.
struct TextSpan {
    const char* bytes;
    size_t length;
};
TextSpan textOf(const AccessState& state, const Node* node);
// The span equals the text exactly.
bool spanEquals(TextSpan span, const char* text);
// The span is missing, empty or only white space.
bool isBlankSpan(TextSpan span);
// A text node's text that is not blank.
bool hasNonBlankText(const AccessState& state, const Node* node);

// The node's text, at most 127 bytes, copied into the state's text buffer; the empty text
// for a missing node or one without text. The next call overwrites it.
const char* nodeText(AccessState& state, const Node* node);
// A missing text, the empty text, or one made only of white space.
bool isBlank(const char* text);
// The attribute exists and its value is not blank.
bool hasValue(const Attribute* attr);
// The attribute's id in the dictionary; 0 for a name the dictionary does not know.
unsigned attrIdOf(const Attribute* attr);
// The leading integer of a value (white space, a sign and digits); 0 when there is none.
long leadingInteger(const char* value);
// The value equals the text ignoring ASCII case; false without a value.
bool valueIs(const Attribute* attr, const char* text);

// ---- references ----

// The extension of a reference, from its last "." on, cut to 19 bytes, into out (20
// bytes); the empty text when a slash or backslash comes after the last "." or there is
// no "." after the first character.
const char* fileExtension(const char* reference, char out[20]);
// A relative file reference, or one with a scheme, a host and a path.
bool isPathLike(const char* reference);
bool isImageFile(const char* reference);
bool isMultimediaFile(const char* reference);
bool isWebPageFile(const char* reference);
// The finding for an audio file's missing transcript; 0 when the reference is no audio file.
MessageCode audioFindingFor(const char* reference);
// Both of the above from one look at the reference, for links.
struct MediaClass {
    bool multimedia;
    MessageCode audio;  // 0 for no audio file
};
MediaClass mediaClassOf(const char* reference);

// ---- colours ----

struct Colour {
    int red;
    int green;
    int blue;
};
// The first of the sixteen names that contains the text, else "#" and six hexadecimal
// digits (a character that is no hexadecimal digit counts as -1); false otherwise.
bool parseColour(const char* text, Colour* colour);
// The foreground is hard to tell from the background.
bool poorContrast(Colour background, Colour foreground);

// ---- the links image maps look for ----

// Whether some a element of the document links to the reference (byte for byte). The
// document's links are gathered once, at the first call of a pass.
bool documentLinksTo(AccessState& state, const char* reference);
// Frees what documentLinksTo gathered.
void releaseLinkTargets(AccessState& state);

}  // namespace vesk
