// Element definitions: what an element is, in which versions it exists, its content
// model, and the routines that parse its content and check its attributes.
//
// The dictionary holds the 150 built-in elements (tag_table.inc), the generic entry that
// every element of an XML document gets, and the elements the user declares through the
// tag-list options or that are detected as custom elements. Names are compared exactly:
// the tokenizer lower-cases element names of HTML input before they get here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tree/tag_def.h"
#include "vesk/option_ids.h"

namespace vesk {

struct Document;
struct Node;

// The kinds of user-declared elements; a bit each, 0 stands for every kind where a kind
// selects entries (freeDeclaredTags, nextDeclaredTag).
enum DeclaredTagKind : unsigned {
    DeclaredAnyKind = 0,
    DeclaredEmpty = 1,   // new-empty-tags
    DeclaredInline = 2,  // new-inline-tags
    DeclaredBlock = 4,   // new-blocklevel-tags
    DeclaredPre = 8,     // new-pre-tags
};

// ---- Lookups ----

// The built-in entry with the given id in the document's reading (without a document, the
// fixed table's); nothing for 0 or ids out of range.
const TagDef* lookupTagDef(const Document* doc, unsigned id);
// Whether the entry is a built-in row or a document's copy of one (whose names live as
// long as the program).
bool isBuiltinTag(const TagDef* tag);

// Exact (case-sensitive) lookup of a name among the built-in and the declared elements;
// nothing when unknown. Built-in names always win. The second form takes the `length`
// bytes at name.
const TagDef* lookupTagByName(Document* doc, const char* name);
const TagDef* lookupTagByName(Document* doc, const char* name, size_t length);

// The entry a tag token of that name gets: the generic XML entry under input-xml, else
// lookupTagByName. Detects no custom elements (that needs the node; see below).
const TagDef* findTag(Document* doc, const char* name);
const TagDef* findTag(Document* doc, const char* name, size_t length);

// Resolves the node's element name and sets node->tag: the generic XML entry under
// input-xml; else the dictionary entry; else, for a name with a hyphen after its first
// character and custom-tags not "no", a newly declared custom element (reported as
// CUSTOM_TAG_DETECTED). Returns whether the node now has a tag; without one node->tag is
// cleared and the caller reports the unknown element.
bool findTag(Document* doc, Node* node);

// The parser of the named element; ParseNone when the name is unknown.
ParserKind tagParserForName(Document* doc, const char* name);

// The generic entry given to every element of an XML document; nothing before the
// dictionary is initialised.
const TagDef* xmlTagDef(const Document* doc);

// A name with a hyphen after its first character: an autonomous custom element name.
bool looksLikeCustomElementName(const char* name);

// ---- Declared elements ----

// Declares a user element of one kind. Declaring over a built-in name does nothing;
// declaring a name again adds the kind's model bits, and the last kind's parser wins.
// The name is stored lower-cased, as the tokenizer lower-cases the names it looks up.
void defineTag(Document* doc, DeclaredTagKind kind, const char* name);

// Declares one name given to a tag-list option (new-blocklevel-tags, new-empty-tags,
// new-inline-tags, new-pre-tags, or new-custom-tags with the kind chosen by custom-tags;
// under custom-tags "no" it declares nothing and reports STRING_UNKNOWN_OPTION).
void defineTagsFromOption(Document* doc, OptionId option, const char* name);
// The same for every name of a list separated by commas and white space.
void defineTagListFromOption(Document* doc, OptionId option, const char* list);

// Removes the declared entries of one kind (DeclaredAnyKind: all) from the lookups. The
// entries themselves stay allocated until the dictionary is freed, so that nodes which
// still refer to them never see freed memory.
void freeDeclaredTags(Document* doc, DeclaredTagKind kind);
// The same for the kind a tag-list option declares; OptUnknown removes every kind.
void freeDeclaredTagsForOption(Document* doc, OptionId option);

// Iterates the declared entries of one kind, newest first:
//   DeclaredTagCursor cursor{};
//   while (const char* name = nextDeclaredTag(doc, DeclaredInline, &cursor)) ...
struct DeclaredTagCursor {
    const TagDef* position = nullptr;  // the entry returned last
    bool started = false;
};
const char* nextDeclaredTag(Document* doc, DeclaredTagKind kind, DeclaredTagCursor* cursor);

// The kind of element a tag-list option declares; 0 for other options and for
// new-custom-tags under custom-tags "no".
DeclaredTagKind declaredKindForOption(const Document* doc, OptionId option);

}  // namespace vesk
