// The meta elements that declare the character set, reconciled with the output encoding:
// the first declaration is kept (and corrected), later ones are discarded, and one is added
// under add-meta-charset when there is none.
#include "clean/transforms.h"
#include "clean/tree_edits.h"
#include "core/strings.h"
#include "dictionaries/node_building.h"
#include "encoding/encoding_names.h"
#include "messages/report.h"
#include "parser/parser.h"
#include "tree/attr_ids.h"
#include "tree/document_record.h"
#include "vesk/options.h"
#include "tree/versions.h"

namespace vesk {

namespace {

// Whether a content value such as "text/html; charset=utf-8" declares the charset name,
// ignoring case. The value is read as media type parameters: the name follows "charset="
// and runs to the next ';', blank or quote.
bool declaresCharset(const char* content, const char* name) {
    const char* at = findCaseless(content, "charset=");
    if (!at) return false;
    at += 8;
    size_t length = 0;
    while (at[length] && at[length] != ';' && at[length] != ' ' && at[length] != '"' && at[length] != '\'') ++length;
    return length == stringLength(name) && compareCaselessN(at, name, length) == 0;
}

// The generator meta goes first in the head, before the charset declaration, so a
// declaration right after it already stands first.
bool standsFirst(const Node* head, const Node* meta) {
    const Node* first = head->firstChild;
    return first == meta || (isGeneratorMeta(first) && first->next == meta);
}

void discardMeta(Document* doc, Node* head, Node* meta) {
    report(doc, head, meta, DISCARDING_UNEXPECTED);
    discardElement(doc, meta);
}

void replaceValue(Document* doc, Attribute* attr, const char* value) {
    release(doc->allocator, attr->value);
    attr->value = duplicateString(doc->allocator, value);
}

}  // namespace

bool charsetMetaReconciled(Document* doc) {
    if (cfg(doc, OptShowBodyOnly) == TriYes) return false;
    const char* charset = encodingCharsetName(int(cfg(doc, OptOutputEncoding)));
    return charset && *charset;  // raw and iso2022 declare nothing
}

bool isCharsetDeclaration(const Node* meta) {
    if (!isTag(meta, TagMeta)) return false;
    if (getAttrById(meta, AttrCharset)) return true;
    const Attribute* httpEquiv = getAttrById(meta, AttrHttpEquiv);
    return httpEquiv && httpEquiv->value && compareCaseless(httpEquiv->value, "content-type") == 0 &&
           getAttrById(meta, AttrContent);
}

void fixCharsetMeta(Document* doc) {
    Node* head = findHead(doc);
    if (!head || !charsetMetaReconciled(doc)) return;
    const char* charset = encodingCharsetName(int(cfg(doc, OptOutputEncoding)));

    char declared[128];
    boundedFormat(declared, sizeof declared, "text/html; charset=%s", charset);
    bool seen = false;
    for (Node* node = head->firstChild; node;) {
        Node* next = node->next;
        if (!isTag(node, TagMeta)) {
            node = next;
            continue;
        }
        Attribute* httpEquiv = getAttrById(node, AttrHttpEquiv);
        if (Attribute* given = getAttrById(node, AttrCharset)) {
            if (httpEquiv || seen || !given->value) {
                discardMeta(doc, head, node);
            } else {
                seen = true;
                if (compareCaseless(given->value, charset) != 0) {
                    reportAttribute(doc, node, given, ATTRIBUTE_VALUE_REPLACED);
                    replaceValue(doc, given, charset);
                }
                if (!standsFirst(head, node)) {
                    removeNode(node);
                    insertAtStart(head, node);
                }
            }
            node = next;
            continue;
        }
        Attribute* content = getAttrById(node, AttrContent);
        if (!httpEquiv || !content) {
            node = next;
            continue;
        }
        if (!httpEquiv->value) {
            discardMeta(doc, head, node);
        } else if (compareCaseless(httpEquiv->value, "content-type") == 0) {
            // A content without a value declares no charset, as an empty one does (XHTML
            // output writes it as an empty one).
            if (seen) {
                discardMeta(doc, head, node);
            } else {
                seen = true;
                if (!content->value || !declaresCharset(content->value, charset)) {
                    if (cfgBool(doc, OptShowMetaChange)) reportAttribute(doc, node, content, ATTRIBUTE_VALUE_REPLACED);
                    replaceValue(doc, content, declared);
                }
            }
        }
        node = next;
    }

    if (seen || !cfgBool(doc, OptAddMetaCharset)) return;
    Node* meta = inferElement(doc, TagMeta);
    if (apparentVersion(doc) & VersionsHtml5) {
        addAttribute(doc, meta, "charset", charset);
    } else {
        addAttribute(doc, meta, "http-equiv", "Content-Type");
        addAttribute(doc, meta, "content", declared);
    }
    insertAtStart(head, meta);
    report(doc, meta, head, ADDED_MISSING_CHARSET);
}

}  // namespace vesk
