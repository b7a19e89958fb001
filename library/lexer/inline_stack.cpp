// The stack of open inline elements and the re-opening of misnested inline elements.
//
// reopenFrom points into the stack array; the only operation that moves the array is a
// push that grows it, which re-bases the pointer.
#include "lexer/inline_stack.h"

#include <cstring>

#include "core/strings.h"
#include "dictionaries/node_building.h"
#include "dictionaries/tag_defs.h"
#include "encoding/input_stream.h"
#include "lexer/lexer.h"
#include "tree/document_record.h"
#include "tree/node.h"

namespace vesk {

namespace {

// One past the top entry. A reopenFrom equal to this has nothing left to hand out.
InlineStackEntry* stackEnd(Lexer* lexer) { return lexer->inlineStack + lexer->inlineStackCount; }

// Capacity runs 12, 24, 48, 96, 192, 384; it stops there because pushOpenInline refuses to go
// beyond MaxInlineStackDepth (256) entries.
void growStack(Document* doc, Lexer* lexer) {
    uint32_t capacity = (lexer->inlineStackCapacity ? lexer->inlineStackCapacity : 6) * 2;
    // The position is kept as an index because the old pointer is invalid once the array has
    // moved; -1 stands for no re-opening, since 0 is a valid index.
    ptrdiff_t reopenAt = lexer->reopenFrom ? lexer->reopenFrom - lexer->inlineStack : -1;
    auto* entries = static_cast<InlineStackEntry*>(
        reallocate(doc->allocator, lexer->inlineStack, capacity * sizeof(InlineStackEntry)));
    memset(entries + lexer->inlineStackCapacity, 0,
           (capacity - lexer->inlineStackCapacity) * sizeof(InlineStackEntry));
    lexer->inlineStack = entries;
    lexer->inlineStackCapacity = capacity;
    if (reopenAt >= 0) lexer->reopenFrom = entries + reopenAt;
}

// The stack must not be empty: the unsigned count would wrap. reopenFrom is left alone here, so a
// caller that keeps the stack in use calls dropStaleReopen after its last pop.
void popOne(Document* doc, Lexer* lexer) {
    InlineStackEntry* entry = lexer->inlineStack + --lexer->inlineStackCount;
    freeAttributes(doc, entry->attributes);
    entry->attributes = nullptr;
    release(doc->allocator, entry->element);
    entry->element = nullptr;
    // entry->tag stays readable until the slot is reused.
    if (lexer->inlineStackBase > lexer->inlineStackCount) lexer->inlineStackBase = lexer->inlineStackCount;
    // Both bases are held at or below the count, so that differences such as count minus base do
    // not wrap after pops.
    if (lexer->inlineStackOpenBase > lexer->inlineStackCount) lexer->inlineStackOpenBase = lexer->inlineStackCount;
}

void dropStaleReopen(Lexer* lexer) {
    if (lexer->reopenFrom && lexer->reopenFrom >= stackEnd(lexer)) lexer->reopenFrom = nullptr;
}

// Starts re-opening at `from`, or higher up so that at most MaxReopenedInlines entries are
// handed out.
void scheduleFrom(Lexer* lexer, InlineStackEntry* from, Node* node) {
    // With 12 entries and `from` at index 0, the start moves up to index 4 and entries 4 to 11 are
    // re-opened; the outermost ones are left out.
    if (stackEnd(lexer) - from > ptrdiff_t(MaxReopenedInlines)) from = stackEnd(lexer) - MaxReopenedInlines;
    lexer->reopenFrom = from;
    // This overwrites any token deferred earlier, so callers test scheduleBusy first.
    lexer->deferredNode = node;
}

bool scheduleBusy(const Lexer* lexer) { return lexer->reopenFrom || lexer->deferredNode; }

}  // namespace

bool canStackInline(const Node* node) {
    if (!node || !node->tag) return false;
    const TagDef* tag = node->tag;
    if (!(tag->model & ModelInline) || (tag->model & ModelObject)) return false;
    return tag->id != TagIns && tag->id != TagDel;
}

void pushOpenInline(Document* doc, Node* node) {
    Lexer* lexer = doc->lexer;
    // Start tags made by nextReopenedToken are implicit and their entries are still on the stack;
    // pushing them would enter them twice.
    if (!lexer || node->implicit || !canStackInline(node)) return;
    if (node->tag->id != TagFont && isOnInlineStack(doc, node)) return;
    if (lexer->inlineStackCount >= MaxInlineStackDepth) return;
    if (lexer->inlineStackCount >= lexer->inlineStackCapacity) growStack(doc, lexer);
    // The slot address is taken only after growStack, which may have moved the array.
    InlineStackEntry* entry = lexer->inlineStack + lexer->inlineStackCount++;
    entry->tag = node->tag;
    entry->element = duplicateString(doc->allocator, node->element);
    entry->attributes = cloneAttributes(doc, node->attributes, CopyIds::Drop);
}

void popOpenInline(Document* doc, Node* node) {
    Lexer* lexer = doc->lexer;
    if (!lexer) return;
    if (node && !canStackInline(node)) return;
    // With a, b, i on the stack, an a end tag pops i, b and then a. If no entry is an a, the loop
    // runs until the stack is empty.
    if (node && node->tag->id == TagA) {
        while (lexer->inlineStackCount > 0) {
            bool wasAnchor = lexer->inlineStack[lexer->inlineStackCount - 1].tag &&
                             lexer->inlineStack[lexer->inlineStackCount - 1].tag->id == TagA;
            popOne(doc, lexer);
            if (wasAnchor) break;
        }
        dropStaleReopen(lexer);
        return;
    }
    // The top entry goes whatever its tag is; it is not compared with the node's tag here.
    if (lexer->inlineStackCount > 0) {
        popOne(doc, lexer);
        dropStaleReopen(lexer);
    }
}

void popInlineStackTo(Document* doc, uint32_t count) {
    Lexer* lexer = doc->lexer;
    if (!lexer) return;
    while (lexer->inlineStackCount > count) popOne(doc, lexer);
    dropStaleReopen(lexer);
}

bool isOnInlineStack(Document* doc, const Node* node) {
    Lexer* lexer = doc->lexer;
    if (!lexer || !node || !node->tag) return false;
    for (uint32_t i = lexer->inlineStackCount; i-- > 0;)
        if (lexer->inlineStack[i].tag == node->tag) return true;
    return false;
}

bool isTopOfInlineStack(Document* doc, const Node* element, const Node* node) {
    Lexer* lexer = doc->lexer;
    if (element && !canStackInline(element)) return false;
    if (!lexer || !node || lexer->inlineStackCount == 0) return false;
    return lexer->inlineStack[lexer->inlineStackCount - 1].tag == node->tag;
}

// With 5 entries, inlineStackBase 1 and inlineStackOpenBase 2, the entries 2, 3 and 4 are
// scheduled. On a return of 0 the node has not been deferred and stays with the caller.
uint32_t reopenInlines(Document* doc, Node* node) {
    Lexer* lexer = doc->lexer;
    if (!lexer) return 0;
    // The elements still open around the block are not re-opened inside it.
    uint32_t bottom = lexer->inlineStackBase > lexer->inlineStackOpenBase ? lexer->inlineStackBase : lexer->inlineStackOpenBase;
    uint32_t n = lexer->inlineStackCount > bottom ? lexer->inlineStackCount - bottom : 0;
    // A re-opening already under way is not restarted: restarting would hand out the same
    // start tags again and again, and would drop the token already deferred.
    if (n == 0 || scheduleBusy(lexer)) return 0;
    scheduleFrom(lexer, lexer->inlineStack + bottom, node);
    // Counted from reopenFrom rather than taken from n, because scheduleFrom may have shortened
    // the run: 12 eligible entries give 8. The deferred node is not included.
    return uint32_t(stackEnd(lexer) - lexer->reopenFrom);
}


bool reopenInlinesFrom(Document* doc, Node* node, const Node* element) {
    Lexer* lexer = doc->lexer;
    if (!lexer || !element || !element->tag) return false;
    if (lexer->inlineStackCount <= lexer->inlineStackBase || scheduleBusy(lexer)) return false;
    // The element and everything above it are re-opened: for b, i, u and element i, that is i then
    // u. If more than MaxReopenedInlines entries are involved, scheduleFrom starts higher and the
    // element itself is not among them.
    for (uint32_t i = lexer->inlineStackCount; i-- > lexer->inlineStackBase;) {
        if (lexer->inlineStack[i].tag == element->tag) {
            scheduleFrom(lexer, lexer->inlineStack + i, node);
            return true;
        }
    }
    return false;
}

void cancelReopen(Document* doc) {
    if (doc->lexer) doc->lexer->reopenFrom = nullptr;
}

// The order of the arguments matters. With b below i, element i and node b give i below b; element
// b and node i find nothing below b and return false.
bool swapInlineEntries(Document* doc, const Node* element, const Node* node) {
    Lexer* lexer = doc->lexer;
    if (!lexer || !element || !node || !element->tag || !node->tag) return false;
    if (!isOnInlineStack(doc, element) || !isOnInlineStack(doc, node)) return false;
    if (lexer->inlineStackCount - lexer->inlineStackBase < 2) return false;
    InlineStackEntry* entries = lexer->inlineStack;
    uint32_t bottom = lexer->inlineStackBase;
    // The count serves as "not found", as no entry has that index. isOnInlineStack also looks
    // below the base, so a tag it found may still be missing from this frame.
    uint32_t first = lexer->inlineStackCount;
    for (uint32_t i = lexer->inlineStackCount; i-- > bottom;) {
        if (entries[i].tag == element->tag) {
            first = i;
            break;
        }
    }
    if (first == lexer->inlineStackCount) return false;
    for (uint32_t i = first; i-- > bottom;) {
        if (entries[i].tag == node->tag) {
            // Whole entries are exchanged, so each name and attribute list keeps exactly one
            // owner.
            InlineStackEntry saved = entries[first];
            entries[first] = entries[i];
            entries[i] = saved;
            return true;
        }
    }
    return false;
}

bool reopenPending(const Lexer* lexer) {
    // A deferred token counts even without reopenFrom: it is still due after the last re-opened
    // tag or after cancelReopen.
    if (lexer->deferredNode) return true;
    return lexer->reopenFrom && lexer->inlineStackCount > 0;
}

// Each call yields one token. With b and i scheduled before a deferred p, three calls return b, i
// and p.
Node* nextReopenedToken(Document* doc) {
    Lexer* lexer = doc->lexer;
    dropStaleReopen(lexer);
    if (!lexer->reopenFrom) {
        Node* node = lexer->deferredNode;
        // Clearing it hands the token over once and lets a new re-opening be scheduled.
        lexer->deferredNode = nullptr;
        return node;
    }
    // With no token deferred, the new tag takes the current input position; otherwise the lexer's
    // position is left as it is.
    if (!lexer->deferredNode && doc->input) {
        lexer->line = inputLine(doc->input);
        lexer->column = inputColumn(doc->input);
    }
    InlineStackEntry* entry = lexer->reopenFrom;
    Node* node = newNode(doc->treeAllocator, lexer);
    node->kind = StartTagNode;
    node->implicit = true;
    node->start = lexer->txtStart;
    node->end = lexer->txtEnd;
    node->element = duplicateString(doc->treeAllocator, entry->element);
    node->tag = entry->tag;
    // Copied, not moved: the entry stays on the stack and may be re-opened again in a later block.
    node->attributes = cloneAttributes(doc, entry->attributes);
    lexer->reopenFrom = entry + 1;
    // After the top entry has been handed out this clears reopenFrom, so the next call reaches the
    // deferred token.
    dropStaleReopen(lexer);
    return node;
}

void freeInlineStack(Document* doc, Lexer* lexer) {
    if (!lexer) return;
    while (lexer->inlineStackCount > 0) popOne(doc, lexer);
    lexer->inlineStackBase = 0;
    lexer->inlineStackOpenBase = 0;
    lexer->reopenFrom = nullptr;
    release(doc->allocator, lexer->inlineStack);
    lexer->inlineStack = nullptr;
    // A zero capacity goes with the null array, so a later push would allocate afresh.
    lexer->inlineStackCapacity = 0;
}

}  // namespace vesk
