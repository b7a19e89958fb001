// id values and anchor names: each is entered in the document's anchor table, so that a
// second element claiming the same anchor is found with one lookup.
#include "core/strings.h"
#include "dictionaries/attr_value_checks.h"
#include "encoding/xml_names.h"
#include "messages/report.h"
#include "tree/anchors.h"
#include "tree/document_record.h"
#include "tree/node.h"
#include "vesk/options.h"

namespace vesk {

namespace {

bool hasWhiteSpace(const char* value) {
    for (const char* p = value; *p; ++p)
        if (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f') return true;
    return false;
}

void enterAnchor(Document* doc, Node* element, Attribute* attr) {
    bool caseSensitive = anchorsAreCaseSensitive(doc);
    Node* holder = getAnchorNode(doc, attr->value, caseSensitive);
    if (holder && holder != element)
        reportAttribute(doc, element, attr, ANCHOR_NOT_UNIQUE);
    else
        addAnchor(doc, attr->value, element, caseSensitive);
}

}  // namespace

// Elements whose name attribute names an anchor or a target.
bool namesAnAnchor(const Node* element) {
    if (!element || !element->tag) return false;
    switch (element->tag->id) {
        case TagA:
        case TagApplet:
        case TagForm:
        case TagFrame:
        case TagIframe:
        case TagImg:
        case TagMap: return true;
        default: return false;
    }
}

bool anchorsAreCaseSensitive(Document* doc) { return apparentVersion(doc) == Html5; }

void checkIdValue(Document* doc, Node* element, Attribute* attr) {
    if (!requireValue(doc, element, attr)) return;
    if (hasWhiteSpace(attr->value)) reportAttribute(doc, element, attr, BAD_ATTRIBUTE_VALUE);
    enterAnchor(doc, element, attr);
}

void checkNameValue(Document* doc, Node* element, Attribute* attr) {
    if (!namesAnAnchor(element)) return;
    if (!requireValue(doc, element, attr)) return;
    if (cfgBool(doc, OptOutputXml) && !hasOnlyXmlNameChars(attr->value))
        reportAttribute(doc, element, attr, BAD_ATTRIBUTE_VALUE);
    enterAnchor(doc, element, attr);
}

}  // namespace vesk
