// The tree builder: turns tokens into a corrected document tree.
#pragma once

namespace vesk {

struct Document;
struct Node;

void buildDocumentTree(Document* doc);  // HTML input
void buildXmlTree(Document* doc);       // XML input

// The passes that finish a built tree; buildDocumentTree runs them in this order after the
// element checks. Each takes the first node of a sibling chain and covers the chain and
// every descendant; they loop over the links, so the tree's depth does not matter.
//
// dir becomes ul; xmp, listing and plaintext become pre (OBSOLETE_ELEMENT).
void replaceObsoleteElements(Document* doc, Node* node);
// Under drop-empty-elements: whether an empty node may go (empty text always may).
bool isPrunable(Document* doc, const Node* node);
// Removes the prunable empty elements (children first; TRIM_EMPTY_ELEMENT for each) and
// empty text nodes.
void pruneEmptyElements(Document* doc, Node* node);
// pruneEmptyElements over the whole document, which also narrows the versions the document
// can conform to by the elements that stay, in place of the tag tokens read: what was
// discarded, replaced or pruned is not in the output, which a second run reads. (Under no
// doctype or HTML5's the versions decide nothing, and are left as the tokens made them.)
void pruneEmptyElementsAndRebaseVersions(Document* doc);
// The spaces at the edges of an inline element whose first or last child went (a rewrite
// dissolved or removed it) get the treatment the element's edges got when it was parsed.
void retrimInlineEdges(Document* doc, Node* parent, bool wasFirst, bool wasLast);
// Whether the element's start tag would be read as its parent's end tag (the parent is of
// its kind, the element has no attributes and follows text that ends in no white space).
bool readsAsParentsEnd(Document* doc, const Node* node);
// Each element that readsAsParentsEnd gives its place to its content, which the parent
// covers too (children first, so that runs of them merge into the outermost).
void mergeInlinesReadAsParentsEnd(Document* doc, Node* node);
// A text that a rewrite leaves at the start of a line (after a block or a break, or first
// in a block, with only comments before it) loses its leading space, as the reader drops
// white space there (not in pre, scripts or raw text).
void trimSpaceStartingLine(Document* doc, Node* text);
// The same for a text's trailing space where it ends a line: last in a block, or before a
// block or a break (`after` is what follows it).
void trimSpaceEndingLine(Document* doc, Node* text, const Node* after);
// What an iframe, noembed or noframes read as markup holds (its end tag never came) is
// text when the HTML output is read again (`id` is the element's tag id).
bool holdsMarkupReadAsText(const Document* doc, const Node* n, unsigned id);
// Strips white space from text at the edges of blocks and around line breaks, outside
// preformatted content, scripts and textareas; drops text left empty.
void cleanWhiteSpace(Document* doc, Node* node);
// enclose-text: loose text and inline elements directly in the body go into paragraphs.
void wrapBodyText(Document* doc);
// enclose-block-text: the leading loose run in form, noscript and blockquote goes into a
// paragraph.
void wrapBlockText(Document* doc, Node* node);

// How deep the builder nests elements. The parsers are recursive, one call per open
// element, so the nesting is bounded to keep the stack small whatever the input. An
// element that opens deeper than this is still placed in the tree and keeps all of its
// content, but nothing inside it nests any further: the elements it holds stay empty and
// their content follows them inside it (text-only elements such as script, style, title,
// option and textarea still hold their text). No content is lost.
//
// Depth counts from the root (0): html is at 1, body at 2. After building, no node lies
// deeper than MaxTreeDepth below the root; passes that walk the tree recursively can rely
// on that bound.
constexpr int MaxNestingDepth = 512;
// Three levels past the limit (the element beyond it, what it holds, their text), and the
// paragraphs that enclose-text and enclose-block-text insert (at most one for every two
// levels).
constexpr int MaxTreeDepth = 2 * MaxNestingDepth + 4;

}  // namespace vesk

namespace vesk {

// Adds or completes the XML declaration for XML output.
void fixXmlDecl(Document* doc);
// An XML declaration's encoding names the output encoding: the document is written in
// that one, whatever it was read in (the replaced value is reported). Nothing changes for
// output encodings without a name (raw, iso2022).
void matchXmlDeclEncoding(Document* doc);
// Whether an element's content is kept exactly: xml:space="preserve" (any other xml:space
// value says no), pre, script, style (by tag, or by name in XML input, where every element
// has the generic entry), declared pre tags and xsl:text.
bool preservesWhiteSpace(const Node* element);

}  // namespace vesk
