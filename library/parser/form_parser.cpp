// Form fields with restricted content: select and datalist hold options, option groups
// and scripts; optgroup holds options; option and textarea hold text only.
//
// Stray content inside a select is dropped, but the select does not swallow the rest of
// the document when its end tag is missing: an end tag of an enclosing element, or a
// start tag that is neither inline nor void (a paragraph, a table part, a list item),
// ends it and goes back to the enclosing parsers.
#include "lexer/inline_stack.h"
#include "parser/container_parsers.h"
#include "parser/parser.h"
#include "tree/document_record.h"

namespace vesk {

namespace {

bool isOptionListContent(const Node* node) {
    return isElement(node) &&
           (tagIs(node, TagOption) || tagIs(node, TagOptgroup) || tagIs(node, TagDatalist) || tagIs(node, TagScript));
}

// The token cannot belong to the field and closes it. A void element (a rule between
// options) holds nothing that dropping it could lose, so it is discarded like other
// stray tags.
bool endsField(const Node* field, const Node* node) {
    if (isEndTag(node)) return hasAncestorTag(field, node->tag);
    return isElement(node) && node->tag && !hasModel(node, ModelInline | ModelEmpty);
}

void closeOn(TreeBuilder& b, Node* element, Node* node) {
    freeNode(b.doc, node);
    element->closed = true;
    trimElementSpaces(b, element);
}

// select and datalist.
void parseOptionList(TreeBuilder& b, Node* field) {
    Document* doc = b.doc;
    cancelReopen(doc);
    for (Node* node; (node = nextToken(b, LexSkipWhitespace));) {
        if (isEndTag(node) && sameTag(node->tag, field->tag)) {
            closeOn(b, field, node);
            return;
        }
        if (placeMiscNode(b, field, node)) continue;
        // A select inside a select is read as the first one's end, as browsers read it:
        // what follows is not in the first list.
        if (isElement(node) && tagIs(field, TagSelect) && tagIs(node, TagSelect)) {
            report(doc, field, node, DISCARDING_UNEXPECTED);
            closeOn(b, field, node);
            return;
        }
        if (isOptionListContent(node)) {
            insertAtEnd(field, node);
            parseElementContent(b, node, LexSkipWhitespace);
            continue;
        }
        if (endsField(field, node)) {
            report(doc, field, node, MISSING_ENDTAG_BEFORE);
            unget(b);
            trimElementSpaces(b, field);
            return;
        }
        discardStray(b, field, node);
    }
    report(doc, field, nullptr, MISSING_ENDTAG_FOR);
}

}  // namespace

void parseSelect(TreeBuilder& b, Node* element, LexMode) { parseOptionList(b, element); }

void parseDatalist(TreeBuilder& b, Node* element, LexMode) { parseOptionList(b, element); }

void parseOptGroup(TreeBuilder& b, Node* group, LexMode) {
    Document* doc = b.doc;
    cancelReopen(doc);
    for (Node* node; (node = nextToken(b, LexSkipWhitespace));) {
        if (isEndTag(node) && sameTag(node->tag, group->tag)) {
            closeOn(b, group, node);
            return;
        }
        if (placeMiscNode(b, group, node)) continue;
        if (isElement(node) && (tagIs(node, TagOption) || tagIs(node, TagOptgroup))) {
            if (tagIs(node, TagOptgroup)) report(doc, group, node, CANT_BE_NESTED);
            insertAtEnd(group, node);
            parseElementContent(b, node, LexMixed);
            continue;
        }
        // The group's end tag is optional: what ends it goes back without a message.
        if (endsField(group, node)) {
            unget(b);
            trimElementSpaces(b, group);
            return;
        }
        discardStray(b, group, node);
    }
}

// option and textarea. A textarea's text is its field's value, read as preformatted
// text: its edge spaces are kept, as in a pre.
void parseText(TreeBuilder& b, Node* field, LexMode) {
    Document* doc = b.doc;
    cancelReopen(doc);
    const LexMode mode = tagIs(field, TagTextarea) ? LexPreformatted : LexMixed;
    const bool optional = hasOptionalEnd(field);
    auto trim = [&] {
        if (mode != LexPreformatted) trimElementSpaces(b, field);
    };
    for (Node* node; (node = nextToken(b, mode));) {
        if (isEndTag(node) && sameTag(node->tag, field->tag)) {
            freeNode(doc, node);
            field->closed = true;
            trim();
            return;
        }
        if (placeMiscNode(b, field, node)) continue;
        if (node->kind == TextNode) {
            // Running text: white space across the texts of a dropped tag is one space.
            if (mode != LexPreformatted) collapseWithPrevious(b, field, node);
            if (node->start < node->end)
                insertAtEnd(field, node);
            else
                freeNode(doc, node);
            continue;
        }
        // An option outside any list holds a select that follows it, as browsers read it
        // (the select ends there at the next select's start tag).
        if (isElement(node) && tagIs(node, TagSelect) && tagIs(field, TagOption) && !hasAncestorId(field, TagSelect) &&
            !hasAncestorId(field, TagDatalist) && !hasAncestorId(field, TagOptgroup) && canNestChild(b)) {
            insertAtEnd(field, node);
            parseElementContent(b, node, LexSkipWhitespace);
            continue;
        }
        // What has no place in the field goes, and the field goes on: an unknown tag too,
        // which ends nothing anywhere (ending the field, it left what follows outside, where
        // the output would not put it back once the field's end tag is left out).
        if (!node->tag || ((isElement(node) || isEndTag(node)) && isPlainInline(node))) {
            discardStray(b, field, node);
            continue;
        }
        if (!optional) report(doc, field, node, MISSING_ENDTAG_BEFORE);
        unget(b);
        trim();
        return;
    }
    if (!optional) report(doc, field, nullptr, MISSING_ENDTAG_FOR);
}

}  // namespace vesk
