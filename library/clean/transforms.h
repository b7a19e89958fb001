// Rewrites of the repaired tree: the always-on and option-gated transformations of the
// repair step, and the rewrites done just before output.
#pragma once

namespace vesk {

struct Document;
struct Node;

// Repair step.
void moveBodyStyles(Document* doc);
void mergeNestedEmphasis(Document* doc, Node* node);
void listsToBlockquotes(Document* doc, Node* node);
void blockquotesToDivs(Document* doc, Node* node);
void logicalEmphasis(Document* doc, Node* node);
bool isWord2000(Document* doc);
void cleanWord2000(Document* doc);        // conditional sections, cleanup, empty elements
void convertPresentation(Document* doc);  // presentational markup to style rules (clean)
void cleanGoogleDocs(Document* doc);      // gdoc
void fixCharsetMeta(Document* doc);
void fixAnchors(Document* doc);
void fixXhtmlNamespace(Document* doc, bool xhtml);
void fixLanguageAttributes(Document* doc, bool xhtml);

// Output time.
void cdataToText(Document* doc, Node* node);
void removeComments(Document* doc, Node* node);
void removeFontElements(Document* doc, Node* node);
void downgradeTypography(Document* doc, Node* node);
void replaceNonBreakingSpaces(Document* doc, Node* node, bool everywhere);

}  // namespace vesk
