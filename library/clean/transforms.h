// Rewrites of the repaired tree: the always-on and option-gated transformations of the
// repair step, and the rewrites done just before output. Each is one pass; the pipeline
// calls them in its fixed order, with the option that gates each. The passes that take a
// node cover its descendants.
#pragma once

namespace vesk {

struct Document;
struct Node;

// ---- Repair step ----

// Style elements in the body and after it: moved to the end of the head under
// fix-style-tags (MOVED_STYLE_TO_HEAD), otherwise reported (FOUND_STYLE_IN_BODY).
void moveBodyStyles(Document* doc);
// A b or i directly inside one of its kind is dissolved (merge-emphasis).
void mergeNestedEmphasis(Document* doc, Node* node);
// A ul, ol or dir whose only child is an inferred element loses that child and becomes an
// implied blockquote. Returns whether it made any: the tree builder never infers a
// blockquote, so without one blockquotesToDivs has nothing to do.
bool listsToBlockquotes(Document* doc, Node* node);
// Each implied blockquote, with the chain of blockquotes that are each its only child,
// becomes one div with "margin-left: Nem", N twice the chain's length.
void blockquotesToDivs(Document* doc, Node* node);
// i becomes em and b becomes strong (logical-emphasis).
void logicalEmphasis(Document* doc, Node* node);
// Word 2000 documents (word-2000): whether the html element declares the office namespace
// (xmlns:o) or a generator meta names Microsoft.
bool looksLikeWord2000(Document* doc);
// Conditional sections: those of an "if" block keep only their text; the others go.
void resolveConditionalSections(Document* doc);
// The vendor namespaces, classes, styles and spacers go; paragraphs styled as list items
// or code become lists and pre. Stops at an html element without xmlns:o unless bare is
// set. Leaves empty elements for pruneEmptyElements.
void cleanWord2000(Document* doc);
// Presentational markup to style rules (clean): clean/presentation.h.
void cleanPresentation(Document* doc);
// The style attributes added after the clean step (the HTML5 conformance walk gives big
// and tt a styled span) become classes too, their rules added to the clean step's style
// element, or to a new one: a second run would make classes of them.
void lateStylesToClasses(Document* doc);
// Google Docs exports (gdoc): generated styles, spans, classes, empty anchors and empty
// paragraphs go, and a UTF-8 declaration goes first in the head.
void cleanGoogleDocs(Document* doc);
// The same without the declaration: for markup made after the cleanup (the styled spans
// that clean gives big and tt under HTML5), which goes as the cleanup's own would.
void cleanGoogleDocsMarkup(Document* doc);
// gdoc's removal of empty anchors (and of the paragraphs that leaves empty) once more, for
// the anchors that the pruning after the cleanup left empty: a second run's cleanup
// removes them.
void discardPrunedOutAnchors(Document* doc);
// The charset meta elements of the head against the output encoding; add-meta-charset
// adds one where there is none.
void fixCharsetMeta(Document* doc);
// Whether fixCharsetMeta reconciles the declarations: not for output encodings that
// declare nothing (raw, iso2022), nor when only the body is written.
bool charsetMetaReconciled(Document* doc);
// Whether a node is a meta element declaring the character set (charset, or http-equiv
// Content-Type with a content).
bool isCharsetDeclaration(const Node* meta);
// The XHTML namespace on html for XHTML output; no xmlns for other output.
void fixXhtmlNamespace(Document* doc, bool xhtml);
// lang copied to xml:lang for XHTML output, xml:lang to lang always, and no xml:lang for
// other output.
void fixLanguageAttributes(Document* doc, bool xhtml);
// The three above, in that order, in one walk over the tree.
void fixFlavourAttributes(Document* doc, bool xhtml);

// ---- Output time ----

// CDATA sections become text, so that the printer escapes them (escape-cdata). With
// htmlRead (the HTML reader read the document) their white space becomes what the reader
// makes of it in text: one space for a run of it outside pre, none twice beside other
// text, none at a block's edge, spaces at an inline element's edge moved out of it. Run
// in the repair step before the pruning, so that an element that held only an empty
// section goes, as it does when the output is read again.
void cdataToText(Document* doc, Node* node, bool htmlRead);
// Every comment goes (hide-comments).
void removeComments(Document* doc, Node* node);
// hide-comments in the repair step: the comments go, and the white space around each is
// left as the reader would leave it without the comment, before empty elements are pruned.
void hideComments(Document* doc, Node* node);
// For XML output: what XML cannot hold where it stands becomes what a browser reads it as.
// A CDATA section outside the document element, a marked section, an instruction whose
// target is no XML name become comments; ASP and JSTE code becomes text, or a comment where
// text would not stay; a comment's dashes are mended. With htmlRead (a document the HTML
// reader read), each prefix of an element's or an attribute's name with no declaration
// in force gets one: xlink's on its outermost svg or math element when it stands in one,
// any other on the document element.
void rewriteForXml(Document* doc, Node* node, bool htmlRead);
// The text of the tree as the output will be read, in one walk: no-break spaces in pre (or,
// with narrowEverywhere, in all text) become plain spaces, as replaceNonBreakingSpaces does;
// what stands as markup in a title or a textarea (a comment, a section, server code)
// becomes the text it is read as; a script whose text ends where a browser would take the
// rest of the page for it (after "<!--" and a "<script" that the input's end left open)
// gets a backslash after that '<', which the script's comment holds harmlessly, so that the
// script ends where it is printed; comments get their dashes mended where the reader mends
// them.
void readyTextForOutput(Document* doc, Node* node, bool narrowEverywhere);
// Every font and nobr element is replaced by its content, a nobr's spaces made no-break
// spaces (clean).
void removeFontElements(Document* doc, Node* node);
// Typographic dashes and quotes become "-", "'" and '"' in all text (bare, or clean with
// ascii-chars).
void downgradeTypography(Document* doc, Node* node);
// No-break spaces become spaces: everywhere, or only inside preformatted elements.
void replaceNonBreakingSpaces(Document* doc, Node* node, bool everywhere);

}  // namespace vesk
