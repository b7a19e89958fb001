#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dictionaries/node_building.h"
#include "lexer/lexer.h"
#include "tree/document_record.h"
#include "tree/node.h"

using namespace vesk;

namespace {

// A document record with just what the tree operations need: the tree, its allocator and a
// lexer.
struct TreeFixture : testing::Test {
    Document doc{};
    void SetUp() override {
        initDocumentTree(&doc, defaultAllocator());
        doc.allocator = doc.treeAllocator;
        doc.lexer = newLexer(&doc);
    }
    void TearDown() override {
        EXPECT_TRUE(checkNodeIntegrity(doc.root));
        freeNode(&doc, doc.root);
        freeLexer(&doc, doc.lexer);
        freeDocumentTree(&doc, defaultAllocator());
    }
    Node* element(const char* name) {
        Node* node = newNode(doc.treeAllocator, doc.lexer);
        node->kind = StartTagNode;
        node->element = strdupThrough(name);
        return node;
    }
    char* strdupThrough(const char* s) {
        auto* p = static_cast<char*>(allocate(doc.allocator, strlen(s) + 1));
        strcpy(p, s);
        return p;
    }
    // The names of a node's children, in order, checked against the backward links too.
    std::string children(Node* parent) {
        std::string forward, backward;
        for (Node* n = parent->firstChild; n; n = n->next) forward += n->element;
        for (Node* n = parent->lastChild; n; n = n->prev) backward.insert(0, n->element);
        EXPECT_EQ(forward, backward);
        return forward;
    }
};

}  // namespace

TEST_F(TreeFixture, InsertionsKeepTheLinksConsistent) {
    Node* root = doc.root;
    Node* b = element("b");
    insertAtEnd(root, b);
    insertAtStart(root, element("a"));
    insertAtEnd(root, element("d"));
    Node* c = element("c");
    insertAfter(b, c);
    EXPECT_EQ(children(root), "abcd");
    insertBefore(root->firstChild, element("0"));
    insertAfter(root->lastChild, element("e"));
    EXPECT_EQ(children(root), "0abcde");
    EXPECT_TRUE(checkNodeIntegrity(root));

    Node* wrapper = element("w");
    insertAsParent(c, wrapper);
    EXPECT_EQ(children(root), "0abwde");
    EXPECT_EQ(children(wrapper), "c");
    EXPECT_EQ(c->parent, wrapper);
    EXPECT_TRUE(checkNodeIntegrity(root));

    Node* first = element("x");
    insertAtStart(root, first);
    insertAsParent(first, element("y"));  // the parent's first child is replaced too
    insertAsParent(root->lastChild, element("z"));
    EXPECT_EQ(children(root), "y0abwdz");
    EXPECT_TRUE(checkNodeIntegrity(root));
}

// Siblings can be chained with no parent at all; the new node's parent then stays null.
TEST_F(TreeFixture, InsertAfterWithoutParentLinksSiblings) {
    Node* a = element("a");
    Node* b = element("b");
    insertAfter(a, b);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->prev, a);
    EXPECT_EQ(b->parent, nullptr);
    freeNode(&doc, a);  // frees b as well
}

TEST_F(TreeFixture, RemovingAndDiscarding) {
    Node* root = doc.root;
    Node* only = element("only");
    insertAtEnd(root, only);
    removeNode(only);
    EXPECT_EQ(root->firstChild, nullptr);
    EXPECT_EQ(root->lastChild, nullptr);
    EXPECT_EQ(only->parent, nullptr);
    freeNode(&doc, only);

    for (const char* name : {"a", "b", "c"}) insertAtEnd(root, element(name));
    Node* second = discardElement(&doc, root->firstChild);
    EXPECT_EQ(second->element, std::string("b"));
    EXPECT_EQ(children(root), "bc");
    EXPECT_EQ(discardElement(&doc, nullptr), nullptr);
    EXPECT_EQ(discardElement(&doc, root->lastChild), nullptr);
    EXPECT_EQ(children(root), "b");
}

TEST_F(TreeFixture, FreeingANodeFreesItsFollowingSiblings) {
    Node* holder = element("h");
    for (const char* name : {"a", "b", "c"}) insertAtEnd(holder, element(name));
    Node* chain = holder->firstChild;
    holder->firstChild = holder->lastChild = nullptr;  // detach the chain as a caller would
    freeNode(&doc, chain);                            // leak-checked under the sanitizers
    // The holder no longer points at the chain, so its nodes are not freed a second time here.
    freeNode(&doc, holder);
}

TEST_F(TreeFixture, FreeingTheRootKeepsTheRecord) {
    insertAtEnd(doc.root, element("html"));
    insertAtEnd(doc.root->firstChild, element("body"));
    freeNode(&doc, doc.root);
    EXPECT_EQ(doc.root->firstChild, nullptr);
    EXPECT_EQ(doc.root->lastChild, nullptr);
    EXPECT_EQ(doc.root->kind, RootNode);
}

TEST_F(TreeFixture, DeepTreesAreFreedAndCheckedWithoutRecursion) {
    Node* parent = doc.root;
    for (int i = 0; i < 200000; ++i) {
        Node* child = element("div");
        insertAtEnd(parent, child);
        parent = child;
    }
    EXPECT_TRUE(checkNodeIntegrity(doc.root));
    freeNode(&doc, doc.root->firstChild);
    doc.root->firstChild = doc.root->lastChild = nullptr;
}

TEST_F(TreeFixture, IntegrityCheckFindsBrokenLinks) {
    Node* root = doc.root;
    for (const char* name : {"a", "b", "c"}) insertAtEnd(root, element(name));
    Node* b = root->firstChild->next;
    insertAtEnd(b, element("x"));
    EXPECT_TRUE(checkNodeIntegrity(root));

    b->firstChild->parent = root;  // a child that names the wrong parent
    EXPECT_FALSE(checkNodeIntegrity(root));
    b->firstChild->parent = b;

    Node* c = root->lastChild;
    c->prev = root->firstChild;  // a back link that skips b
    EXPECT_FALSE(checkNodeIntegrity(root));
    c->prev = b;

    root->lastChild = b;  // the last child is not the last sibling
    EXPECT_FALSE(checkNodeIntegrity(root));
    root->lastChild = c;
    EXPECT_TRUE(checkNodeIntegrity(root));
}

// Links that agree pairwise but run in a circle must fail the check, not hang it.
TEST_F(TreeFixture, IntegrityCheckEndsOnCycles) {
    Node* root = doc.root;
    for (const char* name : {"a", "b"}) insertAtEnd(root, element(name));
    Node* a = root->firstChild;
    Node* b = root->lastChild;

    // a and b as a ring of siblings: every prev/next pair agrees.
    a->prev = b;
    b->next = a;
    root->lastChild = a;
    EXPECT_FALSE(checkNodeIntegrity(root));
    a->prev = nullptr;
    b->next = nullptr;
    root->lastChild = b;
    EXPECT_TRUE(checkNodeIntegrity(root));

    // b's child is a's parent: checked from a, the walk would come back to a.
    Node* x = element("x");
    insertAtEnd(b, x);
    removeNode(a);
    insertAtEnd(x, a);
    Node* y = element("y");
    insertAtEnd(a, y);
    EXPECT_TRUE(checkNodeIntegrity(root));
    removeNode(y);
    b->parent = a;  // b now hangs below a as well as at the top
    a->firstChild = a->lastChild = b;
    EXPECT_FALSE(checkNodeIntegrity(a));
    a->firstChild = a->lastChild = nullptr;
    b->parent = root;
    freeNode(&doc, y);
}

namespace {

// What the callback answers and what it saw: onTarget for a node named target, otherwise for the
// rest. With a null target each node gets otherwise.
struct Walk {
    std::vector<std::string> visited;
    const char* target = nullptr;
    int onTarget = 0;
    int otherwise = 0;
};

// The name is recorded before the answer is chosen, so a node that stops the walk is still in the
// list. A node without a name is recorded as "#".
int recordingCallback(void*, Node* node, void* data) {
    auto* walk = static_cast<Walk*>(data);
    walk->visited.push_back(node->element ? node->element : "#");
    return walk->target && node->element && strcmp(node->element, walk->target) == 0 ? walk->onTarget
                                                                                     : walk->otherwise;
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (auto& e : v) s += e;
    return s;
}

}  // namespace

TEST_F(TreeFixture, TraverseTreeActsOnEachResult) {
    // a(b(c) d) e
    Node* root = doc.root;
    Node* a = element("a");
    insertAtEnd(root, a);
    Node* b = element("b");
    insertAtEnd(a, b);
    insertAtEnd(b, element("c"));
    insertAtEnd(a, element("d"));
    insertAtEnd(root, element("e"));

    struct Case {
        const char* target;
        int onTarget, otherwise;
        const char* visits;
        int result;
    } cases[] = {
        {nullptr, 0, 0, "abcde", 0},  // walk everything
        {"b", 1, 0, "abde", 0},       // skip b's children
        {"b", 3, 0, "abe", 0},        // end b's level: d is not visited
        {"c", 5, 0, "abc", 5},        // stop the whole walk
        {"c", 2, 0, "abcde", 0},      // 2 with no children ends the level of c only
        {"b", 2, 0, "abcde", 0},      // 2 with children walks them
        {nullptr, 7, 7, "ae", 0},     // any other value skips children
    };
    for (const Case& c : cases) {
        Walk walk;
        walk.target = c.target;
        walk.onTarget = c.onTarget;
        walk.otherwise = c.otherwise;
        EXPECT_EQ(traverseTree(nullptr, a, recordingCallback, &walk), c.result) << c.visits;
        EXPECT_EQ(joined(walk.visited), c.visits);
    }
}

TEST_F(TreeFixture, TraverseClimbsToTheMatchingAncestor) {
    // The search the tree builder makes for the element an end tag closes.
    Node* root = doc.root;
    Node* html = element("html");
    insertAtEnd(root, html);
    Node* div = element("div");
    insertAtEnd(html, div);
    Node* span = element("span");
    insertAtEnd(div, span);
    Walk walk;
    walk.target = "html";
    walk.onTarget = 5;
    walk.otherwise = 4;
    EXPECT_EQ(traverseTree(nullptr, span, recordingCallback, &walk), 5);
    EXPECT_EQ(joined(walk.visited), "spandivhtml");
}

TEST_F(TreeFixture, AttributeLists) {
    Node* node = element("p");
    insertAtEnd(doc.root, node);
    addAttribute(&doc, node, "id", "one");
    addAttribute(&doc, node, "class", "x");
    EXPECT_EQ(getAttrByName(node, "ID"), nullptr);  // names compare case-sensitively
    ASSERT_NE(getAttrByName(node, "id"), nullptr);

    setAttribute(&doc, node, "class", "");
    Attribute* cls = getAttrByName(node, "class");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->value, nullptr);  // present, with no value
    setAttribute(&doc, node, "title", "t");
    EXPECT_STREQ(node->attributes->next->next->name, "title");
    EXPECT_EQ(node->attributes->next->next->delimiter, '"');

    removeAttrByName(&doc, node, "id");
    EXPECT_STREQ(node->attributes->name, "class");
    Attribute* front = newAttribute(&doc, "lang", "en", '\'');
    prependAttribute(node, front);
    EXPECT_EQ(node->attributes, front);
    removeAttribute(&doc, node, front);
    EXPECT_STREQ(node->attributes->name, "class");
}

TEST_F(TreeFixture, CloneKeepsFlagsButNotSpanOrFormerTag) {
    Node* original = element("td");
    original->implicit = true;
    original->closed = true;
    original->lineBreak = true;
    original->start = 3;
    original->end = 9;
    addAttribute(&doc, original, "colspan", "2");
    insertAtEnd(doc.root, original);
    addStringToLexer(doc.lexer, "some text");

    Node* copy = cloneNode(&doc, original);
    EXPECT_TRUE(copy->implicit);
    EXPECT_TRUE(copy->closed);
    EXPECT_FALSE(copy->lineBreak);
    EXPECT_EQ(copy->formerTag, 0);
    EXPECT_EQ(copy->start, copy->end);
    EXPECT_EQ(copy->start, doc.lexer->size);
    EXPECT_STREQ(copy->element, "td");
    ASSERT_NE(copy->attributes, nullptr);
    EXPECT_NE(copy->attributes, original->attributes);
    EXPECT_STREQ(copy->attributes->value, "2");
    EXPECT_EQ(copy->parent, doc.root);
    copy->parent = nullptr;  // the clone is not linked in
    freeNode(&doc, copy);
}

// Server code in an attribute's place is its text: a copy of the element (as the inline
// stack makes when it reopens one) must still carry it.
TEST_F(TreeFixture, ClonedServerCodeAttributesKeepTheirText) {
    Node* original = element("b");
    insertAtEnd(doc.root, original);
    uint32_t from = doc.lexer->size;
    addStringToLexer(doc.lexer, "= title ");
    for (NodeKind kind : {AspNode, PhpNode}) {
        Attribute* attr = newAttribute(&doc, nullptr, nullptr, '"');
        Node* code = newNode(doc.treeAllocator, doc.lexer);
        code->kind = kind;
        code->start = from;
        code->end = doc.lexer->size;
        attr->serverCode = code;
        appendAttribute(original, attr);
    }
    Node* copy = cloneNode(&doc, original);
    copy->parent = nullptr;
    const Attribute* asp = copy->attributes;
    ASSERT_TRUE(asp && asp->next);
    const Attribute* php = asp->next;
    ASSERT_TRUE(asp->serverCode && php->serverCode);
    EXPECT_NE(asp->serverCode, original->attributes->serverCode);
    for (const Node* code : {asp->serverCode.get(), php->serverCode.get()}) {
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(doc.lexer->textBuffer) + code->start,
                              code->end - code->start),
                  "= title ");
    }
    EXPECT_EQ(asp->serverCode->kind, AspNode);
    EXPECT_EQ(php->serverCode->kind, PhpNode);
    freeNode(&doc, copy);
}

TEST_F(TreeFixture, TextBufferGrowsAndStaysTerminated) {
    Lexer* lx = doc.lexer;
    // Nothing is allocated until the first byte arrives, which brings 8192 bytes at once.
    EXPECT_EQ(lx->capacity, 0u);
    addByteToLexer(lx, 'a');
    EXPECT_EQ(lx->capacity, 8192u);
    EXPECT_EQ(lx->textBuffer[1], 0);
    // U+20AC takes three bytes. The two values after it are each replaced by U+FFFD, also three
    // bytes, so the size becomes 1 + 3 + 3 + 3 = 10.
    addCharToLexer(lx, 0x20AC);
    addCharToLexer(lx, 0xFFFE);    // cannot be encoded
    addCharToLexer(lx, 0x110000);  // out of range
    EXPECT_EQ(std::string(reinterpret_cast<char*>(lx->textBuffer), lx->size),
              "a\xE2\x82\xAC\xEF\xBF\xBD\xEF\xBF\xBD");
    std::string big(9000, 'x');
    addStringToLexer(lx, big.c_str());
    // 10 + 9000 = 9010 bytes no longer fit in 8192, so the capacity has doubled once.
    EXPECT_EQ(lx->capacity, 16384u);
    EXPECT_EQ(lx->textBuffer[lx->size], 0);
    changeLastByte(lx, 'y');
    EXPECT_EQ(lx->textBuffer[lx->size - 1], 'y');
}

TEST_F(TreeFixture, TextNodesAndPredicates) {
    Lexer* lx = doc.lexer;
    Node* line = newLineNode(&doc);
    EXPECT_EQ(line->end - line->start, 1u);
    EXPECT_FALSE(hasNonWhiteText(&doc, line));
    Node* blank = newLiteralTextNode(&doc, " ");
    EXPECT_TRUE(isBlankText(lx, blank));
    Node* word = newLiteralTextNode(&doc, " hi ");
    EXPECT_FALSE(isBlankText(lx, word));
    EXPECT_TRUE(hasNonWhiteText(&doc, word));
    EXPECT_TRUE(isText(word));
    EXPECT_FALSE(isElement(word));
    EXPECT_FALSE(isText(nullptr));
    EXPECT_EQ(headingLevel(nullptr), 0);
    EXPECT_TRUE(isUserTag(word));  // no tag
    for (Node* n : {line, blank, word}) insertAtEnd(doc.root, n);
}

#if VESK_COMPACT_TREE
// A link is a 32-bit distance within the tree's region: a node made anywhere else cannot be
// linked in, and trying ends the program instead of writing a wrong link.
TEST_F(TreeFixture, ANodeOutsideTheTreeCannotBeLinked) {
    Node* inside = element("p");
    insertAtEnd(doc.root, inside);
    EXPECT_DEATH(
        {
            Node* outside = newNode(defaultAllocator(), doc.lexer);
            insertAtEnd(inside, outside);
        },
        "tree has lost its integrity");
}
#endif
