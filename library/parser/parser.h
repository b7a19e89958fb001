// Internal interface of the tree builder: the state of one parse and the operations the
// parser kinds share.
//
// Conventions:
// - Every parser kind has the shape parseX(builder, element, mode): the element is already
//   in the tree; the parser reads tokens until the element ends, inserting children and
//   running their parsers through parseElementContent, never by calling a parser kind
//   directly (parseElementContent keeps the nesting depth; runParser forces a kind).
// - "Discard" a token: report (element, node) DISCARDING_UNEXPECTED and free it.
// - A token pushed back with unget() is read again by the caller's loop, so every token is
//   offered to the innermost parser first and climbs outward until some parser takes it.
// - Depth: an element deeper than MaxNestingDepth (or met when MaxParserRecursion parser
//   calls are in progress) is parsed by parseFlat instead of its own kind, so the stack
//   stays bounded and no content is lost. Parsers that infer a wrapper for a token (an
//   ul around a stray li, a noframes around a body) check canNestChild() first and place
//   the token themselves where the wrapper could not nest.
// - A parser kind may remove and free its own element (parseInline does so for an empty
//   a before a heading); callers never touch the element after parseElementContent.
#pragma once

#include <cstdint>

#include "dictionaries/tag_defs.h"
#include "lexer/lexer.h"
#include "messages/report.h"
#include "parser/tree_builder.h"
#include "tree/node.h"

namespace vesk {

// A hard bound on parser calls in progress. Content moved out of its container (to the
// head, before a table) is parsed at its new, shallower place, so the calls in progress
// can outnumber the open elements; this keeps even that within a fixed stack.
constexpr int MaxParserRecursion = 3 * MaxNestingDepth;

// The state of one parse. Option values that cannot change while parsing are read once.
struct TreeBuilder {
    Document* doc;
    Lexer* lexer;
    Node* root;
    Node* current;        // the element whose parser is innermost
    int depth;            // depth of `current` below the root
    int recursion;        // parser calls in progress
    int preElements;      // pre-kind elements among those being parsed
    Node* doctype;        // the document's doctype, once placed
    Node* body;           // the document's body, once found
    bool mainSeen;        // a main element has been placed
    bool coerceEndtags;
    bool omitOptionalTags;
    bool showBodyOnly;    // show-body-only is yes
    bool decorateInferredUl;
    bool clean;
    int accessLevel;      // accessibility-check
    int textOnlyAsMarkup; // iframes, noembeds and noframes read as markup (no end tag came)
    int rawTextRead;      // iframes, noembeds and noframes read as raw text
    // Where a comment read now goes: AfterBodyNone in the element being parsed; after the
    // document's body, in html, once </body> has ended it (AfterBody); after html, in the
    // root, once </html> has (AfterHtml); either holds until content other than comments
    // and white space comes, which goes back into the body.
    uint8_t afterBody;
    bool bodyOnlyOutput;  // show-body-only is not no: the output may hold the body alone
};

enum : uint8_t { AfterBodyNone, AfterBody, AfterHtml };

// Tokens.
Node* nextToken(TreeBuilder& b, LexMode mode);
void unget(TreeBuilder& b);

// Running parsers.
void parseElementContent(TreeBuilder& b, Node* element, LexMode mode);
// Runs the given parser kind on the element (already in the tree), as parseElementContent
// would, keeping the depth bookkeeping.
void runParser(TreeBuilder& b, ParserKind kind, Node* element, LexMode mode);
// A child appended to the element being parsed would have its own parser run.
bool canNestChild(const TreeBuilder& b);
// The parser of every element beyond the nesting limit, whatever its kind: it keeps all
// the content up to the element's end tag (or an enclosing element's end tag) in the
// element, without nesting any further: elements inside stay empty (but for text-only
// ones such as script and option) and their content follows them.
void parseFlat(TreeBuilder& b, Node* element);
// Makes the element the one being parsed (a parser that goes on in another element, as a
// heading split by a block does, keeps the depth bookkeeping right).
void setCurrentElement(TreeBuilder& b, Node* element);

// Shared operations.
bool placeMiscNode(TreeBuilder& b, Node* element, Node* node);
void moveElementToHead(TreeBuilder& b, Node* element, Node* node);
// A doctype in the head goes before the html element (the head's content reads alike
// under any version); one in the body is discarded (discardToken).
void placeMisplacedDoctype(TreeBuilder& b, Node* element, Node* node);
// Once the tree is built: an iframe, noembed or noframes inside one of its own kind (which
// was read as markup) gives its place to its content.
void dissolveNestedTextOnly(TreeBuilder& b);
// A discarded doctype read while the tree kept none leaves the reader as it was before it.
void forgetDoctypeVersion(TreeBuilder& b);
void trimElementSpaces(TreeBuilder& b, Node* element);
// Before a line break: trimElementSpaces, and a space waiting to follow the text before it
// is dropped, as white space before a break is (it would otherwise come after the break).
void trimBeforeBreak(TreeBuilder& b, Node* element);
// A font whose only child is an a goes inside it: <a href><font>t</font></a>.
bool anchorHoldsOnlyInlines(const Node* font);
inline bool holdsOnlyAnAnchor(const Node* node) {
    return node->tag && node->tag->id == TagFont && anchorHoldsOnlyInlines(node);
}
void swapFontAndAnchor(Node* font);
// Before a block inside an inline element: a space that ends the element's text so far
// goes, and so does one waiting to follow it (white space beside a block is no content).
void dropSpaceBeforeBlock(TreeBuilder& b, Node* element);
// After such a block: the space (collapsed white space) a text token starts with goes.
void skipLeadingSpace(TreeBuilder& b, Node* text);
// A text about to follow a text of the element that ends in a space starts without its
// own (a discarded tag between them left two spaces, which read back as one).
void collapseWithPrevious(TreeBuilder& b, Node* element, Node* text);
void moveLeadingSpaceOut(TreeBuilder& b, Node* element, Node* text);
void dropTrailingSpace(TreeBuilder& b, Node* element, Node* text);
void decorateInferredList(TreeBuilder& b, Node* list);
void discardToken(TreeBuilder& b, Node* element, Node* node);  // DISCARDING_UNEXPECTED
// A second html or body start tag gives the document's html or body element the attributes
// it lacks (an onload handler, a class), as browsers do; the caller still drops the tag.
void mergeRepeatedStartTag(TreeBuilder& b, Node* node);
Node* findHead(Document* doc);
Node* findBody(Document* doc);

// Parser kinds.
void parseHtml(TreeBuilder& b, Node* html, LexMode mode);
void parseHead(TreeBuilder& b, Node* head, LexMode mode);
void parseTitle(TreeBuilder& b, Node* title, LexMode mode);
void parseScript(TreeBuilder& b, Node* element, LexMode mode);
void parseBody(TreeBuilder& b, Node* body, LexMode mode);
void parseFrameSet(TreeBuilder& b, Node* frameset, LexMode mode);
void parseNoFrames(TreeBuilder& b, Node* noframes, LexMode mode);
void parseBlock(TreeBuilder& b, Node* element, LexMode mode);
void parseInline(TreeBuilder& b, Node* element, LexMode mode);
void parseEmpty(TreeBuilder& b, Node* element, LexMode mode);
// The containers (lists, tables, forms, pre, foreign content).
void parseList(TreeBuilder& b, Node* element, LexMode mode);
void parseDefList(TreeBuilder& b, Node* element, LexMode mode);
void parsePre(TreeBuilder& b, Node* element, LexMode mode);
void parseTable(TreeBuilder& b, Node* element, LexMode mode);
void parseColGroup(TreeBuilder& b, Node* element, LexMode mode);
void parseRowGroup(TreeBuilder& b, Node* element, LexMode mode);
void parseRow(TreeBuilder& b, Node* element, LexMode mode);
void parseSelect(TreeBuilder& b, Node* element, LexMode mode);
void parseOptGroup(TreeBuilder& b, Node* element, LexMode mode);
void parseText(TreeBuilder& b, Node* element, LexMode mode);
void parseDatalist(TreeBuilder& b, Node* element, LexMode mode);
void parseForeign(TreeBuilder& b, Node* element, LexMode mode);
// Whether the node is an svg or MathML element's child where browsers read no HTML: its
// name, dir or xmp as well, is not the HTML element's.
bool inForeignContent(const Node* node);

// Small predicates used throughout.
inline bool hasModel(const Node* node, ContentModel bits) { return hasContentModel(node, bits); }
inline bool tagIs(const Node* node, TagId id) { return nodeHasTagId(node, int(id)); }
inline bool isStartTag(const Node* node) { return node && node->kind == StartTagNode; }
inline bool isEndTag(const Node* node) { return node && node->kind == EndTagNode; }
// Inline and not a form field: the elements whose edge spaces move outside.
inline bool isPlainInline(const Node* node) {
    return hasModel(node, ModelInline) && !hasModel(node, ModelField);
}
inline bool hasOptionalEnd(const Node* node) { return hasModel(node, ModelOptionalEnd); }
// The elements that hold no text (nor, the body, inline elements) directly in Strict
// documents.
inline bool isStrictOnlyContainer(const Node* node) {
    return tagIs(node, TagBody) || tagIs(node, TagMap) || tagIs(node, TagBlockquote) || tagIs(node, TagForm) ||
           tagIs(node, TagNoscript);
}
// Elements that may nest inside themselves without being reported as nested emphasis.
inline bool nestsFreely(const Node* node) {
    return tagIs(node, TagA) || tagIs(node, TagFont) || tagIs(node, TagBig) || tagIs(node, TagSmall) ||
           tagIs(node, TagSub) || tagIs(node, TagSup) || tagIs(node, TagQ) || tagIs(node, TagSpan);
}
inline ParserKind parserOf(const Node* node) { return node && node->tag ? node->tag->parser : ParseNone; }
// Two nodes name the same element: the same built-in id, or the same declared entry.
bool sameTag(const TagDef* a, const TagDef* b);
// Some element on the node's parent chain (not the node itself) has the tag.
bool hasAncestorTag(const Node* node, const TagDef* tag);
bool hasAncestorId(const Node* node, TagId id);
// The node has an attribute with this dictionary id (or, not yet looked up, this name).
bool hasAttribute(const Node* node, unsigned attrId, const char* name);
// Removes the version bits from the lexer's candidates, keeping the vendor bits.
void removeVersions(TreeBuilder& b, VersionSet bits);
// The same for what content read where it stands says (text directly in the body): it holds
// while the document is read; the built tree decides it again (pruneEmptyElementsAndRebaseVersions).
void removeVersionsAsRead(TreeBuilder& b, VersionSet bits);

}  // namespace vesk
