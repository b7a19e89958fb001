// The passes that finish the tree after parsing: obsolete elements replaced, empty
// elements dropped, white space cleaned at block edges, loose text wrapped in paragraphs.
//
// Every walk here is a loop over the parent and sibling links, never a recursion, so the
// depth of the tree does not matter.
#include <initializer_list>

#include "core/strings.h"
#include "dictionaries/attr_defs.h"
#include "dictionaries/node_building.h"
#include "parser/container_parsers.h"
#include "parser/parser.h"
#include "tree/attr_ids.h"
#include "tree/document_record.h"
#include "tree/tree_walks.h"

namespace vesk {

namespace {

bool isInlineNode(const Node* node) { return hasModel(node, ModelInline); }

// Inline and not block: what enclose-text and enclose-block-text gather into a paragraph.
bool isInlineOnly(const Node* node) { return hasModel(node, ModelInline) && !hasModel(node, ModelBlock); }

// Moves the run of nodes that starts at `from` into a new inferred p inserted before it,
// for as long as they are not elements or are inline-only elements.
Node* encloseRun(TreeBuilder& b, Node* from) {
    Node* p = inferElement(b.doc, TagP);
    insertBefore(from, p);
    Node* node = from;
    while (node && (!isElement(node) || isInlineOnly(node))) {
        Node* next = node->next;
        removeNode(node);
        insertAtEnd(p, node);
        node = next;
    }
    trimElementSpaces(b, p);
    return node;
}

bool startsRun(Document* doc, const Node* node) {
    return (isText(node) && !isBlankText(doc->lexer, node)) || (isElement(node) && isInlineOnly(node));
}

// A builder over the finished document, for the operations the passes share with parsing.
TreeBuilder passBuilder(Document* doc) {
    TreeBuilder b{};
    b.doc = doc;
    b.lexer = doc->lexer;
    b.root = asNode(doc);
    return b;
}

}  // namespace

void replaceObsoleteElements(Document* doc, Node* node) {
    const Node* stopParent = node ? node->parent.get() : nullptr;
    while (node) {
        // In svg or MathML they are foreign elements of those names; ul or pre there would
        // end the foreign content when the output is read again.
        if (tagIs(node, TagDir)) {
            if (!inForeignContent(node)) coerceNode(doc, node, TagUl, true, true);
        } else if (tagIs(node, TagXmp) || tagIs(node, TagListing) || tagIs(node, TagPlaintext)) {
            if (!inForeignContent(node)) coerceNode(doc, node, TagPre, true, true);
        }
        node = nextInDocument(node, stopParent);
    }
}

bool isPrunable(Document* doc, const Node* node) {
    if (!cfgBool(doc, OptDropEmptyElements)) return false;
    if (isText(node)) return true;
    if (const Node* child = node->firstChild) {
        // A script or style holding white space alone holds nothing: whether the reader
        // keeps its first line end depends on what stands before it, which the repairs
        // may change (enclose-text puts text before it in a paragraph). Its text is one
        // node. So does a noframes read as text: read as markup (XHTML output) it would
        // hold no text at all.
        if (!isText(child) || child->next || !node->tag ||
            (node->tag->parser != ParseScript && node->tag->id != TagNoframes) || !isWhiteText(doc->lexer, child))
            return false;
    } else if (!node->tag) {
        return false;
    }
    // An empty element with an attribute is there for what the attribute does: an icon
    // font's <i class>, a close button, a separator, an anchor, a script's source.
    if (node->attributes) return false;
    const TagDef* tag = node->tag;
    if (tag->id == TagP && !cfgBool(doc, OptDropEmptyParas)) return false;
    if (tag->model & (ModelRow | ModelEmpty)) return false;
    switch (tag->id) {
        case TagUnknown:
        case TagApplet:
        case TagObject:
        case TagTitle:
        case TagIframe:
        case TagTextarea:
        case TagCanvas:
        case TagProgress:
        case TagBody:
        case TagColgroup:
        case TagDd: return false;
        case TagFrameset: {
            // The document's frameset stands where its body would; later ones may go.
            for (const Node* n = node->prev; n; n = n->prev)
                if (tagIs(n, TagFrameset)) return true;
            return !tagIs(node->parent, TagHtml);
        }
        default: return true;
    }
}

// An element pruned at the edge of an inline element leaves text at that edge: its spaces
// get the treatment the element's edges got when it was parsed, as they would when the
// output is read again. The leading space moves out before the element; the trailing one
// moves out after it.
namespace {

bool isEmptyText(const Node* node) { return isText(node) && node->start == node->end; }

// Whether the node has no sibling before it (or after it), empty text nodes aside.
bool firstOfSiblings(const Node* node) {
    const Node* n = node->prev;
    while (isEmptyText(n)) n = n->prev;
    return !n;
}
bool lastOfSiblings(const Node* node) {
    const Node* n = node->next;
    while (isEmptyText(n)) n = n->next;
    return !n;
}

// Whether white space just before (after) the node would stand at the start (end) of a
// line: first (last) in a block, or beside a line break or a block. The white-space pass
// trims it there; a pass after it must not leave it, since the output, read again, would
// not have it.
bool beginsLine(const Node* node) {
    const Node* prev = node->prev;
    while (isEmptyText(prev)) prev = prev->prev;
    if (!prev) return !isInlineNode(node->parent);
    return tagIs(prev, TagBr) || (isElement(prev) && !isInlineNode(prev));
}
bool endsLine(const Node* node) {
    const Node* next = node->next;
    while (isEmptyText(next)) next = next->next;
    if (!next) return !isInlineNode(node->parent);
    return tagIs(next, TagBr) || (isElement(next) && !isInlineNode(next));
}

}  // namespace

void retrimEdges(TreeBuilder& b, Node* parent, bool wasFirst, bool wasLast) {
    if (b.preElements > 0) return;
    for (const Node* n = parent; n; n = n->parent)
        if (parserOf(n) == ParsePre) return;
    // A space moved out of an inline element that is itself at an edge of an inline
    // element goes on out of that one too, as the spaces at the ends of nested inline
    // elements do when they are parsed.
    while ((wasFirst || wasLast) && isPlainInline(parent) && parent->parent) {
        bool parentFirst = firstOfSiblings(parent), parentLast = lastOfSiblings(parent);
        bool movedFirst = false, movedLast = false;
        // Empty text nodes at the edges are pruned later in the walk: look past them.
        Node* head = parent->firstChild;
        while (head && isEmptyText(head) && head->next) head = head->next;
        const uint8_t* bytes = b.lexer->textBuffer;
        if (wasFirst && isText(head) && head->end > head->start && bytes[head->start] == ' ') {
            if (beginsLine(parent)) {
                ++head->start;
            } else {
                moveLeadingSpaceOut(b, parent, head);
                movedFirst = true;
            }
            // Spaces of texts that pruning brought together are one white space.
            for (Node* t = head; isEmptyText(t);) {
                t = t->next;
                while (isEmptyText(t) && t->next) t = t->next;
                if (!isText(t) || t->end == t->start || bytes[t->start] != ' ') break;
                ++t->start;
            }
        }
        Node* text = parent->lastChild;
        while (text && isEmptyText(text) && text->prev) text = text->prev;
        if (wasLast && isText(text) && text->end > text->start && bytes[text->end - 1] == ' ') {
            --text->end;
            for (Node* t = text; isEmptyText(t);) {
                t = t->prev;
                while (isEmptyText(t) && t->prev) t = t->prev;
                if (!isText(t) || t->end == t->start || bytes[t->end - 1] != ' ') break;
                --t->end;
            }
            Node* next = parent->next;
            if (!(isText(next) && next->end > next->start && isWhiteByte(bytes[next->start])) && !endsLine(parent)) {
                Node* space = newTreeNode(b.doc);
                space->start = text->end;
                space->end = text->end + 1;
                insertAfter(parent, space);
                movedLast = true;
            }
        }
        wasFirst = movedFirst && parentFirst;
        wasLast = movedLast && parentLast;
        parent = parent->parent;
    }
}

void retrimInlineEdges(Document* doc, Node* parent, bool wasFirst, bool wasLast) {
    if (!doc->lexer || !parent) return;
    TreeBuilder b = passBuilder(doc);
    retrimEdges(b, parent, wasFirst, wasLast);
}

bool readsAsParentsEnd(Document* doc, const Node* node) {
    if (node->kind != StartTagNode || node->attributes || !node->parent || !sameTag(node->tag, node->parent->tag) ||
        parserOf(node->parent) != ParseInline || !hasModel(node, ModelInline) || nestsFreely(node) ||
        !cfgBool(doc, OptCoerceEndtags))
        return false;
    const Node* before = node->prev;
    while (isEmptyText(before)) before = before->prev;
    if (!isText(before)) return false;
    uint8_t last = doc->lexer->textBuffer[before->end - 1];
    return last != ' ' && last != '\n';
}

namespace {

// The element gives its place to its content, which its parent of the same kind covers too.
void dissolveIntoParent(Document* doc, Node* element) {
    while (Node* child = element->firstChild) {
        removeNode(child);
        insertBefore(element, child);
    }
    removeNode(element);
    freeNode(doc, element);
}

}  // namespace

void mergeInlinesReadAsParentsEnd(Document* doc, Node* node) {
    if (!doc->lexer) return;
    walkChildrenFirst(node, [&](Node* n) {
        if (readsAsParentsEnd(doc, n)) dissolveIntoParent(doc, n);
    });
}

namespace {

constexpr VersionSet StrictVersions = Html40Strict | Html401Strict | Xhtml10Strict;

// Text, and in the body inline elements, directly in a body, map, blockquote, form or
// noscript: that is no Strict document (nor HTML 2.0 in the body, but for images).
VersionSet versionsOfContainer(const Lexer* lexer, const Node* element) {
    const bool body = tagIs(element, TagBody);
    VersionSet removed = 0;
    for (const Node* child = element->firstChild; child; child = child->next) {
        if (isText(child) && !isBlankText(lexer, child))
            removed |= StrictVersions | (body ? VersionSet(Html20) : VersionSet(0));
        else if (body && isElement(child) && hasModel(child, ModelInline))
            removed |= StrictVersions | (tagIs(child, TagImg) ? VersionSet(0) : VersionSet(Html20));
    }
    return ~(removed & ~VersionsVendor);
}

// The tags of the containers versionsOfContainer looks into, as bits by id.
struct StrictOnlyTags {
    uint64_t bits[4] = {};
    constexpr StrictOnlyTags() {
        for (unsigned id : {unsigned(TagBody), unsigned(TagMap), unsigned(TagBlockquote), unsigned(TagForm),
                            unsigned(TagNoscript)})
            bits[id >> 6] |= uint64_t(1) << (id & 63);
    }
    constexpr bool has(unsigned id) const { return id < 256 && ((bits[id >> 6] >> (id & 63)) & 1); }
};
constexpr StrictOnlyTags strictOnlyTags;

// Narrows `versions` by an element of the repaired tree (its tag given) and its attributes.
inline void narrowByElement(const Lexer* lexer, const Node* n, const TagDef* tag, VersionSet& versions) {
    versions &= tag->versions | VersionsVendor;
    for (const Attribute* attr = n->attributes; attr; attr = attr->next)
        if (attr->dict) versions &= attrVersionsOn(n, attr) | VersionsVendor;
    if (strictOnlyTags.has(tag->id)) versions &= versionsOfContainer(lexer, n);
}

}  // namespace

bool holdsMarkupReadAsText(const Document* doc, const Node* n, unsigned id) {
    if (!(id == TagIframe || id == TagNoembed || id == TagNoframes) || holdsRawText(n)) return false;
    if (id == TagNoframes && tagIs(n->parent, TagFrameset)) return false;
    return !(doc->lexer->isXhtml || cfgBool(doc, OptOutputXhtml) || cfgBool(doc, OptOutputXml));
}

namespace {

// The byte at the start (or end) of the text that begins (ends) the node, through the inline
// elements at that edge; 0 where there is none.
uint8_t edgeByte(const Lexer* lexer, const Node* node, bool atEnd) {
    while (node && isElement(node) && isInlineNode(node)) node = atEnd ? node->lastChild.get() : node->firstChild.get();
    if (!isText(node) || node->end <= node->start) return 0;
    return lexer->textBuffer[atEnd ? node->end - 1 : node->start];
}

// A block pruned from between two runs of text kept them on lines of their own: they keep
// a word boundary once side by side (a<p></p>b is not ab).
void keepBoundaryOfPrunedBlock(Document* doc, Node* before, Node* after) {
    const Lexer* lexer = doc->lexer;
    uint8_t last = edgeByte(lexer, before, true), first = edgeByte(lexer, after, false);
    if (!last || !first || isWhiteByte(last) || isWhiteByte(first)) return;
    for (const Node* n = before->parent; n; n = n->parent)
        if (parserOf(n) == ParsePre) return;
    insertAfter(before, newLiteralTextNode(doc, " "));
}

// The texts on either side of a pruned element meet: where white space is read as one
// space (all of svg and math, and running text outside pre), a space at the end of the
// first and one at the start of the second are one space, as they are when read again.
void joinSpacesOfPrunedElement(Document* doc, const Node* before, Node* after) {
    if (!isText(before) || !isText(after) || before->end == before->start || after->end == after->start) return;
    const uint8_t* bytes = doc->lexer->textBuffer;
    if (bytes[before->end - 1] != ' ' || bytes[after->start] != ' ') return;
    bool foreign = false, pre = false;
    for (const Node* n = after->parent; n && !foreign; n = n->parent) {
        foreign = tagIs(n, TagSvg) || tagIs(n, TagMath);
        pre = pre || parserOf(n) == ParsePre || parserOf(n) == ParseScript || holdsRawText(n);
    }
    if (foreign || !pre) ++after->start;
}

}  // namespace

void trimSpaceStartingLine(Document* doc, Node* text) {
    if (!isText(text) || text->end == text->start || doc->lexer->textBuffer[text->start] != ' ') return;
    const Node* prev = text->prev;
    while (prev && (isEmptyText(prev) || prev->kind == CommentNode || prev->kind == ProcInstrNode)) prev = prev->prev;
    bool startsLine = prev ? tagIs(prev, TagBr) || (isElement(prev) && !isInlineNode(prev)) : !isInlineNode(text->parent);
    if (!startsLine) return;
    for (const Node* n = text->parent; n; n = n->parent)
        if (parserOf(n) == ParsePre || parserOf(n) == ParseScript || holdsRawText(n)) return;
    ++text->start;
}

void trimSpaceEndingLine(Document* doc, Node* text, const Node* after) {
    if (!isText(text) || text->end == text->start || doc->lexer->textBuffer[text->end - 1] != ' ') return;
    while (isEmptyText(after)) after = after->next;
    bool endsLine = after ? tagIs(after, TagBr) || (isElement(after) && !isInlineNode(after)) : !isInlineNode(text->parent);
    if (!endsLine) return;
    for (const Node* n = text->parent; n; n = n->parent)
        if (parserOf(n) == ParsePre || parserOf(n) == ParseScript || holdsRawText(n)) return;
    --text->end;
}

namespace {

void pruneWalk(Document* doc, Node* node) {
    if (!cfgBool(doc, OptDropEmptyElements)) {
        // Nothing goes, but a font left holding only an anchor still goes inside it.
        walkChildrenFirst(node, [](Node* n) {
            if (holdsOnlyAnAnchor(n)) swapFontAndAnchor(n);
        });
        return;
    }
    TreeBuilder b = passBuilder(doc);
    const Node* afterPruned = nullptr;  // the sibling that followed the last node pruned
    walkChildrenFirst(node, [&](Node* n) {
        // Its children done, a font left holding only an anchor goes inside it, as the
        // tree builder puts it: a second run would.
        if (holdsOnlyAnAnchor(n)) swapFontAndAnchor(n);
        // What pruning took from between a text and an element of its parent's own kind
        // leaves them side by side, where that element's start tag would be read as the
        // parent's end tag: it gives its place to its content, which the parent covers too.
        if (n == afterPruned && readsAsParentsEnd(doc, n)) {
            dissolveIntoParent(doc, n);
            return;
        }
        bool emptyText = isText(n) && n->start == n->end;
        if (!isElement(n) && !emptyText) return;
        if (!isPrunable(doc, n)) return;
        if (!emptyText) {
            doc->advice.footnoteAdvice |= 0x1;
            report(doc, n, nullptr, TRIM_EMPTY_ELEMENT);
        }
        Node* parent = n->parent;
        // Empty text nodes beside it are pruned too, later in the walk: they do not count.
        Node* before = n->prev;
        while (before && isText(before) && before->start == before->end) before = before->prev;
        Node* after = n->next;
        while (after && isText(after) && after->start == after->end) after = after->next;
        bool first = !before, last = !after;
        // (One left empty by the nesting limit, its content after it, was not written so.)
        const bool block = !emptyText && !isInlineNode(n) && (n->closed || n->kind == StartEndTagNode);
        removeNode(n);
        freeNode(doc, n);
        if (emptyText || !parent) return;
        if (block && before && after) keepBoundaryOfPrunedBlock(doc, before, after);
        joinSpacesOfPrunedElement(doc, before, after);
        trimSpaceStartingLine(doc, after);
        trimSpaceEndingLine(doc, before, after);
        afterPruned = after;
        retrimEdges(b, parent, first, last);
    });
}

}  // namespace

void pruneEmptyElements(Document* doc, Node* node) { pruneWalk(doc, node); }

void pruneEmptyElementsAndRebaseVersions(Document* doc) {
    Lexer* lexer = doc->lexer;
    Node* root = asNode(doc);
    if (!lexer || !root) return;
    // The rewrites dissolve and rename elements: one may now follow text in a parent of its
    // own kind, where a second run would read its start tag as the parent's end. (The parse
    // alone leaves none: it reads such a start tag as that end itself.)
    if (cfgBool(doc, OptClean) || cfgBool(doc, OptGdoc) || cfgBool(doc, OptLogicalEmphasis) ||
        cfgBool(doc, OptWord2000) || cfgBool(doc, OptHideComments))
        mergeInlinesReadAsParentsEnd(doc, root->firstChild);
    pruneWalk(doc, root->firstChild);
    // Without a doctype, or under HTML5's, the output is HTML5 whatever the elements.
    if (lexer->doctypeVersion == 0 || lexer->doctypeVersion == VersionsHtml5) return;
    VersionSet versions = lexer->versionsBesideTags;
    for (Node* n = root->firstChild; n;) {
        const TagDef* tag = isElement(n) ? n->tag.get() : nullptr;
        if (tag) {
            narrowByElement(lexer, n, tag, versions);
            if (holdsMarkupReadAsText(doc, n, tag->id)) {
                n = nextSkippingChildren(n, root);
                continue;
            }
        }
        n = nextInDocument(n, root);
    }
    lexer->versions = versions;
}

namespace {

// Within a pre, a list or a table (and what they hold) is read with white space as running
// text: their parsers read their content so, whatever mode reaches them.
bool readAsRunningTextInPre(const Node* text) {
    for (const Node* n = text->parent; n; n = n->parent) {
        switch (parserOf(n)) {
            case ParsePre: return false;
            case ParseList:
            case ParseDefList:
            case ParseTable:
            case ParseColGroup:
            case ParseRowGroup:
            case ParseRow: return true;
            default: break;
        }
    }
    return false;
}

}  // namespace

void cleanWhiteSpace(Document* doc, Node* node) {
    const uint8_t* bytes = doc->lexer->textBuffer;
    const Node* stopParent = node ? node->parent.get() : nullptr;
    // Pre-kind elements among the ancestors of `node`: their text keeps its white space.
    // Inside the head (a noscript there) text that is only white space says nothing; the
    // line ends the printer puts around what such a noscript holds must not come back as
    // spaces beside it.
    int preDepth = 0;
    int headDepth = 0;
    for (const Node* n = stopParent; n; n = n->parent) {
        if (parserOf(n) == ParsePre) ++preDepth;
        if (tagIs(n, TagHead)) ++headDepth;
    }

    while (node) {
        Node* parent = node->parent;
        bool emptied = false;
        if (isText(node) && (preDepth == 0 || readAsRunningTextInPre(node)) && parent && parent->kind != DocTypeNode &&
            parserOf(parent) != ParseScript && !tagIs(parent, TagTextarea) && !holdsRawText(parent)) {
            // Empty texts beside it (kept where empty elements are not dropped) stand for
            // nothing.
            Node* prev = node->prev;
            while (isText(prev) && prev->end == prev->start) prev = prev->prev;
            Node* next = node->next;
            while (isText(next) && next->end == next->start) next = next->next;
            // A comment that was followed by a line end keeps it as its own: the printer
            // ends the line after it, and the blanks that follow are that line's indentation.
            // Comments right at a block's edge (its start, or after a block within it) leave
            // the text after them at that edge, as the reader reads it; so do sections like
            // <![if]>, which XHTML output writes as comments.
            bool leading = (!prev && !isInlineNode(parent)) || tagIs(prev, TagBr) ||
                           (isElement(prev) && !isInlineNode(prev)) ||
                           (!prev && !parent->prev && !isInlineNode(parent->parent));
            if (!leading && prev && (prev->kind == CommentNode || prev->kind == SectionNode)) {
                const Node* beforeComments = prev;
                while (beforeComments && (beforeComments->kind == CommentNode || beforeComments->kind == SectionNode))
                    beforeComments = beforeComments->prev;
                leading = prev->lineBreak || (beforeComments ? isElement(beforeComments) && !isInlineNode(beforeComments) &&
                                                                   !tagIs(beforeComments, TagBr)
                                                             : !isInlineNode(parent));
            }
            bool trailing;
            // Last in an inline element: trailing where the element ends a line, or where
            // white space follows it, as for a text beside the node.
            if (!next)
                trailing = !isInlineNode(parent) || endsLine(parent) ||
                           (isText(parent->next) && parent->next->end > parent->next->start &&
                            isWhiteByte(bytes[parent->next->start]));
            else
                trailing = tagIs(next, TagBr) || (!isInlineNode(next) && isElement(next)) ||
                           (!isInlineNode(next) && isText(next) && next->end > next->start &&
                            isWhiteByte(bytes[next->start]));
            if (leading || headDepth > 0)
                while (node->start < node->end && isWhiteByte(bytes[node->start])) ++node->start;
            if (trailing)
                while (node->end > node->start && isWhiteByte(bytes[node->end - 1])) --node->end;
            emptied = node->start == node->end;
        }
        if (!emptied && node->firstChild) {
            if (parserOf(node) == ParsePre) ++preDepth;
            if (tagIs(node, TagHead)) ++headDepth;
            node = node->firstChild;
            continue;
        }
        // Climb out of finished levels, then go on with the next sibling.
        Node* done = node;
        Node* n = node;
        while (n && !n->next) {
            n = n->parent;
            if (n == stopParent || !n) {
                n = nullptr;
                break;
            }
            if (parserOf(n) == ParsePre) --preDepth;
            if (tagIs(n, TagHead)) --headDepth;
        }
        node = n ? n->next.get() : nullptr;
        if (emptied) {
            removeNode(done);
            freeNode(doc, done);
        }
    }
}

void wrapBodyText(Document* doc) {
    Node* body = findBody(doc);
    if (!body) return;
    TreeBuilder b = passBuilder(doc);
    for (Node* node = body->firstChild; node;)
        node = startsRun(doc, node) ? encloseRun(b, node) : node->next;
}

void wrapBlockText(Document* doc, Node* node) {
    TreeBuilder b = passBuilder(doc);
    walkChildrenFirst(node, [&](Node* n) {
        if (!(tagIs(n, TagForm) || tagIs(n, TagNoscript) || tagIs(n, TagBlockquote))) return;
        // One of these names in svg or math is no HTML element: a paragraph there would end
        // the svg or math when read again.
        if (inForeignContent(n)) return;
        if (startsRun(doc, n->firstChild)) encloseRun(b, n->firstChild);
    });
}

}  // namespace vesk
