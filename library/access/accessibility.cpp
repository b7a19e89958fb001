// The accessibility pass: the entry sequence and the element walk that runs each tag's
// checks in their order.
//
// The pass reads the tree and reports; it changes nothing but the frameset-link advice bit
// it answers. Every walk is a loop over the tree's links (no recursion), and each check
// looks only at its element, its attributes, its children and its near siblings, so the
// pass is linear in the document. The one question about the whole document, whether
// some link goes where an image map's area goes, is answered from a set of the links
// gathered once.
#include "access/accessibility.h"

#include <array>
#include <cstdint>

#include "access/access_checks.h"
#include "access/access_state.h"
#include "messages/report.h"
#include "tree/document_record.h"
#include "tree/node.h"
#include "tree/tree_walks.h"
#include "vesk/options.h"

namespace vesk {

namespace {

constexpr size_t MaxChecks = 7;

struct WalkRow {
    TagId tag;
    AccessCheck checks[MaxChecks];  // in the order they run; the rest are empty
};

constexpr WalkRow walkRows[] = {
    {TagBody, {checkColourContrast}},
    {TagHead, {checkMetadata}},
    {TagA, {checkLink}},
    {TagImg, {checkFlicker, checkColourOnly, checkImage}},
    {TagMap, {checkMapLinks}},
    {TagArea, {checkArea}},
    {TagApplet,
     {checkDeprecated, checkObjectTesting, checkTextEquivalents, checkObjectAccess, checkFlicker, checkColourOnly,
      checkAppletAlternative}},
    {TagObject,
     {checkObjectTesting, checkTextEquivalents, checkObjectAccess, checkFlicker, checkColourOnly,
      checkObjectAlternative}},
    {TagFrame, {checkFrame}},
    {TagIframe, {checkIframe}},
    {TagScript,
     {checkTextEquivalents, checkObjectTesting, checkObjectAccess, checkFlicker, checkColourOnly, checkNoscript}},
    {TagTable, {checkColourContrast, checkTable}},
    {TagPre, {checkAsciiArt}},
    {TagXmp, {checkAsciiArt}},
    {TagLabel, {checkLabel}},
    {TagInput, {checkColourOnly, checkLabel, checkImageButton}},
    {TagFrameset, {checkFrameset}},
    {TagH1, {checkHeading}},
    {TagH2, {checkHeading}},
    {TagH3, {checkHeading}},
    {TagH4, {checkHeading}},
    {TagH5, {checkHeading}},
    {TagH6, {checkHeading}},
    {TagP, {checkPotentialHeader}},
    {TagHtml, {checkLanguage}},
    {TagBlink, {checkBlinkMarquee}},
    {TagMarquee, {checkBlinkMarquee}},
    {TagLink, {checkStyleSheetLink}},
    {TagStyle, {checkColourContrast, checkStyleElement}},
    {TagEmbed, {checkMultimediaSource, checkObjectTesting, checkObjectAccess, checkFlicker}},
    {TagBasefont, {checkDeprecated}},
    {TagCenter, {checkDeprecated}},
    {TagIsindex, {checkDeprecated}},
    {TagU, {checkDeprecated}},
    {TagFont, {checkDeprecated}},
    {TagDir, {checkDeprecated}},
    {TagS, {checkDeprecated}},
    {TagStrike, {checkDeprecated}},
    {TagMenu, {checkDeprecated}},
    {TagTh, {checkHeaderAbbreviation}},
    {TagLi, {checkListUsage}},
    {TagOl, {checkListUsage}},
    {TagUl, {checkListUsage}},
};

constexpr size_t RowCount = sizeof walkRows / sizeof walkRows[0];
static_assert(RowCount < 255, "row numbers fit a byte");

// Row number + 1 for each tag id, 0 for tags without checks (and for elements the
// dictionary does not know, whose id is 0).
constexpr std::array<uint8_t, TagCount> rowOfTag = [] {
    std::array<uint8_t, TagCount> rows{};
    for (size_t i = 0; i < RowCount; ++i) rows[walkRows[i].tag] = uint8_t(i + 1);
    return rows;
}();

constexpr bool eachTagOnce() {
    for (size_t i = 0; i < RowCount; ++i) {
        if (walkRows[i].tag == TagUnknown || walkRows[i].tag >= TagCount) return false;
        for (size_t j = i + 1; j < RowCount; ++j)
            if (walkRows[i].tag == walkRows[j].tag) return false;
    }
    return true;
}
static_assert(eachTagOnce(), "one row per known tag");

void runChecksOf(AccessState& state, Node* element) {
    unsigned id = element->tag->id;
    if (id >= TagCount || !rowOfTag[id]) return;
    for (AccessCheck check : walkRows[rowOfTag[id] - 1].checks) {
        if (!check) break;
        check(state, element);
    }
}

}  // namespace

void accessibilityCheck(Document* doc) {
    if (!doc) return;
    int level = int(cfg(doc, OptAccessibilityCheck));
    if (level <= 0) return;

    AccessState state{};
    state.doc = doc;
    state.level = level;
    reportDialogue(doc, STRING_HELLO_ACCESS);

    Node* root = asNode(doc);
    // The checks over every node come first, each in a walk of its own so that their
    // findings come out grouped.
    if (atPriority(state, 2))
        for (Node* node = root->firstChild; node; node = nextInDocument(node, root)) checkKeyboard(state, node);
    for (Node* node = root->firstChild; node; node = nextInDocument(node, root)) checkStyleAttribute(state, node);
    checkDoctype(state);
    checkStyleSheetPresence(state);

    for (Node* node = root->firstChild; node; node = nextInDocument(node, root))
        if (isElement(node) && node->tag) runChecksOf(state, node);
    releaseLinkTargets(state);
}

}  // namespace vesk
