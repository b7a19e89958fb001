// Tables: table, its column groups, row groups and rows. Content that has no place in a
// table (text, blocks, inline elements) is moved before the table and parsed there with
// movedFromTable set, so that it stops at the next table token and hands the rest of the
// table back to these parsers.
//
// An inferred table (one that holds stray cells or rows) is different: it was never
// written, so such content ends it and follows it, as does the end tag of an enclosing
// element. Moving the content before it would reverse the order of what was written, and
// discarding the enclosing element's end tag would pull the rest of the document into it.
#include "dictionaries/node_building.h"
#include "lexer/inline_stack.h"
#include "parser/container_parsers.h"
#include "parser/parser.h"
#include "parser/tree_builder.h"
#include "tree/document_record.h"

namespace vesk {

namespace {

bool isCell(const Node* node) { return tagIs(node, TagTd) || tagIs(node, TagTh); }

// A start tag of a part that stands in the table itself beside its row groups: a row
// group, a caption or a column group. Met in a row or a row group, it ends them and goes
// to the table, as browsers read it (a caption after the rows is the table's caption).
bool startsTablePart(const Node* node) {
    return isElement(node) && (hasModel(node, ModelRowGroup) || tagIs(node, TagCaption) ||
                               tagIs(node, TagColgroup) || tagIs(node, TagCol));
}

// Elements that only belong in the head.
bool isHeadOnly(const Node* node) {
    return hasModel(node, ModelHead) && !hasModel(node, ModelBlock | ModelInline);
}

void appendAndParse(TreeBuilder& b, Node* parent, Node* node) {
    insertAtEnd(parent, node);
    parseElementContent(b, node, LexSkipWhitespace);
}

// The table parsers read text as it stands, white space included: white space alone between
// a table's parts is dropped, but text moved out of the table keeps the white space before
// it, which parts it from what precedes it there (A<table><tr> B stays "A B").
constexpr LexMode TableTextMode = LexMixed;

// White space alone among a table's parts is no content.
bool dropWhiteText(TreeBuilder& b, Node* node) {
    if (node->kind != TextNode || !isWhiteText(b.lexer, node)) return false;
    freeNode(b.doc, node);
    return true;
}

// Content moved out of the table is parsed at its new place; table tokens end it.
void parseMovedContent(TreeBuilder& b, Node* node, bool clearBarBlocks) {
    Lexer* lexer = b.lexer;
    FlagScope moved(lexer->movedFromTable, true);
    FlagScope bar(lexer->barBlocks, clearBarBlocks ? false : lexer->barBlocks);
    parseElementContent(b, node, LexSkipWhitespace);
}

// An inferred wrapper around a token pushed back for it; the wrapper goes into the
// container and its parser reads the token. When it does not, the container takes the
// token as it is, so that parsing goes on.
void parseWrapper(TreeBuilder& b, Node* container, Node* wrapper, const PendingToken& pending) {
    insertAtEnd(container, wrapper);
    parseElementContent(b, wrapper, LexSkipWhitespace);
    if (Node* token = takeRefused(b, pending)) {
        if (!wrapper->firstChild) {
            removeNode(wrapper);
            freeNode(b.doc, wrapper);
        }
        appendAndParse(b, container, token);
    }
}

// A cell met outside any row goes into an inferred row (reported MISSING_STARTTAG), unless
// the nesting is too deep for a row to take it.
void placeCellWithoutRow(TreeBuilder& b, Node* container, Node* cell) {
    if (!canNestChild(b)) {
        appendAndParse(b, container, cell);
        return;
    }
    PendingToken pending = pushBack(b, cell);
    Node* row = inferElement(b.doc, TagTr);
    report(b.doc, container, row, MISSING_STARTTAG);
    parseWrapper(b, container, row, pending);
}

// A cell, or the inferred cell around a form, parsed with barBlocks cleared; what it left
// open on the inline stack is not re-opened in the next cell.
void parseCell(TreeBuilder& b, Node* cell, const PendingToken* pending, Node* row) {
    Lexer* lexer = b.lexer;
    {
        FlagScope bar(lexer->barBlocks, false);
        if (pending)
            parseWrapper(b, row, cell, *pending);
        else
            appendAndParse(b, row, cell);
    }
    popInlineStackTo(b.doc, lexer->inlineStackBase);
}

// Where a row or row group stands: its table (looked up once, when first needed) and
// what content moved out of it goes before.
class TablePlace {
public:
    explicit TablePlace(Node* element) : element_(element) {}
    bool inInferredTable() {
        lookUp();
        return table_ && table_->implicit;
    }
    Node* anchor() {
        lookUp();
        return anchor_;
    }

private:
    void lookUp() {
        if (anchor_) return;
        table_ = enclosingTable(element_);
        anchor_ = table_ ? table_ : tableAnchor(element_);
    }
    Node* element_;
    Node* table_ = nullptr;
    Node* anchor_ = nullptr;
};

// Text, blocks and inline elements have no place among a table's parts: they are moved
// before the table (reported TAG_NOT_ALLOWED_IN against the container) and parsed there,
// except that an inferred table ends at them. False when the caller must end: the token
// has been pushed back.
bool moveLooseContent(TreeBuilder& b, Node* container, Node* node, bool inferredTable, Node* anchor,
                      bool clearBarBlocks) {
    if (inferredTable) {
        unget(b);
        return false;
    }
    // A link moved out of a table that stands inside a link would nest in it, which no
    // markup can say: it is dropped as a link met in a block inside a link is, and its
    // content comes out as the rest of the table's loose content does.
    if (tagIs(node, TagA) && (tagIs(anchor->parent, TagA) || hasAncestorId(anchor->parent, TagA))) {
        discardToken(b, container, node);
        return true;
    }
    // A head element moved into a cell goes on to the head, as one met in the cell does;
    // left in the cell it would be moved there when the output is read again.
    Node* place = anchor->parent;
    if (isElement(node) && hasModel(node, ModelHead) && !hasModel(node, ModelInline) && (tagIs(place, TagTd) || tagIs(place, TagTh))) {
        moveElementToHead(b, container, node);
        return true;
    }
    // A param belongs to an object alone: moved out beside the table, where it has none,
    // it is dropped as one met there is (kept, a second run dropped it).
    if (tagIs(node, TagParam) && !hasModel(place, ModelParam)) {
        discardToken(b, container, node);
        return true;
    }
    report(b.doc, container, node, TAG_NOT_ALLOWED_IN);
    // Under the HTML4 reading an input has no place directly in the body: it goes into a
    // form there, as one written in the body does (with the inputs moved right before it).
    if (!b.doc->html5Mode && tagIs(place, TagBody) && isStartTag(node) && tagIs(node, TagInput)) {
        Node* form = anchor->prev;
        if (!tagIs(form, TagForm) || !form->implicit) {
            form = inferElement(b.doc, TagForm);
            insertBefore(anchor, form);
            report(b.doc, place, form, INSERTING_TAG);
        }
        insertAtEnd(form, node);
    } else {
        // Moved text starts with the space that parted it from the table's content before
        // it; beside a space already there (or at the start of the text's new parent) it
        // is one space too many.
        if (node->kind == TextNode) {
            const Node* before = anchor->prev;
            const uint8_t* bytes = b.lexer->textBuffer;
            if (!before || (isText(before) && before->end > before->start && bytes[before->end - 1] == ' '))
                skipLeadingSpace(b, node);
        }
        insertBefore(anchor, node);
    }
    if (isElement(node)) parseMovedContent(b, node, clearBarBlocks);
    return true;
}

}  // namespace

void parseTable(TreeBuilder& b, Node* table, LexMode) {
    Document* doc = b.doc;
    Lexer* lexer = b.lexer;
    const bool inferred = table->implicit;
    cancelReopen(doc);
    InlineStackFrame frame(lexer);

    for (Node* node; (node = nextToken(b, TableTextMode));) {
        if (dropWhiteText(b, node)) continue;
        if (sameTag(node->tag, table->tag) && node->kind != TextNode) {
            if (isEndTag(node)) {
                freeNode(doc, node);
            } else {
                unget(b);
                report(doc, table, node, TAG_NOT_ALLOWED_IN);
            }
            table->closed = true;
            return;
        }
        if (placeMiscNode(b, table, node)) continue;
        if (!node->tag && node->kind != TextNode) {
            discardToken(b, table, node);
            continue;
        }
        if (isEndTag(node)) {
            if (inferred && hasAncestorTag(table, node->tag)) {
                unget(b);
                return;
            }
            if (hasModel(node, ModelTable | ModelRow | ModelBlock | ModelInline)) {
                discardStray(b, table, node);
                continue;
            }
            if (hasAncestorTag(table, node->tag)) {
                report(doc, table, node, MISSING_ENDTAG_BEFORE);
                unget(b);
                return;
            }
            // An end tag that closes nothing open is dropped, as everywhere else; ending
            // the table here would leave its remaining rows outside any table.
            discardToken(b, table, node);
            continue;
        }
        if (isCell(node)) {
            placeCellWithoutRow(b, table, node);
            continue;
        }
        if (node->kind == TextNode || hasModel(node, ModelBlock | ModelInline)) {
            if (!moveLooseContent(b, table, node, inferred, table, false)) return;
            continue;
        }
        if (isHeadOnly(node)) {
            moveElementToHead(b, table, node);
            continue;
        }
        if (!hasModel(node, ModelTable)) {
            unget(b);
            report(doc, table, node, TAG_NOT_ALLOWED_IN);
            return;
        }
        // Columns after rows are a column group of their own to a browser; one inferred
        // for them keeps them apart from the columns before the rows, which would join
        // them once an empty row group between them is pruned. (A caption between them
        // may be pruned too.)
        const Node* before = tagIs(node, TagCol) ? table->lastChild.get() : nullptr;
        while (before && (tagIs(before, TagCaption) || !isElement(before))) before = before->prev;
        if (before && (tagIs(before, TagTr) || hasModel(before, ModelRowGroup)) && canNestChild(b)) {
            PendingToken pending = pushBack(b, node);
            Node* group = inferElement(doc, TagColgroup);
            report(doc, table, group, MISSING_STARTTAG);
            parseWrapper(b, table, group, pending);
            continue;
        }
        appendAndParse(b, table, node);
    }
    report(doc, table, nullptr, MISSING_ENDTAG_FOR);
}

void parseColGroup(TreeBuilder& b, Node* group, LexMode) {
    Document* doc = b.doc;
    if (hasModel(group, ModelEmpty)) return;
    for (Node* node; (node = nextToken(b, TableTextMode));) {
        if (dropWhiteText(b, node)) continue;
        if (isEndTag(node) && sameTag(node->tag, group->tag)) {
            freeNode(doc, node);
            group->closed = true;
            return;
        }
        if (placeMiscNode(b, group, node)) continue;
        if (isEndTag(node) && tagIs(node, TagForm)) {
            discardStray(b, group, node);
            continue;
        }
        if (node->kind == TextNode || (node->tag && !tagIs(node, TagCol))) {
            unget(b);
            return;
        }
        if (isElement(node) && node->tag) {
            appendAndParse(b, group, node);
            continue;
        }
        discardToken(b, group, node);
    }
}

void parseRowGroup(TreeBuilder& b, Node* group, LexMode) {
    Document* doc = b.doc;
    if (hasModel(group, ModelEmpty)) return;
    TablePlace place(group);

    for (Node* node; (node = nextToken(b, TableTextMode));) {
        if (dropWhiteText(b, node)) continue;
        if (sameTag(node->tag, group->tag) && node->kind != TextNode) {
            if (isEndTag(node)) {
                freeNode(doc, node);
                group->closed = true;
                return;
            }
            if (isElement(node)) {
                unget(b);
                return;
            }
        }
        if (isEndTag(node) && tagIs(node, TagTable)) {
            unget(b);
            return;
        }
        if (placeMiscNode(b, group, node)) continue;
        if (!node->tag && node->kind != TextNode) {
            discardToken(b, group, node);
            continue;
        }
        if (isEndTag(node)) {
            if (place.inInferredTable() && hasAncestorTag(group, node->tag)) {
                unget(b);
                return;
            }
            if (tagIs(node, TagForm) || hasModel(node, ModelBlock | ModelInline) || tagIs(node, TagTr) ||
                isCell(node)) {
                discardStray(b, group, node);
                continue;
            }
            if (hasAncestorTag(group, node->tag)) {
                unget(b);
                return;
            }
            discardToken(b, group, node);
            continue;
        }
        if (isCell(node)) {
            placeCellWithoutRow(b, group, node);
            continue;
        }
        if (node->kind == TextNode || hasModel(node, ModelBlock | ModelInline)) {
            if (!moveLooseContent(b, group, node, place.inInferredTable(), place.anchor(), false)) return;
            continue;
        }
        if (isHeadOnly(node)) {
            moveElementToHead(b, group, node);
            continue;
        }
        if (startsTablePart(node)) {
            unget(b);
            return;
        }
        if (tagIs(node, TagTr) || !canNestChild(b)) {
            appendAndParse(b, group, node);
            continue;
        }
        PendingToken pending = pushBack(b, node);
        Node* row = inferElement(doc, TagTr);
        report(doc, group, row, MISSING_STARTTAG);
        parseWrapper(b, group, row, pending);
    }
}

void parseRow(TreeBuilder& b, Node* row, LexMode) {
    Document* doc = b.doc;
    if (hasModel(row, ModelEmpty)) return;
    TablePlace place(row);
    // A row without cells that ends otherwise gets one too where pruning will not remove
    // it: printed as <tr></tr>, it would get that cell when read again.
    struct FillOnExit {
        TreeBuilder& b;
        Node* row;
        ~FillOnExit() {
            if (!isPrunable(b.doc, row)) fillEmptyRow(b, row);
        }
    } fill{b, row};

    for (Node* node; (node = nextToken(b, TableTextMode));) {
        if (dropWhiteText(b, node)) continue;
        if (sameTag(node->tag, row->tag) && node->kind != TextNode) {
            if (isEndTag(node)) {
                freeNode(doc, node);
                row->closed = true;
            } else {
                unget(b);
            }
            fillEmptyRow(b, row);
            return;
        }
        if (isEndTag(node)) {
            if ((hasModel(node, ModelTable | ModelHtml) || tagIs(node, TagTable) || place.inInferredTable()) &&
                hasAncestorTag(row, node->tag)) {
                unget(b);
                return;
            }
            if (tagIs(node, TagForm) || hasModel(node, ModelBlock | ModelInline) || isCell(node)) {
                discardStray(b, row, node);
                continue;
            }
        }
        if (placeMiscNode(b, row, node)) continue;
        if (!node->tag && node->kind != TextNode) {
            discardToken(b, row, node);
            continue;
        }
        if (tagIs(node, TagTable) && isElement(node)) {
            discardToken(b, row, node);
            continue;
        }
        if (hasModel(node, ModelRowGroup) || startsTablePart(node)) {
            unget(b);
            return;
        }
        if (isEndTag(node)) {
            discardToken(b, row, node);
            continue;
        }
        if (tagIs(node, TagForm)) {
            if (!canNestChild(b)) {  // too deep for a cell to take it
                appendAndParse(b, row, node);
                continue;
            }
            PendingToken pending = pushBack(b, node);
            Node* cell = inferElement(doc, TagTd);
            report(doc, row, cell, MISSING_STARTTAG);
            parseCell(b, cell, &pending, row);
            continue;
        }
        if (node->kind == TextNode || hasModel(node, ModelBlock | ModelInline)) {
            if (!moveLooseContent(b, row, node, place.inInferredTable(), place.anchor(), true)) return;
            continue;
        }
        if (isHeadOnly(node)) {
            moveElementToHead(b, row, node);
            continue;
        }
        if (isCell(node)) {
            parseCell(b, node, nullptr, row);
            continue;
        }
        report(doc, row, node, TAG_NOT_ALLOWED_IN);
        freeNode(doc, node);
    }
}

}  // namespace vesk
