// The value checkers of the attribute table and their dispatch: the shared rules (missing
// value, case, enumerations) and the checkers of the plain values (alignment, lengths,
// numbers, targets, types, languages, the RDFa values, is). URLs, anchors and colours have
// files of their own.
#include "dictionaries/attr_value_checks.h"

#include "core/strings.h"
#include "dictionaries/routine_tables.h"
#include "messages/report.h"
#include "tree/document_record.h"
#include "tree/lexer_state.h"
#include "tree/node.h"
#include "vesk/options.h"

namespace vesk {

namespace {

using Checker = void (*)(Document*, Node*, Attribute*);

// Takes plain char and compares against the ASCII range directly, so bytes above 127 are not
// digits on any platform, whether char is signed or not.
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiLetter(char c) { return isAsciiUpper((unsigned char)c) || isAsciiLower((unsigned char)c); }
bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Compares whole words, so "lefty" does not match "left". The value must not be null: callers deal
// with a missing value before they get here.
bool isOneOf(const char* value, std::initializer_list<const char*> words) {
    for (const char* word : words)
        if (compareCaseless(value, word) == 0) return true;
    return false;
}

bool hasTag(const Node* node, TagId id) { return nodeHasTagId(node, int(id)); }
// An attribute the dictionary does not know has no entry and so matches no id.
bool hasAttrId(const Attribute* attr, AttrId id) { return attr->dict && attr->dict->id == unsigned(id); }

void reportBadValue(Document* doc, Node* element, Attribute* attr) {
    reportAttribute(doc, element, attr, BAD_ATTRIBUTE_VALUE);
}

// ---- The checkers ----

void checkNothing(Document*, Node*, Attribute*) {}

// A missing value is passed over without a report here, unlike in the checkers that start with
// requireValue.
void checkActionValue(Document* doc, Node* element, Attribute* attr) {
    if (attr->value) checkUrlValue(doc, element, attr);
}

// Accepts any word and stays silent on a missing value; only the case rule applies.
void checkLowerCaseValue(Document* doc, Node* element, Attribute* attr) {
    if (attr->value) checkValueCase(doc, element, attr);
}

// "POST" in an XHTML document is reported for its case, lowered to "post" and then accepted. In
// HTML without lower-literals it stays "POST" and still matches, since the comparison ignores
// case.
void checkMethodValue(Document* doc, Node* element, Attribute* attr) {
    checkEnumeratedValue(doc, element, attr, {"get", "post"});
}

void checkShapeValue(Document* doc, Node* element, Attribute* attr) {
    checkEnumeratedValue(doc, element, attr, {"rect", "default", "circle", "poly"});
}

void checkScopeValue(Document* doc, Node* element, Attribute* attr) {
    checkEnumeratedValue(doc, element, attr, {"row", "rowgroup", "col", "colgroup"});
}

void checkValuetypeValue(Document* doc, Node* element, Attribute* attr) {
    checkEnumeratedValue(doc, element, attr, {"data", "object", "ref"});
}

void checkScrollingValue(Document* doc, Node* element, Attribute* attr) {
    checkEnumeratedValue(doc, element, attr, {"no", "auto", "yes"});
}

void checkDirValue(Document* doc, Node* element, Attribute* attr) {
    checkEnumeratedValue(doc, element, attr, {"rtl", "ltr"});
}

// A clear written without value is repaired to "none", which is what it means.
void checkClearValue(Document* doc, Node* element, Attribute* attr) {
    if (!attr->value) {
        reportAttribute(doc, element, attr, MISSING_ATTR_VALUE);
        // The copy comes from the document's allocator because attribute values are released
        // through that allocator. The new word needs no further checking, hence the return.
        attr->value = duplicateString(doc->allocator, "none");
        return;
    }
    checkValueCase(doc, element, attr);
    if (!isOneOf(attr->value, {"none", "left", "right", "all"})) reportBadValue(doc, element, attr);
}

// A frame name begins with a letter; the reserved names begin with "_".
void checkTargetValue(Document* doc, Node* element, Attribute* attr) {
    if (!requireValue(doc, element, attr)) return;
    // Only the first byte decides: "main2" passes whatever follows the "m". An empty value has the
    // terminator there, so it falls through to the reserved names and is reported, as is "2main".
    if (isAsciiLetter(attr->value[0])) return;
    if (!isOneOf(attr->value, {"_blank", "_self", "_parent", "_top"})) reportBadValue(doc, element, attr);
}

// Digits with optional percent signs: "50" and "50%", never units.
void checkLengthValue(Document* doc, Node* element, Attribute* attr) {
    if (!requireValue(doc, element, attr)) return;
    // A column's width may also be a relative length ("2*").
    if (hasAttrId(attr, AttrWidth) && (hasTag(element, TagCol) || hasTag(element, TagColgroup))) return;
    const char* p = attr->value;
    // Testing the first byte before the loop is what rejects an empty value and a lone "%". For
    // "12px" the loop stops at the "p" and the value is reported once.
    bool valid = isAsciiDigit(*p);
    for (; valid && *p; ++p) valid = isAsciiDigit(*p) || *p == '%';
    if (!valid) reportBadValue(doc, element, attr);
}

void checkNumberValue(Document* doc, Node* element, Attribute* attr) {
    if (!requireValue(doc, element, attr)) return;
    // A frameset's rows and cols are lists of lengths.
    if (hasTag(element, TagFrameset) && (hasAttrId(attr, AttrCols) || hasAttrId(attr, AttrRows))) return;
    // At most one sign is skipped, and the rest must be digits: on a font "+1" passes, while "+-1"
    // fails at the "-". For tabindex only "-" is skipped, so "+1" is reported there. A percent
    // sign is not accepted, unlike in checkLengthValue.
    const char* p = attr->value;
    // font sizes may be relative ("+1", "-2"); tabindex -1 takes an element out of the order.
    if (hasTag(element, TagFont) && (*p == '+' || *p == '-'))
        ++p;
    else if (hasAttrId(attr, AttrTabindex) && *p == '-')
        ++p;
    for (; *p; ++p) {
        if (!isAsciiDigit(*p)) {
            // Leaving at the first bad byte keeps it to one report for each value.
            reportBadValue(doc, element, attr);
            return;
        }
    }
}

// Also serves align on image-like elements, which checkAlignValue hands over before doing anything
// itself, so the missing-value and case rules run once there too.
void checkValignValue(Document* doc, Node* element, Attribute* attr) {
    if (!requireValue(doc, element, attr)) return;
    checkValueCase(doc, element, attr);
    const char* value = attr->value;
    if (isOneOf(value, {"top", "middle", "bottom", "baseline"})) return;
    // On other elements "left" and "right" go on to the final report.
    if (hasContentModel(element, ModelImage) && isOneOf(value, {"left", "right"})) return;
    if (isOneOf(value, {"texttop", "absmiddle", "absbottom", "textbottom"})) {
        // These words get the proprietary message instead of the bad-value one, and using them
        // also narrows the versions the document can count as to the vendor ones.
        narrowVersions(doc, VersionsVendor);
        reportAttribute(doc, element, attr, PROPRIETARY_ATTR_VALUE);
        return;
    }
    reportBadValue(doc, element, attr);
}

void checkAlignValue(Document* doc, Node* element, Attribute* attr) {
    // Images align like table cells do vertically, plus left and right.
    if (hasContentModel(element, ModelImage)) {
        checkValignValue(doc, element, attr);
        return;
    }
    if (!requireValue(doc, element, attr)) return;
    checkValueCase(doc, element, attr);
    // A caption's alignment decides versions; its element checker judges it.
    if (hasTag(element, TagCaption)) return;
    const char* value = attr->value;
    if (isOneOf(value, {"left", "right", "center", "justify"})) return;
    // "char" is accepted only where the content model is that of a table or a row; elsewhere it is
    // a bad value.
    if (hasContentModel(element, ModelTable | ModelRow) && compareCaseless(value, "char") == 0) return;
    reportBadValue(doc, element, attr);
}

// The element chooses the word list. An element without a branch here is not checked at all, so
// even a missing type goes unreported on it.
void checkTypeValue(Document* doc, Node* element, Attribute* attr) {
    if (hasTag(element, TagInput)) {
        checkEnumeratedValue(doc, element, attr,
                             {"text", "password", "checkbox", "radio", "submit", "reset", "file", "hidden",
                              "image", "button", "color", "date", "datetime", "datetime-local", "email",
                              "month", "number", "range", "search", "tel", "time", "url", "week"});
    } else if (hasTag(element, TagButton)) {
        checkEnumeratedValue(doc, element, attr, {"button", "submit", "reset"});
    } else if (hasTag(element, TagUl)) {
        checkEnumeratedValue(doc, element, attr, {"disc", "square", "circle"});
    } else if (hasTag(element, TagOl) || hasTag(element, TagLi)) {
        if (!requireValue(doc, element, attr)) return;
        // Numbering styles keep their case: "A" and "a" are different styles, so the case
        // rule only ever touches the bullet words of a list item.
        if (hasTag(element, TagLi) && isOneOf(attr->value, {"disc", "square", "circle"})) {
            checkValueCase(doc, element, attr);
            return;
        }
        // The comparison ignores case, so three words cover five styles: "A" matches "a" and "I"
        // matches "i", and the value is left as written. On an ol, "disc" ends here and is
        // reported.
        if (!isOneOf(attr->value, {"1", "a", "i"})) reportBadValue(doc, element, attr);
    }
}

// Looks only for a missing value and never judges the language code itself. A missing xml:lang is
// accepted silently.
void checkLangValue(Document* doc, Node* element, Attribute* attr) {
    if (attr->value || hasAttrId(attr, AttrXmlLang)) return;
    // With the accessibility checks on, they report a missing language themselves.
    if (cfg(doc, OptAccessibilityCheck) == 0) reportAttribute(doc, element, attr, MISSING_ATTR_VALUE);
}

void checkRdfaValue(Document* doc, Node* element, Attribute* attr) { requireValue(doc, element, attr); }

// "prefix" holds pairs "name: uri ...": every name ends with its only colon.
void checkRdfaPrefixValue(Document* doc, Node* element, Attribute* attr) {
    if (!requireValue(doc, element, attr)) return;
    const char* p = attr->value;
    // Words at even positions are names and those at odd positions are URIs. The loop goes on
    // after a bad name, so a value with two bad names is reported twice.
    for (unsigned word = 0;; ++word) {
        while (isWhiteSpace(*p)) ++p;
        if (!*p) return;
        const char* start = p;
        while (*p && !isWhiteSpace(*p)) ++p;
        if (word % 2) continue;  // the URIs are not checked
        const char* colon = start;
        while (colon < p && *colon != ':') ++colon;
        // p is one past the word, so the first colon must be its last byte. "dc:" passes; "dc:x"
        // has its colon too early, and "dc" leaves colon equal to p, so both are reported.
        if (colon != p - 1) reportBadValue(doc, element, attr);
    }
}

bool hasHyphenAfterFirst(const char* name) {
    // An empty name must leave here, because the scan starts at the second byte and would
    // otherwise begin beyond the terminator. "my-button" qualifies, "-button" does not.
    if (!name || !*name) return false;
    for (const char* p = name + 1; *p; ++p)
        if (*p == '-') return true;
    return false;
}

// is names the custom element that extends a built-in one.
void checkIsValue(Document* doc, Node* element, Attribute* attr) {
    // An element whose own name has such a hyphen is already a custom one and may not carry the
    // attribute. The value is still checked afterwards, so one attribute can draw two reports.
    if (hasHyphenAfterFirst(element ? element->element : nullptr))
        reportAttribute(doc, element, attr, ATTRIBUTE_IS_NOT_ALLOWED);
    if (!requireValue(doc, element, attr)) return;
    bool valid = hasHyphenAfterFirst(attr->value);
    for (const char* p = attr->value; valid && *p; ++p) valid = *p != ' ';
    if (!valid) reportBadValue(doc, element, attr);
}

struct CheckerRow {
    ValueChecker kind;
    Checker routine;
};

// Each row pairs a kind with its routine. A kind with nothing to check still needs a row, which is
// why checkNothing exists.
constexpr CheckerRow checkerRows[] = {
    {CheckUrlValue, checkUrlValue},
    {CheckActionValue, checkActionValue},
    {CheckScriptValue, checkNothing},
    {CheckNameValue, checkNameValue},
    {CheckIdValue, checkIdValue},
    {CheckIsValue, checkIsValue},
    {CheckAlignValue, checkAlignValue},
    {CheckValignValue, checkValignValue},
    {CheckLowerCaseValue, checkLowerCaseValue},
    {CheckLengthValue, checkLengthValue},
    {CheckTargetValue, checkTargetValue},
    {CheckMethodValue, checkMethodValue},
    {CheckClearValue, checkClearValue},
    {CheckShapeValue, checkShapeValue},
    {CheckNumberValue, checkNumberValue},
    {CheckScopeValue, checkScopeValue},
    {CheckColorValue, checkColorValue},
    {CheckValuetypeValue, checkValuetypeValue},
    {CheckScrollingValue, checkScrollingValue},
    {CheckDirValue, checkDirValue},
    {CheckLangValue, checkLangValue},
    {CheckTypeValue, checkTypeValue},
    {CheckRdfaSafeCurieValue, checkRdfaValue},
    {CheckRdfaTermValue, checkRdfaValue},
    {CheckRdfaPrefixValue, checkRdfaPrefixValue},
};

// Relies on CheckRdfaPrefixValue being the highest kind. A kind added after it would be dropped by
// the range test in checkAttributeValue unless this constant moves along.
constexpr size_t CheckerKinds = size_t(CheckRdfaPrefixValue) + 1;
constexpr auto checkerByKind = routinesByKind<Checker, CheckerKinds>(checkerRows);
// A kind with no row or with two stops the build, so the dispatch can call its table entry without
// testing for null.
static_assert(namesEveryKindOnce<CheckerKinds>(checkerRows, 1), "one row per ValueChecker kind but NoValueCheck");

}  // namespace

// Only a null value counts as missing: an attribute written with an empty value passes and is left
// to the caller's own test.
bool requireValue(Document* doc, Node* element, Attribute* attr) {
    if (attr->value) return true;
    reportAttribute(doc, element, attr, MISSING_ATTR_VALUE);
    return false;
}

void checkValueCase(Document* doc, Node* element, Attribute* attr) {
    char* value = attr->value;
    if (!value) return;
    const char* p = value;
    while (*p && !isAsciiUpper((unsigned char)*p)) ++p;
    if (!*p) return;
    bool xhtml = doc->lexer && doc->lexer->isXhtml;
    if (xhtml) reportAttribute(doc, element, attr, ATTR_VALUE_NOT_LCASE);
    // XHTML output is read as XHTML again, which lower-cases the value whatever the option:
    // it is written so at once.
    if (!(xhtml || cfgBool(doc, OptLowerLiterals) || (cfgBool(doc, OptOutputXhtml) && !cfgBool(doc, OptOutputHtml))))
        return;
    if (!cfgBool(doc, OptPreserveEntities)) {
        toLowerInPlace(value);
        return;
    }
    // References kept as written keep their names, which are case-sensitive: lower-cased, a
    // reference would name another character or none.
    for (char* q = value; *q; ++q) {
        if (*q == '&') {
            while (isAsciiLetter((unsigned char)q[1]) || isAsciiDigit((unsigned char)q[1])) ++q;
            continue;
        }
        if (isAsciiUpper((unsigned char)*q)) *q = char(*q - 'A' + 'a');
    }
}

// The case rule does not end the check, so an unknown word in capitals can draw both a case report
// and a bad-value report in XHTML.
void checkEnumeratedValue(Document* doc, Node* element, Attribute* attr, std::initializer_list<const char*> words) {
    if (!requireValue(doc, element, attr)) return;
    checkValueCase(doc, element, attr);
    if (!isOneOf(attr->value, words)) reportBadValue(doc, element, attr);
}

void checkAttributeValue(Document* doc, Node* element, Attribute* attr, ValueChecker checker) {
    // The range test must precede the table lookup, which is indexed by kind directly. The element
    // is not tested and reaches the routine as given.
    if (!doc || !attr || size_t(checker) >= CheckerKinds || checker == NoValueCheck) return;
    checkerByKind[checker](doc, element, attr);
}

}  // namespace vesk
