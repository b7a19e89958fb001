// The attribute value checkers: one routine per ValueChecker kind, run by checkAttribute.
#pragma once

#include "dictionaries/attr_defs.h"

namespace vesk {

struct Document;
struct Node;
struct Attribute;

// Runs the value checker of the given kind on the attribute of the element.
void checkAttributeValue(Document* doc, Node* element, Attribute* attr, ValueChecker checker);

}  // namespace vesk
