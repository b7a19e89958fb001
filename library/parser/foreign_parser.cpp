// Foreign content (math, svg): the subtree is built here, as written, without the other
// parsers. Attributes inside are not looked up in the dictionary. An end tag closes the
// nearest open element of its name; one that matches an element outside the foreign
// content closes the foreign element and goes back to the enclosing parsers.
#include <cstring>

#include "core/strings.h"

#include "lexer/inline_stack.h"
#include "parser/container_parsers.h"
#include "parser/parser.h"
#include "tree/document_record.h"

namespace vesk {

namespace {

// The end tag names the element: the same built-in element, or for elements without a
// built-in id the same name, compared exactly.
bool endTagMatches(const Node* element, const Node* endTag) {
    if (element->tag && element->tag->id != 0) return endTag->tag && endTag->tag->id == element->tag->id;
    return element->element && endTag->element && strcmp(element->element, endTag->element) == 0;
}

// The HTML start tags that end foreign content in browsers, which read them as HTML: the
// open foreign elements end before them (font only with color, face or size).
bool breaksOut(const Node* tag) {
    static constexpr TagId ids[] = {
        TagB, TagBig, TagBlockquote, TagBody, TagBr, TagCenter, TagCode, TagDd, TagDiv, TagDl, TagDt,
        TagEm, TagEmbed, TagH1, TagH2, TagH3, TagH4, TagH5, TagH6, TagHead, TagHr, TagI, TagImg, TagLi,
        TagListing, TagMenu, TagMeta, TagNobr, TagOl, TagP, TagPre, TagRuby, TagS, TagSmall, TagSpan,
        TagStrong, TagStrike, TagSub, TagSup, TagTable, TagTt, TagU, TagUl, TagVar};
    if (!tag->tag || tag->kind == EndTagNode) return false;
    if (tagIs(tag, TagFont))
        return getAttrByName(tag, "color") || getAttrByName(tag, "face") || getAttrByName(tag, "size");
    for (TagId id : ids)
        if (tagIs(tag, id)) return true;
    return false;
}

bool isForeignRoot(const Node* node) { return tagIs(node, TagSvg) || tagIs(node, TagMath); }

// The places where browsers read HTML in svg or math: svg's foreignObject, desc and
// title, MathML's text elements, and MathML's annotation-xml (where its encoding says HTML).
enum HtmlPlace { NoHtmlPlace, SvgHtmlPlace, MathHtmlPlace, MathAnnotation };

HtmlPlace htmlPlaceOf(const Node* n) {
    const char* name = n->element;
    if (!name) return NoHtmlPlace;
    if (strcmp(name, "foreignobject") == 0 || strcmp(name, "desc") == 0 || strcmp(name, "title") == 0)
        return SvgHtmlPlace;
    if (strcmp(name, "mi") == 0 || strcmp(name, "mo") == 0 || strcmp(name, "mn") == 0 || strcmp(name, "ms") == 0 ||
        strcmp(name, "mtext") == 0)
        return MathHtmlPlace;
    return strcmp(name, "annotation-xml") == 0 ? MathAnnotation : NoHtmlPlace;
}

// Whether browsers read HTML in the element: it is, or is inside, one of the places for
// HTML of its nearest svg or math, with no other svg or math between.
bool readsHtmlAt(const Node* element) {
    bool inSvgPlace = false, inMathPlace = false;
    for (const Node* n = element; n; n = n->parent) {
        if (tagIs(n, TagSvg)) return inSvgPlace;
        if (tagIs(n, TagMath)) return inMathPlace;
        switch (htmlPlaceOf(n)) {
            case SvgHtmlPlace: inSvgPlace = true; break;
            case MathHtmlPlace: inMathPlace = true; break;
            case MathAnnotation: {
                const Attribute* encoding = getAttrByName(n, "encoding");
                if (encoding && encoding->value &&
                    (compareCaseless(encoding->value, "text/html") == 0 ||
                     compareCaseless(encoding->value, "application/xhtml+xml") == 0))
                    inMathPlace = true;
                break;
            }
            case NoHtmlPlace: break;
        }
    }
    return false;
}

// The element is one of the places where browsers read HTML (not what it holds).
bool isHtmlPlace(const Node* n) { return htmlPlaceOf(n) != NoHtmlPlace; }

}  // namespace

bool inForeignContent(const Node* node) {
    const Node* parent = node ? node->parent.get() : nullptr;
    for (const Node* n = parent; n; n = n->parent)
        if (isForeignRoot(n)) return !readsHtmlAt(parent);
    return false;
}

void parseForeign(TreeBuilder& b, Node* element, LexMode) {
    Document* doc = b.doc;
    cancelReopen(doc);
    InlineStackFrame frame(b.lexer);
    Node* current = element;
    int depth = b.depth;  // of current below the root
    // Link start tags dropped where HTML is read inside a link: their end tags go too.
    int droppedLinks = 0;

    for (Node* node; (node = nextToken(b, LexForeign));) {
        if (breaksOut(node)) {
            // Browsers read the tag as HTML: where the current element is foreign, it ends
            // before the tag, and so do the foreign elements around it up to a place where
            // HTML is read. Past the foreign element itself the tag goes back to the
            // enclosing parsers.
            Node* into = current;
            while (into != element->parent && !readsHtmlAt(into)) {
                // Foreign up to its nearest svg or math, which ends as well.
                while (!isForeignRoot(into)) into = into->parent;
                into = into->parent;
            }
            int climbed = 0;
            for (Node* n = current; n != into; n = n->parent, ++climbed) {
                n->closed = true;
                report(doc, n, node, MISSING_ENDTAG_BEFORE);
            }
            if (into == element->parent) {
                unget(b);
                return;
            }
            current = into;
            depth -= climbed;
        }
        if (!isEndTag(node)) {
            // The tokenizer reads white space in foreign content as one space within a text;
            // a text that follows one ending in a space (a stray end tag went from between
            // them) is read as part of it when the output is read again.
            if (node->kind == TextNode) {
                const Node* last = current->lastChild;
                if (isText(last) && last->end > last->start && b.lexer->textBuffer[last->end - 1] == ' ')
                    skipLeadingSpace(b, node);
            }
            if (node->kind == TextNode && node->start == node->end) {
                freeNode(doc, node);
                continue;
            }
            // A doctype is no content anywhere, in foreign content as little as in HTML;
            // in the body it comes too late to name the version.
            if (node->kind == DocTypeNode) {
                discardToken(b, current, node);
                continue;
            }
            // (Text needs no answer: it holds no attributes, and no tag.)
            const bool html = node->kind != TextNode && readsHtmlAt(current);
            // Where HTML is read, a head or a body start tag stands in the body, where it is
            // discarded (kept, a head there made its script start on a line of its own).
            if (html && isElement(node) && (tagIs(node, TagHead) || tagIs(node, TagBody) || tagIs(node, TagHtml))) {
                discardToken(b, current, node);
                continue;
            }
            if (html && isElement(node) && tagIs(node, TagA)) {
                // A link in the place where HTML is read ends one open in that place, as in
                // HTML. One inside a link outside the svg or math (<a><svg><foreignObject><a>)
                // would nest in it: it goes, as one in a block inside a link does, and what
                // it holds stays where it stands.
                Node* open = nullptr;
                int climbed = 0;
                for (Node* n = current; n != element && !isHtmlPlace(n); n = n->parent, ++climbed) {
                    if (tagIs(n, TagA)) {
                        open = n;
                        break;
                    }
                }
                if (open) {
                    for (Node* n = current; n != open->parent; n = n->parent) {
                        n->closed = true;
                        report(doc, n, node, MISSING_ENDTAG_BEFORE);
                    }
                    current = open->parent;
                    depth -= climbed + 1;
                } else if (hasAncestorId(element, TagA)) {
                    // A self-closed one (XHTML) has no end tag to come.
                    if (node->kind == StartTagNode) ++droppedLinks;
                    discardToken(b, current, node);
                    continue;
                }
            }
            // A foreign element's attributes are not HTML's; an HTML element where HTML is
            // read (an img in a foreignObject) keeps them, as a browser reads them.
            if (!html)
                for (Attribute* attr = node->attributes; attr; attr = attr->next) attr->dict = nullptr;
            insertAtEnd(current, node);
            // Where HTML is read, a script or a style holds its raw text, as in HTML.
            if (html && node->kind == StartTagNode && node->tag && node->tag->parser == ParseScript) {
                parseElementContent(b, node, LexMixed);
                continue;
            }
            // A void element holds nothing; past the nesting limit elements stay empty and
            // what they would hold follows them.
            if (node->kind == StartTagNode && !hasModel(node, ModelEmpty) && depth < MaxNestingDepth) {
                current = node;
                ++depth;
            }
            continue;
        }

        if (droppedLinks > 0 && tagIs(node, TagA) && readsHtmlAt(current)) {
            --droppedLinks;
            discardToken(b, current, node);
            continue;
        }
        Node* match = nullptr;
        bool outside = false;  // the walk passed the foreign element without a match
        int climbed = 0;
        for (Node* n = current; n; n = n->parent, ++climbed) {
            if (endTagMatches(n, node)) {
                match = n;
                break;
            }
            if (n == element) outside = true;
        }
        if (!match) {
            discardStray(b, current, node);
            continue;
        }
        // Every element left open below the match ends here; each message names the
        // element left open and the end tag that closed it.
        Node* stop = outside ? element->parent : match;
        for (Node* n = current; n && n != stop; n = n->parent) {
            n->closed = true;
            report(doc, n, node, MISSING_ENDTAG_BEFORE);
        }
        if (outside) {
            unget(b);
            return;
        }
        match->closed = true;
        freeNode(doc, node);
        if (match == element) return;
        current = match->parent;
        depth -= climbed + 1;
    }
    // The message names the foreign element itself, the one whose end tag is missing.
    report(doc, element, nullptr, MISSING_ENDTAG_FOR);
}

}  // namespace vesk
