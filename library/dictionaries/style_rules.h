// Style properties and generated style classes: merging properties into an element's style
// attribute, and the class rules that cleaning and the tree builder generate.
//
// A style text is properties "name: value" joined by "; ". Merged texts come out sorted by
// property name (byte order), each name once, the first text's value winning. A rule ties
// an element name and a properties text to a generated class name ("c1", "c2", ... from
// css-prefix and the document's class counter); rules live in the lexer (newest first) and
// are freed with it. Lookups are hashed, so a document with many rules stays linear.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vesk {

struct Document;
struct Lexer;
struct Node;
struct Attribute;

struct StyleRule {
    StyleRule* next;       // the rule made before this one
    StyleRule* nextInBucket;
    char* element;         // owned element name
    char* className;       // owned class name
    char* properties;      // owned properties text
    uint32_t hash;         // of element name and properties
};

// The lexer's rules, newest first, with their index.
struct StyleRules {
    StyleRule* newest;
    StyleRule** buckets;
    uint32_t bucketCount;
    uint32_t count;
};

// mergeStyles(a, b): a new owned text holding the properties of both, sorted by name, a's
// value winning where both set a property. Either may be nothing.
char* mergeStyles(Document* doc, const char* a, const char* b);

// Merges properties into the element's style attribute; a new attribute goes first.
void addStyleProperty(Document* doc, Node* element, const char* properties);

// The class name of the rule for (element name, properties), made when there is none yet.
// The name is owned by the rule. Nothing without a lexer.
const char* styleRuleFor(Document* doc, const char* element, const char* properties);

// Adds the class of the rule for the element's name and these properties to its class
// attribute (a new attribute goes last).
void addStyleClass(Document* doc, Node* element, const char* properties);

// Adds a class name to the element's class attribute (a new attribute goes last); the
// attribute when the caller has it at hand.
void addClassName(Document* doc, Node* element, Attribute* classes, const char* className);

// Folds one element's class and style into another's, for an element that takes the place
// of its only child: the child's first class value is appended to the element's class
// value, and the child's style is merged into the element's, the element's own properties
// winning. A new attribute goes first; one that has no value takes the child's value.
void mergeClassAndStyle(Document* doc, Node* element, const Node* child);

// The lexer's rules, newest first (nothing when none has been made).
const StyleRule* firstStyleRule(const Lexer* lexer);

// Frees every rule of the lexer; for freeing the lexer.
void freeStyleRules(Document* doc, Lexer* lexer);

}  // namespace vesk
