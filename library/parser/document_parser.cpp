// The document skeleton: the entry point, the parsers of html, head, title, raw-text
// elements, body, frameset and noframes, and the operations every parser kind shares.
#include <cstring>
#include <initializer_list>

#include "access/accessibility.h"
#include "core/strings.h"
#include "dictionaries/attr_defs.h"
#include "dictionaries/dictionary_state.h"
#include "dictionaries/element_checks.h"
#include "dictionaries/node_building.h"
#include "lexer/doctype.h"
#include "lexer/inline_stack.h"
#include "lexer/tokenizer.h"
#include "parser/container_parsers.h"
#include "parser/parser.h"
#include "tree/document_record.h"
#include "tree/tree_walks.h"
#include "vesk/options.h"

namespace vesk {

namespace {

// These bits survive both narrowVersions and removeVersions, whatever mask the caller passes, so
// ruling out standard versions never loses the record of vendor markup.
constexpr VersionSet VendorVersions = Proprietary1 | Proprietary2 | Proprietary3;
constexpr VersionSet StrictVersions = Html40Strict | Html401Strict | Xhtml10Strict;
constexpr VersionSet FramesetVersions = Html40Frameset | Html401Frameset | Xhtml10Frameset;
constexpr const char* XhtmlNamespace = "http://www.w3.org/1999/xhtml";

// Parser kinds whose content is text only: they never nest elements, so they run at any
// depth and their text is never left to the enclosing element.
bool holdsTextOnly(ParserKind kind) {
    return kind == ParseEmpty || kind == ParseScript || kind == ParseTitle || kind == ParseText;
}

// Depth below the root, counted up to just past the limit.
int depthOf(const TreeBuilder& b, const Node* node) {
    // A child of the element being parsed gets its depth without a climb. This relies on b.depth
    // always belonging to b.current, which is why the two are saved, set and restored together.
    if (node->parent && node->parent == b.current) return b.depth + 1;
    int depth = 0;
    // The climb gives up one step past the limit, since callers only need to know whether the
    // limit is exceeded. A very deep tree therefore costs no more than MaxNestingDepth + 1 steps.
    for (const Node* n = node; n->parent && depth <= MaxNestingDepth; n = n->parent) ++depth;
    return depth;
}

void setOption(Document* doc, OptionId id, uint64_t value) { doc->options[id].v = value; }

void narrowVersions(TreeBuilder& b, VersionSet bits) { vesk::narrowVersions(b.doc, bits); }

bool parentIs(const Node* node, TagId id) { return node->parent && tagIs(node->parent, id); }

Node* htmlElement(Document* doc) {
    // The html element is the root's last element child but for what is inserted before
    // it (a doctype, an xml-stylesheet instruction), so look from the end.
    for (Node* node = doc->root->lastChild; node; node = node->prev)
        if (tagIs(node, TagHtml)) return node;
    return nullptr;
}

// Places an inferred element and parses it, as the parsers of the skeleton do.
void appendAndParse(TreeBuilder& b, Node* parent, Node* element, LexMode mode) {
    insertAtEnd(parent, element);
    parseElementContent(b, element, mode);
}

// Plain dispatch, without limits or bookkeeping: those are kept by runParser, so parsers should be
// started through it. ParseNone reads no token and leaves the element empty.
void parseElementAt(TreeBuilder& b, ParserKind kind, Node* element, LexMode mode) {
    switch (kind) {
        case ParseHtml: parseHtml(b, element, mode); break;
        case ParseHead: parseHead(b, element, mode); break;
        case ParseTitle: parseTitle(b, element, mode); break;
        case ParseScript: parseScript(b, element, mode); break;
        case ParseBody: parseBody(b, element, mode); break;
        case ParseFrameSet: parseFrameSet(b, element, mode); break;
        case ParseNoFrames: parseNoFrames(b, element, mode); break;
        case ParseBlock: parseBlock(b, element, mode); break;
        case ParseInline: parseInline(b, element, mode); break;
        case ParseEmpty: parseEmpty(b, element, mode); break;
        case ParseList: parseList(b, element, mode); break;
        case ParseDefList: parseDefList(b, element, mode); break;
        case ParsePre: parsePre(b, element, mode); break;
        case ParseTable: parseTable(b, element, mode); break;
        case ParseColGroup: parseColGroup(b, element, mode); break;
        case ParseRowGroup: parseRowGroup(b, element, mode); break;
        case ParseRow: parseRow(b, element, mode); break;
        case ParseSelect: parseSelect(b, element, mode); break;
        case ParseOptGroup: parseOptGroup(b, element, mode); break;
        case ParseText: parseText(b, element, mode); break;
        case ParseDatalist: parseDatalist(b, element, mode); break;
        case ParseForeign: parseForeign(b, element, mode); break;
        case ParseNone: break;
    }
}

void initBuilder(TreeBuilder& b, Document* doc) {
    memset(&b, 0, sizeof b);
    b.doc = doc;
    b.lexer = doc->lexer;
    b.root = asNode(doc);
    b.current = b.root;
    b.coerceEndtags = cfgBool(doc, OptCoerceEndtags);
    b.omitOptionalTags = cfgBool(doc, OptOmitOptionalTags);
    b.showBodyOnly = cfg(doc, OptShowBodyOnly) == TriYes;
    b.decorateInferredUl = cfgBool(doc, OptDecorateInferredUl);
    b.clean = cfgBool(doc, OptClean);
    b.accessLevel = int(cfg(doc, OptAccessibilityCheck));
    b.bodyOnlyOutput = cfg(doc, OptShowBodyOnly) != 0;
}

bool isXhtmlNamespaceStart(const Node* node) {
    if (!isStartTag(node) || !tagIs(node, TagHtml)) return false;
    // The first xmlns attribute decides. If it has no value or names another namespace the answer
    // is no, even if a second xmlns follows.
    for (const Attribute* attr = node->attributes; attr; attr = attr->next)
        if (attr->name && compareCaseless(attr->name, "xmlns") == 0)
            return attr->value && compareCaseless(attr->value, XhtmlNamespace) == 0;
    return false;
}

// The XML declaration is only ever placed as the root's first child.
bool rootHasXmlDecl(const Node* root) { return root->firstChild && root->firstChild->kind == XmlDeclNode; }

// The document's body, remembered once found: bodies and noframes are only ever appended,
// so the one found first stays the answer. Finding it again for every token of a
// noframes would walk a long frameset each time.
Node* documentBody(TreeBuilder& b) {
    // The remembered node is used only while it is still attached and still a body: parseNoFrames
    // can turn a body into a div, after which the search has to run again.
    if (b.body && b.body->parent && tagIs(b.body, TagBody)) return b.body;
    b.body = findBody(b.doc);
    return b.body;
}

}  // namespace

namespace {

// The end of the body: </body> or </html> read where the document's body is open around
// the element being parsed, with none of the elements between that end its scope for a
// browser (a cell, a caption, a table, an object, an applet, a marquee, a template, a
// select), ends it as a browser ends it; the elements stay open, and what follows but
// comments and white space goes into them again.
[[gnu::noinline]] void noteBodyEnd(TreeBuilder& b, const Node* node) {
    auto bodyInScope = [&] {
        for (const Node* n = b.current; n; n = n->parent) {
            if (tagIs(n, TagBody)) return tagIs(n->parent, TagHtml);
            if (tagIs(n, TagTd) || tagIs(n, TagTh) || tagIs(n, TagCaption) || tagIs(n, TagTable) ||
                tagIs(n, TagObject) || tagIs(n, TagApplet) || tagIs(n, TagMarquee) || tagIs(n, TagTemplate) ||
                tagIs(n, TagSelect))
                return false;
        }
        return false;
    };
    if (node->kind == EndTagNode && (tagIs(node, TagBody) || tagIs(node, TagHtml))) {
        if (b.afterBody == AfterBodyNone && (b.bodyOnlyOutput || !bodyInScope())) return;
        if (tagIs(node, TagHtml))
            b.afterBody = AfterHtml;
        else if (b.afterBody == AfterBodyNone)
            b.afterBody = AfterBody;
        return;
    }
    if (b.afterBody == AfterBodyNone) return;
    if (node->kind == CommentNode || node->kind == DocTypeNode) return;
    if (node->kind == TextNode && isWhiteText(b.lexer, node)) return;
    b.afterBody = AfterBodyNone;
}

}  // namespace

// ---- Shared operations ----

Node* nextToken(TreeBuilder& b, LexMode mode) {
    Node* node = getToken(b.doc, mode);
    if (node && (b.afterBody != AfterBodyNone || node->kind == EndTagNode)) noteBodyEnd(b, node);
    return node;
}

void unget(TreeBuilder& b) { ungetToken(b.doc); }

// A missing tag matches nothing, not even another missing one. Definitions with id 0 share that id
// without being the same element, so they match only when they are the same definition object.
bool sameTag(const TagDef* a, const TagDef* b) {
    if (!a || !b) return false;
    if (a == b) return true;
    return a->id != 0 && a->id == b->id;
}

// The search starts at the parent, so the node's own tag is not tested. Callers that care about
// it, such as parseFlat, compare it first.
bool hasAncestorTag(const Node* node, const TagDef* tag) {
    if (!tag) return false;
    for (const Node* n = node->parent; n; n = n->parent)
        if (sameTag(n->tag, tag)) return true;
    return false;
}

bool hasAncestorId(const Node* node, TagId id) {
    for (const Node* n = node->parent; n; n = n->parent)
        if (tagIs(n, id)) return true;
    return false;
}

bool hasAttribute(const Node* node, unsigned attrId, const char* name) {
    for (const Attribute* attr = node->attributes; attr; attr = attr->next) {
        // A dictionary entry settles the matter by id alone; the name is compared, ignoring case,
        // only for attributes the dictionary does not know.
        if (attr->dict ? attr->dict->id == attrId : attr->name && compareCaseless(attr->name, name) == 0)
            return true;
    }
    return false;
}

void removeVersions(TreeBuilder& b, VersionSet bits) { vesk::narrowVersions(b.doc, ~bits); }

void removeVersionsAsRead(TreeBuilder& b, VersionSet bits) { narrowVersionsByTag(b.doc, ~bits); }

namespace {

// The end tag of a block that a repair ended early (<h2><p>para</h2>after: the p ended the
// h2, and took its place) ends, where it is written, the text before it: dropped, it would
// join that text to the text after it. A space keeps the two words apart. The block is
// looked for just before the element and its nearest ancestors.
void keepWordBoundary(TreeBuilder& b, Node* element, const Node* node) {
    if (!isEndTag(node) || !node->tag || hasModel(node, ModelInline)) return;
    const Node* last = element->lastChild;
    if (!isText(last) || last->end <= last->start) return;
    uint8_t byte = b.lexer->textBuffer[last->end - 1];
    if (byte == ' ' || byte == '\n') return;
    constexpr int Levels = 4;
    int level = 0;
    for (const Node* n = element; n && level < Levels; n = n->parent, ++level) {
        const Node* before = n->prev;
        if (isElement(before) && sameTag(before->tag, node->tag) && !before->closed) {
            b.lexer->insertSpace = true;
            return;
        }
    }
}

}  // namespace

void discardToken(TreeBuilder& b, Node* element, Node* node) {
    report(b.doc, element, node, DISCARDING_UNEXPECTED);
    if (node->kind == DocTypeNode && !b.doctype) forgetDoctypeVersion(b);
    keepWordBoundary(b, element, node);
    mergeRepeatedStartTag(b, node);
    freeNode(b.doc, node);
}

void mergeRepeatedStartTag(TreeBuilder& b, Node* node) {
    if (!node || !node->attributes || !isElement(node)) return;
    Node* target = tagIs(node, TagHtml) ? htmlElement(b.doc) : tagIs(node, TagBody) ? documentBody(b) : nullptr;
    if (!target || target == node) return;
    for (TreeLink<Attribute>* link = &node->attributes; Attribute* attr = *link;) {
        if (attr->name && !getAttrByName(target, attr->name)) {
            *link = attr->next;
            attr->next = nullptr;
            appendAttribute(target, attr);
        } else {
            link = &attr->next;
        }
    }
}

// Tells whether a child of the current element would still get its real parser. It agrees with the
// test in runParser: at depth MaxNestingDepth - 1 the child lands exactly on the limit, which is
// still parsed normally, while one level deeper it would be parsed flat. Change both together.
bool canNestChild(const TreeBuilder& b) {
    return b.depth < MaxNestingDepth && b.recursion < MaxParserRecursion;
}

void setCurrentElement(TreeBuilder& b, Node* element) {
    // Clearing the current element first keeps depthOf from taking its shortcut with the old
    // element and depth, so the new depth is counted from the links.
    b.current = nullptr;
    b.depth = depthOf(b, element);
    b.current = element;
}

// Runs a parser with the builder's state set for the element and puts the state back afterwards.
// The element should already be in the tree, because its depth is counted through its parents. The
// kind is passed separately since a caller may choose another parser than the element's own, as
// parseBody does for noframes.
void runParser(TreeBuilder& b, ParserKind kind, Node* element, LexMode mode) {
    int depth = depthOf(b, element);
    // Either limit alone is enough to switch to parseFlat: depth bounds the tree, recursion bounds
    // the call stack. An element exactly at the depth limit is not flat yet.
    bool flat = (depth > MaxNestingDepth || b.recursion >= MaxParserRecursion) && !holdsTextOnly(kind);
    Node* savedCurrent = b.current;
    int savedDepth = b.depth;
    // Worked out once and used for both the addition and the subtraction, so the count stays
    // balanced even if the element is turned into another one while its content is parsed.
    int pre = kind == ParsePre || parserOf(element) == ParsePre;
    b.current = element;
    b.depth = depth;
    ++b.recursion;
    b.preElements += pre;
    b.lexer->rawTextParent = element;
    if (flat)
        parseFlat(b, element);
    else
        parseElementAt(b, kind, element, mode);
    b.preElements -= pre;
    --b.recursion;
    // The caller's element and depth come back together, so that the next sibling can again use
    // the shortcut in depthOf.
    b.current = savedCurrent;
    b.depth = savedDepth;
}

// Takes in content beyond the nesting limits by making each token a direct child of the element,
// so the tree grows wider but not deeper. It stops at the element's own end tag, at the end tag of
// an ancestor, which is pushed back for that ancestor's parser, or at the end of the input.
void parseFlat(TreeBuilder& b, Node* element) {
    Document* doc = b.doc;
    LexMode mode = parserOf(element) == ParsePre ? LexPreformatted : LexMixed;
    for (Node* node; (node = nextToken(b, mode));) {
        if (isEndTag(node)) {
            // The element's own tag is tested before the ancestors: for a div inside a div, the
            // first end tag closes the inner one.
            if (sameTag(node->tag, element->tag)) {
                freeNode(doc, node);
                element->closed = true;
                return;
            }
            if (hasAncestorTag(element, node->tag)) {
                unget(b);
                return;
            }
            discardToken(b, element, node);
            continue;
        }
        if (node->kind == TextNode) {
            // A text token may cover no bytes at all; it is freed rather than left in the tree as
            // an empty node.
            if (node->start < node->end)
                insertAtEnd(element, node);
            else
                freeNode(doc, node);
            continue;
        }
        if (placeMiscNode(b, element, node)) continue;
        if (!isElement(node)) {
            discardToken(b, element, node);
            continue;
        }
        insertAtEnd(element, node);
        // Raw text and other text-only content is still read as such; any other element
        // stays empty here and what it would hold follows it.
        if (holdsTextOnly(parserOf(node))) parseElementContent(b, node, mode);
    }
}

// The elements whose content browsers read as text, written with a start tag: their
// content up to their own end tag is one text node, whatever markup it holds. Where that
// end tag never comes, a browser would take the rest of the page into the element; false
// then, and the element's own parser ends it where its text stops and says so. Not in
// XML, where these elements mean nothing special.
namespace {

// The tags readAsText looks at, as bits by id: parseElementContent asks for every element.
struct TagBits {
    uint64_t bits[4] = {};
    constexpr TagBits(std::initializer_list<unsigned> ids) {
        for (unsigned id : ids) bits[id >> 6] |= uint64_t(1) << (id & 63);
    }
    constexpr bool has(unsigned id) const { return id < 256 && ((bits[id >> 6] >> (id & 63)) & 1); }
};
constexpr TagBits textOnlyTags = {TagTitle, TagTextarea, TagXmp, TagIframe, TagNoembed, TagNoframes, TagPlaintext};
inline bool mayReadAsText(unsigned id) { return textOnlyTags.has(id); }

[[gnu::noinline]] bool readAsText(TreeBuilder& b, Node* element) {
    Document* doc = b.doc;
    Lexer* lexer = b.lexer;
    TextOnlyContent content;
    switch (element->tag->id) {
        case TagTitle: content = LineWithReferences; break;
        case TagTextarea: content = TextWithReferences; break;
        case TagXmp:
        case TagIframe:
        case TagNoembed: content = RawTextContent; break;
        case TagNoframes:
            // In a frameset its content is the page without frames, which is checked.
            if (tagIs(element->parent, TagFrameset)) return false;
            content = RawTextContent;
            break;
        case TagPlaintext: content = TextToEnd; break;
        default: return false;
    }
    if (element->implicit || element->kind != StartTagNode || cfgBool(doc, OptInputXml)) return false;
    // XHTML has no raw text: there an iframe's or a noembed's content is markup, and the
    // output, read again, says so.
    if (content == RawTextContent && !tagIs(element, TagXmp) &&
        (lexer->isXhtml || cfgBool(doc, OptOutputXhtml) || cfgBool(doc, OptOutputXml)))
        return false;
    // Only straight after the start tag, with nothing read ahead.
    if (lexer->pushed || lexer->insertedToken || lexer->state != LexContent || lexer->pendingChar != -1) return false;
    if (content != TextToEnd && !endTagAhead(doc, element)) {
        // Its end tag never comes: it is read as markup. Written out, that end tag would
        // end it early when the output is read again if an element of its name inside it
        // wrote one too: once the tree is built, such elements give their place to what
        // they hold.
        if (content == RawTextContent && !tagIs(element, TagXmp)) ++b.textOnlyAsMarkup;
        return false;
    }
    if (content == TextWithReferences) cancelReopen(doc);
    if (content == RawTextContent && !tagIs(element, TagXmp)) ++b.rawTextRead;
    if (Node* text = readTextOnly(doc, element, content)) insertAtEnd(element, text);
    if (content != TextToEnd) element->closed = true;
    if (content == LineWithReferences) trimElementSpaces(b, element);
    return true;
}

}  // namespace

void parseElementContent(TreeBuilder& b, Node* element, LexMode mode) {
    const TagDef* tag = element->tag;
    if (!tag) return;
    if (tag->id == TagMain) b.mainSeen = true;
    if (tag->model & ModelEmpty) {
        b.lexer->wasWhite = false;
        if (!tag->parser) return;
    } else if (!(tag->model & ModelInline)) {
        b.lexer->insertSpace = false;
    }
    if (!tag->parser) return;
    if (element->kind == StartEndTagNode) {
        // A self-closed row is an empty one: it gets the cell <tr></tr> gets, which its
        // output would get when read again.
        if (tag->parser == ParseRow && !isPrunable(b.doc, element)) {
            element->kind = StartTagNode;
            element->closed = true;
            fillEmptyRow(b, element);
        }
        return;
    }
    if (mayReadAsText(tag->id) && readAsText(b, element)) return;
    // Outside a frameset a noframes is content like a block's, as in the body: its own
    // parser would send that content to the document's body.
    if (tag->id == TagNoframes && !tagIs(element->parent, TagFrameset)) {
        runParser(b, ParseBlock, element, mode);
        return;
    }
    runParser(b, tag->parser, element, mode);
}

bool placeMiscNode(TreeBuilder& b, Node* element, Node* node) {
    switch (node->kind) {
        case CommentNode:
            if (b.afterBody != AfterBodyNone) {
                // After the body's end a comment stands after the body, or after html, as
                // it does for a browser; the printer writes it there, after </body>.
                Node* html = htmlElement(b.doc);
                insertAtEnd(b.afterBody == AfterHtml || !html ? b.root : html, node);
                return true;
            }
            insertAtEnd(element, node);
            return true;
        case ProcInstrNode:
        case CDataNode:
        case SectionNode:
        case AspNode:
        case JsteNode:
        case PhpNode: insertAtEnd(element, node); return true;
        case XmlDeclNode: {
            Node* root = b.root;
            if (!root->firstChild || root->firstChild->kind != XmlDeclNode) {
                insertAtStart(root, node);
                return true;
            }
            return false;
        }
        case StartTagNode:
        case StartEndTagNode: {
            const TagDef* tag = node->tag;
            if (tag && tag->id == 0 && (tag->model & ModelEmpty) && (tag->versions & VendorVersions)) {
                insertAtEnd(element, node);
                return true;
            }
            return false;
        }
        default: return false;
    }
}

Node* findHead(Document* doc) {
    Node* html = htmlElement(doc);
    if (!html) return nullptr;
    for (Node* node = html->firstChild; node; node = node->next)
        if (tagIs(node, TagHead)) return node;
    return nullptr;
}

// In a frameset document the body is the one inside a noframes of the frameset. Whichever of body
// and frameset comes first among the children of html decides where to look.
Node* findBody(Document* doc) {
    Node* html = htmlElement(doc);
    if (!html) return nullptr;
    for (Node* node = html->firstChild; node; node = node->next) {
        if (tagIs(node, TagBody)) return node;
        if (tagIs(node, TagFrameset)) {
            for (Node* child = node->firstChild; child; child = child->next) {
                if (!tagIs(child, TagNoframes)) continue;
                for (Node* inner = child->firstChild; inner; inner = inner->next)
                    if (tagIs(inner, TagBody)) return inner;
                // Only the first noframes is searched; if it has no body the answer is none, even
                // when another noframes follows.
                return nullptr;
            }
            return nullptr;
        }
    }
    return nullptr;
}

// Takes head content found elsewhere and appends it to the head, for instance a meta in the middle
// of the body. End tags are discarded instead. If the tree has no head, the element stays where it
// was found.
void moveElementToHead(TreeBuilder& b, Node* element, Node* node) {
    removeNode(node);
    if (!isElement(node)) {
        discardToken(b, element, node);
        return;
    }
    report(b.doc, element, node, TAG_NOT_ALLOWED_IN);
    Node* head = findHead(b.doc);
    insertAtEnd(head ? head : element, node);
    // The content is read only after the move, so the element's depth is counted from its new
    // place.
    if (node->tag && node->tag->parser) parseElementContent(b, node, LexSkipWhitespace);
}

namespace {

// Text that an element read as text held, white space as written, read as running text
// where the element goes, after `prev`: each run of white space is one space, and none
// follows a space before it, as a second run reads it.
Node* asRunningText(TreeBuilder& b, Node* text, const Node* prev) {
    Lexer* lexer = b.lexer;
    const bool startsAfterSpace = isText(prev) && prev->end > prev->start && isWhiteByte(lexer->textBuffer[prev->end - 1]);
    bool afterSpace = startsAfterSpace;
    bool changes = false;
    for (uint32_t i = text->start; i < text->end && !changes; ++i) {
        uint8_t c = lexer->textBuffer[i];
        bool white = isWhiteByte(c);
        changes = white && (c != ' ' || afterSpace);
        afterSpace = white;
    }
    if (!changes) return text;
    const uint32_t from = lexer->size;
    afterSpace = startsAfterSpace;
    for (uint32_t i = text->start; i < text->end; ++i) {
        uint8_t c = lexer->textBuffer[i];  // appending may move the buffer: read it anew
        bool white = isWhiteByte(c);
        if (!white)
            addByteToLexer(lexer, c);
        else if (!afterSpace)
            addByteToLexer(lexer, ' ');
        afterSpace = white;
    }
    Node* copy = newTreeNode(b.doc);
    copy->start = from;
    copy->end = lexer->size;
    return copy;
}

// An iframe, noembed or noframes read as raw text before the document turned out XHTML (an
// xml:lang on html): XHTML output is read as markup again, where what it holds is running
// text, its white space one space and none at its edges.
void readRawTextAsRunningText(TreeBuilder& b) {
    Node* top = b.root;
    for (Node* node = top->firstChild; node; node = nextInDocument(node, top)) {
        if (!holdsRawText(node)) continue;
        Node* text = node->firstChild;
        Node* placed = asRunningText(b, text, nullptr);
        if (placed != text) {
            removeNode(text);
            freeNode(b.doc, text);
            insertAtEnd(node, placed);
        }
        const uint8_t* bytes = b.lexer->textBuffer;
        while (placed->start < placed->end && isWhiteByte(bytes[placed->start])) ++placed->start;
        while (placed->end > placed->start && isWhiteByte(bytes[placed->end - 1])) --placed->end;
    }
}

}  // namespace

void dissolveNestedTextOnly(TreeBuilder& b) {
    Node* top = b.root;
    for (Node* node = top->firstChild; node;) {
        const bool textOnly = tagIs(node, TagIframe) || tagIs(node, TagNoembed) || tagIs(node, TagNoframes);
        if (!textOnly || !isElement(node) || !hasAncestorTag(node, node->tag)) {
            node = nextInDocument(node, top);
            continue;
        }
        report(b.doc, node->parent, node, DISCARDING_UNEXPECTED);
        Node* next = node->firstChild ? node->firstChild.get() : nextSkippingChildren(node, top);
        bool running = true;  // where it goes, text is read as running text
        for (const Node* n = node->parent; n && running; n = n->parent)
            running = parserOf(n) != ParsePre && !holdsRawText(n);
        while (Node* child = node->firstChild) {
            removeNode(child);
            Node* placed = running && isText(child) ? asRunningText(b, child, node->prev) : child;
            insertBefore(node, placed);
            if (placed != child) {
                if (next == child) next = placed;
                freeNode(b.doc, child);
            }
        }
        removeNode(node);
        freeNode(b.doc, node);
        node = next;
    }
}

void forgetDoctypeVersion(TreeBuilder& b) {
    // With no doctype kept, the one the reader took the version from is this one: what
    // follows is read as what came before it was, under no doctype, as a second run
    // reads the whole document.
    Document* doc = b.doc;
    if (cfgBool(doc, OptInputXml)) return;
    b.lexer->doctypeVersion = 0;
    setTagReadingFor(doc, false, false);
}

// A doctype found after the first tags is moved in front of the html element, or to the start of
// the root when no attached html is found. Only one doctype is kept, so a later one is discarded.
void placeMisplacedDoctype(TreeBuilder& b, Node* element, Node* node) {
    if (b.doctype) {
        discardToken(b, element, node);
        return;
    }
    report(b.doc, element, node, DOCTYPE_AFTER_TAGS);
    Node* html = element;
    while (html && !tagIs(html, TagHtml)) html = html->parent;
    if (html && html->parent)
        insertBefore(html, node);
    else
        insertAtStart(b.root, node);
    b.doctype = node;
}

void trimElementSpaces(TreeBuilder& b, Node* element) {
    // Preformatted content keeps its white space: the pre-kind elements themselves and
    // everything inside them.
    if (element == b.current) {
        // For the element being parsed the running count already includes itself and the pre-kind
        // elements around it. For another element that count says nothing, hence the climb below.
        if (b.preElements > 0) return;
    } else {
        if (parserOf(element) == ParsePre) return;
        for (const Node* n = element->parent; n; n = n->parent)
            if (parserOf(n) == ParsePre) return;
    }
    // Both ends may be the same text node. If it holds a single space, the first step empties it
    // and the second finds nothing left, so the space is not handled twice.
    if (isText(element->firstChild)) moveLeadingSpaceOut(b, element, element->firstChild);
    if (isText(element->lastChild)) dropTrailingSpace(b, element, element->lastChild);
}

void trimBeforeBreak(TreeBuilder& b, Node* element) {
    trimElementSpaces(b, element);
    b.lexer->insertSpace = false;
}

void collapseWithPrevious(TreeBuilder& b, Node* element, Node* text) {
    // The callers read the text as running text (not LexPreformatted): white space in it is
    // one space, also across the texts of a dropped tag, and also in a list or table that
    // stands in preformatted content.
    const Node* last = element->lastChild;
    const uint8_t* bytes = b.lexer->textBuffer;
    if (isText(last) && last->end > last->start && bytes[last->end - 1] == ' ') skipLeadingSpace(b, text);
}

void skipLeadingSpace(TreeBuilder& b, Node* text) {
    if (text->end > text->start && b.lexer->textBuffer[text->start] == ' ') ++text->start;
}

void dropSpaceBeforeBlock(TreeBuilder& b, Node* element) {
    b.lexer->insertSpace = false;
    Node* last = element->lastChild;
    if (isText(last) && last->end > last->start && b.lexer->textBuffer[last->end - 1] == ' ') --last->end;
}

void moveLeadingSpaceOut(TreeBuilder& b, Node* element, Node* text) {
    const uint8_t* bytes = b.lexer->textBuffer;
    if (text->start >= text->end || bytes[text->start] != ' ') return;
    if (isPlainInline(element) && element->parent) {
        // Keep the space outside the element. The text buffer is never written here: a
        // previous text that ends right where the space is just grows over it, and
        // otherwise a new text node spans the space byte itself.
        Node* prev = element->prev;
        // Only comments and the like before it at the start of a block: the reader drops
        // white space alone there, as it does before them.
        bool blockStart = prev && !hasModel(element->parent, ModelInline);
        for (const Node* n = prev; n && blockStart; n = n->prev)
            blockStart = n->kind == CommentNode || n->kind == ProcInstrNode || (isText(n) && n->start == n->end);
        if (isText(prev) && prev->end > prev->start && bytes[prev->end - 1] == ' ') {
            // Already separated by a space.
        } else if (blockStart) {
            // Nothing to keep it.
        } else if (isText(prev) && prev->end == text->start) {
            ++prev->end;
        } else {
            Node* space = newTreeNode(b.doc);
            space->start = text->start;
            space->end = text->start + 1;
            insertBefore(element, space);
        }
    }
    ++text->start;
}

// Removes one trailing space. For a plain inline element the lexer is asked to put the space back
// after it, which works only while tokens are still being read; the closing passes insert a text
// node instead.
void dropTrailingSpace(TreeBuilder& b, Node* element, Node* text) {
    if (text->end <= text->start || b.lexer->textBuffer[text->end - 1] != ' ') return;
    --text->end;
    if (isPlainInline(element)) b.lexer->insertSpace = true;
}

// ---- The entry point ----

void buildDocumentTree(Document* doc) {
    TreeBuilder b;
    initBuilder(b, doc);
    Lexer* lexer = b.lexer;
    Node* root = b.root;

    for (Node* node; (node = nextToken(b, LexSkipWhitespace));) {
        if (node->kind == XmlDeclNode) {
            doc->xmlDeclSeen = true;
            if (rootHasXmlDecl(root)) {
                discardToken(b, root, node);
                continue;
            }
            if (node->line != 1 || node->column != 1) report(doc, root, node, SPACE_PRECEDING_XMLDECL);
        }
        if (placeMiscNode(b, root, node)) continue;
        if (node->kind == DocTypeNode) {
            if (b.doctype) {
                discardToken(b, root, node);
            } else {
                insertAtEnd(root, node);
                b.doctype = node;
            }
            continue;
        }
        if (node->kind == EndTagNode || node->kind == XmlDeclNode) {
            discardToken(b, root, node);
            continue;
        }
        // The document element.
        Node* html = node;
        if (isXhtmlNamespaceStart(node)) {
            lexer->isXhtml = true;
            bool xml = !cfgBool(doc, OptOutputHtml);
            setOption(doc, OptOutputXhtml, xml);
            setOption(doc, OptOutputXml, xml);
            if (xml) {
                setOption(doc, OptUppercaseTags, 0);
                if (cfg(doc, OptUppercaseAttributes) == UpperAttrYes) setOption(doc, OptUppercaseAttributes, UpperAttrNo);
            }
        }
        if (!isStartTag(node) || !tagIs(node, TagHtml)) {
            unget(b);
            html = inferElement(doc, TagHtml);
        }
        if (!b.doctype) {
            uint64_t mode = cfg(doc, OptDoctypeMode);
            if (mode != DoctypeOmit && !b.showBodyOnly) report(doc, nullptr, nullptr, MISSING_DOCTYPE);
            setTagReadingFor(doc, false, false);
        }
        insertAtEnd(root, html);
        runParser(b, ParseHtml, html, LexSkipWhitespace);
        break;
    }

    // Nothing is left unread: every parser below html consumes the input to its end.
    // Should a token remain, it is reported rather than silently lost.
    for (Node* node; (node = nextToken(b, LexSkipWhitespace));) discardToken(b, root, node);
    if (Node* deferred = lexer->deferredNode) {
        lexer->deferredNode = nullptr;
        if (!deferred->parent) freeNode(doc, deferred);
    }

    if (b.textOnlyAsMarkup > 0) dissolveNestedTextOnly(b);

    // The accessibility checks see the tree as parsed, before the implied html, title
    // and the closing passes.
    if (b.accessLevel > 0) accessibilityCheck(doc);

    Node* html = htmlElement(doc);
    if (!html) {
        html = inferElement(doc, TagHtml);
        insertAtEnd(root, html);
        runParser(b, ParseHtml, html, LexSkipWhitespace);
    }
    if (Node* head = findHead(doc)) {
        bool hasTitle = false;
        for (Node* child = head->firstChild; child && !hasTitle; child = child->next) hasTitle = tagIs(child, TagTitle);
        if (!hasTitle) {
            if (!b.showBodyOnly) report(doc, head, nullptr, MISSING_TITLE_ELEMENT);
            insertAtEnd(head, inferElement(doc, TagTitle));
        }
    }
    // The parse is over: inline elements still open are not re-opened anywhere.
    freeInlineStack(doc, lexer);

    checkElements(doc, root->firstChild);
    if (b.rawTextRead > 0 && (lexer->isXhtml || cfgBool(doc, OptOutputXhtml) || cfgBool(doc, OptOutputXml)))
        readRawTextAsRunningText(b);
    replaceObsoleteElements(doc, root->firstChild);
    pruneEmptyElements(doc, root->firstChild);
    cleanWhiteSpace(doc, root->firstChild);
    const bool encloseText = cfgBool(doc, OptEncloseText), encloseBlockText = cfgBool(doc, OptEncloseBlockText);
    if (encloseText) wrapBodyText(doc);
    if (encloseBlockText) wrapBlockText(doc, root->firstChild);
    // White space left beside a paragraph they made stands beside a block now: trimmed,
    // as it is when the output is read again.
    if (encloseText || encloseBlockText) cleanWhiteSpace(doc, root->firstChild);
}

// ---- html, head, title, raw text ----

void parseHtml(TreeBuilder& b, Node* html, LexMode) {
    Document* doc = b.doc;
    setOption(doc, OptInputXml, 0);

    Node* head = nullptr;
    while (!head) {
        Node* node = nextToken(b, LexSkipWhitespace);
        if (!node) {
            head = inferElement(doc, TagHead);
        } else if (tagIs(node, TagHead)) {
            // An early </head> or <head/> still stands for the head; the tree holds
            // elements only.
            node->kind = StartTagNode;
            head = node;
        } else if (tagIs(node, TagHtml) && node->kind == StartTagNode) {
            discardToken(b, html, node);
        } else if (!placeMiscNode(b, html, node)) {
            unget(b);
            head = inferElement(doc, TagHead);
        }
    }
    insertAtEnd(html, head);
    runParser(b, ParseHead, head, LexSkipWhitespace);

    Node* frameset = nullptr;
    Node* noframes = nullptr;
    for (Node* node; (node = nextToken(b, LexSkipWhitespace));) {
        // Before the body, </body> or </html> ends the body it implies, as for a browser:
        // what follows but comments goes into that body, the comments after it.
        const bool bodyEnd = isEndTag(node) && (tagIs(node, TagBody) || tagIs(node, TagHtml));
        if (tagIs(node, TagHtml) && !(bodyEnd && !frameset)) {
            if (node->kind != StartTagNode && !frameset) report(doc, html, node, DISCARDING_UNEXPECTED);
            mergeRepeatedStartTag(b, node);
            freeNode(doc, node);
            continue;
        }
        if (placeMiscNode(b, html, node)) continue;
        // The head is parsed: a second head tag is nothing, as for a browser (taken into a
        // noframes, it stood as a head inside the body there).
        if (tagIs(node, TagHead) && frameset) {
            discardToken(b, html, node);
            continue;
        }
        if (tagIs(node, TagBody) && !(bodyEnd && !frameset)) {
            if (node->kind != StartTagNode) {
                discardToken(b, html, node);
                continue;
            }
            if (b.accessLevel != 0 || !frameset) {
                removeVersions(b, FramesetVersions);
                appendAndParse(b, html, node, LexSkipWhitespace);
                return;
            }
            if (!noframes) {
                if (!canNestChild(b)) {  // too deep for a noframes to take the body
                    insertAtEnd(frameset, node);
                    continue;
                }
                noframes = inferElement(doc, TagNoframes);
                insertAtEnd(frameset, noframes);
                report(doc, html, noframes, INSERTING_TAG);
            } else if (noframes->kind == StartEndTagNode) {
                noframes->kind = StartTagNode;
            }
            unget(b);
            parseElementContent(b, noframes, LexSkipWhitespace);
            continue;
        }
        if (tagIs(node, TagFrameset)) {
            if (node->kind != StartTagNode) {
                discardToken(b, html, node);
                continue;
            }
            bool first = !frameset;
            if (first)
                frameset = node;
            else
                report(doc, html, node, DUPLICATE_FRAMESET);
            appendAndParse(b, html, node, LexSkipWhitespace);
            // The remembered frameset's last noframes. Parsing a later frameset leaves
            // the remembered one as it was (noframes added to it since are remembered as
            // they are added), so it is looked for once: looking again after every
            // further frameset would walk a long frameset each time.
            if (first) {
                for (Node* child = frameset->lastChild; child; child = child->prev) {
                    if (tagIs(child, TagNoframes)) {
                        noframes = child;
                        break;
                    }
                }
            }
            continue;
        }
        if (tagIs(node, TagNoframes)) {
            if (node->kind != StartTagNode) {
                discardToken(b, html, node);
                continue;
            }
            if (!frameset) {
                discardToken(b, html, node);
                Node* body = inferElement(doc, TagBody);
                removeVersions(b, FramesetVersions);
                appendAndParse(b, html, body, LexSkipWhitespace);
                return;
            }
            if (noframes) {
                freeNode(doc, node);
            } else {
                insertAtEnd(frameset, node);
                noframes = node;
            }
            parseElementContent(b, noframes, LexSkipWhitespace);
            continue;
        }
        if (isElement(node) && hasModel(node, ModelHead)) {
            moveElementToHead(b, html, node);
            continue;
        }
        if (tagIs(node, TagFrame) && isElement(node) && frameset) {
            discardToken(b, html, node);
            continue;
        }
        if (!frameset) {
            unget(b);
            Node* body = inferElement(doc, TagBody);
            if (!b.showBodyOnly) report(doc, html, body, INSERTING_TAG);
            removeVersions(b, FramesetVersions);
            appendAndParse(b, html, body, LexSkipWhitespace);
            return;
        }
        if (noframes) {
            report(doc, html, node, NOFRAMES_CONTENT);
            if (noframes->kind == StartEndTagNode) noframes->kind = StartTagNode;
        } else {
            if (!canNestChild(b)) {
                insertAtEnd(frameset, node);
                continue;
            }
            noframes = inferElement(doc, TagNoframes);
            insertAtEnd(frameset, noframes);
        }
        unget(b);
        narrowVersions(b, FramesetVersions);
        parseElementContent(b, noframes, LexSkipWhitespace);
    }
    if (!frameset) {
        Node* body = inferElement(doc, TagBody);
        removeVersions(b, FramesetVersions);
        insertAtEnd(html, body);
        runParser(b, ParseBody, body, LexSkipWhitespace);
    }
}

// Reads head content until the end tag or the first token that cannot belong there. That token is
// pushed back and the head ends without its end tag, so parseHtml can start a body or a frameset
// with it.
void parseHead(TreeBuilder& b, Node* head, LexMode) {
    Document* doc = b.doc;
    int titles = 0, bases = 0;
    for (Node* node; (node = nextToken(b, LexSkipWhitespace));) {
        if (tagIs(node, TagHead) && isEndTag(node)) {
            freeNode(doc, node);
            head->closed = true;
            return;
        }
        if (isStartTag(node) && (tagIs(node, TagHead) || tagIs(node, TagHtml))) {
            discardToken(b, head, node);
            continue;
        }
        if (node->kind == TextNode) {
            if (!b.omitOptionalTags && !b.showBodyOnly) report(doc, head, node, TAG_NOT_ALLOWED_IN);
            unget(b);
            return;
        }
        // Tested before placeMiscNode, which would otherwise leave the instruction inside the
        // head. It belongs before the document element, so it moves there if html is already
        // attached.
        if (node->kind == ProcInstrNode && node->element && strcmp(node->element, "xml-stylesheet") == 0) {
            report(doc, head, node, TAG_NOT_ALLOWED_IN);
            if (head->parent && head->parent->parent)
                insertBefore(head->parent, node);
            else
                insertAtEnd(head, node);
            continue;
        }
        if (placeMiscNode(b, head, node)) continue;
        if (node->kind == DocTypeNode) {
            placeMisplacedDoctype(b, head, node);
            continue;
        }
        // Unknown elements are dropped without ending the head, so head content after them still
        // ends up here.
        if (!node->tag) {
            discardToken(b, head, node);
            continue;
        }
        if (!hasModel(node, ModelHead)) {
            if (b.lexer->isXhtml) report(doc, head, node, TAG_NOT_ALLOWED_IN);
            unget(b);
            return;
        }
        if (isElement(node)) {
            // Titles and bases are counted separately; other elements yield 0. A second title
            // gives 2 and is reported, yet it stays in the tree.
            int count = tagIs(node, TagTitle) ? ++titles : tagIs(node, TagBase) ? ++bases : 0;
            if (count > 1) report(doc, head, node, TOO_MANY_ELEMENTS_IN);
            insertAtEnd(head, node);
            parseElementContent(b, node, LexSkipWhitespace);
            continue;
        }
        discardToken(b, head, node);
    }
}

// Collects text up to the end tag. A title cannot contain elements, so the first known tag is
// taken as a sign that the end tag is missing; it is pushed back for the head to read.
void parseTitle(TreeBuilder& b, Node* title, LexMode) {
    Document* doc = b.doc;
    for (Node* node; (node = nextToken(b, LexMixed));) {
        if (tagIs(node, TagTitle)) {
            // A second title start tag is taken for a mistyped end tag: it is changed, pushed
            // back, and closes the title on the next read. Without that option it ends the title
            // like any other tag.
            if (isStartTag(node) && b.coerceEndtags) {
                report(doc, title, node, COERCE_TO_ENDTAG);
                node->kind = EndTagNode;
                unget(b);
                continue;
            }
            if (isEndTag(node)) {
                freeNode(doc, node);
                title->closed = true;
                trimElementSpaces(b, title);
                return;
            }
        }
        if (node->kind == TextNode) {
            // Only the first text gets this treatment. If the space was all it held, the range is
            // now empty and the node is freed below.
            if (!title->firstChild) moveLeadingSpaceOut(b, title, node);
            if (node->start < node->end)
                insertAtEnd(title, node);
            else
                freeNode(doc, node);
            continue;
        }
        if (placeMiscNode(b, title, node)) continue;
        if (node->tag) {
            report(doc, title, node, MISSING_ENDTAG_BEFORE);
            unget(b);
            trimElementSpaces(b, title);
            return;
        }
        discardToken(b, title, node);
    }
    report(doc, title, nullptr, MISSING_ENDTAG_FOR);
}

// Expects exactly two tokens: the whole raw content as one node, then the matching end tag.
// Anything else in second place is reported and pushed back for the enclosing parser.
void parseScript(TreeBuilder& b, Node* element, LexMode) {
    Document* doc = b.doc;
    b.lexer->rawTextParent = element;
    Node* text = nextToken(b, LexCData);
    b.lexer->rawTextParent = nullptr;
    if (!text) {
        report(doc, element, nullptr, MISSING_ENDTAG_FOR);
        return;
    }
    insertAtEnd(element, text);
    Node* node = nextToken(b, LexSkipWhitespace);
    if (isEndTag(node) && sameTag(node->tag, element->tag)) {
        freeNode(doc, node);
        return;
    }
    report(doc, element, node, MISSING_ENDTAG_FOR);
    if (node) unget(b);
}

// ---- body, frameset, noframes ----

void parseBody(TreeBuilder& b, Node* body, LexMode) {
    Document* doc = b.doc;
    Lexer* lexer = b.lexer;

    // Objects that hold more than parameters were put in the head only because head
    // content may contain an object; they belong at the start of the body.
    if (Node* parent = body->parent) {
        Node* lastHead = nullptr;
        Node* lastBody = nullptr;
        for (Node* child = parent->firstChild; child; child = child->next) {
            if (tagIs(child, TagHead)) lastHead = child;
            if (tagIs(child, TagBody)) lastBody = child;
        }
        if (lastHead && lastBody) {
            Node* placedAfter = nullptr;  // keeps the moved objects in their order
            for (Node* child = lastHead->firstChild; child;) {
                Node* next = child->next;
                bool movable = false;
                if (tagIs(child, TagObject)) {
                    // White space alone is no content (the line end indentation puts in it).
                    for (Node* inner = child->firstChild; inner && !movable; inner = inner->next)
                        movable = !(isElement(inner) && tagIs(inner, TagParam)) && !isBlankText(lexer, inner);
                }
                if (movable) {
                    removeNode(child);
                    if (placedAfter)
                        insertAfter(placedAfter, child);
                    else
                        insertAtStart(lastBody, child);
                    placedAfter = child;
                }
                child = next;
            }
        }
    }

    bool reopen = true;
    LexMode textMode = LexSkipWhitespace;
    for (Node* node; (node = nextToken(b, textMode));) {
        if (tagIs(node, TagBody) && isStartTag(node)) {
            discardToken(b, body, node);
            continue;
        }
        if (tagIs(node, TagHtml)) {
            if (isElement(node) || lexer->htmlEnded) {
                discardToken(b, body, node);
            } else {
                lexer->htmlEnded = true;
                freeNode(doc, node);
            }
            continue;
        }
        if (lexer->bodyEnded && (isElement(node) || isEndTag(node))) report(doc, body, node, CONTENT_AFTER_BODY);
        if (tagIs(node, TagBody) && isEndTag(node)) {
            body->closed = true;
            trimElementSpaces(b, body);
            freeNode(doc, node);
            textMode = LexSkipWhitespace;
            lexer->bodyEnded = true;
            if (parentIs(body, TagNoframes)) return;
            continue;
        }
        if (tagIs(node, TagNoframes)) {
            if (isStartTag(node)) {
                insertAtEnd(body, node);
                if (!readAsText(b, node)) runParser(b, ParseBlock, node, textMode);
                continue;
            }
            if (isEndTag(node) && parentIs(body, TagNoframes)) {
                trimElementSpaces(b, body);
                unget(b);
                return;
            }
        }
        if ((tagIs(node, TagFrame) || tagIs(node, TagFrameset)) && parentIs(body, TagNoframes)) {
            trimElementSpaces(b, body);
            unget(b);
            return;
        }
        if (placeMiscNode(b, body, node)) continue;
        if (node->kind == TextNode) {
            uint32_t length = node->end - node->start;
            if (length == 0 ||
                (length == 1 && textMode == LexSkipWhitespace && lexer->textBuffer[node->start] == ' ')) {
                freeNode(doc, node);
                continue;
            }
            removeVersionsAsRead(b, Html20 | StrictVersions);
            if (reopen) {
                reopen = false;
                if (reopenInlines(doc, node) > 0) continue;
            }
            insertAtEnd(body, node);
            textMode = LexMixed;
            continue;
        }
        if (node->kind == DocTypeNode) {
            // The content before it was read under no doctype, which its version would
            // change: a browser ignores it, and so does the tree.
            discardToken(b, body, node);
            continue;
        }
        if (!node->tag || tagIs(node, TagParam)) {
            discardToken(b, body, node);
            continue;
        }
        lexer->barBlocks = false;

        // Under the HTML4 reading, elements that are neither blocks nor inline have no
        // place directly in the body. Under either reading, neither has a document-level
        // element (head, frameset, an empty-element body tag): placed in the body, a head
        // would be a second head inside it, and a frameset would take in and discard
        // everything that follows. Nor has a table part: it gets a table, as in a block.
        bool documentLevel = isElement(node) && hasModel(node, ModelHtml);
        bool tablePart = isElement(node) && hasModel(node, ModelTable | ModelRowGroup | ModelRow);
        if (documentLevel || tablePart ||
            (!doc->html5Mode && (tagIs(node, TagInput) || !hasModel(node, ModelBlock | ModelInline)))) {
            if (!hasModel(node, ModelHead)) report(doc, body, node, TAG_NOT_ALLOWED_IN);
            if (hasModel(node, ModelHtml)) {
                mergeRepeatedStartTag(b, node);
                freeNode(doc, node);
                continue;
            }
            if (hasModel(node, ModelHead)) {
                moveElementToHead(b, body, node);
                continue;
            }
            TagId wrapper = TagUnknown;
            if (hasModel(node, ModelList))
                wrapper = TagUl;
            else if (hasModel(node, ModelDefList))
                wrapper = TagDl;
            else if (hasModel(node, ModelTable | ModelRowGroup | ModelRow))
                wrapper = isEndTag(node) ? TagUnknown : TagTable;
            else if (tagIs(node, TagInput))
                wrapper = TagForm;
            if (wrapper != TagUnknown) {
                unget(b);
                node = inferElement(doc, wrapper);
                if (wrapper == TagUl) decorateInferredList(b, node);
                lexer->barBlocks = true;
            } else if (isEndTag(node) && hasModel(node, ModelTable | ModelRowGroup | ModelRow)) {
                lexer->barBlocks = true;
            } else if (hasModel(node, ModelRow | ModelField)) {
                freeNode(doc, node);
                continue;
            } else if (parentIs(body, TagNoframes)) {
                unget(b);  // the frameset parser above takes it
                return;
            } else {
                // Nothing above the document's body would take it: returning here would
                // leave the rest of the input unread.
                freeNode(doc, node);
                continue;
            }
        }

        if (isEndTag(node)) {
            if (tagIs(node, TagBr)) {
                node->kind = StartTagNode;
            } else if (tagIs(node, TagP)) {
                node->kind = StartEndTagNode;
                node->implicit = true;
            } else if (hasModel(node, ModelInline)) {
                popOpenInline(doc, node);
            }
        }
        if (!isElement(node)) {
            discardToken(b, body, node);
            continue;
        }
        if (tagIs(node, TagMain) && b.mainSeen) {
            doc->advice.formAdvice |= 0x2;
            discardToken(b, body, node);
            continue;
        }
        if (hasModel(node, ModelInline)) {
            removeVersionsAsRead(b, StrictVersions | (tagIs(node, TagImg) ? VersionSet(0) : VersionSet(Html20)));
            if (reopen && !node->implicit) {
                reopen = false;
                if (reopenInlines(doc, node) > 0) continue;
            }
            textMode = LexMixed;
        } else {
            reopen = true;
            textMode = LexSkipWhitespace;
        }
        if (node->implicit) report(doc, body, node, INSERTING_TAG);
        appendAndParse(b, body, node, textMode);
    }
}

// Accepts frames, nested framesets and noframes, sends head content to the head and discards the
// rest, text included, since text has no tag.
void parseFrameSet(TreeBuilder& b, Node* frameset, LexMode) {
    Document* doc = b.doc;
    if (b.accessLevel == 0) doc->advice.accessAdvice |= 0x10;
    for (Node* node; (node = nextToken(b, LexSkipWhitespace));) {
        if (tagIs(node, TagFrameset) && isEndTag(node)) {
            freeNode(doc, node);
            frameset->closed = true;
            trimElementSpaces(b, frameset);
            return;
        }
        if (placeMiscNode(b, frameset, node)) continue;
        if (!node->tag) {
            discardToken(b, frameset, node);
            continue;
        }
        if (isElement(node) && hasModel(node, ModelHead)) {
            moveElementToHead(b, frameset, node);
            continue;
        }
        // A body cannot stand directly in a frameset, so a noframes is inferred, and its parser
        // reads the body tag again. The inferred element goes on to the branch for frame content
        // below.
        if (tagIs(node, TagBody)) {
            if (!canNestChild(b)) {  // too deep for a noframes to take the body
                node->kind = StartTagNode;
                insertAtEnd(frameset, node);
                continue;
            }
            unget(b);
            node = inferElement(doc, TagNoframes);
            report(doc, frameset, node, INSERTING_TAG);
        }
        if (hasModel(node, ModelFrames) && isStartTag(node)) {
            insertAtEnd(frameset, node);
            b.lexer->barBlocks = false;
            parseElementContent(b, node, LexMixed);
            continue;
        }
        // An empty-element tag is placed without running a parser, as nothing can be inside it.
        if (hasModel(node, ModelFrames) && node->kind == StartEndTagNode) {
            insertAtEnd(frameset, node);
            continue;
        }
        if (tagIs(node, TagA)) doc->advice.accessAdvice |= 0x40;
        discardToken(b, frameset, node);
    }
    report(doc, frameset, nullptr, MISSING_ENDTAG_FOR);
}

void parseNoFrames(TreeBuilder& b, Node* noframes, LexMode) {
    Document* doc = b.doc;
    Lexer* lexer = b.lexer;
    if (b.accessLevel == 0) doc->advice.accessAdvice |= 0x20;
    for (Node* node; (node = nextToken(b, LexSkipWhitespace));) {
        if (tagIs(node, TagNoframes) && isEndTag(node)) {
            freeNode(doc, node);
            noframes->closed = true;
            trimElementSpaces(b, noframes);
            return;
        }
        if (tagIs(node, TagFrame) || tagIs(node, TagFrameset)) {
            trimElementSpaces(b, noframes);
            if (isEndTag(node)) {
                discardToken(b, noframes, node);
            } else {
                report(doc, noframes, node, MISSING_ENDTAG_BEFORE);
                unget(b);
            }
            return;
        }
        if (tagIs(node, TagHtml)) {
            if (isElement(node)) report(doc, noframes, node, DISCARDING_UNEXPECTED);
            mergeRepeatedStartTag(b, node);
            freeNode(doc, node);
            continue;
        }
        // The head is parsed: a second one is nothing here either (put into the body, it
        // was printed there).
        if (tagIs(node, TagHead)) {
            discardToken(b, noframes, node);
            continue;
        }
        if (placeMiscNode(b, noframes, node)) continue;
        if (tagIs(node, TagBody) && isStartTag(node)) {
            // A body after the document's own (ended, or in an earlier noframes) is content
            // for that one: a second body would be read into the first on the next run.
            bool seen = lexer->bodyEnded || documentBody(b);
            // It becomes a div in that body, and holds what a div holds, as it does when
            // read again (parsed as a body it kept what a div does not: an option).
            if (Node* docBody = seen ? documentBody(b) : nullptr) {
                bool around = false;  // the noframes in that body: the div goes at its place
                for (Node* n = noframes; n && !around; n = n->parent) around = n == docBody;
                if (!around) {
                    coerceNode(doc, node, TagDiv, false, false);
                    insertAtEnd(docBody, node);
                    parseElementContent(b, node, LexSkipWhitespace);
                    continue;
                }
            }
            appendAndParse(b, noframes, node, LexSkipWhitespace);
            Node* docBody = documentBody(b);
            if (seen && docBody && docBody != node) {
                bool inside = false;  // never move a body into its own subtree
                for (Node* n = docBody; n && !inside; n = n->parent) inside = n == node;
                if (!inside) {
                    coerceNode(doc, node, TagDiv, false, false);
                    removeNode(node);
                    insertAtEnd(docBody, node);
                }
            }
            continue;
        }
        if ((!node->tag && node->kind != TextNode) || isEndTag(node)) {
            discardToken(b, noframes, node);
            continue;
        }
        if (Node* docBody = documentBody(b)) {
            if (node->kind == TextNode) {
                unget(b);
                node = inferElement(doc, TagP);
                report(doc, noframes, node, CONTENT_AFTER_BODY);
            } else if (TagId wrapper = hasModel(node, ModelList)                 ? TagUl
                                       : hasModel(node, ModelDefList)            ? TagDl
                                       : hasModel(node, ModelTable | ModelRow)   ? TagTable
                                                                                 : TagUnknown;
                       wrapper != TagUnknown && !tagIs(node, TagTable) && canNestChild(b)) {
                // An item, a table part or a cell gets the wrapper that the body gives it
                // when the output is read again.
                unget(b);
                node = inferElement(doc, wrapper);
                report(doc, noframes, node, INSERTING_TAG);
            }
            insertAtEnd(docBody, node);
        } else {
            if (lexer->bodyEnded) {
                discardToken(b, noframes, node);
                continue;
            }
            if (!canNestChild(b)) {  // too deep for a body to take it
                insertAtEnd(noframes, node);
                continue;
            }
            unget(b);
            node = inferElement(doc, TagBody);
            if (cfgBool(doc, OptOutputXml)) report(doc, noframes, node, INSERTING_TAG);
            insertAtEnd(noframes, node);
        }
        parseElementContent(b, node, LexSkipWhitespace);
    }
    report(doc, noframes, nullptr, MISSING_ENDTAG_FOR);
}

}  // namespace vesk
