// Dictionary state held by a document: declared tags, lookup caches and the priority
// attribute list. Set up when the document is created and freed with it.
#pragma once

namespace vesk {

struct Document;
struct NameDeclarations;

// Empties the tag state and creates the generic XML entry.
void initTagDictionary(Document* doc);
// Empties the name cache, frees every declared entry and the generic XML entry.
void freeTagDictionary(Document* doc);

// The four mode-dependent rows of the built-in table (a, caption, object, button) in their
// HTML5 or HTML4 reading. Both empty the name cache and set doc->html5Mode accordingly.
// Each document holds its own copies of the rows, so a reading never reaches another
// document.
void setHtml5Tags(Document* doc);
void setHtml4Tags(Document* doc);
// The reading for a document with the doctype read (none when hasDoctype is false): the
// one its output will be read with, so that a second run builds the same tree. A doctype
// mode that writes its own doctype, or none, decides (html5: HTML5; strict, transitional
// and omit: HTML4); under auto and user the document's own doctype does, and a document
// without one is read as HTML5 under auto only.
void setTagReadingFor(Document* doc, bool hasDoctype, bool html5Doctype);

// Gives a fresh document the declared tags (in their order, with their models and parsers),
// the tag reading and the priority attributes of another; reads nothing but from, so that
// several threads may copy one document at once.
void copyDeclaredTags(Document* to, const Document* from);
void copyPriorityAttributes(Document* to, const Document* from);

// Zeroes the attribute name cache and the priority list.
void initAttributes(Document* doc);
void freeAttributeState(Document* doc);  // anchor table, priority list
void freePriorityAttributes(Document* doc);

// What option values declare (tag lists, priority-attributes): given to every document.
extern const NameDeclarations dictionaryDeclarations;

}  // namespace vesk
