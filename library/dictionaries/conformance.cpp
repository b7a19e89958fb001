// The version conformance walks, run once the version to write is known: markup HTML5
// made obsolete (with clean, a few elements get their modern form), then elements and
// attributes that the version written does not have, and proprietary ones.
#include "dictionaries/conformance.h"

#include "dictionaries/attr_defs.h"
#include "dictionaries/node_building.h"
#include "dictionaries/style_rules.h"
#include "dictionaries/tag_defs.h"
#include "messages/report.h"
#include "tree/document_record.h"
#include "tree/lexer_state.h"
#include "tree/node.h"
#include "vesk/options.h"
#include "tree/tree_walks.h"

namespace vesk {

namespace {

constexpr VersionSet VersionsHtml5OrVendor = VersionsHtml5 | VersionsVendor;
constexpr VersionSet VersionsErrorSeverity = VersionsHtml5 | VersionsStrict;

// layoutAdvice bits for the closing advice.
constexpr uint32_t SpacerSeen = 0x1;
constexpr uint32_t LayerSeen = 0x2;
constexpr uint32_t NobrSeen = 0x4;

constexpr AttrId obsoleteBodyAttributes[] = {AttrBackground, AttrBgcolor, AttrText, AttrLink, AttrVlink, AttrAlink};

bool hasTag(const Node* node, TagId id) { return nodeHasTagId(node, int(id)); }

// The body that holds the document: html's, or the one inside a frameset's noframes.
bool isDocumentBody(const Node* node) {
    if (!hasTag(node, TagBody)) return false;
    const Node* parent = node->parent;
    if (hasTag(parent, TagHtml)) return true;
    return hasTag(parent, TagNoframes) && hasTag(parent->parent, TagFrameset) && hasTag(parent->parent->parent, TagHtml);
}

bool isObsoleteInHtml5(unsigned tagId) {
    switch (tagId) {
        case TagAcronym:
        case TagApplet:
        case TagBasefont:
        case TagBig:
        case TagCenter:
        case TagDir:
        case TagFont:
        case TagFrame:
        case TagFrameset:
        case TagNoframes:
        case TagStrike:
        case TagTt: return true;
        default: return false;
    }
}

struct Html5Walk {
    Document* doc;
    bool clean;
    bool strict;   // strict-tags-attributes: the version walk reports instead
    Node* body;    // the first document body met
};

void reportRemoved(Html5Walk& w, Node* node) {
    if (!w.strict) report(w.doc, node, node, REMOVED_HTML5);
}

// With clean the element takes its modern form (and, for big, strike and tt, a span
// carries the style they stood for); without it, it is reported.
void replaceObsolete(Html5Walk& w, Node* node, TagId modern, const char* properties) {
    if (!w.clean) {
        reportRemoved(w, node);
        return;
    }
    if (properties) addStyleProperty(w.doc, node, properties);
    coerceNode(w.doc, node, modern, true, false);
}

void checkHtml5Node(Html5Walk& w, Node* node) {
    if (!w.strict)
        if (Attribute* align = getAttrById(node, AttrAlign)) reportAttribute(w.doc, node, align, MISMATCHED_ATTRIBUTE_WARN);
    if (!w.body && isDocumentBody(node)) {
        w.body = node;
        if (w.strict) return;
        for (AttrId id : obsoleteBodyAttributes)
            if (Attribute* attr = getAttrById(node, id)) reportAttribute(w.doc, node, attr, MISMATCHED_ATTRIBUTE_WARN);
        return;
    }
    if (!isElement(node) || !node->tag) return;
    switch (node->tag->id) {
        case TagAcronym: replaceObsolete(w, node, TagAbbr, nullptr); return;
        case TagApplet: replaceObsolete(w, node, TagObject, nullptr); return;
        case TagBig: replaceObsolete(w, node, TagSpan, "font-size: larger"); return;
        case TagStrike: replaceObsolete(w, node, TagSpan, "text-decoration: line-through"); return;
        case TagTt: replaceObsolete(w, node, TagSpan, "font-family: monospace"); return;
        default: break;
    }
    if (!(node->tag->versions & VersionsHtml5OrVendor) || isObsoleteInHtml5(node->tag->id)) reportRemoved(w, node);
}

struct VersionWalk {
    Document* doc;
    VersionSet version;  // the version written, else the declared one
    bool strict;
    bool clean;
    bool inputXml;
    bool warnProprietary;
    bool dropProprietary;
    bool errors;         // HTML5 and the Strict variants make mismatches errors
};

// Autonomous custom elements belong to HTML5.
bool isCustomInHtml5(const VersionWalk& w, const Node* node) {
    return looksLikeCustomElementName(node->element) && (w.version & VersionsHtml5);
}

void checkElementVersion(VersionWalk& w, Node* node) {
    const TagDef* tag = node->tag;
    if (w.strict && !(tag->versions & w.version)) {
        reportNode(w.doc, node, w.errors ? ELEMENT_VERS_MISMATCH_ERROR : ELEMENT_VERS_MISMATCH_WARN);
        return;
    }
    if (!(tag->versions & VersionsVendor)) return;
    // With clean, nobr and wbr are kept on purpose: browsers still honour them.
    bool kept = w.clean && (tag->id == TagNobr || tag->id == TagWbr);
    if (!kept && !isCustomInHtml5(w, node)) report(w.doc, node, node, PROPRIETARY_ELEMENT);
    if (tag->id == TagLayer) w.doc->advice.layoutAdvice |= LayerSeen;
    if (tag->id == TagSpacer) w.doc->advice.layoutAdvice |= SpacerSeen;
    if (tag->id == TagNobr) w.doc->advice.layoutAdvice |= NobrSeen;
}

void checkAttributeVersions(VersionWalk& w, Node* node) {
    for (Attribute* attr = node->attributes; attr;) {
        Attribute* next = attr->next;
        // Server code in place of an attribute is the author's program, never markup to drop.
        if (attr->serverCode || !attr->name) {
            attr = next;
            continue;
        }
        bool proprietary = isProprietaryAttr(node, attr);
        bool mismatched = !proprietary && w.strict && isAttrOutsideVersion(node, attr, w.doc);
        if (proprietary) {
            if (w.warnProprietary) reportAttribute(w.doc, node, attr, PROPRIETARY_ATTRIBUTE);
        } else if (mismatched) {
            reportAttribute(w.doc, node, attr, w.errors ? MISMATCHED_ATTRIBUTE_ERROR : MISMATCHED_ATTRIBUTE_WARN);
        }
        if ((proprietary || mismatched) && w.dropProprietary) removeAttribute(w.doc, node, attr);
        attr = next;
    }
}

}  // namespace

void checkHtml5Conformance(Document* doc, Node* node) {
    if (!doc) return;
    Html5Walk w{doc, cfgBool(doc, OptClean), cfgBool(doc, OptStrictTagsAttributes), nullptr};
    const Node* stopParent = node ? node->parent.get() : nullptr;
    for (; node; node = nextInDocument(node, stopParent)) checkHtml5Node(w, node);
}

void checkVersionConformance(Document* doc, Node* node) {
    if (!doc || !doc->lexer) return;
    VersionSet version = doc->lexer->versionEmitted ? doc->lexer->versionEmitted : doc->lexer->doctypeVersion;
    // Without a version (a user's doctype names none) there is nothing to be outside of.
    VersionWalk w{doc,
                  version,
                  cfgBool(doc, OptStrictTagsAttributes) && version != 0,
                  cfgBool(doc, OptClean),
                  cfgBool(doc, OptInputXml),
                  cfgBool(doc, OptWarnProprietaryAttributes),
                  cfgBool(doc, OptDropProprietaryAttributes),
                  (version & VersionsErrorSeverity) != 0};
    const Node* stopParent = node ? node->parent.get() : nullptr;
    for (; node; node = nextInDocument(node, stopParent)) {
        if (!isElement(node)) continue;
        if (node->tag && !w.inputXml) checkElementVersion(w, node);
        checkAttributeVersions(w, node);
    }
}

}  // namespace vesk
