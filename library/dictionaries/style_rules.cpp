// Style property lists and the generated class rules.
#include "dictionaries/style_rules.h"

#include <cstdio>
#include <cstring>

#include "core/strings.h"
#include "dictionaries/node_building.h"
#include "tree/attr_def.h"
#include "tree/document_record.h"
#include "tree/lexer_state.h"

namespace vesk {

namespace {

// One property of a list being merged; names and values point into the texts parsed.
struct Property {
    // Neither text is NUL-terminated at its length, so the lengths must go with the pointers, and
    // the parsed strings must outlive the list.
    const char* name;
    size_t nameLength;
    const char* value;
    size_t valueLength;
};

// A small growing array of properties kept sorted by name.
struct PropertyList {
    // The first 16 properties live in inline_; items points there until the list outgrows it, and
    // to an allocated array afterwards. Sorted order without duplicates holds between calls, since
    // insert searches by halving.
    Document* doc;
    Property* items = nullptr;
    size_t count = 0;
    size_t capacity = 0;
    Property inline_[16];

    explicit PropertyList(Document* d) : doc(d), items(inline_), capacity(16) {}
    ~PropertyList() {
        // The inline array is part of the object and must not be released.
        if (items != inline_) release(doc->allocator, items);
    }

    // Compares bytes, so case matters. With an equal common part the shorter name comes first:
    // "margin" sorts before "margin-top".
    static int compareNames(const Property& a, const char* name, size_t length) {
        size_t n = a.nameLength < length ? a.nameLength : length;
        int c = memcmp(a.name, name, n);
        if (c) return c;
        return a.nameLength < length ? -1 : a.nameLength > length ? 1 : 0;
    }

    // Inserts in name order; a name already present keeps its value.
    void insert(const Property& p) {
        size_t low = 0, high = count;
        while (low < high) {
            size_t mid = (low + high) / 2;
            int c = compareNames(items[mid], p.name, p.nameLength);
            if (c == 0) return;
            if (c < 0)
                low = mid + 1;
            else
                high = mid;
        }
        // The search has ended with low as the insertion position. It is an index, not a pointer,
        // so it stays valid when the items move to a bigger array. The 17th property takes the
        // capacity from 16 to 32.
        if (count == capacity) {
            size_t grown = capacity * 2;
            auto* bigger = static_cast<Property*>(allocate(doc->allocator, grown * sizeof(Property)));
            memcpy(bigger, items, count * sizeof(Property));
            if (items != inline_) release(doc->allocator, items);
            items = bigger;
            capacity = grown;
        }
        // The ranges overlap, which is why this is memmove; with low equal to count nothing moves.
        memmove(items + low + 1, items + low, (count - low) * sizeof(Property));
        items[low] = p;
        ++count;
    }

    // Blanks (U+0020 only) are skipped before a name and after its colon; a name runs to
    // the next ':' and a value to the next ';' or the end, trailing blanks included. Text
    // after the last colon-less part is ignored.
    void parse(const char* text) {
        if (!text) return;
        const char* p = text;
        for (;;) {
            while (*p == ' ') ++p;
            // A list ending in "; " stops here, once the blank is skipped.
            if (!*p) return;
            const char* colon = strchr(p, ':');
            if (!colon) return;
            // Nothing is copied: the property refers to the caller's text until text() writes the
            // result.
            Property prop{p, size_t(colon - p), nullptr, 0};
            const char* v = colon + 1;
            while (*v == ' ') ++v;
            const char* end = strchr(v, ';');
            prop.value = v;
            prop.valueLength = end ? size_t(end - v) : strlen(v);
            insert(prop);
            if (!end) return;
            p = end + 1;
        }
    }

    // Joined by "; ", each "name: value" (the name alone without a value).
    char* text() const {
        size_t size = 1;
        // Four extra bytes for each property cover "; " and ": ", and the initial 1 the final NUL.
        // The first property needs no "; ", so the size is an upper bound: "width:5;color:red"
        // reserves 1 + 10 + 12 = 23 bytes and writes "color: red; width: 5", 21 with the NUL.
        for (size_t i = 0; i < count; ++i) size += items[i].nameLength + items[i].valueLength + 4;
        auto* out = static_cast<char*>(allocate(doc->allocator, size));
        char* w = out;
        for (size_t i = 0; i < count; ++i) {
            if (i) w = static_cast<char*>(memcpy(w, "; ", 2)) + 2;
            memcpy(w, items[i].name, items[i].nameLength);
            w += items[i].nameLength;
            if (items[i].valueLength) {
                memcpy(w, ": ", 2);
                memcpy(w + 2, items[i].value, items[i].valueLength);
                w += 2 + items[i].valueLength;
            }
        }
        *w = '\0';
        return out;
    }
};

// Two class lists joined by one blank. An empty list adds no blank: the blank at the edge
// of " c1" would be trimmed when the output is read again.
char* joinClasses(Document* doc, const char* a, const char* b) {
    // Neither list may be null. Repeated names are not removed. For "a" and "c1" this allocates 1
    // + 1 + 2 + 1 = 5 bytes and gives "a c1".
    size_t have = strlen(a), add = strlen(b);
    size_t blank = have && add ? 1 : 0;
    auto* joined = static_cast<char*>(allocate(doc->allocator, have + blank + add + 1));
    memcpy(joined, a, have);
    if (blank) joined[have] = ' ';
    // The extra byte copies b's terminator, which ends the joined string too.
    memcpy(joined + have + blank, b, add + 1);
    return joined;
}

uint32_t hashRule(const char* element, const char* properties) {
    uint32_t h = 2166136261u;
    for (const char* p = element; *p; ++p) h = (h ^ uint8_t(*p)) * 16777619u;
    // Without a separator, "ab" with "c" and "a" with "bc" would feed the same bytes and always
    // collide.
    h = (h ^ 0xFFu) * 16777619u;  // separates the two texts
    for (const char* p = properties; *p; ++p) h = (h ^ uint8_t(*p)) * 16777619u;
    return h;
}

// Must be a power of two: buckets are picked with hash & (bucketCount - 1), and growIndex keeps
// this true by doubling.
constexpr uint32_t InitialRuleBuckets = 64;

// Creates the rule set on first use and hangs it on the lexer, which must exist; styleRuleFor
// checks that beforehand.
StyleRules* rulesOf(Document* doc) {
    Lexer* lexer = doc->lexer;
    if (!lexer->styles) {
        auto* rules = static_cast<StyleRules*>(allocate(doc->allocator, sizeof(StyleRules)));
        rules->newest = nullptr;
        rules->count = 0;
        rules->bucketCount = InitialRuleBuckets;
        rules->buckets = static_cast<StyleRule**>(allocate(doc->allocator, InitialRuleBuckets * sizeof(StyleRule*)));
        memset(rules->buckets, 0, InitialRuleBuckets * sizeof(StyleRule*));
        lexer->styles = rules;
    }
    return lexer->styles;
}

// Rebuilds the buckets from the stored hashes by walking the newest-first list. Only nextInBucket
// is rewritten; next, and with it the order of the rules, is untouched, and no rule moves in
// memory.
void growIndex(Document* doc, StyleRules* rules) {
    uint32_t count = rules->bucketCount * 2;
    auto** buckets = static_cast<StyleRule**>(allocate(doc->allocator, count * sizeof(StyleRule*)));
    memset(buckets, 0, count * sizeof(StyleRule*));
    for (StyleRule* rule = rules->newest; rule; rule = rule->next) {
        StyleRule** bucket = &buckets[rule->hash & (count - 1)];
        rule->nextInBucket = *bucket;
        *bucket = rule;
    }
    release(doc->allocator, rules->buckets);
    rules->buckets = buckets;
    rules->bucketCount = count;
}

// The next generated class name: css-prefix (or "c") and the incremented counter, cut at
// 511 bytes.
char* newClassName(Document* doc) {
    const char* prefix = cfgStr(doc, OptCssPrefix);
    if (!prefix || !*prefix) prefix = "c";
    char name[512];
    doc->carriedReads |= ReadClassCounter;
    // The counter is raised before it is printed, so from 0 with no prefix set the first name is
    // "c1". The counter belongs to the document, not to the rule set.
    snprintf(name, sizeof name, "%s%u", prefix, ++doc->styleClassCounter);
    return duplicateString(doc->allocator, name);
}

}  // namespace

// On a conflict a wins, because it is parsed first and insert keeps the first value. "color: red"
// merged with "color: blue; width: 5" gives "color: red; width: 5". The result is sorted by
// property name and belongs to the caller.
char* mergeStyles(Document* doc, const char* a, const char* b) {
    PropertyList list(doc);
    list.parse(a);
    list.parse(b);
    return list.text();
}

// Properties the element already sets keep their values; only new ones are added. Without a style
// attribute the text is stored as given, neither sorted nor respaced.
void addStyleProperty(Document* doc, Node* element, const char* properties) {
    if (!element || !properties) return;
    if (Attribute* style = getAttrById(element, AttrStyle)) {
        char* merged = style->value ? mergeStyles(doc, style->value, properties) : duplicateString(doc->allocator, properties);
        // Released only now, since the merge reads the old value while building the new one.
        release(doc->allocator, style->value);
        style->value = merged;
        return;
    }
    prependAttribute(element, newAttribute(doc, "style", properties, '"'));
}

// Returns the class of an existing rule with the same element name and property text, or makes a
// rule. The texts are compared byte for byte, so "color:red" and "color: red" are two rules. The
// name returned belongs to the rule and lasts until freeStyleRules.
const char* styleRuleFor(Document* doc, const char* element, const char* properties) {
    if (!doc || !doc->lexer) return nullptr;
    if (!element) element = "";
    if (!properties) properties = "";
    StyleRules* rules = rulesOf(doc);
    uint32_t hash = hashRule(element, properties);
    for (StyleRule* rule = rules->buckets[hash & (rules->bucketCount - 1)]; rule; rule = rule->nextInBucket)
        if (rule->hash == hash && strcmp(rule->element, element) == 0 && strcmp(rule->properties, properties) == 0)
            return rule->className;
    // Growing comes before the bucket is chosen, as it replaces the bucket array and changes the
    // mask. With 64 rules in 64 buckets, the next new rule doubles the index to 128.
    if (rules->count >= rules->bucketCount) growIndex(doc, rules);
    auto* rule = static_cast<StyleRule*>(allocate(doc->allocator, sizeof(StyleRule)));
    rule->element = duplicateString(doc->allocator, element);
    rule->className = newClassName(doc);
    rule->properties = duplicateString(doc->allocator, properties);
    rule->hash = hash;
    // Each rule is on two chains: next links all rules, newest first, for output and freeing;
    // nextInBucket serves the lookup alone.
    rule->next = rules->newest;
    rules->newest = rule;
    StyleRule** bucket = &rules->buckets[hash & (rules->bucketCount - 1)];
    rule->nextInBucket = *bucket;
    *bucket = rule;
    ++rules->count;
    return rule->className;
}

// A caller that has already found the class attribute passes it; with null it is looked up here.
// The new name goes after those present.
void addClassName(Document* doc, Node* element, Attribute* classes, const char* className) {
    if (classes || (classes = getAttrById(element, AttrClass))) {
        char* joined = classes->value ? joinClasses(doc, classes->value, className) : duplicateString(doc->allocator, className);
        release(doc->allocator, classes->value);
        classes->value = joined;
        return;
    }
    addAttribute(doc, element, "class", className);
}

// Elements with the same name and the same properties end up sharing one class. Without a lexer
// there is no rule set, and the element is left unchanged.
void addStyleClass(Document* doc, Node* element, const char* properties) {
    if (!element) return;
    if (const char* className = styleRuleFor(doc, element->element, properties)) addClassName(doc, element, nullptr, className);
}

namespace {

// Gives the element's attribute the value, or puts a new attribute first. A joined value
// replaces an attribute's value when the element already has one.
void takeValue(Document* doc, Node* element, unsigned attrId, const char* name, const char* value,
               char* (*join)(Document*, const char*, const char*)) {
    Attribute* attr = getAttrById(element, int(attrId));
    if (!attr) {
        prependAttribute(element, newAttribute(doc, name, value, '"'));
        return;
    }
    // The join reads the old value, so it has to finish before that value is released.
    char* joined = attr->value ? join(doc, attr->value, value) : duplicateString(doc->allocator, value);
    release(doc->allocator, attr->value);
    attr->value = joined;
}

}  // namespace

// The child is only read. The element's class names come before the child's, and in the style the
// element's own value wins where both set a property. A child attribute without a value adds
// nothing.
void mergeClassAndStyle(Document* doc, Node* element, const Node* child) {
    if (!element || !child) return;
    const Attribute* classes = getAttrById(child, AttrClass);
    if (classes && classes->value) takeValue(doc, element, AttrClass, "class", classes->value, joinClasses);
    const Attribute* style = getAttrById(child, AttrStyle);
    if (style && style->value) takeValue(doc, element, AttrStyle, "style", style->value, mergeStyles);
}

// Following next from here visits the rules in reverse order of creation.
const StyleRule* firstStyleRule(const Lexer* lexer) {
    return lexer && lexer->styles ? lexer->styles->newest : nullptr;
}

void freeStyleRules(Document* doc, Lexer* lexer) {
    StyleRules* rules = lexer ? lexer->styles : nullptr;
    if (!rules) return;
    for (StyleRule* rule = rules->newest; rule;) {
        // Saved first, because the rule holding the link is about to be released.
        StyleRule* next = rule->next;
        release(doc->allocator, rule->element);
        release(doc->allocator, rule->className);
        release(doc->allocator, rule->properties);
        release(doc->allocator, rule);
        rule = next;
    }
    // The buckets only point at rules already freed through the list, so the array itself is all
    // that is left to release.
    release(doc->allocator, rules->buckets);
    release(doc->allocator, rules);
    // Makes a second call do nothing, and lets rulesOf start a new set if the lexer is used again.
    lexer->styles = nullptr;
}

}  // namespace vesk
