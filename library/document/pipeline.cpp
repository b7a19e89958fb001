// The repair-and-transform step and the diagnostics step, in their fixed order.
#include "clean/transforms.h"
#include "core/strings.h"
#include "dictionaries/conformance.h"
#include "lexer/doctype.h"
#include "lexer/lexer.h"
#include "messages/report.h"
#include "parser/tree_builder.h"
#include "tree/document_record.h"
#include "vesk/language.h"

namespace vesk {

// Repairs a tree once it has been read, then reports on it. repairAndTransform runs the cleanup
// passes first, checks the tree's links, settles doctype and XML declaration, and judges
// conformance last, on the finished tree. reportDiagnostics names the markup version and sums up
// the messages. The two work on the same record: repair stores the input's doctype id in
// givenDoctype and the report reads it, so repair has to come first.
void checkTreeOrPanic(Document* doc);  // reading.cpp

namespace {

// Copies the id before the doctype node can be rewritten or discarded by the later fixes. Without
// a PUBLIC value the field stays as it was.
void keepGivenDoctype(Document* doc) {
    Node* doctype = findDocType(doc);
    if (!doctype) return;
    Attribute* publicId = getAttrByName(doctype, "PUBLIC");
    if (!publicId || !publicId->value) return;
    release(doc->allocator, doc->givenDoctype);
    doc->givenDoctype = duplicateString(doc->allocator, publicId->value);
}

Node* findXmlDecl(Document* doc) {
    for (Node* node = doc->root->firstChild; node; node = node->next)
        if (node->kind == XmlDeclNode) return node;
    return nullptr;
}

}  // namespace

int repairAndTransform(Document* doc) {
    if (!doc) return StatusBadArgument;
    if (cfgBool(doc, OptInputXml)) return documentStatus(doc);

    OptionChangeCallback saved = doc->optionChangeCallback;
    doc->optionChangeCallback = nullptr;
    Node* root = asNode(doc);

    moveBodyStyles(doc);
    if (cfgBool(doc, OptMergeEmphasis)) mergeNestedEmphasis(doc, root);
    if (listsToBlockquotes(doc, root)) blockquotesToDivs(doc, root);
    if (cfgBool(doc, OptLogicalEmphasis)) logicalEmphasis(doc, root);
    if (cfgBool(doc, OptWord2000) && doc->lexer && looksLikeWord2000(doc)) {
        resolveConditionalSections(doc);
        cleanWord2000(doc);
        // What the cleanup leaves at the edges of blocks is trimmed as after parsing, so
        // that the output reads back as the same tree.
        cleanWhiteSpace(doc, root->firstChild);
        pruneEmptyElements(doc, root->firstChild);
    }
    // Comments hidden from the output go here, before the cleaning steps and the pruning,
    // so that these see the tree a second run reads: an element that held only a comment
    // goes, and gdoc removes an anchor that held only one (the write step hides them again
    // for XML input).
    if (cfgBool(doc, OptHideComments)) hideComments(doc, root);
    // So do the CDATA sections that become text: what they leave empty goes too.
    if (cfgBool(doc, OptEscapeCdata)) cdataToText(doc, root, true);
    if (cfgBool(doc, OptClean)) cleanPresentation(doc);
    if (cfgBool(doc, OptGdoc)) cleanGoogleDocs(doc);
    fixCharsetMeta(doc);
    // What the rewrites left empty goes as what the parse left empty went: printed, it
    // would be pruned when the output is read again. The versions follow what stays.
    pruneEmptyElementsAndRebaseVersions(doc);
    if (cfgBool(doc, OptGdoc)) discardPrunedOutAnchors(doc);

    checkTreeOrPanic(doc);
    keepGivenDoctype(doc);

    if (root->firstChild) {
        bool inputWasXhtml = doc->lexer && doc->lexer->isXhtml;
        if (cfgBool(doc, OptOutputHtml) && inputWasXhtml) {
            if (Node* doctype = findDocType(doc)) discardElement(doc, doctype);
        }
        if (!cfgBool(doc, OptOutputXhtml) || cfgBool(doc, OptOutputHtml)) {
            fixHtmlDocType(doc);
            doc->outputIsXhtml = false;
        } else {
            fixXhtmlDocType(doc);
            doc->outputIsXhtml = true;
        }
        fixFlavourAttributes(doc, doc->outputIsXhtml);
        if (cfgBool(doc, OptVeskMark)) addGeneratorMeta(doc);
    }

    if (cfgBool(doc, OptOutputXml) && cfgBool(doc, OptAddXmlDecl)) fixXmlDecl(doc);
    matchXmlDeclEncoding(doc);

    if (Lexer* lexer = doc->lexer) {
        if (lexer->versionEmitted & (Html5 | Xhtml5)) {
            checkHtml5Conformance(doc, root);
            if (cfgBool(doc, OptClean)) {
                if (cfgBool(doc, OptGdoc))
                    cleanGoogleDocsMarkup(doc);
                else
                    lateStylesToClasses(doc);
            }
        }
        checkVersionConformance(doc, root);
        if (!lexer->isXhtml && doc->xmlDeclSeen) report(doc, nullptr, findXmlDecl(doc), XML_DECLARATION_DETECTED);
        // An element that stayed for its attributes alone goes once they are dropped, as it
        // would when the output is read again; what that leaves empty goes as gdoc's cleanup
        // makes an empty anchor or span go, and the white space it leaves at the edge of a
        // block is trimmed as after parsing, as both would be on the second run.
        if (cfgBool(doc, OptDropProprietaryAttributes) && root->firstChild) {
            // One that stayed nested for its attributes alone (<b>x<b e>) is merged as the
            // first step merges it on the second run, or follows text in a parent of its
            // kind, where its start tag reads as the parent's end.
            if (cfgBool(doc, OptMergeEmphasis)) mergeNestedEmphasis(doc, root);
            mergeInlinesReadAsParentsEnd(doc, root->firstChild);
            pruneEmptyElements(doc, root->firstChild);
            if (cfgBool(doc, OptGdoc)) {
                cleanGoogleDocsMarkup(doc);
            } else {
                cleanWhiteSpace(doc, root->firstChild);
                // What held only the white space just trimmed is empty now, as a second
                // run reads it.
                pruneEmptyElements(doc, root->firstChild);
            }
        }
    }

    doc->optionChangeCallback = saved;
    return documentStatus(doc);
}

int reportMarkupVersion(Document* doc) {
    if (!doc) return StatusBadArgument;
    if (doc->givenDoctype) report(doc, nullptr, nullptr, STRING_DOCTYPE_GIVEN, doc->givenDoctype);
    if (!cfgBool(doc, OptInputXml)) {
        const char* name = apparentVersionName(doc);
        report(doc, nullptr, nullptr, STRING_CONTENT_LOOKS, name ? name : getString(STRING_HTML_PROPRIETARY));
        bool inputWasXhtml = doc->lexer && doc->lexer->isXhtml;
        Node* doctype = findDocType(doc);
        // XHTML input is left out, and a document without a doctype has nothing to lack a system
        // id.
        if (!inputWasXhtml && needsSystemId(doc) && doctype && !getAttrByName(doctype, "SYSTEM"))
            report(doc, nullptr, nullptr, STRING_NO_SYSID);
    }
    return 0;
}

int reportDiagnostics(Document* doc) {
    if (!doc) return StatusBadArgument;
    reportMarkupVersion(doc);
    reportErrorCount(doc);
    // With 3 errors the notice appears unless output is forced; the returned status is
    // StatusErrors either way.
    if (doc->counters.errors > 0 && !cfgBool(doc, OptForceOutput)) reportDialogue(doc, STRING_NEEDS_INTERVENTION);
    return documentStatus(doc);
}

}  // namespace vesk
