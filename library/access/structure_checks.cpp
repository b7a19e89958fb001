// The accessibility checks of the document's structure, tables apart (table_checks.cpp):
// the doctype and style sheets, colour contrast, metadata, frames, form labels, headings,
// lists, the document's language and the deprecated presentational elements.
#include <cstring>

#include "access/access_checks.h"
#include "access/access_state.h"
#include "core/strings.h"
#include "lexer/char_classes.h"
#include "tree/attr_def.h"
#include "tree/document_record.h"
#include "tree/lexer_state.h"
#include "tree/node.h"
#include "tree/tree_walks.h"
#include "vesk/options.h"

namespace vesk {

namespace {

// Checks the frame of a document: some functions walk the tree once for the whole document and
// report on the root, others judge the element they are given. Frames and form labels are judged
// on running counters and flags in AccessState, so those checks need to be called once per element
// and in document order, or their findings land elsewhere. checkFrameset also clears a bit in the
// document's advice once it is reported. The rest depend only on the tree, the options and the
// level.
bool isTag(const Node* node, TagId tag) { return isElement(node) && nodeHasTagId(node, tag); }

// Answers whether the element carries anything that styles it or links a style sheet.
bool carriesStyle(const Node* node) {
    // The tag alone is enough here, so a link element counts whatever its rel says.
    if (isTag(node, TagLink) || isTag(node, TagStyle) || isTag(node, TagFont) || isTag(node, TagBasefont)) return true;
    for (const Attribute* attr = node->attributes; attr; attr = attr->next) {
        switch (attrIdOf(attr)) {
            // For these attributes presence is enough, and the value is not read. Only rel has to
            // name a style sheet.
            case AttrStyle:
            case AttrText:
            case AttrVlink:
            case AttrAlink:
            case AttrLink: return true;
            case AttrRel:
                if (valueIs(attr, "stylesheet")) return true;
                break;
            default: break;
        }
    }
    return false;
}

// A substring search, so "alternate stylesheet" counts as well; a missing rel or one without a
// value gives false.
bool isStyleSheetRel(const Attribute* rel) { return rel && rel->value && findCaseless(rel->value, "stylesheet"); }

struct Deprecation {
    TagId tag;
    MessageCode finding;
};

// An element has one tag and so matches one row at most, which makes the order of the rows free.
constexpr Deprecation deprecations[] = {
    {TagApplet, REPLACE_DEPRECATED_HTML_APPLET}, {TagBasefont, REPLACE_DEPRECATED_HTML_BASEFONT},
    {TagCenter, REPLACE_DEPRECATED_HTML_CENTER}, {TagDir, REPLACE_DEPRECATED_HTML_DIR},
    {TagFont, REPLACE_DEPRECATED_HTML_FONT},     {TagIsindex, REPLACE_DEPRECATED_HTML_ISINDEX},
    {TagMenu, REPLACE_DEPRECATED_HTML_MENU},     {TagS, REPLACE_DEPRECATED_HTML_S},
    {TagStrike, REPLACE_DEPRECATED_HTML_STRIKE}, {TagU, REPLACE_DEPRECATED_HTML_U},
};

}  // namespace

void checkStyleAttribute(AccessState& state, Node* node) {
    // A style attribute without a value styles nothing and gets no reminder.
    if (atPriority(state, 1) && node->attributes && hasValue(getAttrById(node, AttrStyle)))
        reportFinding(state, node, STYLESHEETS_REQUIRE_TESTING_STYLE_ATTR);
}

void checkDoctype(AccessState& state) {
    if (!atPriority(state, 2)) return;
    Node* root = asNode(state.doc);
    // Only the root's own children are searched. When there is no doctype the finding still needs
    // a node to stand on, so the root carries it in both cases.
    Node* doctype = root->firstChild;
    while (doctype && doctype->kind != DocTypeNode) doctype = doctype->next;
    if (doctype && doctype->end == 0) return;  // an empty declaration opening the input
    if (doctype) {
        // The two spellings are matched exactly, with one space before PUBLIC; a doctype that has
        // only a SYSTEM identifier falls through to the test below.
        const char* text = nodeText(state, doctype);
        if (strstr(text, "HTML PUBLIC") || strstr(text, "html PUBLIC")) return;
        // HTML5's declaration names no public identifier (one that names no version
        // reads as HTML5's but is not it).
        const Lexer* lexer = state.doc->lexer;
        // Either the doctype option or the version the lexer read can make it HTML5. The lexer
        // pointer may be null and is tested before use.
        const bool html5Doctype = DoctypeMode(cfg(state.doc, OptDoctypeMode)) == DoctypeHtml5 ||
                                  (lexer && lexer->doctypeVersion == VersionsHtml5);
        if (html5Doctype && (strstr(text, "HTML") || strstr(text, "html"))) return;
    }
    reportFinding(state, root, DOCTYPE_MISSING);
}

void checkStyleSheetPresence(AccessState& state) {
    if (!atPriority(state, 2)) return;
    Node* root = asNode(state.doc);
    // The walk covers the whole document and ends at the first styled element, so only an unstyled
    // document is read to its end.
    for (Node* node = root->firstChild; node; node = nextInDocument(node, root))
        if (isElement(node) && carriesStyle(node)) return;
    reportFinding(state, root, STYLE_SHEET_CONTROL_PRESENTATION);
}

void checkStyleSheetLink(AccessState& state, Node* link) {
    // Both are needed: a rel that contains "stylesheet" and a type with a value. A style sheet
    // link without a type gets no reminder.
    if (atPriority(state, 1) && isStyleSheetRel(getAttrById(link, AttrRel)) && hasValue(getAttrById(link, AttrType)))
        reportFinding(state, link, STYLESHEETS_REQUIRE_TESTING_LINK);
}

void checkStyleElement(AccessState& state, Node* style) {
    if (atPriority(state, 1)) reportFinding(state, style, STYLESHEETS_REQUIRE_TESTING_STYLE_ELEMENT);
}

void checkColourContrast(AccessState& state, Node* element) {
    if (!atPriority(state, 3)) return;
    // White stands in for the background when the element has no bgcolor, so text colours are
    // still compared with something.
    Colour background{255, 255, 255};
    bool parsed = true;
    for (const Attribute* attr = element->attributes; attr; attr = attr->next)
        if (attrIdOf(attr) == AttrBgcolor && hasValue(attr)) parsed = parseColour(attr->value, &background);
    // A background that cannot be read cannot be compared with.
    if (!parsed) return;
    for (const Attribute* attr = element->attributes; attr; attr = attr->next) {
        MessageCode finding;
        switch (attrIdOf(attr)) {
            case AttrText: finding = COLOR_CONTRAST_TEXT; break;
            case AttrLink: finding = COLOR_CONTRAST_LINK; break;
            case AttrAlink: finding = COLOR_CONTRAST_ACTIVE_LINK; break;
            case AttrVlink: finding = COLOR_CONTRAST_VISITED_LINK; break;
            // This continue belongs to the for loop and moves to the next attribute, so finding is
            // set whenever the code below is reached.
            default: continue;
        }
        Colour foreground;
        // A colour that cannot be read is passed over without a finding. Each of the four
        // attributes is compared on its own, so one body can give up to four findings.
        if (hasValue(attr) && parseColour(attr->value, &foreground) && poorContrast(background, foreground))
            reportFinding(state, element, finding);
    }
}

void checkMetadata(AccessState& state, Node* head) {
    if (!atPriority(state, 2)) return;
    const bool html5 = state.doc->html5Mode;
    bool found = false;
    // The walk begins with the head itself and stays inside it, so text directly in the head can
    // count as metadata too.
    for (Node* node = head; node; node = nextInDocument(node, head)) {
        if (isTag(node, TagMeta) && node->attributes) {
            bool counts = false, redirects = false;
            for (const Attribute* attr = node->attributes; attr; attr = attr->next) {
                unsigned id = attrIdOf(attr);
                if (!hasValue(attr)) continue;
                if (id == AttrHttpEquiv) {
                    counts = true;
                    if (valueIs(attr, "refresh")) {
                        reportFinding(state, node, REMOVE_AUTO_REFRESH);
                        redirects = true;
                    }
                } else if (id == AttrContent) {
                    counts = true;
                    if (strncmp(attr->value, "http:", 5) == 0) {
                        reportFinding(state, node, REMOVE_AUTO_REDIRECT);
                        redirects = true;
                    }
                } else if (id == AttrCharset && html5) {
                    counts = true;
                }
            }
            if (redirects) reportFinding(state, node, METADATA_MISSING_REDIRECT_AUTOREFRESH);
            if (counts) {
                // Having found metadata does not end the walk, because later meta elements must
                // still be looked at for refreshes and redirects.
                found = true;
                continue;
            }
        }
        if (found) continue;
        // Other things that tell about the document: a contact address with its link, text
        // in the head other than the title, a link that is not a style sheet.
        if (isTag(node, TagAddress) && isTag(node->firstChild, TagA)) found = true;
        if (!isTag(node, TagTitle) && hasNonBlankText(state, node->firstChild)) found = true;
        // A link without any rel is not a style sheet link by this test, so it counts as metadata.
        if (isTag(node, TagLink) && !isStyleSheetRel(getAttrById(node, AttrRel))) found = true;
    }
    if (!found) reportFinding(state, head, METADATA_MISSING);
}

void checkFrame(AccessState& state, Node* frame) {
    // Frames are counted before the level is tested, and checkIframe leaves this counter alone.
    ++state.frameCount;
    if (!atPriority(state, 1)) return;
    bool titled = false, reported = false;
    for (const Attribute* attr = frame->attributes; attr; attr = attr->next) {
        switch (attrIdOf(attr)) {
            case AttrLongdesc:
                // As with images, a longdesc of one byte is not counted.
                if (hasValue(attr) && strlen(attr->value) > 1) ++state.frameLongdescCount;
                break;
            case AttrSrc:
                if (hasValue(attr) && !isWebPageFile(attr->value)) reportFinding(state, frame, FRAME_SRC_INVALID);
                break;
            case AttrTitle:
                if (hasValue(attr)) {
                    titled = true;
                } else if (!titled && !reported) {
                    // No value at all and an empty one share a finding; what is left, a value that
                    // hasValue refuses although it has bytes, is reported as spaces.
                    bool empty = !attr->value || !attr->value[0];
                    reportFinding(state, frame, empty ? FRAME_TITLE_INVALID_NULL : FRAME_TITLE_INVALID_SPACES);
                    reported = true;
                }
                break;
            default: break;
        }
    }
    // The reported flag keeps a frame with an unusable title from being called untitled as well.
    if (!titled && !reported) reportFinding(state, frame, FRAME_MISSING_TITLE);
    // One reminder for every three frames while fewer than three have a long description.
    if (state.frameCount == 3 && state.frameLongdescCount < 3) {
        reportFinding(state, frame, FRAME_MISSING_LONGDESC);
        state.frameCount = 0;
    }
}

void checkIframe(AccessState& state, Node* iframe) {
    if (!atPriority(state, 1)) return;
    Attribute* src = getAttrById(iframe, AttrSrc);
    if (hasValue(src) && !isWebPageFile(src->value)) reportFinding(state, iframe, FRAME_SRC_INVALID);
}

void checkFrameset(AccessState& state, Node* frameset) {
    if (!atPriority(state, 1)) return;
    // The tree builder marks a link it had to drop from a frameset.
    constexpr uint32_t LinkInFrameset = 0x40;
    // The bit is cleared once reported, so nested framesets do not repeat a finding that belongs
    // to the document.
    if (state.doc->advice.accessAdvice & LinkInFrameset) {
        reportFinding(state, frameset, NOFRAMES_INVALID_LINK);
        state.doc->advice.accessAdvice &= ~LinkInFrameset;
    }
    bool noframesSeen = false;
    // Each noframes among the direct children is judged by itself, and an empty one still counts
    // as seen: it gets its own finding and not the missing one.
    for (Node* noframes = frameset->firstChild; noframes; noframes = noframes->next) {
        if (!isTag(noframes, TagNoframes)) continue;
        noframesSeen = true;
        Node* content = noframes->firstChild;  // the body inferred around its content, usually
        if (!content) {
            reportFinding(state, noframes, NOFRAMES_INVALID_NO_VALUE);
            continue;
        }
        Node* p = content->firstChild;
        // Only a paragraph that comes first in the content is searched for "browser", and only in
        // its first text node.
        if (isTag(p, TagP)) {
            // "Your browser does not support frames" is no alternative.
            if (isText(p->firstChild)) {
                TextSpan text = textOf(state, p->firstChild);
                if (findWithin(text.bytes, text.length, "browser")) reportFinding(state, p, NOFRAMES_INVALID_CONTENT);
            }
        } else if (isBlank(nodeText(state, content))) {
            reportFinding(state, noframes, NOFRAMES_INVALID_NO_VALUE);
        }
    }
    if (!frameset->firstChild || !noframesSeen) reportFinding(state, frameset, FRAME_MISSING_NOFRAMES);
}

void checkLabel(AccessState& state, Node* element) {
    if (!atPriority(state, 2)) return;
    // The flags are set before the early return below, so the first element of a pair is on record
    // when the second is judged. They are not cleared between pairs.
    if (nodeHasTagId(element, TagLabel) && hasValue(getAttrById(element, AttrFor))) state.labelForSeen = true;
    if (nodeHasTagId(element, TagInput) && hasValue(getAttrById(element, AttrIdAttr))) state.inputIdSeen = true;
    // Labels and controls are judged in pairs, on what the document has shown so far.
    if (++state.labelPairCount < 2) return;
    state.labelPairCount = 0;
    // A label without for, followed by an input with an id, reports the missing for on the input,
    // the second of the pair. Once both flags are set, no later pair is reported.
    if (state.inputIdSeen && !state.labelForSeen)
        reportFinding(state, element, ASSOCIATE_LABELS_EXPLICITLY_FOR);
    else if (!state.inputIdSeen && !state.labelForSeen)
        reportFinding(state, element, ASSOCIATE_LABELS_EXPLICITLY);
    else if (!state.inputIdSeen)
        reportFinding(state, element, ASSOCIATE_LABELS_EXPLICITLY_ID);
}

void checkHeading(AccessState& state, Node* heading) {
    if (!atPriority(state, 2)) return;
    int level = headingLevel(heading);
    // Shallower headings close sections and are passed over; the first heading as deep or
    // deeper must not skip a level. Each sibling is passed over by at most six headings
    // (a chain of ever shallower ones), so the scans stay linear.
    for (Node* next = heading->next; next; next = next->next) {
        int nextLevel = isElement(next) ? headingLevel(next) : 0;
        // Siblings that are not headings have level 0 and are passed over here too. For an h2, a
        // following h3 ends the scan quietly and an h4 is reported (4 > 3); with an h1 between
        // them, the h4 is still measured against the h2.
        if (nextLevel < level) continue;
        if (nextLevel > level + 1) reportFinding(state, heading, HEADERS_IMPROPERLY_NESTED);
        break;
    }
    if (!isText(heading->firstChild)) return;
    int blanks = 0;
    // The cast keeps bytes above 127 from reaching isWhite as negative numbers. With 19 blanks a
    // heading passes, and the twentieth makes it too long.
    for (const char* p = nodeText(state, heading->firstChild); *p; ++p) blanks += isWhite((unsigned char)*p);
    if (blanks > 19) reportFinding(state, heading, HEADER_USED_FORMAT_TEXT);
}

void checkPotentialHeader(AccessState& state, Node* p) {
    if (!atPriority(state, 2)) return;
    Node* first = p->firstChild;
    if (!isElement(first)) return;
    // Any direct text child, even a blank one, makes this an ordinary paragraph, so
    // "<p><strong>Note</strong> more" is left alone and "<p><strong>Note</strong></p>" is
    // reported.
    for (Node* child = first; child; child = child->next)
        if (isText(child)) return;
    if (nodeHasTagId(first, TagStrong))
        reportFinding(state, p, POTENTIAL_HEADER_BOLD);
    else if (nodeHasTagId(first, TagU))
        reportFinding(state, p, POTENTIAL_HEADER_UNDERLINE);
    else if (nodeHasTagId(first, TagEm))
        reportFinding(state, p, POTENTIAL_HEADER_ITALICS);
}

void checkListUsage(AccessState& state, Node* element) {
    if (!atPriority(state, 2)) return;
    if (nodeHasTagId(element, TagLi)) {
        Node* list = element->parent;
        bool ul = isTag(list, TagUl), ol = isTag(list, TagOl);
        // An li with the wrong parent is reported as an item; an implicit li inside a proper list
        // is put down to the list, with the code for its kind.
        if (!ul && !ol)
            reportFinding(state, element, LIST_USAGE_INVALID_LI);
        else if (element->implicit)
            reportFinding(state, element, ul ? LIST_USAGE_INVALID_UL : LIST_USAGE_INVALID_OL);
        return;
    }
    bool ul = nodeHasTagId(element, TagUl);
    // The mirror of the branch above: a list that does not open with an li gets the code for its
    // kind, and an implicit list gets the item code. Whatever is not ul is treated as ol, so
    // callers should pass only li, ul and ol.
    if (!isTag(element->firstChild, TagLi))
        reportFinding(state, element, ul ? LIST_USAGE_INVALID_UL : LIST_USAGE_INVALID_OL);
    else if (element->implicit)
        reportFinding(state, element, LIST_USAGE_INVALID_LI);
}

void checkLanguage(AccessState& state, Node* html) {
    if (!atPriority(state, 3)) return;
    Attribute* lang = getAttrById(html, AttrLang);
    // A missing lang and one without a value are told apart. Any value that is there is accepted;
    // whether it names a real language is not tested.
    if (!lang)
        reportFinding(state, html, LANGUAGE_NOT_IDENTIFIED);
    else if (!hasValue(lang))
        reportFinding(state, html, LANGUAGE_INVALID);
}

void checkDeprecated(AccessState& state, Node* element) {
    if (!atPriority(state, 2)) return;
    for (const Deprecation& row : deprecations) {
        if (nodeHasTagId(element, row.tag)) {
            reportFinding(state, element, row.finding);
            return;
        }
    }
}

}  // namespace vesk
