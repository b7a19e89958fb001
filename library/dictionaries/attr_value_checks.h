// The attribute value checkers: one routine per ValueChecker kind, run by checkAttribute.
//
// Every checker takes the document, the element and the attribute; it reports through the
// attribute form of report (element and attribute), before it repairs anything, so that a
// message shows the value as it was written. An attribute written without "=" has no
// value; most checkers report that (MISSING_ATTR_VALUE) and go no further.
#pragma once

#include <initializer_list>

#include "dictionaries/attr_defs.h"

namespace vesk {

struct Document;
struct Node;
struct Attribute;

// Runs the value checker of the given kind on the attribute of the element.
void checkAttributeValue(Document* doc, Node* element, Attribute* attr, ValueChecker checker);

// ---- Rules several checkers share (attr_values.cpp) ----

// Reports MISSING_ATTR_VALUE when the attribute has no value; answers whether it has one.
bool requireValue(Document* doc, Node* element, Attribute* attr);
// A value with an upper-case ASCII letter: ATTR_VALUE_NOT_LCASE for XHTML, and lower-cased
// for XHTML or under lower-literals.
void checkValueCase(Document* doc, Node* element, Attribute* attr);
// The missing-value rule, the case rule, then the value must be one of the words
// (ignoring ASCII case), else BAD_ATTRIBUTE_VALUE.
void checkEnumeratedValue(Document* doc, Node* element, Attribute* attr, std::initializer_list<const char*> words);

// ---- Checkers with files of their own ----

// URLs (url_values.cpp): backslashes (fix-backslash), bytes that need escaping (fix-uri)
// and code points a URI reference may not hold.
void checkUrlValue(Document* doc, Node* element, Attribute* attr);
// id and anchor names (anchor_values.cpp): white space, XML names, duplicates through the
// document's anchor table.
void checkIdValue(Document* doc, Node* element, Attribute* attr);
void checkNameValue(Document* doc, Node* element, Attribute* attr);
// Whether anchors compare case-sensitively now: only while the document looks like HTML5.
bool anchorsAreCaseSensitive(Document* doc);
// The elements whose name attribute names an anchor or a target (a, applet, form, frame,
// iframe, img, map).
bool namesAnAnchor(const Node* element);
// Colours (colour_values.cpp): #RRGGBB or one of the sixteen names, replace-color.
void checkColorValue(Document* doc, Node* element, Attribute* attr);

}  // namespace vesk
