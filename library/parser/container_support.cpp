// Operations shared by the container parsers.
#include "dictionaries/node_building.h"
#include "encoding/input_stream.h"
#include "encoding/xml_names.h"
#include "parser/container_parsers.h"
#include "tree/document_record.h"

namespace vesk {

namespace {

// With no input attached both values are 0, so the position test in takeRefused() then passes and
// only its checks on the token decide.
void inputPosition(const Document* doc, int& line, int& column) {
    line = doc->input ? inputLine(doc->input) : 0;
    column = doc->input ? inputColumn(doc->input) : 0;
}

}  // namespace

bool isWhiteText(const Lexer* lexer, const Node* node) {
    const uint8_t* bytes = lexer->textBuffer;
    for (uint32_t i = node->start; i < node->end; ++i) {
        uint8_t c = bytes[i];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    }
    return true;
}

void discardStray(TreeBuilder& b, Node* element, Node* node) {
    // The tag is read before discardToken(), which frees the node.
    if (isEndTag(node) && tagIs(node, TagForm)) b.doc->advice.formAdvice |= 0x1;
    discardToken(b, element, node);
}

PendingToken pushBack(TreeBuilder& b, Node* node) {
    PendingToken pending{node, node->kind, 0, 0};
    inputPosition(b.doc, pending.line, pending.column);
    unget(b);
    return pending;
}

Node* takeRefused(TreeBuilder& b, const PendingToken& pending) {
    const Lexer* lexer = b.lexer;
    // The pointer is compared with the lexer's token before the node is dereferenced, since the
    // wrapper's parser may have freed it. A node with a parent was placed in the tree, hence
    // taken.
    if (!lexer->pushed || lexer->token != pending.node || pending.node->parent) return nullptr;
    if (pending.node->kind != pending.kind) return nullptr;
    int line, column;
    inputPosition(b.doc, line, column);
    // A changed position means that reading went on after pushBack(), so the token now pushed does
    // not count as refused, even with the same address and kind.
    if (line != pending.line || column != pending.column) return nullptr;
    return nextToken(b, LexSkipWhitespace);
}

Node* enclosingTable(Node* element) {
    for (Node* n = element->parent; n; n = n->parent)
        if (tagIs(n, TagTable)) return n;
    return nullptr;
}

Node* tableAnchor(Node* element) {
    if (Node* table = enclosingTable(element)) return table;
    Node* outer = element;
    while (outer->parent && hasModel(outer->parent, ModelTable | ModelRowGroup)) outer = outer->parent;
    // With no enclosing table, a part whose parent has neither model is its own anchor.
    return outer;
}

// Each node lands directly before the anchor, so successive calls for one element keep the nodes
// in the order they were moved.
void moveBeforeTable(Node* element, Node* node) { insertBefore(tableAnchor(element), node); }

// Whether XML output keeps an instruction of this target as one: a name, not "xml".
static bool instructionTargetHeld(const char* target) {
    if (!target || !*target || !isValidXmlName(target)) return false;
    // Setting bit 32 lowers ASCII letters, and a short target stops the test at its terminator.
    // "XML" is refused, while "xml-stylesheet" passes because its fourth character is not the
    // terminator.
    return !((target[0] | 32) == 'x' && (target[1] | 32) == 'm' && (target[2] | 32) == 'l' && !target[3]);
}

void fillEmptyRow(TreeBuilder& b, Node* row) {
    // Comments that hide-comments removes leave the row empty as it is read again, and so
    // do the server code, the marked sections and the instructions whose target XML does
    // not take, which XML output makes comments of there.
    if (row->firstChild && !cfgBool(b.doc, OptHideComments)) return;
    const bool xml = row->firstChild && (cfgBool(b.doc, OptOutputXml) || cfgBool(b.doc, OptOutputXhtml));
    for (const Node* child = row->firstChild; child; child = child->next) {
        const bool madeComment =
            xml && (child->kind == AspNode || child->kind == JsteNode || child->kind == SectionNode ||
                    (child->kind == ProcInstrNode && !instructionTargetHeld(child->element)));
        // One child that stays is enough to leave the row alone. With hide-comments on, a row
        // holding a comment and an AspNode gets a cell for XML output, but not otherwise.
        if (!(child->kind == CommentNode || madeComment)) return;
    }
    Node* cell = inferElement(b.doc, TagTd);
    insertAtEnd(row, cell);
    report(b.doc, row, cell, MISSING_STARTTAG);
}

Node* findLastListItem(Node* list) {
    // Searching from the end passes over text or comments that follow the last item.
    for (Node* node = list->lastChild; node; node = node->prev)
        if (isStartTag(node) && tagIs(node, TagLi)) return node;
    return nullptr;
}

bool isPreContent(const Node* node) {
    if (!node) return false;
    if (node->kind == TextNode) return true;
    // Nodes without a tag definition, such as comments, stop here, and param is refused before its
    // model could let it in.
    if (!node->tag || tagIs(node, TagParam)) return false;
    return tagIs(node, TagP) || hasModel(node, ModelInline | ModelNew);
}

}  // namespace vesk
