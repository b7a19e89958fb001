// PLACEHOLDER until cleaning and the document-level transformations land: every rewrite
// leaves the tree as it is.
#include "clean/transforms.h"

namespace vesk {

void moveBodyStyles(Document*) {}
void mergeNestedEmphasis(Document*, Node*) {}
void listsToBlockquotes(Document*, Node*) {}
void blockquotesToDivs(Document*, Node*) {}
void logicalEmphasis(Document*, Node*) {}
bool isWord2000(Document*) { return false; }
void cleanWord2000(Document*) {}
void convertPresentation(Document*) {}
void cleanGoogleDocs(Document*) {}
void fixCharsetMeta(Document*) {}
void fixAnchors(Document*) {}
void fixXhtmlNamespace(Document*, bool) {}
void fixLanguageAttributes(Document*, bool) {}
void cdataToText(Document*, Node*) {}
void removeComments(Document*, Node*) {}
void removeFontElements(Document*, Node*) {}
void downgradeTypography(Document*, Node*) {}
void replaceNonBreakingSpaces(Document*, Node*, bool) {}

}  // namespace vesk
