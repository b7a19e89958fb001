// The rewrites made just before a document is written: CDATA sections to text, comments
// dropped, leftover font elements dissolved, typographic punctuation and no-break spaces
// narrowed to plain ASCII.
//
// The narrowing rewrites a text node's bytes in place in the lexer's buffer: every
// replacement is shorter than what it replaces, so the text only shrinks and the node's end
// moves back. Script and style content is program text, not prose, and is left alone: a
// curly quote inside a script's string is not punctuation, and straightening it would
// break the script.
#include <cstring>

#include "clean/transforms.h"
#include "clean/tree_edits.h"
#include "core/strings.h"
#include "dictionaries/node_building.h"
#include "encoding/xml_names.h"
#include "messages/report.h"
#include "parser/parser.h"
#include "parser/tree_builder.h"
#include "tree/document_record.h"
#include "tree/lexer_state.h"
#include "vesk/options.h"

namespace vesk {

namespace {

// The ASCII byte for a UTF-8 sequence starting at `p` (n bytes left), or 0 when the
// sequence is not one to narrow; `length` gets the sequence's length.
using Narrowing = uint8_t (*)(const uint8_t* p, size_t n, size_t* length);

uint8_t narrowTypography(const uint8_t* p, size_t n, size_t* length) {
    if (n < 3 || p[0] != 0xE2 || p[1] != 0x80) return 0;
    *length = 3;
    switch (p[2]) {
        case 0x93:  // U+2013 en dash
        case 0x94:  // U+2014 em dash
            return '-';
        case 0x98:  // U+2018, U+2019, U+201A single quotes
        case 0x99:
        case 0x9A: return '\'';
        case 0x9C:  // U+201C, U+201D, U+201E double quotes
        case 0x9D:
        case 0x9E: return '"';
        default: return 0;
    }
}

uint8_t narrowNoBreakSpace(const uint8_t* p, size_t n, size_t* length) {
    if (n < 2 || p[0] != 0xC2 || p[1] != 0xA0) return 0;
    *length = 2;
    return ' ';
}

void narrowText(Lexer* lexer, Node* node, uint8_t lead, Narrowing narrowing) {
    uint8_t* text = lexer->textBuffer;
    uint8_t* end = text + node->end;
    auto* read = static_cast<uint8_t*>(memchr(text + node->start, lead, size_t(end - (text + node->start))));
    if (!read) return;
    uint8_t* write = read;
    while (read < end) {
        size_t length = 0;
        uint8_t ascii = *read == lead ? narrowing(read, size_t(end - read), &length) : 0;
        if (ascii) {
            *write++ = ascii;
            read += length;
        } else {
            *write++ = *read++;
        }
    }
    node->end = uint32_t(write - text);
}

bool isProgramText(const Node* text) {
    const Node* parent = text->parent;
    return parent && parent->tag && parent->tag->parser == ParseScript;
}

// Narrows the text nodes below top; with preOnly, only those inside elements parsed as
// preformatted. Each node that is not text is shown to visit first (which may make text of
// its children).
template <typename Visit>
void narrowTree(Document* doc, Node* top, bool preOnly, uint8_t lead, Narrowing narrowing, Visit&& visit) {
    Lexer* lexer = doc->lexer;
    if (!lexer) return;
    int preDepth = 0;  // elements parsed as preformatted around the node
    for (const Node* n = top; n; n = n->parent)
        if (n->tag && n->tag->parser == ParsePre) ++preDepth;
    for (Node* node = top->firstChild; node;) {
        const TagDef* tag = nullptr;
        if (isText(node)) {
            if ((!preOnly || preDepth > 0) && !isProgramText(node)) narrowText(lexer, node, lead, narrowing);
        } else {
            tag = node->tag;
            visit(node, tag);
        }
        if (node->firstChild) {
            if (tag && tag->parser == ParsePre) ++preDepth;
            node = node->firstChild;
            continue;
        }
        while (node != top && !node->next) {
            node = node->parent;
            if (node->tag && node->tag->parser == ParsePre) --preDepth;
        }
        node = node == top ? nullptr : node->next.get();
    }
}

void noVisit(Node*, const TagDef*) {}

}  // namespace

void removeComments(Document* doc, Node* top) {
    for (Node* node = top->firstChild; node;) {
        if (node->kind != CommentNode) {
            node = nextInDocument(node, top);
            continue;
        }
        Node* next = nextSkippingChildren(node, top);
        removeNode(node);
        freeNode(doc, node);
        node = next;
    }
}

namespace {

// Outside the document element XML allows comments and processing instructions only.
bool outsideRoot(const Node* node) { return !node->parent || node->parent->kind == RootNode; }

// Where text would be read back elsewhere: outside the document element, where XML takes
// none, in the head, whose text a reader moves to the body, and directly in the elements
// whose content is other elements (a table's, a row's, a list's, a select's, ...), out of
// which the reader moves it or where it drops it; also where enclose-text or
// enclose-block-text would put it in a paragraph when read again.
bool holdsNoText(const Document* doc, const Node* node) {
    if (outsideRoot(node)) return true;
    for (const Node* n = node->parent; n; n = n->parent)
        if (isTag(n, TagHead)) return true;
    const TagDef* tag = node->parent->tag;
    if (!tag) return false;
    if (tag->id == TagBody && cfgBool(doc, OptEncloseText)) return true;
    if ((tag->id == TagForm || tag->id == TagNoscript || tag->id == TagBlockquote) && cfgBool(doc, OptEncloseBlockText))
        return true;
    switch (tag->parser) {
        case ParseHtml:
        case ParseHead:
        case ParseFrameSet:
        case ParseNoFrames:
        case ParseList:
        case ParseDefList:
        case ParseTable:
        case ParseColGroup:
        case ParseRowGroup:
        case ParseRow:
        case ParseSelect:
        case ParseOptGroup:
        case ParseDatalist:
            return true;
        default:
            return false;
    }
}

}  // namespace

namespace {

// An instruction's target XML accepts: a name, and not one reserved for the declaration.
bool acceptedTarget(const char* target, size_t length) {
    if (length == 0 || length > 64) return false;
    char name[65];
    memcpy(name, target, length);
    name[length] = '\0';
    if (!isValidXmlName(name)) return false;
    return !(length == 3 && (name[0] | 32) == 'x' && (name[1] | 32) == 'm' && (name[2] | 32) == 'l');
}

// Server code "<?..." whose text starts with a target XML accepts, with no "?>" before its
// end ("<?php echo 1; ?>").
bool phpIsInstruction(const Lexer* lexer, const Node* node) {
    const char* s = reinterpret_cast<const char*>(lexer->textBuffer + node->start);
    size_t n = 0, most = node->end - node->start;
    while (n < most && s[n] != ' ' && s[n] != '\t' && s[n] != '\n' && s[n] != '?') ++n;
    for (size_t i = n; i + 1 < most; ++i)
        if (s[i] == '?' && s[i + 1] == '>') return false;
    return acceptedTarget(s, n);
}

void appendText(Lexer* lexer, const char* text) {
    for (; text && *text; ++text) addByteToLexer(lexer, uint8_t(*text));
}

// The node becomes the comment a browser reads it as, its text between `open` and
// `close`; "--" may not stand in a comment of XML, nor may a '-' end it: a space goes
// between two dashes and after a last one.
void becomeComment(Lexer* lexer, Node* node, const char* open, const char* name, const char* close) {
    const uint32_t start = node->start, end = node->end;
    const uint32_t from = lexer->size;
    appendText(lexer, open);
    appendText(lexer, name);
    for (uint32_t i = start; i < end; ++i) addByteToLexer(lexer, lexer->textBuffer[i]);
    appendText(lexer, close);
    // Break up the dashes in place: the text only grows at its end, so copy it once more.
    const uint32_t built = lexer->size;
    for (uint32_t i = from; i < built; ++i) {
        uint8_t b = lexer->textBuffer[i];
        if (b == '-' && lexer->size > built && lexer->textBuffer[lexer->size - 1] == '-') addByteToLexer(lexer, ' ');
        addByteToLexer(lexer, b);
    }
    if (lexer->size > built && lexer->textBuffer[lexer->size - 1] == '-') addByteToLexer(lexer, ' ');
    node->kind = CommentNode;
    node->start = built;
    node->end = lexer->size;
    node->lineBreak = false;
}


// Whether the printer writes an '&' of text as it stands: references kept as written, or
// '&' not escaped.
bool ampersandsPrintedAsIs(Document* doc) {
    return cfgBool(doc, OptPreserveEntities) || !cfgBool(doc, OptQuoteAmpersand);
}

// The node becomes text holding its delimiters and its code, as a browser reads it; its
// white space as the reader reads text, one space for a run of it outside pre. With
// ampersands (where ampersandsPrintedAsIs), an '&' of the code becomes "&amp;": no
// reference was read there, and the output read again would read one.
void becomeText(Lexer* lexer, Node* node, const char* open, const char* close, const char* name = nullptr,
                bool ampersands = false) {
    const uint32_t start = node->start, end = node->end;
    const uint32_t from = lexer->size;
    // A title's text is read collapsed wherever it stands, in a pre too.
    const bool collapse = tagIs(node->parent, TagTitle) || !insidePre(node->parent);
    appendText(lexer, open);
    appendText(lexer, name);
    for (uint32_t i = start; i < end; ++i) {
        const uint8_t b = lexer->textBuffer[i];
        if (collapse && isWhiteByte(b)) {
            while (i + 1 < end && isWhiteByte(lexer->textBuffer[i + 1])) ++i;
            addByteToLexer(lexer, ' ');
        } else if (b == '&' && ampersands) {
            appendText(lexer, "&amp;");
        } else {
            addByteToLexer(lexer, b);
        }
    }
    appendText(lexer, close);
    node->kind = TextNode;
    node->start = from;
    node->end = lexer->size;
}

}  // namespace

// Only where text can stand: outside the document element, in the head, among a table's
// or a list's parts or where enclose-text would wrap it, the text would be read back
// elsewhere (before the doctype it takes the doctype and the document element for stray
// tags in the body), so the section stays.
void cdataToText(Document* doc, Node* top, bool htmlRead) {
    Lexer* lexer = doc->lexer;
    bool changed = false;
    const bool ampersands = ampersandsPrintedAsIs(doc);
    for (Node* node = top->firstChild; node; node = nextInDocument(node, top)) {
        if (node->kind != CDataNode || holdsNoText(doc, node)) continue;
        if (!htmlRead || !lexer) {
            node->kind = TextNode;
            continue;
        }
        becomeText(lexer, node, "", "", nullptr, ampersands);
        changed = true;
        if (insidePre(node->parent)) continue;
        const uint8_t* bytes = lexer->textBuffer;
        Node* prev = node->prev;
        while (isText(prev) && prev->end == prev->start) prev = prev->prev;
        Node* next = node->next;
        while (isText(next) && next->end == next->start) next = next->next;
        if (node->end > node->start && bytes[node->start] == ' ' && isText(prev) && isWhiteByte(bytes[prev->end - 1]))
            ++node->start;
        if (node->end > node->start && bytes[node->end - 1] == ' ' && isText(next))
            while (next->start < next->end && isWhiteByte(bytes[next->start])) ++next->start;
        retrimInlineEdges(doc, node->parent, !prev, !next);
    }
    if (changed) cleanWhiteSpace(doc, top->firstChild);
}

namespace {

// A comment's text as XML takes it and as the HTML reader leaves it where it mends bad
// comments: "--" may not stand in it, nor may a '-' end it (nor, for the HTML reader, start
// it). Such a '-' (each of a run of them) becomes '=', as the reader mends them, so that the
// output read again is left as it is; the text of a comment the reader mended already is
// left as it is. A change is reported as the reader reports its own.
void mendCommentDashes(Document* doc, Node* node, bool htmlRead) {
    uint8_t* text = doc->lexer->textBuffer;
    const uint32_t start = node->start, end = node->end;
    if (end <= start || !memchr(text + start, '-', end - start)) return;
    bool afterDash = false;  // the character before was a '-' as written
    bool mended = false;
    for (uint32_t i = start; i < end; ++i) {
        const bool dash = text[i] == '-';
        if (dash && ((htmlRead && i == start) || i + 1 == end || text[i + 1] == '-' || afterDash)) {
            text[i] = '=';
            mended = true;
        }
        afterDash = dash;
    }
    if (mended) report(doc, nullptr, node, MALFORMED_COMMENT);
}

}  // namespace

namespace {

// The prefix of a qualified name, before its one colon, into `prefix`; none for a name
// without a colon, one with an empty part or a second colon (which no declaration makes a
// name of XML's namespaces), and for xml and xmlns, which need none.
bool prefixOf(const char* name, char (&prefix)[64]) {
    const char* colon = name ? strchr(name, ':') : nullptr;
    if (!colon || colon == name || !colon[1] || strchr(colon + 1, ':')) return false;
    const size_t length = size_t(colon - name);
    if (length >= sizeof prefix) return false;
    memcpy(prefix, name, length);
    prefix[length] = '\0';
    return strcmp(prefix, "xml") != 0 && strcmp(prefix, "xmlns") != 0;
}

// Whether an element from node up to last (up to the top when last is none) declares it.
bool declaredAt(const Node* node, const char* declaration, const Node* last) {
    for (; node && isElement(node); node = node->parent) {
        if (getAttrByName(node, declaration)) return true;
        if (node == last) break;
    }
    return false;
}

// The prefix of each name the element uses (its own and its attributes') gets a declaration
// where none is in force: xlink's on the outermost svg or math element around it (or the
// element itself), any other on the document element, with a name of its own, as HTML
// gives such a prefix no meaning. Answers whether an attribute went.
bool declarePrefixes(Document* doc, Node* node, Node* documentElement, bool bodyOnly) {
    bool dropped = false;
    // Only a name of its own (no dictionary entry) can hold a prefix.
    if (!node->attributes && (node->tag || !node->element || !strchr(node->element, ':'))) return false;
    // Where the body alone may be printed, neither the body nor the html element is: a
    // declaration there would not be in the output. What stands in the body looks for one
    // up to the outermost element below the body only, and gets one there.
    Node* topInBody = nullptr;
    bool topFound = false;
    auto declare = [&](const char* name) {
        char prefix[64];
        if (!prefixOf(name, prefix)) return;
        if (!topFound) {
            for (Node* n = node; bodyOnly && n && isElement(n); n = n->parent)
                if (isTag(n->parent, TagBody)) topInBody = n;
            topFound = true;
        }
        char declaration[72] = "xmlns:";
        strcat(declaration, prefix);
        if (strcmp(prefix, "xlink") == 0) {
            // Where the body alone may be printed, inside svg or math the declaration is
            // looked for up to the outermost of them only, which is printed.
            Node* holder = node;
            for (Node* n = node; n && isElement(n); n = n->parent)
                if (isTag(n, TagSvg) || isTag(n, TagMath)) holder = n;
            const bool inForeign = (isTag(holder, TagSvg) || isTag(holder, TagMath)) && bodyOnly;
            if (declaredAt(node, declaration, inForeign ? holder : topInBody)) return;
            addAttribute(doc, holder, declaration, "http://www.w3.org/1999/xlink");
            return;
        }
        if (declaredAt(node, declaration, topInBody)) return;
        char uri[80] = "urn:x-prefix:";
        strcat(uri, prefix);
        addAttribute(doc, topInBody ? topInBody : documentElement ? documentElement : node, declaration, uri);
    };
    // The dictionary's names hold no prefix that needs a declaration (xml:lang, xmlns:xlink).
    if (!node->tag && node->element && strchr(node->element, ':')) declare(node->element);
    for (Attribute* attr = node->attributes; attr;) {
        Attribute* next = attr->next;
        const char* colon = attr->name && !attr->dict ? strchr(attr->name, ':') : nullptr;
        if (colon && (colon == attr->name || !colon[1] || strchr(colon + 1, ':'))) {
            // A name of HTML's that no declaration makes one of XML's namespaces (an empty
            // part, a second colon) cannot stand in the output: it goes, as an invalid
            // name goes when it is read.
            reportAttribute(doc, node, attr, INVALID_ATTRIBUTE);
            removeAttribute(doc, node, attr);
            dropped = true;
        } else if (colon && strncmp(attr->name, "xmlns", 5) != 0) {
            declare(attr->name);
        }
        attr = next;
    }
    return dropped;
}

}  // namespace

void rewriteForXml(Document* doc, Node* top, bool htmlRead) {
    Lexer* lexer = doc->lexer;
    if (!lexer) return;
    Node* documentElement = nullptr;
    for (Node* n = asNode(doc)->firstChild; n && !documentElement; n = n->next)
        if (isElement(n)) documentElement = n;
    bool droppedAttributes = false;
    const bool bodyOnly = cfg(doc, OptShowBodyOnly) != 0;
    const bool ampersands = ampersandsPrintedAsIs(doc);
    bool madeComments = false;  // (or may have: the kinds below become comments in places)
    // add-xml-space's attribute goes on here, before the attributes are sorted, which put
    // it in its place as they will when the output is read again.
    const bool addXmlSpace = cfgBool(doc, OptOutputXml) && cfgBool(doc, OptAddXmlSpace);
    for (Node* node = top->firstChild; node; node = nextInDocument(node, top)) {
        if (addXmlSpace && isElement(node) && !getAttrByName(node, "xml:space") && preservesWhiteSpace(node))
            addAttribute(doc, node, "xml:space", "preserve");
        madeComments |= node->kind == ProcInstrNode || node->kind == PhpNode || node->kind == SectionNode ||
                        node->kind == AspNode || node->kind == JsteNode || node->kind == CDataNode;
        switch (node->kind) {
            case StartTagNode:
            case StartEndTagNode:
                if (htmlRead && declarePrefixes(doc, node, documentElement, bodyOnly)) droppedAttributes = true;
                break;
            case CommentNode:
                mendCommentDashes(doc, node, htmlRead);
                break;
            case CDataNode:
                if (outsideRoot(node)) becomeComment(lexer, node, "[CDATA[", nullptr, "]]");
                break;
            case SectionNode:
                becomeComment(lexer, node, "[", nullptr, "]");
                break;
            case ProcInstrNode:
                if (!acceptedTarget(node->element ? node->element : "", node->element ? strlen(node->element) : 0))
                    becomeComment(lexer, node, "?", node->element, node->closed ? "?" : "");
                break;
            case PhpNode:
                if (!phpIsInstruction(lexer, node)) becomeComment(lexer, node, "?", nullptr, "?");
                break;
            case AspNode:
                if (holdsNoText(doc, node))
                    becomeComment(lexer, node, "%", nullptr, "%");
                else
                    becomeText(lexer, node, "<%", "%>", nullptr, ampersands);
                break;
            case JsteNode:
                if (holdsNoText(doc, node))
                    becomeComment(lexer, node, "#", nullptr, "#");
                else
                    becomeText(lexer, node, "<#", "#>", nullptr, ampersands);
                break;
            default:
                break;
        }
    }
    // What became a comment is hidden as comments are: read again, it is one. The white
    // space after one at a block's edge is trimmed as after a comment (hiding does that).
    const bool hide = cfgBool(doc, OptHideComments);
    if (hide)
        hideComments(doc, top);
    else if (madeComments && htmlRead)
        cleanWhiteSpace(doc, top->firstChild);
    // An element kept for the attributes that went, or left empty by a hidden comment, goes
    // as it will when read again.
    if (droppedAttributes || hide) pruneEmptyElements(doc, top->firstChild);
}

namespace {

// An element the reader trims white space beside.
bool isBlock(const Node* node) { return isElement(node) && !hasContentModel(node, ModelInline); }

// A text node of one byte where the comment stood.
void insertText(Document* doc, uint8_t byte, Node* before, Node* after, Node* parent) {
    Lexer* lexer = doc->lexer;
    Node* text = newTreeNode(doc);
    text->start = lexer->size;
    addByteToLexer(lexer, byte);
    text->end = lexer->size;
    if (before)
        insertAfter(before, text);
    else if (after)
        insertBefore(after, text);
    else
        insertAtEnd(parent, text);
}

// The white space that stood between two neighbours once the comment between them is
// gone, as the reader would leave it: one space where there was any (the line end a
// comment took as its own counts), none twice.
void joinAroundRemovedComment(Document* doc, Node* before, Node* after, bool lineBreak) {
    Lexer* lexer = doc->lexer;
    const uint8_t* bytes = lexer->textBuffer;
    bool whiteBefore = isText(before) && before->end > before->start && isWhiteByte(bytes[before->end - 1]);
    bool whiteAfter = isText(after) && after->end > after->start && isWhiteByte(bytes[after->start]);
    if (whiteBefore && whiteAfter) {
        while (after->start < after->end && isWhiteByte(bytes[after->start])) ++after->start;
    } else if (lineBreak && !whiteBefore && !whiteAfter && before && after && !isBlock(before) && !isBlock(after)) {
        insertText(doc, ' ', before, after, nullptr);
    }
}

}  // namespace

void hideComments(Document* doc, Node* top) {
    if (!doc->lexer) return removeComments(doc, top);
    for (Node* node = top->firstChild; node;) {
        if (node->kind != CommentNode) {
            node = nextInDocument(node, top);
            continue;
        }
        Node* next = nextSkippingChildren(node, top);
        Node* parent = node->parent;
        Node* before = node->prev;
        Node* after = node->next;
        bool lineBreak = node->lineBreak;
        removeNode(node);
        freeNode(doc, node);
        if (!parent) {
        } else if (!insidePre(parent)) {
            joinAroundRemovedComment(doc, before, after, lineBreak);
            retrimInlineEdges(doc, parent, !before, !after);
        } else if (lineBreak) {
            insertText(doc, '\n', before, after, parent);  // the line end the comment took stays in the text
        }
        node = next;
    }
    cleanWhiteSpace(doc, top->firstChild);
}

namespace {

// Whether the "<script" at s (its '<', the name at nameAt) opens or closes a nested script
// in a script's text: the name in any case, then white space, '/' or '>' (or the text's
// end, after which the printer writes a line end).
bool scriptTagAt(const uint8_t* s, const uint8_t* e, size_t nameAt) {
    static constexpr char name[] = "script";
    if (size_t(e - s) < nameAt + 6) return false;
    for (size_t i = 0; i < 6; ++i)
        if ((s[nameAt + i] | 0x20) != name[i]) return false;
    if (size_t(e - s) == nameAt + 6) return true;
    const uint8_t after = s[nameAt + 6];
    return after == ' ' || after == '\t' || after == '\n' || after == '\f' || after == '/' || after == '>';
}

// The '<' of the "<script" after which a script's text ends in the state a browser is in
// after "<!--" and "<script", where "</script>" only goes back a step; null when the text
// ends elsewhere.
const uint8_t* nestedScriptLeftOpen(const uint8_t* s, const uint8_t* e) {
    if (!findWithin(reinterpret_cast<const char*>(s), size_t(e - s), "<!--")) return nullptr;
    enum { Data, Escaped, DoubleEscaped } state = Data;
    const uint8_t* opener = nullptr;
    for (const uint8_t* q = s; q < e; ++q) {
        if (*q == '-' && e - q >= 3 && q[1] == '-' && q[2] == '>') {
            state = Data;
            q += 2;
        } else if (*q != '<') {
            continue;
        } else if (state == Data && e - q >= 4 && memcmp(q, "<!--", 4) == 0) {
            state = Escaped;
            q += 3;
        } else if (state == Escaped && scriptTagAt(q, e, 1)) {
            state = DoubleEscaped;
            opener = q;
        } else if (state == DoubleEscaped && e - q > 1 && q[1] == '/' && scriptTagAt(q, e, 2)) {
            state = Escaped;
        }
    }
    return state == DoubleEscaped ? opener : nullptr;
}

// A script or a style in svg or math, outside the places where browsers read HTML, is an
// ordinary element there, whose text the reader reads as markup, its references as written
// (in such a place, desc or mi, it is an HTML script holding raw text): a '<' of its text
// (and of the elements in it) that would open markup with what follows it (a letter, '/',
// '!' or '?', also in the next text) is written as a reference, which the text keeps as
// written.
void escapeMarkupOpeners(Lexer* lexer, Node* element) {
    for (Node* text = element->firstChild; text; text = nextInDocument(text, element)) {
        if (!isText(text) || !memchr(lexer->textBuffer + text->start, '<', text->end - text->start)) continue;
        auto opens = [&](uint32_t i) {
            uint8_t next = 0;
            if (i + 1 < text->end) {
                next = lexer->textBuffer[i + 1];
            } else {
                const Node* after = text->next;
                while (isText(after) && after->end == after->start) after = after->next;
                if (isText(after)) next = lexer->textBuffer[after->start];
            }
            return ((next | 0x20) >= 'a' && (next | 0x20) <= 'z') || next == '/' || next == '!' || next == '?';
        };
        bool any = false;
        for (uint32_t i = text->start; i < text->end && !any; ++i) any = lexer->textBuffer[i] == '<' && opens(i);
        if (!any) continue;
        // Copied with the references: the buffer may move as it grows.
        const uint32_t start = text->start, end = text->end, from = lexer->size;
        for (uint32_t i = start; i < end; ++i) {
            if (lexer->textBuffer[i] == '<' && opens(i))
                appendText(lexer, "&lt;");
            else
                addByteToLexer(lexer, lexer->textBuffer[i]);
        }
        text->start = from;
        text->end = lexer->size;
    }
}

}  // namespace

void readyTextForOutput(Document* doc, Node* top, bool narrowEverywhere) {
    Lexer* lexer = doc->lexer;
    if (!lexer) return;
    // The reader mends comments' dashes where the document it reads is not HTML5 (and where
    // fix-bad-comments says so): then the output's comments are written mended already.
    const uint64_t fixComments = cfg(doc, OptFixBadComments);
    const VersionSet written = lexer->versionEmitted;
    const bool htmlOutput = !cfgBool(doc, OptOutputXml) && !cfgBool(doc, OptOutputXhtml) && !cfgBool(doc, OptInputXml);
    const bool mendComments = !cfgBool(doc, OptOutputXml) && !cfgBool(doc, OptInputXml) &&
                              (fixComments == TriYes || (fixComments == TriAuto && written && !(written & Html5)));
    const bool ampersands = ampersandsPrintedAsIs(doc);
    auto visit = [&](Node* node, const TagDef* tag) {
        if (node->kind == CommentNode) {
            if (mendComments) mendCommentDashes(doc, node, true);
            return;
        }
        // What follows concerns elements with content alone.
        if (node->kind != StartTagNode || !node->firstChild || !tag) return;
        const unsigned id = tag->id;
        if ((id == TagTitle || id == TagTextarea) && !inForeignContent(node)) {
            // Their text holds no markup: what stands there as such is read back as text.
            // (In svg or math, a title's or textarea's content is markup, as it was read.)
            for (Node* child = node->firstChild; child; child = child->next) {
                switch (child->kind) {
                    case CommentNode: becomeText(lexer, child, "<!--", "-->", nullptr, ampersands); break;
                    case CDataNode: becomeText(lexer, child, "<![CDATA[", "]]>", nullptr, ampersands); break;
                    case SectionNode: becomeText(lexer, child, "<![", "]>", nullptr, ampersands); break;
                    case AspNode: becomeText(lexer, child, "<%", "%>", nullptr, ampersands); break;
                    case JsteNode: becomeText(lexer, child, "<#", "#>", nullptr, ampersands); break;
                    case PhpNode: becomeText(lexer, child, "<?", "?>", nullptr, ampersands); break;
                    case ProcInstrNode:
                        becomeText(lexer, child, "<?", child->closed ? "?>" : ">", child->element, ampersands);
                        break;
                    default: break;
                }
            }
            return;
        }
        if ((id == TagScript || id == TagStyle) && htmlOutput && inForeignContent(node)) {
            escapeMarkupOpeners(lexer, node);
            return;
        }
        Node* text = node->firstChild;
        if (id != TagScript || !isText(text) || text->next) return;
        const uint8_t* s = lexer->textBuffer + text->start;
        const uint8_t* opener = nestedScriptLeftOpen(s, lexer->textBuffer + text->end);
        if (!opener) return;
        // The text is copied with a backslash after the '<' of the opener and of every
        // "<script" after it: from the opener to the end there is no "-->" and no end tag
        // of a script, so with the opener escaped the next "<script" would open the state
        // again. The buffer may move as it grows.
        const uint32_t split = uint32_t(opener - lexer->textBuffer), start = text->start, end = text->end;
        const uint32_t from = lexer->size;
        for (uint32_t i = start; i < split; ++i) addByteToLexer(lexer, lexer->textBuffer[i]);
        for (uint32_t i = split; i < end; ++i) {
            addByteToLexer(lexer, lexer->textBuffer[i]);
            if (lexer->textBuffer[i] == '<' && scriptTagAt(lexer->textBuffer + i, lexer->textBuffer + end, 1))
                addByteToLexer(lexer, '\\');
        }
        text->start = from;
        text->end = lexer->size;
    };
    narrowTree(doc, top, !narrowEverywhere, 0xC2, narrowNoBreakSpace, visit);
}

namespace {

// The spaces of the text below a nobr become no-break spaces, each text copied once.
void keepSpacesUnbroken(Lexer* lexer, Node* nobr) {
    for (Node* node = nobr->firstChild; node; node = nextInDocument(node, nobr)) {
        if (!isText(node) || !memchr(lexer->textBuffer + node->start, ' ', node->end - node->start)) continue;
        const uint32_t start = node->start, end = node->end, from = lexer->size;
        for (uint32_t i = start; i < end; ++i) {
            const uint8_t b = lexer->textBuffer[i];
            if (b == ' ') {
                addByteToLexer(lexer, 0xC2);
                addByteToLexer(lexer, 0xA0);
            } else {
                addByteToLexer(lexer, b);
            }
        }
        node->start = from;
        node->end = lexer->size;
    }
}

}  // namespace

void removeFontElements(Document* doc, Node* top) {
    for (Node* node = top->firstChild; node;) {
        // A nobr goes too, its spaces kept from breaking as no-break spaces: the tree then
        // is what the output reads back as.
        if (isTag(node, TagNobr) && doc->lexer) keepSpacesUnbroken(doc->lexer, node);
        if (!isTag(node, TagFont) && !isTag(node, TagNobr)) {
            node = nextInDocument(node, top);
            continue;
        }
        Node* next = node->firstChild ? node->firstChild : nextSkippingChildren(node, top);
        dissolveElement(doc, node);
        node = next;
    }
}

void downgradeTypography(Document* doc, Node* top) { narrowTree(doc, top, false, 0xE2, narrowTypography, noVisit); }

void replaceNonBreakingSpaces(Document* doc, Node* top, bool everywhere) {
    narrowTree(doc, top, !everywhere, 0xC2, narrowNoBreakSpace, noVisit);
}

}  // namespace vesk
