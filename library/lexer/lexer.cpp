// Lexer creation and release, and the nodes made for tag tokens.
#include "lexer/lexer.h"

#include <cstring>

#include "dictionaries/tag_defs.h"
#include "lexer/inline_stack.h"
#include "tree/document_record.h"
#include "tree/node.h"
#include "dictionaries/style_rules.h"

namespace vesk {

Lexer* newLexer(Document* doc) {
    auto* lexer = static_cast<Lexer*>(allocate(doc->allocator, sizeof(Lexer)));
    memset(lexer, 0, sizeof *lexer);
    lexer->line = 1;
    lexer->column = 1;
    lexer->versions = lexer->versionsBesideTags = VersionsAtStart;
    lexer->pendingChar = -1;
    lexer->root = asNode(doc);
    lexer->allocator = doc->allocator;
    return lexer;
}

void freeLexer(Document* doc, Lexer* lexer) {
    if (!lexer) return;
    // Tokens the tree builder has not taken are the lexer's to free: a pushed-back token
    // (and the re-opened tag handed out in front of it), or the text token still waiting
    // behind a handed-out re-opened tag. A token that made it into the tree has a parent
    // and belongs to the tree.
    auto freeUntaken = [&](Node* node) {
        if (node && !node->parent && !node->prev && !node->next) freeNode(doc, node);
    };
    if (lexer->pushed) {
        if (lexer->insertedToken != lexer->token) freeUntaken(lexer->insertedToken);
        freeUntaken(lexer->token);
    } else if (lexer->insertedToken) {
        freeUntaken(lexer->token);
    }
    lexer->token = lexer->insertedToken = nullptr;
    freeInlineStack(doc, lexer);
    freeStyleRules(doc, lexer);
    release(doc->allocator, lexer->textBuffer);
    release(doc->allocator, lexer);
}

Node* newTagNode(Document* doc, NodeKind kind) {
    Node* node = newTreeNode(doc);
    node->kind = kind;
    const bool isTag = kind == StartTagNode || kind == EndTagNode || kind == StartEndTagNode;
    if (Lexer* lx = doc->lexer) {
        uint32_t len = lx->txtEnd - lx->txtStart;
        const auto* bytes = reinterpret_cast<const char*>(lx->textBuffer + lx->txtStart);
        node->start = node->end = lx->txtStart;
        if (isTag && len && bytes[len] == '\0') {
            // The name is looked up where the tokenizer left it; a built-in element spelt
            // exactly as its entry (the lookup is exact) shares the entry's name instead of
            // owning a copy.
            node->tag = findTag(doc, bytes, len);
            if (isBuiltinTag(node->tag)) {
                node->element = const_cast<char*>(node->tag->name);
                node->sharedName = true;
                return node;
            }
        }
        node->element = static_cast<char*>(allocateInTree(doc, len + 1));
        memcpy(node->element, bytes, len);
        node->element[len] = '\0';
        if (isTag && !(len && bytes[len] == '\0')) node->tag = findTag(doc, node->element);
    }
    return node;
}

}  // namespace vesk
