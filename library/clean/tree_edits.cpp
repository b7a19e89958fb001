// Edits shared by the cleaning passes.
#include "clean/tree_edits.h"

#include "dictionaries/tag_defs.h"
#include "tree/anchors.h"
#include "tree/attr_def.h"
#include "tree/document_record.h"

namespace vesk {

namespace {

bool holdsAnchor(const Attribute* attr) {
    return attr->value && attr->dict && (attr->dict->id == AttrIdAttr || attr->dict->id == AttrName);
}

}  // namespace

void dissolveElement(Document* doc, Node* element) {
    Node* child = element->firstChild;
    element->firstChild = element->lastChild = nullptr;
    while (child) {
        Node* next = child->next;
        child->parent = child->prev = child->next = nullptr;
        insertBefore(element, child);
        child = next;
    }
    removeNode(element);
    freeNode(doc, element);
}

void renameElement(Document* doc, Node* element, TagId tag) {
    const TagDef* def = lookupTagDef(tag);
    if (!def) return;
    releaseElementName(doc, element);
    element->tag = def;
    element->element = const_cast<char*>(def->name);
    element->sharedName = true;
}

void detachAttribute(Document* doc, Node* node, Attribute* attr) {
    if (holdsAnchor(attr)) removeAnchor(doc, attr->value, node);
    for (Attribute** link = &node->attributes; *link; link = &(*link)->next) {
        if (*link == attr) {
            *link = attr->next;
            attr->next = nullptr;
            return;
        }
    }
}

void dropAttribute(Document* doc, Node* node, Attribute* attr) {
    if (!attr) return;
    detachAttribute(doc, node, attr);
    freeAttribute(doc, attr);
}

void replaceAttribute(Document* doc, Node* node, Attribute* old, Attribute* attr) {
    for (Attribute** link = &node->attributes; *link; link = &(*link)->next) {
        if (*link == old) {
            attr->next = old->next;
            *link = attr;
            old->next = nullptr;
            if (holdsAnchor(old)) removeAnchor(doc, old->value, node);
            freeAttribute(doc, old);
            return;
        }
    }
}

Node* findHtmlElement(Document* doc) {
    for (Node* node = doc->root.lastChild; node; node = node->prev)
        if (isTag(node, TagHtml)) return node;
    return nullptr;
}

}  // namespace vesk
