// Doctype and version detection.
//
// While the document is parsed, every element, attribute and character reference removes
// from the candidate versions those it does not exist in; what is left, together with the
// declared doctype and the doctype option, decides the doctype written on output.
#include "lexer/doctype.h"

#include <cstring>

#include "config/option_state.h"
#include "core/strings.h"
#include "dictionaries/node_building.h"
#include "dictionaries/tag_defs.h"
#include "lexer/lexer.h"
#include "platform/platform.h"
#include "tree/attr_ids.h"
#include "tree/document_record.h"
#include "tree/node.h"
#include "vesk/document.h"
#include "vesk/options.h"

namespace vesk {

namespace {

DoctypeMode doctypeMode(const Document* doc) { return DoctypeMode(cfg(doc, OptDoctypeMode)); }

Node* childWithTag(Node* parent, unsigned tagId) {
    for (Node* node = parent ? parent->firstChild.get() : nullptr; node; node = node->next)
        if (node->tag && node->tag->id == tagId) return node;
    return nullptr;
}

Node* findHtmlElement(Document* doc) { return childWithTag(asNode(doc), TagHtml); }

// Sets an identifier attribute of the doctype; nothing for a value removes it.
void setIdentifier(Document* doc, Node* doctype, const char* name, const char* value) {
    if (value)
        setAttribute(doc, doctype, name, value);
    else
        removeAttrByName(doc, doctype, name);
}

// An identifier attribute present but without value (printed as a bare keyword).
void setEmptyIdentifier(Document* doc, Node* doctype, const char* name) {
    // An attribute already there keeps its place in the list and loses only its value, which is
    // released before the pointer is cleared. A missing one is added without a value.
    Attribute* attr = getAttrByName(doctype, name);
    if (!attr) {
        addAttribute(doc, doctype, name, nullptr);
        return;
    }
    release(doc->allocator, attr->value);
    attr->value = nullptr;
}

// The existing doctype with its root name lower-cased, or a new one before the html element.
Node* ensureDocType(Document* doc) {
    if (Node* doctype = findDocType(doc)) {
        toLowerInPlace(doctype->element);
        return doctype;
    }
    Node* doctype = newTreeNode(doc);
    doctype->kind = DocTypeNode;
    if (doc->lexer) doctype->start = doctype->end = doc->lexer->size;
    doctype->element = duplicateString(doc->treeAllocator, "html");
    if (Node* html = findHtmlElement(doc))
        insertBefore(html, doctype);
    else
        insertAtStart(asNode(doc), doctype);
    return doctype;
}

void discardDocType(Document* doc) {
    if (Node* doctype = findDocType(doc)) discardElement(doc, doctype);
}

// Rewrites both identifiers for one version and records that version as emitted, so the tree and
// versionEmitted stay in step. An identifier that the lookups do not have for the version is
// removed. The lexer must exist, which fixXhtmlDocType checks before it gets here.
void setIdentifiersOf(Document* doc, Node* doctype, VersionSet version) {
    setIdentifier(doc, doctype, "PUBLIC", fpiForVersion(version));
    setIdentifier(doc, doctype, "SYSTEM", siForVersion(version));
    doc->lexer->versionEmitted = version;
}

}  // namespace

Node* findDocType(Document* doc) {
    for (Node* node = doc->root->firstChild; node; node = node->next)
        if (node->kind == DocTypeNode) return node;
    return nullptr;
}

VersionSet findGivenVersion(Document* doc, Node* doctype) {
    Attribute* publicId = getAttrByName(doctype, "PUBLIC");
    if (publicId && publicId->value) {
        VersionSet version = versionFromFpi(publicId->value);
        if (version & VersionsXhtml) {
            // As with the XHTML namespace, output-html keeps the output HTML: the XHTML
            // doctype goes and an HTML one takes its place.
            switchOutputToXhtml(doc);
            if (doc->lexer) doc->lexer->isXhtml = true;
        }
        // Known identifiers are normalised to the table's spelling; an identifier the
        // table does not know is the author's own and is kept as written, so that a
        // doctype left alone (doctype: user) still says what it said.
        if (version) {
            release(doc->allocator, publicId->value);
            publicId->value = duplicateString(doc->treeAllocator, fpiForVersion(version));
        }
        return version;
    }
    if (doctype->element && strcmp(doctype->element, "html") == 0) return VersionsHtml5;
    return 0;
}

bool fixHtmlDocType(Document* doc) {
    Lexer* lexer = doc->lexer;
    if (!lexer) return false;
    Node* doctype = findDocType(doc);
    DoctypeMode mode = doctypeMode(doc);

    if (mode == DoctypeAuto && doctype) {
        if (lexer->doctypeVersion == VersionsHtml5) {
            lexer->versionEmitted = Html5;
            return true;
        }
        if ((lexer->versions & lexer->doctypeVersion) &&
            (!(lexer->doctypeVersion & VersionsXhtml) || lexer->isXhtml)) {
            lexer->versionEmitted = lexer->doctypeVersion;
            return true;
        }
    }
    if (mode == DoctypeOmit) {
        discardDocType(doc);
        lexer->versionEmitted = versionForOutput(doc);
        return true;
    }
    if (cfgBool(doc, OptOutputXml)) return true;

    bool hadSystemId = doctype && getAttrByName(doctype, "SYSTEM");
    if ((mode == DoctypeStrict || mode == DoctypeLoose) && doctype) {
        discardElement(doc, doctype);
        doctype = nullptr;
    }
    VersionSet version = 0;
    switch (mode) {
        case DoctypeHtml5: version = Html5; break;
        case DoctypeAuto:
            version = apparentVersion(doc);
            // The output is HTML: where only an XHTML version fits what the document holds
            // (an xmlns attribute in it), an XHTML doctype would make a second run read it as
            // XHTML; it is HTML5 as written out.
            if (version & VersionsXhtml) version = Html5;
            break;
        case DoctypeStrict: version = Html401Strict; break;
        case DoctypeLoose: version = Html401Transitional; break;
        default: break;
    }
    lexer->versionEmitted = version;
    if (!version) return mode == DoctypeUser;

    doctype = ensureDocType(doc);
    setIdentifier(doc, doctype, "PUBLIC", fpiForVersion(version));
    if (hadSystemId) setIdentifier(doc, doctype, "SYSTEM", siForVersion(version));
    return true;
}

bool fixXhtmlDocType(Document* doc) {
    Lexer* lexer = doc->lexer;
    if (!lexer) return false;
    DoctypeMode mode = doctypeMode(doc);
    lexer->versionEmitted = versionForOutput(doc);

    if (mode == DoctypeOmit) {
        discardDocType(doc);
        return true;
    }
    const char* userText = cfgStr(doc, OptDoctype);
    if (mode == DoctypeUser && !userText) return false;

    bool hadDoctype = findDocType(doc) != nullptr;
    Node* doctype = ensureDocType(doc);
    VersionSet declared = lexer->doctypeVersion;
    VersionSet candidates = lexer->versions;
    switch (mode) {
        case DoctypeHtml5:
            setEmptyIdentifier(doc, doctype, "PUBLIC");
            setEmptyIdentifier(doc, doctype, "SYSTEM");
            lexer->versionEmitted = Xhtml5;
            break;
        case DoctypeAuto:
            if (declared == 0 || declared == VersionsHtml5) {
                lexer->versionEmitted = Xhtml5;
            } else if ((candidates & Xhtml11) && declared == Xhtml11) {
                if (!getAttrByName(doctype, "SYSTEM")) setIdentifier(doc, doctype, "SYSTEM", siForVersion(Xhtml11));
                lexer->versionEmitted = Xhtml11;
            } else if ((candidates & 0xffc) == Xhtml11) {
                setIdentifiersOf(doc, doctype, Xhtml11);
            } else if ((candidates & XhtmlBasic10) && declared == XhtmlBasic10) {
                if (!getAttrByName(doctype, "SYSTEM"))
                    setIdentifier(doc, doctype, "SYSTEM", siForVersion(XhtmlBasic10));
                lexer->versionEmitted = XhtmlBasic10;
            } else if (!(candidates & VersionsStrict)) {
                if (candidates & VersionsFrameset) {
                    setIdentifiersOf(doc, doctype, Xhtml10Frameset);
                } else if (candidates & VersionsLoose) {
                    setIdentifiersOf(doc, doctype, Xhtml10Transitional);
                } else {
                    // No version fits: the author's doctype stays as written, since
                    // dropping it would put browsers in quirks mode; one made just now
                    // for want of any goes again.
                    if (!hadDoctype) discardElement(doc, doctype);
                    return false;
                }
            } else {
                setIdentifiersOf(doc, doctype, Xhtml10Strict);
            }
            break;
        case DoctypeStrict:
            setIdentifiersOf(doc, doctype, Xhtml10Strict);
            break;
        case DoctypeLoose:
            setIdentifiersOf(doc, doctype, Xhtml10Transitional);
            break;
        case DoctypeUser:
            setIdentifier(doc, doctype, "PUBLIC", userText);
            setEmptyIdentifier(doc, doctype, "SYSTEM");
            getAttrByName(doctype, "SYSTEM")->value = duplicateString(doc->treeAllocator, "");
            break;
        default:
            break;
    }
    return true;
}

bool addGeneratorMeta(Document* doc) {
    Node* head = childWithTag(findHtmlElement(doc), TagHead);
    if (!head) return false;
    char text[256];
    boundedFormat(text, sizeof text, "HTML Vesk for HTML5 for %s version %s", platformName(), libraryVersion());
    for (Node* node = head->firstChild; node; node = node->next) {
        if (!node->tag || node->tag->id != TagMeta) continue;
        // By id: with uppercase-attributes preserved the names may be written NAME, CONTENT.
        Attribute* name = getAttrById(node, AttrName);
        Attribute* content = getAttrById(node, AttrContent);
        if (!name || !name->value || compareCaseless(name->value, "generator") != 0) continue;
        if (!content || !content->value || compareCaselessN(content->value, "HTML Vesk", 9) != 0) continue;
        release(doc->allocator, content->value);
        content->value = duplicateString(doc->treeAllocator, text);
        return false;
    }
    if (cfg(doc, OptAccessibilityCheck) > 0) return false;
    Node* meta = inferElement(doc, TagMeta);
    addAttribute(doc, meta, "name", "generator");
    addAttribute(doc, meta, "content", text);
    insertAtStart(head, meta);
    return true;
}

// True when the emitted version has a system identifier that the doctype lacks, as when
// fixHtmlDocType rebuilds one that had no SYSTEM. It reads versionEmitted, so the doctype has to
// be settled first.
bool needsSystemId(Document* doc) {
    const Lexer* lexer = doc->lexer;
    if (!lexer || lexer->isXhtml) return false;
    Node* doctype = findDocType(doc);
    return siForVersion(lexer->versionEmitted) && doctype && !getAttrByName(doctype, "SYSTEM");
}

}  // namespace vesk
