// Operations shared by the container parsers (lists, definition lists, tables and their
// parts, select and its options, pre, foreign content).
//
// Conventions beyond those of parser.h:
// - A parser that infers a wrapper for a token (an li around loose list content, a tr
//   around a stray cell) pushes the token back and runs the wrapper's parser, which reads
//   it. The wrapper's parser may still refuse it; pushBack() and takeRefused() detect that
//   and the container then places the token itself, so that no loop can spin on a token
//   that nobody takes.
// - Lexer flags that a parser sets for the content it parses (movedFromTable, barBlocks)
//   are restored to their former values afterwards, so that a table nested in content
//   moved out of another table leaves the outer flag as it found it.
#pragma once

#include "lexer/lexer.h"
#include "parser/parser.h"

namespace vesk {

// Inserts the node before the nearest table enclosing the element (looking from the
// element's parent up). Outside any table it goes before the outermost table part among
// the element and its ancestors, so that it never lands beside body or html.
void moveBeforeTable(Node* element, Node* node);
// The nearest table among the element's ancestors, if any.
Node* enclosingTable(Node* element);
// The node that moveBeforeTable inserts before. It is an ancestor of the element, or the
// element itself, so a parser may look it up once for all the content it moves.
Node* tableAnchor(Node* element);
// A row without children gets an inferred cell, reported MISSING_STARTTAG.
void fillEmptyRow(TreeBuilder& b, Node* row);
// The last li child of the list, if any.
Node* findLastListItem(Node* list);
// Content that stays inside a pre: text, p (which becomes a line break), and elements
// other than param that are inline or user-declared.
bool isPreContent(const Node* node);

// A token pushed back for a wrapper's parser, as it was and with where the input stood
// at that moment.
struct PendingToken {
    Node* node;
    NodeKind kind;
    int line;
    int column;
};

// Pushes the token back for a wrapper's parser to read.
PendingToken pushBack(TreeBuilder& b, Node* node);
// After the wrapper's parser: the token when nobody took it (it is read again and
// returned, for the caller to place), else nothing. A token the wrapper's parser changed
// and gave back (a start tag coerced to an end tag) counts as taken: it is the enclosing
// parsers' to read now.
Node* takeRefused(TreeBuilder& b, const PendingToken& pending);

// Sets a lexer flag for the content parsed in its scope and restores the former value.
class FlagScope {
public:
    FlagScope(bool& flag, bool value) : flag_(flag), saved_(flag) { flag = value; }
    ~FlagScope() { flag_ = saved_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool saved_;
};

// A frame of the inline stack: inline elements opened outside are not re-opened inside.
// The saved base is restored when the scope ends, whatever the exit.
class InlineStackFrame {
public:
    explicit InlineStackFrame(Lexer* lexer) : lexer_(lexer), savedBase_(lexer->inlineStackBase) {
        lexer->inlineStackBase = lexer->inlineStackCount;
    }
    ~InlineStackFrame() {
        lexer_->inlineStackBase = savedBase_ < lexer_->inlineStackCount ? savedBase_ : lexer_->inlineStackCount;
    }
    InlineStackFrame(const InlineStackFrame&) = delete;
    InlineStackFrame& operator=(const InlineStackFrame&) = delete;

private:
    Lexer* lexer_;
    uint32_t savedBase_;
};

// Table tokens: the parts of a table, its cells, and table itself.
inline bool isTableToken(const Node* node) {
    return hasModel(node, ModelTable | ModelRowGroup | ModelRow) || tagIs(node, TagTable);
}
// A text token holding only spaces, tabs, carriage returns and line feeds (or nothing).
bool isWhiteText(const Lexer* lexer, const Node* node);
// Discards a token; a stray form end tag also sets the form advice flag.
void discardStray(TreeBuilder& b, Node* element, Node* node);

}  // namespace vesk
