// Dictionary state held by a document: declared tags, lookup caches, anchors and the
// priority attribute list. Set up when the document is created and freed with it.
#pragma once

namespace vesk {

struct Document;
struct Node;

void initTagDictionary(Document* doc);
void freeTagDictionary(Document* doc);
// Puts the four mode-dependent rows in their HTML5 reading and clears the lookup cache.
void setHtml5Tags(Document* doc);

void initAttributes(Document* doc);
void freeAttributeState(Document* doc);  // anchor table, name cache, priority list

// The anchor table (id and name values of the document).
void clearAnchors(Document* doc);
void removeAnchor(Document* doc, const char* name, Node* node);

}  // namespace vesk
