// Making and copying elements and attributes whose names the dictionary resolves.
#pragma once

#include "tree/node.h"

namespace vesk {

// An implied element of a built-in tag, over the current token's position.
Node* inferElement(Document* doc, int tagId);
// What a copy of attributes leaves out. The tree builder's copies of an element (an
// inline element re-opened after a block, a heading split around one) stand beside the
// element itself, so they leave out its id: a document holds each id once.
enum class CopyIds { Keep, Drop };

// A copy of the node without children: kind, tag, name and attributes (deep copies).
Node* cloneNode(Document* doc, const Node* node, CopyIds ids = CopyIds::Keep);
// Turns the node into an implied start tag of the built-in element, reporting
// OBSOLETE_ELEMENT, REPLACING_UNEX_ELEMENT or REPLACING_ELEMENT.
void coerceNode(Document* doc, Node* node, int tagId, bool obsolete, bool unexpected);

// Attributes. The name is resolved against the dictionary (ASCII case ignored).
Attribute* newAttribute(Document* doc, const char* name, const char* value, int delimiter);
Attribute* addAttribute(Document* doc, Node* node, const char* name, const char* value);
// Replaces the value of the named attribute, or adds the attribute.
Attribute* setAttribute(Document* doc, Node* node, const char* name, const char* value);
Attribute* cloneAttributes(Document* doc, const Attribute* attr, CopyIds ids = CopyIds::Keep);

}  // namespace vesk
