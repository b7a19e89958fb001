// Attributes reconciled with the output flavour: id and name on the anchor elements, the
// XHTML namespace on html, and lang with xml:lang.
#include <cstring>

#include "clean/transforms.h"
#include "clean/tree_edits.h"
#include "core/strings.h"
#include "dictionaries/attr_defs.h"
#include "dictionaries/attr_value_checks.h"
#include "dictionaries/node_building.h"
#include "messages/report.h"
#include "parser/tree_builder.h"
#include "tree/anchors.h"
#include "tree/attr_def.h"
#include "tree/document_record.h"
#include "tree/lexer_state.h"

namespace vesk {

namespace {

constexpr const char* XhtmlNamespace = "http://www.w3.org/1999/xhtml";

// Whether the element's attribute table accepts the attribute in the version chosen for
// output.
bool allowedForOutput(const Document* doc, const Node* element, unsigned attrId) {
    if (!element->tag || !doc->lexer) return false;
    return (attrVersionsInTable(element->tag->attrVersions, attrId) & doc->lexer->versionEmitted) != 0;
}

bool hasWhiteSpace(const char* text) {
    for (const char* p = text; *p; ++p)
        if (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f') return true;
    return false;
}

bool sameValue(const Attribute* a, const Attribute* b) {
    if (!a->value || !b->value) return !a->value && !b->value;
    return strcmp(a->value, b->value) == 0;
}

// The anchors inside what a second run reads as text (an iframe, noembed or noframes read
// as markup) are none then: they hold no name against the others.
void forgetAnchorsReadAsText(Document* doc) {
    if (!doc->anchors || !doc->lexer) return;
    Node* top = asNode(doc);
    for (Node* node = top->firstChild; node;) {
        if (isElement(node) && node->tag && holdsMarkupReadAsText(doc, node, node->tag->id)) {
            for (Node* inner = node->firstChild; inner; inner = nextInDocument(inner, node)) {
                if (!isElement(inner)) continue;
                for (Attribute* attr = inner->attributes; attr; attr = attr->next)
                    if (attr->value && attr->dict && (attr->dict->id == AttrIdAttr || attr->dict->id == AttrName))
                        removeAnchor(doc, attr->value, inner);
            }
            node = nextSkippingChildren(node, top);
            continue;
        }
        node = nextInDocument(node, top);
    }
}

// Whether another element holds the name, once the anchors read as text again are left
// out (looked for only where a name is held twice, which is rare).
bool heldByOther(Document* doc, const char* name, const Node* node, bool& forgotten) {
    const bool caseSensitive = anchorsAreCaseSensitive(doc);
    if (!anchorHeldByOther(doc, name, node, caseSensitive)) return false;
    if (!forgotten) {
        forgotten = true;
        forgetAnchorsReadAsText(doc);
    }
    return anchorHeldByOther(doc, name, node, caseSensitive);
}

void fixAnchor(Document* doc, Node* node, bool anchorAsName, bool& forgotten) {
    Attribute* name = getAttrById(node, AttrName);
    Attribute* id = getAttrById(node, AttrIdAttr);
    if (name && id) {
        if (!sameValue(name, id)) reportAttribute(doc, node, name, ID_NAME_MISMATCH);
    } else if (name) {
        // An empty name makes no id: an empty id is no anchor at all.
        if (name->value && *name->value && allowedForOutput(doc, node, AttrIdAttr)) {
            if (hasWhiteSpace(name->value))
                reportAttribute(doc, node, name, INVALID_XML_ID);
            else if (!heldByOther(doc, name->value, node, forgotten))
                // A name that another element holds too (reported as not unique when it was
                // checked) would give the document the same id twice.
                id = addAttribute(doc, node, "id", name->value);
        }
    } else if (id && anchorAsName && allowedForOutput(doc, node, AttrName)) {
        addAttribute(doc, node, "name", id->value);
    }
    if (!anchorAsName && id && name) dropAttribute(doc, node, name);
}

void fixLanguage(Document* doc, Node* node, bool xhtml) {
    Attribute* lang = nullptr;
    Attribute* xmlLang = nullptr;
    for (Attribute* attr = node->attributes; attr; attr = attr->next) {
        if (!attr->dict) continue;
        if (attr->dict->id == AttrLang && !lang) lang = attr;
        if (attr->dict->id == AttrXmlLang && !xmlLang) xmlLang = attr;
    }
    if (lang && !xmlLang) {
        if (xhtml && allowedForOutput(doc, node, AttrXmlLang)) addAttribute(doc, node, "xml:lang", lang->value);
    } else if (xmlLang && !lang) {
        if (allowedForOutput(doc, node, AttrLang)) addAttribute(doc, node, "lang", xmlLang->value);
    }
    if (!xhtml && xmlLang) dropAttribute(doc, node, xmlLang);
}

}  // namespace

void fixXhtmlNamespace(Document* doc, bool xhtml) {
    Node* html = findHtmlElement(doc);
    if (!html) return;
    Attribute* xmlns = getAttrById(html, AttrXmlns);
    if (!xhtml) {
        dropAttribute(doc, html, xmlns);
        return;
    }
    if (xmlns && xmlns->value && compareCaseless(xmlns->value, XhtmlNamespace) == 0) return;
    if (xmlns) {
        release(doc->allocator, xmlns->value);
        xmlns->value = duplicateString(doc->allocator, XhtmlNamespace);
    } else {
        addAttribute(doc, html, "xmlns", XhtmlNamespace);
    }
}

void fixLanguageAttributes(Document* doc, bool xhtml) {
    Node* top = asNode(doc);
    for (Node* node = top->firstChild; node; node = nextInDocument(node, top))
        if (isElement(node) && node->attributes) fixLanguage(doc, node, xhtml);
}

void fixFlavourAttributes(Document* doc, bool xhtml) {
    // Each of the three works on an element's own attributes, the namespace only on html
    // (which is no anchor element and whose xmlns the other two do not read), and only the
    // anchors report: one walk, element by element, does what the three one after another
    // do, in the same order of messages and of added attributes.
    fixXhtmlNamespace(doc, xhtml);
    Node* top = asNode(doc);
    bool anchorAsName = cfgBool(doc, OptAnchorAsName);
    bool forgotten = false;  // the anchors read as text again left out of the table
    for (Node* node = top->firstChild; node; node = nextInDocument(node, top)) {
        if (!isElement(node)) continue;
        if (namesAnAnchor(node)) fixAnchor(doc, node, anchorAsName, forgotten);
        if (node->attributes) fixLanguage(doc, node, xhtml);
    }
}

}  // namespace vesk
