// The rules that rewrite presentational markup as style properties.
//
// The tree is walked children first, so an element meets its rules with its content already
// rewritten. The rules are tried in table order; the first that applies changes the tree and
// the rules start again from the top on whatever now stands in the element's place, until
// none applies. Every rule either removes a node or renames an element to div or span, which
// no renaming rule matches again, so the rules end after a number of steps bounded by the
// size of the tree.
//
// "Block" and "inline" below are the rules' own classes (isFoldingBlock, isFoldingInline),
// narrower than the content models they are read from.
#include "clean/presentation.h"
#include "clean/tree_edits.h"
#include "core/strings.h"
#include "dictionaries/style_rules.h"
#include "tree/attr_def.h"
#include "tree/document_record.h"
#include "vesk/options.h"

namespace vesk {

namespace {

enum RuleResult {
    NotApplied,  // the tree is as it was (but for attributes read into properties)
    Applied,     // try the rules again on the node now in the element's place
    Finished,    // the node in the element's place is done
    Moved,       // the node moved elsewhere: try the rules again on it there
};

struct Cleaner {
    Document* doc;
    uint64_t mergeDivs;   // TriNo, TriYes or TriAuto
    uint64_t mergeSpans;
};

using Rule = RuleResult (*)(Cleaner& c, Node*& node);

// Elements whose only emphasis or font child folds into them, align and all.
bool isFoldingBlock(const Node* node) {
    if (!isElement(node) || !node->tag) return false;
    if (!(node->tag->model & (ModelBlock | ModelList | ModelDefList | ModelTable))) return false;
    switch (node->tag->id) {
        case TagDiv:
        case TagP:
        case TagTable:
        case TagTr:
        case TagLi: return false;
        default: return true;
    }
}

// Elements whose only emphasis or font child folds into them.
bool isFoldingInline(const Node* node) {
    return isElement(node) && node->tag && node->tag->id != TagFont && (node->tag->model & (ModelInline | ModelRow));
}

// The property of an emphasis element; nothing for other nodes.
const char* emphasisProperty(const Node* node) {
    if (!node->tag) return nullptr;
    switch (node->tag->id) {
        case TagB: return "font-weight: bold";
        case TagI: return "font-style: italic";
        case TagS:
        case TagStrike: return "text-decoration: line-through";
        case TagU: return "text-decoration: underline";
        default: return nullptr;
    }
}

bool isDecoration(const Node* node) { return isTag(node, TagS) || isTag(node, TagStrike) || isTag(node, TagU); }

// Whether the node's parent will fold it in when the parent's turn comes. A center turns
// into a div (which folds nothing) before it could fold a child, so it does not count.
bool parentWillFold(const Node* node, bool inlineParentsToo) {
    const Node* parent = node->parent;
    if (!parent || onlyChild(parent) != node) return false;
    if (isFoldingBlock(parent) && !isTag(parent, TagCenter)) return true;
    return inlineParentsToo && isFoldingInline(parent);
}

// "name: value" in a buffer of `size` bytes, cut where it would not fit (never inside a
// character); with lower, the value in lower case.
void formatProperty(char* out, size_t size, const char* name, const char* value, bool lower = false) {
    size_t at = 0;
    for (const char* p = name; *p && at + 1 < size; ++p) out[at++] = *p;
    const char* v = value;
    for (; *v && at + 1 < size; ++v) out[at++] = lower ? foldLower(*v) : *v;
    if ((uint8_t(*v) & 0xC0) == 0x80) {
        while (at > 0 && (uint8_t(out[at - 1]) & 0xC0) == 0x80) --at;
        if (at > 0 && uint8_t(out[at - 1]) >= 0xC0) --at;
    }
    out[at] = '\0';
}

// The font-size value for a font size word; nothing for "3", for an empty word and for
// what has no property. Only the first two characters count.
const char* fontSizeValue(const char* size) {
    static constexpr const char* plain[] = {"60%", "70%", "80%", nullptr, "120%", "150%", "200%"};
    static constexpr const char* smaller[] = {"100%", "80%", "64%", "51%", "40%", "32%", "26%"};
    static constexpr const char* larger[] = {"100%", "120%", "144%", "172%", "207%", "248%", "298%"};
    char first = size[0];
    if (!first) return nullptr;
    if (first >= '0' && first <= '6') return plain[first - '0'];
    char second = size[1];
    bool digit = second >= '0' && second <= '6';
    if (first == '-') return digit ? smaller[second - '0'] : "smaller";
    return digit ? larger[second - '0'] : "larger";
}

// The face, color and size of a font as properties of the target (the font itself or the
// element it folds into).
void fontToProperties(Document* doc, Node* target, const Node* font) {
    for (const Attribute* attr = font->attributes; attr; attr = attr->next) {
        if (!attr->value || !attr->dict) continue;
        char property[256];
        switch (attr->dict->id) {
            case AttrFace: formatProperty(property, 256, "font-family: ", attr->value); break;
            case AttrColor: formatProperty(property, 128, "color: ", attr->value); break;
            case AttrSize: {
                const char* word = fontSizeValue(attr->value);
                if (!word) continue;
                formatProperty(property, 64, "font-size: ", word);
                break;
            }
            default: continue;
        }
        addStyleProperty(doc, target, property);
    }
}

bool isFontAttribute(const Attribute* attr) {
    if (!attr->dict) return false;
    unsigned id = attr->dict->id;
    return id == AttrFace || id == AttrColor || id == AttrSize;
}

// Folds an emphasis or font element, the element's only child, into it.
void foldOnlyChild(Document* doc, Node* element, Node* child) {
    mergeClassAndStyle(doc, element, child);
    if (isTag(child, TagFont))
        fontToProperties(doc, element, child);
    else
        addStyleProperty(doc, element, emphasisProperty(child));
    // Its text now stands at the element's edges, whose spaces get the treatment they get
    // when the output is read again.
    dissolveInText(doc, child);
}

bool isList(const Node* node) { return isTag(node, TagUl) || isTag(node, TagOl); }

// What moves up when a div or span takes its only child's place: all but class and style,
// which merge instead.
bool movesUp(const Attribute* attr) {
    unsigned id = attr->dict ? attr->dict->id : 0;
    return id != AttrStyle && id != AttrClass;
}

// ---- the rules, in the order they are tried ----

// A list holding nothing but an inferred item is indentation.
RuleResult listForIndentation(Cleaner& c, Node*& node) {
    if (!isList(node) && !isTag(node, TagDir)) return NotApplied;
    Node* item = onlyChild(node);
    if (!isTag(item, TagLi) || !item->implicit) return NotApplied;
    renameElement(c.doc, node, TagDiv);
    addStyleProperty(c.doc, node, "margin-left: 2em");
    dissolveElement(c.doc, item);
    return Applied;
}

// A list whose one item holds one list of its kind is that list. When the list before it
// has items, it goes into the last of them, where it continues that list's nesting.
RuleResult nestedList(Cleaner& c, Node*& node) {
    if (!isList(node)) return NotApplied;
    Node* item = onlyChild(node);
    Node* inner = isTag(item, TagLi) ? onlyChild(item) : nullptr;
    if (!inner || inner->tag != node->tag) return NotApplied;
    removeNode(inner);
    insertBefore(node, inner);
    removeNode(node);
    freeNode(c.doc, node);
    node = inner;
    Node* before = inner->prev;
    // The list before must end in an element that takes content: an inner list put under
    // a comment or a text would drop out of the document.
    Node* last = isList(before) ? before->lastChild.get() : nullptr;
    if (!isElement(last) || hasContentModel(last, ModelEmpty)) return Finished;
    removeNode(inner);
    insertAtEnd(last, inner);
    return Moved;
}

RuleResult center(Cleaner& c, Node*& node) {
    if (!isTag(node, TagCenter)) return NotApplied;
    renameElement(c.doc, node, TagDiv);
    addStyleProperty(c.doc, node, "text-align: center");
    return Applied;
}

// A div or span whose only child is one of its kind takes the child's place. Under auto,
// two that both carry an id stay apart, and the child's other attributes move up.
RuleResult mergeNested(Cleaner& c, Node* node, uint64_t merge) {
    Node* child = onlyChild(node);
    if (merge == TriNo || !child || child->tag != node->tag) return NotApplied;
    if (merge == TriAuto) {
        if (getAttrById(node, AttrIdAttr) && getAttrById(child, AttrIdAttr)) return NotApplied;
        moveAttributesOnto(c.doc, child, node, movesUp);
    }
    mergeClassAndStyle(c.doc, node, child);
    dissolveElement(c.doc, child);
    return Applied;
}

RuleResult nestedDiv(Cleaner& c, Node*& node) {
    return isTag(node, TagDiv) ? mergeNested(c, node, c.mergeDivs) : NotApplied;
}

RuleResult nestedSpan(Cleaner& c, Node*& node) {
    return isTag(node, TagSpan) ? mergeNested(c, node, c.mergeSpans) : NotApplied;
}

RuleResult blockElement(Cleaner& c, Node*& node) {
    Document* doc = c.doc;
    if (isTag(node, TagTable) || isTag(node, TagTd) || isTag(node, TagTh) || isTag(node, TagTr)) {
        if (Attribute* bgcolor = getAttrById(node, AttrBgcolor)) {
            if (bgcolor->value) {
                char property[256];
                formatProperty(property, sizeof property, "background-color: ", bgcolor->value);
                addStyleProperty(doc, node, property);
            }
            dropAttribute(doc, node, bgcolor);
        }
    }
    if (!isFoldingBlock(node)) return NotApplied;
    if (!isTag(node, TagCaption)) {
        if (Attribute* align = getAttrById(node, AttrAlign)) {
            if (align->value) {
                char property[128];
                formatProperty(property, sizeof property, "text-align: ", align->value, true);
                addStyleProperty(doc, node, property);
            }
            dropAttribute(doc, node, align);
        }
    }
    Node* child = onlyChild(node);
    if (!child || (!emphasisProperty(child) && !isTag(child, TagFont))) return NotApplied;
    foldOnlyChild(doc, node, child);
    return Applied;
}

RuleResult inlineElement(Cleaner& c, Node*& node) {
    if (!isFoldingInline(node)) return NotApplied;
    Node* child = onlyChild(node);
    if (!child || (!emphasisProperty(child) && !isTag(child, TagFont))) return NotApplied;
    foldOnlyChild(c.doc, node, child);
    return Applied;
}

// s, strike and u that no parent folds in become spans.
RuleResult decoration(Cleaner& c, Node*& node) {
    if (!isDecoration(node) || parentWillFold(node, true)) return NotApplied;
    const char* property = emphasisProperty(node);
    renameElement(c.doc, node, TagSpan);
    addStyleProperty(c.doc, node, property);
    return Applied;
}

// A font that no block folds in becomes a span with its properties. Its other attributes
// (an id, a class, a title) stay: they mean the same on a span.
RuleResult font(Cleaner& c, Node*& node) {
    if (!isTag(node, TagFont) || parentWillFold(node, false)) return NotApplied;
    fontToProperties(c.doc, node, node);
    for (Attribute* attr = node->attributes; attr;) {
        Attribute* next = attr->next;
        if (isFontAttribute(attr)) dropAttribute(c.doc, node, attr);
        attr = next;
    }
    renameElement(c.doc, node, TagSpan);
    return Applied;
}

constexpr Rule rules[] = {
    listForIndentation, nestedList, center, nestedDiv, nestedSpan, blockElement, inlineElement, decoration, font,
};

void applyRules(Cleaner& c, Node* node) {
    while (isElement(node)) {
        RuleResult result = NotApplied;
        for (Rule rule : rules) {
            result = rule(c, node);
            if (result != NotApplied) break;
        }
        if (result == NotApplied || result == Finished) return;
    }
}

}  // namespace

void cleanTree(Document* doc, Node* top) {
    Cleaner c{doc, cfg(doc, OptMergeDivs), cfg(doc, OptMergeSpans)};
    // A list that moves into the list before it leaves its own place empty: the walk goes
    // on after that place, with the nodes that followed it.
    walkChildrenFirst(top->firstChild, [&c](Node* node) { applyRules(c, node); });
}

}  // namespace vesk
