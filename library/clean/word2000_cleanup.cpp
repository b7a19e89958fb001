// The cleanup of documents saved as web pages by Word 2000 (word-2000): the conditional
// sections written for other programs are resolved, the vendor namespaces, classes, styles
// and spacer markup go, and runs of paragraphs styled as list items or code become real
// lists and pre elements. The empty elements this leaves are pruned by the caller.
//
// Both passes are loops over the tree's links. cleanWord2000 keeps, for the sibling list it
// is in, the block that collects a run of list or code paragraphs; descending into an
// element's children pushes a frame that says what to do with the element once they are
// clean, and the list's block is picked up again from there.
#include <cstring>

#include "clean/transforms.h"
#include "clean/tree_edits.h"
#include "core/strings.h"
#include "dictionaries/node_building.h"
#include "messages/report.h"
#include "parser/parser.h"
#include "parser/tree_builder.h"
#include "tree/attr_def.h"
#include "tree/attr_ids.h"
#include "tree/document_record.h"
#include "tree/lexer_state.h"

namespace vesk {

namespace {

// ---- Shared tests ----

// Whether the node's text starts with the prefix, byte for byte.
bool textBegins(const Document* doc, const Node* node, const char* prefix) {
    size_t length = strlen(prefix);
    return node->end - node->start >= length &&
           memcmp(doc->lexer->textBuffer + node->start, prefix, length) == 0;
}

bool isSection(const Document* doc, const Node* node, const char* prefix) {
    return node && node->kind == SectionNode && textBegins(doc, node, prefix);
}

const char* attributeValue(const Node* node, AttrId id) {
    Attribute* attr = getAttrById(node, id);
    return attr ? attr->value : nullptr;
}

bool valueIs(const Node* node, AttrId id, const char* word) {
    const char* value = attributeValue(node, id);
    return value && compareCaseless(value, word) == 0;
}

bool valueHolds(const Node* node, AttrId id, const char* piece) {
    const char* value = attributeValue(node, id);
    return value && findCaseless(value, piece);
}

// ---- Conditional sections ----

bool insideCell(const Node* node) {
    for (const Node* n = node->parent; n; n = n->parent)
        if (isTag(n, TagTd)) return true;
    return false;
}

// The block opened by the section `open`: only its text stays; every other node goes up to
// the endif that closes it, which goes too. Blocks nest. Returns the node after the block
// (nothing when the sibling list ends first).
Node* resolveBlock(Document* doc, Node* open) {
    int depth = 0;  // blocks open inside this one
    Node* node = open;
    for (;;) {
        // An empty cell would collapse without the space the section stood for.
        if (isSection(doc, node, "if !supportEmptyParas") && insideCell(node))
            insertBefore(node, newLiteralTextNode(doc, "\xC2\xA0"));
        node = isText(node) ? node->next : discardElement(doc, node);
        // The node after a section: an endif closes the innermost block, an if opens one.
        while (node && node->kind == SectionNode) {
            if (textBegins(doc, node, "endif")) {
                node = discardElement(doc, node);
                if (depth == 0) return node;
                --depth;
            } else if (textBegins(doc, node, "if")) {
                ++depth;
                break;
            } else {
                break;
            }
        }
        if (!node) return nullptr;
    }
}

// ---- The word processor's attributes ----

bool dropsWordAttribute(const Node* element, const Attribute* attr) {
    unsigned id = attr->dict ? attr->dict->id : 0;
    if (id == AttrClass)
        return attr->value && compareCaseless(attr->value, "Code") != 0 && strncmp(attr->value, "Mso", 3) == 0;
    if (id == AttrStyle || id == AttrLang) return true;
    if ((id == AttrHeight || id == AttrWidth) && (isTag(element, TagTd) || isTag(element, TagTr) || isTag(element, TagTh)))
        return true;
    return attr->name && strncmp(attr->name, "x:", 2) == 0;
}

void stripWordAttributes(Document* doc, Node* element) {
    for (Attribute* attr = element->attributes; attr;) {
        Attribute* next = attr->next;
        if (dropsWordAttribute(element, attr)) dropAttribute(doc, element, attr);
        attr = next;
    }
}

// ---- Paragraph kinds ----

// A paragraph with no top or bottom margin: a line of preformatted text.
bool isLineParagraph(const Node* node) {
    return isTag(node, TagP) && valueHolds(node, AttrStyle, "margin-top: 0") &&
           valueHolds(node, AttrStyle, "margin-bottom: 0");
}

// The list a paragraph styled as a list item belongs in, or 0 for any other paragraph.
TagId listOfParagraph(const Node* node) {
    if (!isTag(node, TagP)) return TagId(0);
    if (valueIs(node, AttrClass, "MsoListNumber")) return TagOl;
    if (valueIs(node, AttrClass, "MsoListBullet") || valueHolds(node, AttrStyle, "mso-list:")) return TagUl;
    return TagId(0);
}

bool isCodeParagraph(const Node* node) { return isTag(node, TagP) && valueIs(node, AttrClass, "Code"); }

// A block whose only content is one blank or one no-break space.
bool isSpacer(const Document* doc, const Node* node) {
    Node* child = onlyChild(node);
    if (!hasContentModel(node, ModelBlock) || !isText(child)) return false;
    const uint8_t* text = doc->lexer->textBuffer + child->start;
    uint32_t length = child->end - child->start;
    return (length == 1 && text[0] == ' ') || (length == 2 && text[0] == 0xC2 && text[1] == 0xA0);
}

// A paragraph that becomes an element of its own (li or pre) keeps its place as written,
// so it is not marked inferred.
void replaceParagraph(Document* doc, Node* paragraph, TagId tag) {
    coerceNode(doc, paragraph, tag, false, true);
    paragraph->implicit = false;
}

// ---- The cleanup walk ----

// What the block of a sibling list collects.
enum class Run : uint8_t { None, List, Code, Lines };

struct Block {
    Node* node = nullptr;
    Run run = Run::None;
};

// Why the walk went into an element's children, and so what follows once they are clean.
enum class Role : uint8_t {
    Cleaned,    // an element cleaned in place: the run of its list ends
    Item,       // a list paragraph, now an li at the end of the list block
    CodeLine,   // a code paragraph at the end of the pre block, dissolved afterwards
    FirstLine,  // a line paragraph that became the pre block
    NextLine,   // a line paragraph at the end of that pre, dissolved afterwards
    Unwrapped,  // an element dissolved afterwards, the run going on past it
};

struct Frame {
    Node* element;
    Block outer;  // the block of the element's own list when the walk went in
    Role role;
};

// The frames of the walk, one for each level it is inside.
struct FrameStack {
    Allocator* allocator;
    Frame* frames = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;

    void push(const Frame& frame) {
        if (count == capacity) {
            capacity = capacity ? capacity * 2 : 64;
            frames = static_cast<Frame*>(reallocate(allocator, frames, sizeof(Frame) * capacity));
        }
        frames[count++] = frame;
    }
    ~FrameStack() { release(allocator, frames); }
};

// The block a paragraph of this run joins: the one the run made, when nothing was left
// between the two. Content left in place in between (a dissolved span's text, an empty
// paragraph that stays) ends the run, so that no paragraph moves past it.
Node* continuingBlock(const Block& block, const Node* node, Run run) {
    return block.run == run && block.node && block.node == node->prev ? block.node : nullptr;
}

struct Cleanup {
    Document* doc;
    FrameStack stack;
    Block block;  // of the sibling list being walked

    // Goes into the element's children: returns the first (nothing, for an element without
    // children, finishes it at once).
    Node* enter(Node* element, Role role) {
        stack.push({element, block, role});
        block = {};
        return element->firstChild;
    }

    // The element's children are clean: finish it and return the node after it.
    Node* leave() {
        Frame frame = stack.frames[--stack.count];
        Node* element = frame.element;
        Node* container = element->parent;
        switch (frame.role) {
            case Role::Cleaned: block = {}; return element->next;
            case Role::Item: block = {container, Run::List}; return container->next;
            case Role::CodeLine:
                dissolveElement(doc, element);
                block = {container, Run::Code};
                return container->next;
            case Role::FirstLine: block = {element, Run::Lines}; return element->next;
            case Role::NextLine:
                dissolveElement(doc, element);
                block = {container, Run::Lines};
                return container->next;
            case Role::Unwrapped: {
                Node* next = element->next;
                dissolveInText(doc, element);
                block = frame.outer;
                return next;
            }
        }
        return nullptr;
    }

    // Moves the paragraph to the end of the run's block, making the block first when the
    // run starts here.
    Node* joinBlock(Node* paragraph, Run run, TagId tag) {
        Node* target = continuingBlock(block, paragraph, run);
        if (!target || !isTag(target, tag)) {
            target = inferElement(doc, tag);
            insertBefore(paragraph, target);
        }
        removeNode(paragraph);
        insertAtEnd(target, paragraph);
        block = {target, run};
        return target;
    }

    // One node of a sibling list; returns the node the walk goes on with. Returns the node
    // itself, with done set, when the whole cleanup stops.
    Node* visit(Node* node, bool* done) {
        if (block.run == Run::Lines && !(isLineParagraph(node) && continuingBlock(block, node, Run::Lines)))
            block = {};

        if (isTag(node, TagHtml)) {
            if (!getAttrByName(node, "xmlns:o") && !cfgBool(doc, OptBare)) {
                *done = true;
                return node;
            }
            for (Attribute* attr = node->attributes; attr; attr = attr->next)
                if (!attr->name || strcmp(attr->name, "xmlns") != 0) reportAttribute(doc, node, attr, PROPRIETARY_ATTRIBUTE);
            while (node->attributes) dropAttribute(doc, node, node->attributes);
        }

        if (isLineParagraph(node)) {
            if (Node* pre = continuingBlock(block, node, Run::Lines)) {
                removeNode(node);
                insertAtEnd(pre, newLiteralTextNode(doc, "\n"));
                insertAtEnd(pre, node);
                return enter(node, Role::NextLine);
            }
            replaceParagraph(doc, node, TagPre);
            stripWordAttributes(doc, node);
            return enter(node, Role::FirstLine);
        }

        if (isSpacer(doc, node)) {
            Node* next = node->next;
            dissolveElement(doc, node);
            return next;
        }
        if (isTag(node, TagStyle) || isTag(node, TagMeta) || node->kind == CommentNode) return discardElement(doc, node);
        if (isTag(node, TagSpan) || isTag(node, TagFont)) return enter(node, Role::Unwrapped);
        if (isTag(node, TagLink) && valueIs(node, AttrRel, "File-List")) return discardElement(doc, node);
        if (isElement(node) && node->element && strcmp(node->element, "o:p") == 0) {
            report(doc, nullptr, node, PROPRIETARY_ELEMENT);
            Node* next = node->firstChild ? node->firstChild : node->next;
            dissolveInText(doc, node);
            return next;
        }
        if (isTag(node, TagP) && !node->firstChild) {
            // Tested without the word processor's attributes: a spacer's class would keep it.
            stripWordAttributes(doc, node);
            if (!isPrunable(doc, node)) return node->next;
            doc->advice.footnoteAdvice |= 0x1;
            report(doc, node, nullptr, TRIM_EMPTY_ELEMENT);
            return discardElement(doc, node);
        }
        if (TagId list = listOfParagraph(node)) {
            replaceParagraph(doc, node, TagLi);
            joinBlock(node, Run::List, list);
            stripWordAttributes(doc, node);
            return enter(node, Role::Item);
        }
        if (isCodeParagraph(node)) {
            replaceNonBreakingSpaces(doc, node, true);
            Node* pre = joinBlock(node, Run::Code, TagPre);
            insertAtEnd(pre, newLiteralTextNode(doc, "\n"));
            return enter(node, Role::CodeLine);
        }

        if (isElement(node)) stripWordAttributes(doc, node);
        if (node->firstChild) return enter(node, Role::Cleaned);
        block = {};
        return node->next;
    }

    void run(Node* first) {
        Node* node = first;
        for (;;) {
            while (!node) {
                if (!stack.count) return;
                node = leave();
            }
            bool done = false;
            node = visit(node, &done);
            if (done) return;
        }
    }
};

}  // namespace

bool looksLikeWord2000(Document* doc) {
    Node* html = findHtmlElement(doc);
    if (getAttrByName(html, "xmlns:o")) return true;
    Node* head = findHead(doc);
    for (Node* node = head ? head->firstChild.get() : nullptr; node; node = node->next) {
        if (isTag(node, TagMeta) && valueIs(node, AttrName, "generator") && valueHolds(node, AttrContent, "Microsoft"))
            return true;
    }
    return false;
}

void resolveConditionalSections(Document* doc) {
    if (!doc->lexer) return;
    Node* top = asNode(doc);
    for (Node* node = top->firstChild; node;) {
        if (node->kind != SectionNode) {
            node = nextInDocument(node, top);
            continue;
        }
        Node* parent = node->parent;
        Node* next = textBegins(doc, node, "if") && !textBegins(doc, node, "if !vml") ? resolveBlock(doc, node)
                                                                                       : discardElement(doc, node);
        node = next ? next : nextSkippingChildren(parent, top);
    }
}

void cleanWord2000(Document* doc) {
    if (!doc->lexer) return;
    Cleanup cleanup{doc, {doc->allocator}, {}};
    cleanup.run(asNode(doc)->firstChild);
}

}  // namespace vesk
