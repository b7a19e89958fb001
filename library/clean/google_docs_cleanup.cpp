// The cleanup of documents exported as HTML by Google Docs (gdoc): the generated style
// element, the span around every run of text, the generated classes, the empty anchors
// and the empty paragraphs go, and the document is declared as UTF-8.
#include <cstring>

#include "clean/presentation.h"
#include "clean/transforms.h"
#include "clean/tree_edits.h"
#include "dictionaries/node_building.h"
#include "parser/parser.h"
#include "parser/tree_builder.h"
#include "tree/anchors.h"
#include "tree/attr_ids.h"
#include "tree/document_record.h"

namespace vesk {

namespace {

// An empty anchor marks a place: its name (else its id) becomes the id of the element that
// holds it, replacing the id that element had.
void moveAnchorToParent(Document* doc, Node* anchor) {
    Node* parent = anchor->parent;
    if (!isElement(parent)) return;
    Attribute* mark = getAttrById(anchor, AttrName);
    if (!mark) mark = getAttrById(anchor, AttrIdAttr);
    if (!mark) return;
    if (Attribute* id = getAttrById(parent, AttrIdAttr)) {
        // The table's entry is for the value being replaced.
        if (id->value) removeAnchor(doc, id->value, parent);
    }
    setAttribute(doc, parent, "id", mark->value);
}

Attribute* firstClass(const Node* element) {
    for (Attribute* attr = element->attributes; attr; attr = attr->next)
        if (attr->name && strcmp(attr->name, "class") == 0) return attr;
    return nullptr;
}

// An empty anchor goes as an element in running text does: the white space it leaves at
// the edge of an inline element goes out of it, as a second run's parse would move it.
void discardEmptyAnchor(Document* doc, Node* anchor) {
    moveAnchorToParent(doc, anchor);
    dissolveInText(doc, anchor);
}

// A paragraph or an anchor left without children by the removal of its empty spans,
// anchors and paragraphs goes as an empty one does, with those that this leaves empty in
// turn: a second run would remove it. Where the pruning of empty elements will remove it,
// it is left to that, which reports it. The walk has gone past it, so nothing of it is
// still to be visited.
void discardEmptiedParagraphs(Document* doc, Node* parent, const Node* top) {
    while (parent != top && (isTag(parent, TagP) || isTag(parent, TagA)) && !parent->firstChild &&
           !isPrunable(doc, parent)) {
        Node* up = parent->parent;
        if (isTag(parent, TagA))
            discardEmptyAnchor(doc, parent);
        else
            discardElement(doc, parent);
        parent = up;
    }
}

// A meta in a span stays in it when read (a paragraph around it would end before it):
// such a span is kept, or a second run would read the meta out of the paragraph.
bool holdsMeta(const Node* span) {
    for (const Node* child = span->firstChild; child; child = child->next)
        if (isTag(child, TagMeta)) return true;
    return false;
}

void cleanGoogleDocsNodes(Document* doc, Node* top) {
    for (Node* node = top->firstChild; node;) {
        if (!isElement(node)) {
            node = nextInDocument(node, top);
            continue;
        }
        bool empty = !node->firstChild;
        if (isTag(node, TagStyle) || (isTag(node, TagP) && empty)) {
            Node* next = nextSkippingChildren(node, top);
            Node* parent = node->parent;
            discardElement(doc, node);
            discardEmptiedParagraphs(doc, parent, top);
            node = next;
        } else if (isTag(node, TagSpan) && !holdsMeta(node)) {
            // Its children take its place and are walked in it.
            Node* next = empty ? nextSkippingChildren(node, top) : node->firstChild;
            Node* parent = node->parent;
            dissolveInText(doc, node);
            if (empty) discardEmptiedParagraphs(doc, parent, top);
            node = next;
        } else if (isTag(node, TagA) && empty) {
            Node* next = nextSkippingChildren(node, top);
            Node* parent = node->parent;
            discardEmptyAnchor(doc, node);
            discardEmptiedParagraphs(doc, parent, top);
            node = next;
        } else {
            dropAttribute(doc, node, firstClass(node));
            node = nextInDocument(node, top);
        }
    }
}

// The declaration goes first in the head, after the generator meta of an earlier run: the
// generator meta goes first when it is added, and a second run keeps the same order. The
// charset handling that runs next keeps it and discards the head's later declarations;
// where that handling does not run, a head that declares a character set already keeps
// its declaration alone, or each run would add one more.
void addUtf8Meta(Document* doc) {
    Node* head = findHead(doc);
    if (!head) return;
    if (!charsetMetaReconciled(doc))
        for (Node* node = head->firstChild; node; node = node->next)
            if (isCharsetDeclaration(node)) return;
    Node* meta = inferElement(doc, TagMeta);
    addAttribute(doc, meta, "http-equiv", "Content-Type");
    addAttribute(doc, meta, "content", "text/html; charset=UTF-8");
    if (isGeneratorMeta(head->firstChild))
        insertAfter(head->firstChild, meta);
    else
        insertAtStart(head, meta);
}

}  // namespace

void cleanGoogleDocsMarkup(Document* doc) {
    Node* root = asNode(doc);
    cleanGoogleDocsNodes(doc, root);
    // Under clean, what the spans leave gets the clean step's merges (a div whose other
    // child was such a span now holds only a div), as the clean step of a second run,
    // which comes before this cleanup, would give it.
    if (cfgBool(doc, OptClean)) cleanTree(doc, root);
    // A span gone from between a text and an element of its parent's kind leaves them side
    // by side, where a second run would read that element's start tag as the parent's end.
    mergeInlinesReadAsParentsEnd(doc, root->firstChild);
    // The spans' white space left at the edges of blocks is trimmed as after parsing, so
    // that the output reads back as the same tree.
    if (doc->lexer) cleanWhiteSpace(doc, root->firstChild);
}

void cleanGoogleDocs(Document* doc) {
    cleanGoogleDocsMarkup(doc);
    addUtf8Meta(doc);
}

}  // namespace vesk
