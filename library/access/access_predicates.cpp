// The predicates the accessibility checks share: texts, file references and colours.
#include <climits>
#include <cstring>

#include "access/access_state.h"
#include "core/strings.h"
#include "lexer/char_classes.h"
#include "messages/report.h"
#include "tree/attr_def.h"
#include "tree/document_record.h"
#include "tree/lexer_state.h"
#include "tree/node.h"

namespace vesk {

// Turns raw document data into small answers the checks can branch on, and forwards their findings
// to the message layer with no enclosing element. Node text is read as a span of the lexer's
// buffer by textOf, and the other text helpers build on that span or on plain attribute strings.
// File references pass through fileExtension and lowerExtension before being looked up in the
// extension tables. Colours are parsed by parseColour first, then compared by poorContrast. The
// one piece of pass state written here is the text buffer that nodeText fills.
void reportFinding(AccessState& state, Node* node, MessageCode code) { report(state.doc, nullptr, node, code); }

// ---- texts ----

TextSpan textOf(const AccessState& state, const Node* node) {
    // The span points into the lexer's buffer, so it has no terminator and nothing is copied. The
    // range tests come first so that the subtraction cannot wrap and the span stays within the
    // text read so far.
    const Lexer* lexer = state.doc->lexer;
    if (!node || !lexer || !lexer->textBuffer || node->end <= node->start || node->end > lexer->size) return {"", 0};
    return {reinterpret_cast<const char*>(lexer->textBuffer) + node->start, size_t(node->end - node->start)};
}

bool spanEquals(TextSpan span, const char* text) {
    // Lengths are compared before the bytes because a span has no terminator for a string
    // comparison to stop at.
    size_t n = strlen(text);
    return span.length == n && memcmp(span.bytes, text, n) == 0;
}

bool isBlankSpan(TextSpan span) {
    for (size_t i = 0; i < span.length; ++i)
        if (!isWhite((unsigned char)span.bytes[i])) return false;
    return true;
}

bool hasNonBlankText(const AccessState& state, const Node* node) {
    // The kind is tested as well because textOf looks only at the node's range, whatever its kind.
    return isText(node) && !isBlankSpan(textOf(state, node));
}

const char* nodeText(AccessState& state, const Node* node) {
    TextSpan span = textOf(state, node);
    // One byte is kept back for the terminator, so longer text is cut at 127 bytes, possibly
    // inside a multi-byte character. A node without text gives length 0 and leaves just the
    // terminator.
    size_t n = span.length < sizeof state.textBuffer - 1 ? span.length : sizeof state.textBuffer - 1;
    memcpy(state.textBuffer, span.bytes, n);
    state.textBuffer[n] = '\0';
    return state.textBuffer;
}

bool isBlank(const char* text) {
    if (!text) return true;
    for (; *text; ++text)
        if (!isWhite((unsigned char)*text)) return false;
    return true;
}

bool hasValue(const Attribute* attr) { return attr && !isBlank(attr->value); }

// A known attribute is one with a dictionary entry, so a missing attribute and an unknown name
// both give 0.
unsigned attrIdOf(const Attribute* attr) { return attr && attr->dict ? attr->dict->id : 0; }

// Stops at the first character that is no digit: "50%" gives 50 and "-12px" gives -12. Once n
// reaches LONG_MAX it stays there while digits follow, and negating that value still fits a long.
long leadingInteger(const char* value) {
    if (!value) return 0;
    while (isWhite((unsigned char)*value)) ++value;
    bool negative = *value == '-';
    if (*value == '-' || *value == '+') ++value;
    long n = 0;
    // Saturates: a width of a hundred digits is simply wide.
    for (; isDigit((unsigned char)*value); ++value) n = n > (LONG_MAX - 9) / 10 ? LONG_MAX : n * 10 + (*value - '0');
    return negative ? -n : n;
}

bool valueIs(const Attribute* attr, const char* text) {
    return attr && attr->value && compareCaseless(attr->value, text) == 0;
}

// ---- references ----

const char* fileExtension(const char* reference, char out[20]) {
    out[0] = '\0';
    size_t length = stringLength(reference);
    // Scans backwards from the last character down to index 1, so a name such as ".gif" has no
    // extension. A slash met first ends the search: "a.b/c" has none either.
    for (size_t i = length; i-- > 1;) {
        char c = reference[i];
        if (c == '/' || c == '\\') break;
        if (c == '.') {
            boundedCopy(out, reference + i, 20);
            break;
        }
    }
    return out;
}

bool isPathLike(const char* reference) {
    // 0: no colon yet; 1: after a colon or a second slash; 2: after one slash; 3: a
    // character after a single slash, that is a path.
    int state = 0;
    for (const char* p = reference ? reference : ""; *p; ++p) {
        char c = *p;
        if (state == 0) {
            if (c == ':') state = 1;
        } else if (state == 1) {
            if (c == '/') state = 2;
        } else if (c == '/') {
            state = 1;
        } else {
            return true;
        }
    }
    // Without a colon the reference is relative and counts as a path, as do the empty text and a
    // null reference.
    return state == 0;
}

namespace {

// The reference's extension in lower case; the empty text when it has none or is no path.
// The extension is looked at first: most links have none, and it is the cheaper test.
const char* lowerExtension(const char* reference, char out[20]) {
    if (!*fileExtension(reference, out)) return out;
    toLowerInPlace(out);
    if (!isPathLike(reference)) out[0] = '\0';
    return out;
}

template <size_t N>
bool extensionIn(const char* reference, const char* const (&list)[N]) {
    char extension[20];
    if (!*lowerExtension(reference, extension)) return false;
    for (const char* known : list)
        if (strcmp(extension, known) == 0) return true;
    return false;
}

// Entries in these tables are lower case with their dot, because the lookup is an exact comparison
// with the lowered extension. An entry over 19 bytes could not match the cut extension.
constexpr const char* imageExtensions[] = {".jpg",  ".gif", ".tif",  ".pct",  ".pic", ".iff", ".dib",
                                           ".tga",  ".pcx", ".png",  ".jpeg", ".tiff", ".bmp"};
constexpr const char* multimediaExtensions[] = {".mpg", ".mov", ".asx", ".avi", ".ivf", ".m1v",
                                                ".mmm", ".mp2v", ".mpa", ".mpe", ".mpeg", ".ram",
                                                ".smi", ".smil", ".swf", ".wm", ".wma", ".wmv"};
constexpr const char* webPageExtensions[] = {".htm", ".html", ".shtm", ".shtml", ".cfm",
                                             ".cfml", ".asp", ".cgi", ".pl", ".smil"};

struct AudioRow {
    const char* extension;
    MessageCode finding;
};
constexpr AudioRow audioRows[] = {
    {".wav", AUDIO_MISSING_TEXT_WAV}, {".au", AUDIO_MISSING_TEXT_AU}, {".aiff", AUDIO_MISSING_TEXT_AIFF},
    {".snd", AUDIO_MISSING_TEXT_SND}, {".ra", AUDIO_MISSING_TEXT_RA}, {".rm", AUDIO_MISSING_TEXT_RM},
};

}  // namespace

bool isImageFile(const char* reference) { return extensionIn(reference, imageExtensions); }
bool isMultimediaFile(const char* reference) { return mediaClassOf(reference).multimedia; }
bool isWebPageFile(const char* reference) { return extensionIn(reference, webPageExtensions); }
MessageCode audioFindingFor(const char* reference) { return mediaClassOf(reference).audio; }

// Extracts the extension once and searches both tables with it. "x.WAV" gives multimedia false and
// the .wav finding; "x.mov" gives multimedia true and audio 0.
MediaClass mediaClassOf(const char* reference) {
    MediaClass media{false, MessageCode(0)};
    char extension[20];
    if (!*lowerExtension(reference, extension)) return media;
    for (const char* known : multimediaExtensions)
        if (strcmp(extension, known) == 0) media.multimedia = true;
    for (const AudioRow& row : audioRows)
        if (strcmp(extension, row.extension) == 0) media.audio = row.finding;
    return media;
}

// ---- colours ----

namespace {

struct ColourRow {
    const char* name;
    Colour colour;
};

// The contrast rule's own names and values, searched in this order. They are not the
// colour checker's: "grey" is spelt with an e and is the lighter of the two greys, and
// maroon is a brighter red.
constexpr ColourRow contrastColours[] = {
    {"black", {0, 0, 0}},       {"silver", {128, 128, 128}}, {"grey", {192, 192, 192}},
    {"white", {255, 255, 255}}, {"maroon", {192, 0, 0}},     {"red", {255, 0, 0}},
    {"purple", {128, 0, 128}},  {"fuchsia", {255, 0, 255}},  {"green", {0, 128, 0}},
    {"lime", {0, 255, 0}},      {"olive", {128, 128, 0}},    {"yellow", {255, 255, 0}},
    {"navy", {0, 0, 128}},      {"blue", {0, 0, 255}},       {"teal", {0, 128, 128}},
    {"aqua", {0, 255, 255}},
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int hexPair(const char* p) { return hexDigit(p[0]) * 16 + hexDigit(p[1]); }

// The weights add up to 1000, so components of 0 to 255 give a brightness in the same range,
// rounded down: pure red gives 76.
int brightness(Colour c) { return (c.red * 299 + c.green * 587 + c.blue * 114) / 1000; }

int distance(int a, int b) { return a > b ? a - b : b - a; }

}  // namespace

// Names are tried before the "#" form, and the first matching row wins, so the table's order
// matters. "#FF8000" gives 255, 128, 0. On false the colour is left untouched.
bool parseColour(const char* text, Colour* colour) {
    if (!text) return false;
    // A name matches when it holds the whole text: "re" is grey, the first name with it.
    for (const ColourRow& row : contrastColours) {
        if (strstr(row.name, text)) {
            *colour = row.colour;
            return true;
        }
    }
    if (text[0] != '#' || strlen(text) != 7) return false;
    *colour = {hexPair(text + 1), hexPair(text + 3), hexPair(text + 5)};
    return true;
}

bool poorContrast(Colour background, Colour foreground) {
    // Contrast is good only when both limits are exceeded. White on green differs in brightness by
    // 255 - 75 = 180 and is poor already; yellow on black passes with 225 here and 510 in the
    // summed component differences.
    if (distance(brightness(background), brightness(foreground)) <= 180) return true;
    int difference = distance(background.red, foreground.red) + distance(background.green, foreground.green) +
                     distance(background.blue, foreground.blue);
    return difference <= 500;
}

}  // namespace vesk
