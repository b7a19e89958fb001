// The stack of open inline elements, kept in the lexer so that inline elements left open
// across a block boundary (<b>one<p>two) can be handed out again by getToken as inferred
// start tags at the start of the next block, and so that misnested end tags can be
// repaired (<b><i>x</b></i>).
//
// Frames: an element whose content must not receive inline elements opened outside it
// (objects, tables, foreign content) saves inlineStackBase, sets it to inlineStackCount,
// and restores it on leaving. Entries below the base are never re-opened or swapped.
//
// An element of mixed content (a, ins, menuitem) holds blocks without being ended by
// them, and so do the inline elements open around it: it raises inlineStackOpenBase to
// inlineStackCount for its content, so that a block inside it does not re-open them
// again (each run would nest them once more). Those entries are still swapped and
// re-opened by the misnesting repairs of end tags.
//
// None of these operations reports a message.
#pragma once

#include <cstdint>

#include "tree/lexer_state.h"

namespace vesk {

struct Attribute;
struct Document;
struct Lexer;
struct Node;
struct TagDef;

// One open inline element: a copy of what is needed to re-open it.
struct InlineStackEntry {
    const TagDef* tag;       // the element's dictionary entry; entries are compared by it
    char* element;           // owned copy of the element's name as written
    Attribute* attributes;   // owned deep copy of the element's attributes
};

// Bounds that keep absurd input linear. Both lose no content: an element that is not
// pushed, or not re-opened, keeps everything it holds; it is only not repeated inside the
// following blocks.
//
// The stack holds at most this many entries; further pushes are ignored. Only font can
// be pushed repeatedly (and user-declared inline tags are unbounded in number), so this
// is reached only by documents that leave hundreds of such elements open.
constexpr uint32_t MaxInlineStackDepth = 256;
// At most this many entries (the topmost of the current frame) are re-opened at the start
// of a block, so that a document of many paragraphs each leaving a font open does not
// grow quadratically.
constexpr uint32_t MaxReopenedInlines = 8;

// True when the node has a tag whose model is inline, not an object, and is not ins or del.
bool canStackInline(const Node* node);
// Pushes an inline element that is starting (written elements only, and each tag once
// except font).
void pushOpenInline(Document* doc, Node* node);
// Pops for an end tag (an a end tag pops down to and including the a), or pops the top
// entry when no node is given.
void popOpenInline(Document* doc, Node* node);
// Pops entries until the stack holds `count` of them.
void popInlineStackTo(Document* doc, uint32_t count);
// Some entry of the whole stack (all frames) has the node's tag.
bool isOnInlineStack(Document* doc, const Node* node);
// False when an element is given that cannot be stacked; otherwise true when the top
// entry has the node's tag.
bool isTopOfInlineStack(Document* doc, const Node* element, const Node* node);
// Schedules re-opening of the current frame, then the node (which may be none). Returns
// the number of start tags scheduled; a caller that passed a token and gets more than 0
// does not insert it but reads on: getToken hands out the re-opened start tags and then
// the token.
uint32_t reopenInlines(Document* doc, Node* node);
// Raises inlineStackOpenBase to the top of the stack for the scope's lifetime (see above).
class OpenInlineScope {
public:
    OpenInlineScope(Lexer* lexer, bool raise) : lexer_(raise ? lexer : nullptr), saved_(0) {
        if (!lexer_) return;
        saved_ = lexer->inlineStackOpenBase;
        lexer->inlineStackOpenBase = lexer->inlineStackCount;
    }
    ~OpenInlineScope() {
        if (lexer_) lexer_->inlineStackOpenBase = saved_ < lexer_->inlineStackCount ? saved_ : lexer_->inlineStackCount;
    }
    OpenInlineScope(const OpenInlineScope&) = delete;
    OpenInlineScope& operator=(const OpenInlineScope&) = delete;

private:
    Lexer* lexer_;
    uint32_t saved_;
};
// Schedules re-opening from the topmost entry of the current frame that has the element's
// tag; false when there is none.
bool reopenInlinesFrom(Document* doc, Node* node, const Node* element);
// Clears a scheduled re-opening. A deferred token is not dropped: it is still handed out
// by the next getToken.
void cancelReopen(Document* doc);
// Exchanges the stack entries of two misnested inline elements (the topmost entry of the
// element's tag and the first entry of the node's tag below it, within the current frame).
bool swapInlineEntries(Document* doc, const Node* element, const Node* node);

// For getToken: a re-opening or a deferred token is pending.
bool reopenPending(const Lexer* lexer);
// For getToken: the next re-opened start tag, or the deferred token, or nothing.
Node* nextReopenedToken(Document* doc);
// Pops every entry and releases the array; for freeing the lexer.
void freeInlineStack(Document* doc, Lexer* lexer);

}  // namespace vesk
