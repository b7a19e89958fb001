// Attribute definitions: the fixed attribute table, the per-element version tables and
// the operations on the attributes of one element (checks, repeated attributes, sorting).
//
// Attribute names are compared ignoring ASCII case; once resolved, attributes are compared
// by AttrId. Elements list the attributes they accept by version (attr_version_tables.inc);
// the shared leading and trailing groups that every such table has are kept once, so a
// table is read through attrVersionsInTable and never scanned directly.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tree/attr_def.h"

namespace vesk {

struct Document;
struct Node;
struct Attribute;

// ---- Lookups ----

// Case-insensitive lookup of a name; nothing when unknown. The second form takes the
// `length` bytes at name.
const AttrDef* lookupAttrByName(Document* doc, const char* name);
const AttrDef* lookupAttrByName(Document* doc, const char* name, size_t length);
// lookupAttrByName on the attribute's name; nothing for an empty attribute.
const AttrDef* lookupAttrForInstance(Document* doc, const Attribute* attr);
// The row with the given id; nothing for 0 or ids out of range.
const AttrDef* lookupAttrById(unsigned id);

bool isUrlAttr(Document* doc, const char* name);     // its value is checked as a URL
bool isScriptAttr(Document* doc, const char* name);  // its value is script (onclick ...)
bool isBooleanAttr(const Attribute* attr);           // printed without value when minimised
bool isEventAttr(const Attribute* attr);             // onafterupdate ... onunload

// ---- Versions ----

// The versions in which an element table accepts an attribute id (the shared groups
// included); the vendor bits when the table has no row for it.
VersionSet attrVersionsInTable(const AttrVersionEntry* table, unsigned attrId);
// The versions in which the element accepts the attribute: HTML5 and XHTML5 for data-
// names on any element; 0 for attributes without dictionary entry; the vendor bits for
// elements without table and attributes the table lacks.
VersionSet attrVersionsOn(const Node* element, const Attribute* attr);
// The element exists in some standard version but accepts the attribute in none.
bool isProprietaryAttr(const Node* element, const Attribute* attr);
// The element exists in some standard version but the attribute shares no version with
// the document's (the version chosen for output, else the declared one).
bool isAttrOutsideVersion(const Node* element, const Attribute* attr, const Document* doc);

// ---- Operations on an element's attributes ----

// Checks one attribute: xml:lang and xml:space make the document XHTML, the document's
// candidate versions are narrowed to the attribute's versions on the element, and the
// attribute's value checker runs. Nothing happens for an attribute without entry.
void checkAttribute(Document* doc, Node* element, Attribute* attr);
// checkAttribute on every attribute in order: the default element checker.
void checkAttributes(Document* doc, Node* element);

// Joins or drops repeated attributes of one start tag (repeated-attributes, join-classes,
// join-styles); with xml set nothing is joined.
void fixRepeatedAttributes(Document* doc, Node* element, bool xml);

// ---- The priority list (priority-attributes) ----

// Appends a copy of one name.
void addPriorityAttribute(Document* doc, const char* name);
// The names in order, ending with an empty entry; nothing while the list is empty.
const char* const* priorityAttributes(const Document* doc);

}  // namespace vesk
