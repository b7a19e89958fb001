// Dictionary state held by a document: declared tags, lookup caches, anchors and the
// priority attribute list. Set up when the document is created and freed with it.
#pragma once

namespace vesk {

struct Document;
struct Node;

// Empties the tag state and creates the generic XML entry.
void initTagDictionary(Document* doc);
// Empties the name cache, frees every declared entry and the generic XML entry.
void freeTagDictionary(Document* doc);

// The four mode-dependent rows of the built-in table (a, caption, object, button) in their
// HTML5 or HTML4 reading. Both empty the name cache and set doc->html5Mode accordingly.
// The rows are process-wide data: every document sees the reading set last.
void setHtml5Tags(Document* doc);
void setHtml4Tags(Document* doc);

// Zeroes the anchor table, the attribute name cache and the priority list.
void initAttributes(Document* doc);
void freeAttributeState(Document* doc);  // anchor table, name cache, priority list
void freeAttrCache(Document* doc);       // the attribute name cache only
void freePriorityAttributes(Document* doc);

// The anchor table (id and name values of the document).
void clearAnchors(Document* doc);
void removeAnchor(Document* doc, const char* name, Node* node);

}  // namespace vesk
