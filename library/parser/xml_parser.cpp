// The tree builder for XML input: no element is inferred, moved or re-typed; the tree
// mirrors the nesting of the tags, and unmatched end tags are dropped.
//
// The walk keeps its open elements on the tree's own parent links instead of recursing,
// and, as the HTML builder does, stops nesting at MaxNestingDepth: an element opened
// deeper is placed and what it would hold follows it, so no content is lost and the
// tree stays shallow enough for the recursive passes after it.
#include <cstring>

#include "core/strings.h"
#include "dictionaries/node_building.h"
#include "dictionaries/tag_defs.h"
#include "encoding/encoding_names.h"
#include "lexer/lexer.h"
#include "lexer/tokenizer.h"
#include "messages/report.h"
#include "parser/tree_builder.h"
#include "tree/document_record.h"
#include "vesk/options.h"

namespace vesk {

namespace {

bool isMiscNode(const Node* node) {
    switch (node->kind) {
        case CommentNode:
        case ProcInstrNode:
        case CDataNode:
        case SectionNode:
        case AspNode:
        case JsteNode:
        case PhpNode:
            return true;
        default:
            return false;
    }
}

// Places comments, processing instructions, sections, server code and the XML declaration;
// false for anything else (and for a second XML declaration).
bool placeMiscNode(Document* doc, Node* element, Node* node) {
    if (isMiscNode(node)) {
        insertAtEnd(element, node);
        return true;
    }
    if (node->kind == XmlDeclNode) {
        Node* root = asNode(doc);
        if (!root->firstChild || root->firstChild->kind != XmlDeclNode) {
            insertAtStart(root, node);
            return true;
        }
    }
    return false;
}

}  // namespace

bool preservesWhiteSpace(const Node* element) {
    for (const Attribute* attr = element->attributes; attr; attr = attr->next)
        if (attr->name && strcmp(attr->name, "xml:space") == 0)
            return attr->value && compareCaseless(attr->value, "preserve") == 0;
    if (!element->element) return false;
    if (const TagDef* tag = element->tag) {
        if (tag->id == TagPre || tag->id == TagScript || tag->id == TagStyle || tag->parser == ParsePre) return true;
    }
    // In XML input every element carries the generic entry; the names decide.
    return strcmp(element->element, "pre") == 0 || strcmp(element->element, "script") == 0 ||
           strcmp(element->element, "style") == 0 || compareCaseless(element->element, "xsl:text") == 0;
}

namespace {

// Drops the single space the tokenizer leaves at each edge of an element's content.
void trimEdgeSpaces(Document* doc, Node* element) {
    const uint8_t* text = doc->lexer->textBuffer;
    Node* first = element->firstChild;
    if (isText(first) && first->end > first->start && text[first->start] == ' ') {
        first->start++;
        if (first->start == first->end) discardElement(doc, first);
    }
    Node* last = element->lastChild;
    if (isText(last) && last->end > last->start && text[last->end - 1] == ' ') {
        last->end--;
        if (last->start == last->end) discardElement(doc, last);
    }
}

// The content of a top-level element and everything below it.
void parseXmlContent(Document* doc, Node* top, LexMode outerMode) {
    // The open elements are the chain of parents from `current` up to `top`. Content is
    // preformatted from the first open element that preserves white space down.
    Node* current = top;
    int depth = 1;
    int preserveFrom = preservesWhiteSpace(top) ? 1 : 0;  // 0: nothing open preserves
    auto modeNow = [&] { return preserveFrom ? LexPreformatted : outerMode; };
    auto close = [&] {
        if (!preserveFrom) trimEdgeSpaces(doc, current);
        if (preserveFrom == depth) preserveFrom = 0;
        if (current == top) return false;
        current = current->parent;
        --depth;
        return true;
    };
    for (Node* node; (node = getToken(doc, modeNow()));) {
        if (node->kind == EndTagNode) {
            if (current->element && node->element && strcmp(node->element, current->element) == 0) {
                freeNode(doc, node);
                current->closed = true;
                if (!close()) return;
                continue;
            }
            report(doc, current, node, UNEXPECTED_ENDTAG_IN);
            freeNode(doc, node);
            continue;
        }
        insertAtEnd(current, node);
        if (node->kind == StartTagNode && depth < MaxNestingDepth) {
            current = node;
            ++depth;
            if (!preserveFrom && preservesWhiteSpace(node)) preserveFrom = depth;
        }
    }
    // End of input: the elements left open simply end.
    while (close()) {
    }
}

}  // namespace

void buildXmlTree(Document* doc) {
    setOptionValue(doc, OptInputXml, 1);
    doc->xmlDeclSeen = true;
    Node* root = asNode(doc);
    bool doctypeSeen = false;
    for (Node* node; (node = getToken(doc, LexSkipWhitespace));) {
        if (node->kind == EndTagNode) {
            report(doc, nullptr, node, UNEXPECTED_ENDTAG);
            freeNode(doc, node);
        } else if (placeMiscNode(doc, root, node)) {
        } else if (node->kind == DocTypeNode) {
            if (doctypeSeen) {
                report(doc, root, node, DISCARDING_UNEXPECTED);
                freeNode(doc, node);
            } else {
                doctypeSeen = true;
                insertAtEnd(root, node);
            }
        } else if (node->kind == StartEndTagNode) {
            insertAtEnd(root, node);
        } else if (node->kind == StartTagNode) {
            insertAtEnd(root, node);
            parseXmlContent(doc, node, LexSkipWhitespace);
        } else {
            report(doc, root, node, DISCARDING_UNEXPECTED);
            freeNode(doc, node);
        }
    }
    if (cfgBool(doc, OptAddXmlDecl)) fixXmlDecl(doc);
    matchXmlDeclEncoding(doc);
}

void matchXmlDeclEncoding(Document* doc) {
    Node* decl = nullptr;
    for (Node* node = asNode(doc)->firstChild; node && !decl; node = node->next)
        if (node->kind == XmlDeclNode) decl = node;
    Attribute* encoding = decl ? getAttrByName(decl, "encoding") : nullptr;
    const char* name = encodingCharsetName(int(cfg(doc, OptOutputEncoding)));
    if (!encoding || !name || (encoding->value && compareCaseless(encoding->value, name) == 0)) return;
    report(doc, nullptr, decl, ATTRIBUTE_VALUE_REPLACED, encoding);
    release(doc->allocator, encoding->value);
    encoding->value = duplicateString(doc->treeAllocator, name);
}

void fixXmlDecl(Document* doc) {
    Node* root = asNode(doc);
    Node* decl = root->firstChild;
    if (!decl || decl->kind != XmlDeclNode) {
        decl = newTreeNode(doc);
        decl->kind = XmlDeclNode;
        if (doc->lexer) decl->start = decl->end = doc->lexer->size;
        insertAtStart(root, decl);
    }
    CharEncoding out = CharEncoding(cfg(doc, OptOutputEncoding));
    if (!getAttrByName(decl, "encoding") && out != EncUtf8) {
        if (const char* name = encodingCharsetName(out)) addAttribute(doc, decl, "encoding", name);
    }
    if (!getAttrByName(decl, "version")) {
        // version comes first in a declaration
        Attribute* version = newAttribute(doc, "version", "1.0", '"');
        prependAttribute(decl, version);
    }
}

}  // namespace vesk
