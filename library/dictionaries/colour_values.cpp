// Colour values: "#RRGGBB" or one of the sixteen names. Six bare hexadecimal digits are
// taken for a colour that lost its "#"; replace-color writes the names where they exist.
#include "core/strings.h"
#include "dictionaries/attr_value_checks.h"
#include "dictionaries/colour_names.h"
#include "messages/report.h"
#include "tree/document_record.h"
#include "tree/node.h"
#include "vesk/options.h"

namespace vesk {

namespace {

// Checks one colour attribute in a fixed order: repair a bare hex value, optionally swap hex for a
// name, look up names, then settle letter case. The flag valid carries the verdict between steps,
// and each replacement frees the old string, so later steps reread attr->value.
bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A short string fails at its terminator, which is no hex digit, so p[6] is read only after six
// digits.
bool isSixHexDigits(const char* p) {
    for (int i = 0; i < 6; ++i)
        if (!isHexDigit(p[i])) return false;
    return p[6] == '\0';
}

void replaceValue(Document* doc, Attribute* attr, char* value) {
    release(doc->allocator, attr->value);
    attr->value = value;
}

}  // namespace

void checkColorValue(Document* doc, Node* element, Attribute* attr) {
    if (!requireValue(doc, element, attr)) return;
    bool valid = false;
    if (attr->value[0] == '#') {
        valid = isSixHexDigits(attr->value + 1);
    } else if (isSixHexDigits(attr->value)) {
        // Reported before the value changes, so the message is made while the attribute still
        // holds the text as written.
        reportAttribute(doc, element, attr, BAD_ATTRIBUTE_VALUE_REPLACED);
        // Eight bytes fit exactly: "#", six digits and the terminator.
        char hex[8] = "#";
        concatString(hex, attr->value);
        replaceValue(doc, attr, duplicateString(doc->allocator, hex));
        valid = true;
    }
    if (valid && cfgBool(doc, OptReplaceColor)) {
        if (const ColourName* named = colourByHex(attr->value))
            replaceValue(doc, attr, duplicateString(doc->allocator, named->name));
    }
    // Reached with valid false by names and by malformed hex such as "#12345", which matches no
    // name and is reported unchanged.
    if (!valid) valid = colourByName(attr->value) != nullptr;
    if (!valid) {
        reportAttribute(doc, element, attr, BAD_ATTRIBUTE_VALUE);
        return;
    }
    if (attr->value[0] == '#')
        toUpperInPlace(attr->value);
    else
        toLowerInPlace(attr->value);
}

}  // namespace vesk
