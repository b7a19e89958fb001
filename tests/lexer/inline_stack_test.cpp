// The stack of open inline elements on its own: what is pushed, what a pop removes, and
// the start tags that re-opening hands out.
#include <gtest/gtest.h>

#include <string>

#include "dictionaries/node_building.h"
#include "dictionaries/tag_defs.h"
#include "lexer/inline_stack.h"
#include "lexer/lexer.h"
#include "tree/document_record.h"
#include "tree/node.h"
#include "vesk/document.h"
#include "vesk/message_record.h"

namespace vesk::test {
namespace {

// Every test gets its own document and so begins with an empty stack. Nodes are built by hand and
// passed to the stack functions; the effect is read back through entries() or by drawing tokens
// with nextReopenedToken.
class InlineStackTest : public ::testing::Test {
protected:
    Document* doc = createDocument();
    Lexer* lexer = nullptr;

    static bool quiet(MessageRecord*) { return false; }
    InlineStackTest() {
        // Set before the read, so that messages about the empty input already go to the callback.
        // Its false result keeps them from being printed.
        setMessageCallback(doc, quiet);
        readFromString(doc, "");  // a lexer with an empty stack
        lexer = doc->lexer;
    }
    ~InlineStackTest() override { releaseDocument(doc); }

    // A written element: start tags read from the input are not implicit.
    Node* written(TagId id, const char* attribute = nullptr) {
        Node* node = inferElement(doc, id);
        // inferElement marks its node implicit, and pushOpenInline ignores implicit nodes, so
        // without this line nothing would reach the stack.
        node->implicit = false;
        if (attribute) addAttribute(doc, node, attribute, "v");
        return node;
    }
    Node* endTag(TagId id) {
        Node* node = written(id);
        node->kind = EndTagNode;
        return node;
    }
    // The node is freed straight after the push, so a stack entry must hold its own copy of
    // whatever it needs later.
    void push(TagId id) {
        Node* node = written(id);
        pushOpenInline(doc, node);
        freeNode(doc, node);
    }
    void popFor(TagId id) {
        Node* node = endTag(id);
        popOpenInline(doc, node);
        freeNode(doc, node);
    }
    // The tags on the stack, bottom first.
    std::string entries() const {
        std::string out;
        for (uint32_t i = 0; i < lexer->inlineStackCount; ++i) {
            if (!out.empty()) out += ' ';
            out += lexer->inlineStack[i].tag->name;
        }
        return out;
    }
};

TEST_F(InlineStackTest, PushesEachTagOnceExceptFont) {
    push(TagB);
    push(TagB);
    push(TagFont);
    push(TagFont);
    EXPECT_EQ(entries(), "b font font");
}

TEST_F(InlineStackTest, NeverPushesInferredOrUnstackableElements) {
    // A b element is stackable when written, so only the implicit flag can keep this one off the
    // stack.
    Node* inferred = inferElement(doc, TagB);
    pushOpenInline(doc, inferred);
    freeNode(doc, inferred);
    for (TagId id : {TagIns, TagDel, TagObject, TagDiv, TagP}) push(id);
    EXPECT_EQ(entries(), "");
}

TEST_F(InlineStackTest, AnchorEndTagPopsDownToTheAnchor) {
    push(TagSpan);
    push(TagA);
    push(TagB);
    push(TagI);
    // From "span a b i" this removes i, b and the a itself, leaving span.
    popFor(TagA);
    EXPECT_EQ(entries(), "span");
    popFor(TagA);  // no a left: empties the stack
    EXPECT_EQ(entries(), "");
}

TEST_F(InlineStackTest, OtherPopsTakeTheTopOrNothing) {
    push(TagB);
    push(TagI);
    popFor(TagDiv);  // not stackable: nothing happens
    EXPECT_EQ(entries(), "b i");
    popFor(TagB);  // pops the top, whatever its tag
    EXPECT_EQ(entries(), "b");
    // Without a node there is no tag to judge by, and the top entry is simply removed.
    popOpenInline(doc, nullptr);
    EXPECT_EQ(entries(), "");
}

TEST_F(InlineStackTest, ReopeningHandsOutCopiesThenTheDeferredToken) {
    EXPECT_EQ(reopenInlines(doc, nullptr), 0u);  // empty frame: nothing scheduled
    EXPECT_FALSE(reopenPending(lexer));

    Node* b = written(TagB, "class");
    pushOpenInline(doc, b);
    push(TagI);
    Node* text = newNode(doc->treeAllocator, lexer);
    // The result counts the copies to come, b and i. The deferred text is handed out after them
    // but is not counted.
    EXPECT_EQ(reopenInlines(doc, text), 2u);

    Node* first = nextReopenedToken(doc);
    Node* second = nextReopenedToken(doc);
    // The very node that was passed in comes back, not a copy, so it is freed only once below.
    EXPECT_EQ(nextReopenedToken(doc), text);
    EXPECT_EQ(nextReopenedToken(doc), nullptr);
    EXPECT_FALSE(reopenPending(lexer));

    ASSERT_TRUE(first && second);
    EXPECT_STREQ(first->element, "b");
    // The copy is implicit although the b it came from was written.
    EXPECT_TRUE(first->implicit);
    EXPECT_EQ(first->kind, StartTagNode);
    ASSERT_NE(first->attributes, nullptr);
    EXPECT_NE(first->attributes, b->attributes);  // a copy
    EXPECT_STREQ(first->attributes->name, "class");
    EXPECT_STREQ(second->element, "i");
    for (Node* node : {b, text, first, second}) freeNode(doc, node);
}

TEST_F(InlineStackTest, PoppingTheNextEntryToReopenClearsTheRest) {
    push(TagB);
    push(TagI);
    reopenInlines(doc, nullptr);
    Node* first = nextReopenedToken(doc);  // b; i is next
    // Two copies were scheduled and i was the next one. Removing it leaves nothing to reopen, so
    // the following call must return null and not read the popped entry.
    popOpenInline(doc, nullptr);          // pops i
    EXPECT_EQ(nextReopenedToken(doc), nullptr);
    freeNode(doc, first);
}

TEST_F(InlineStackTest, FramesHideOuterEntries) {
    push(TagB);
    push(TagI);
    // With base and count both 2, no entry lies inside the frame. Reopening therefore finds
    // nothing, and swapping or reopening from b fails until the base is 0 again.
    lexer->inlineStackBase = lexer->inlineStackCount;  // a table opens a frame
    EXPECT_EQ(reopenInlines(doc, nullptr), 0u);
    Node* i = written(TagI);
    Node* b = written(TagB);
    EXPECT_FALSE(swapInlineEntries(doc, i, b));
    EXPECT_FALSE(reopenInlinesFrom(doc, nullptr, b));
    EXPECT_TRUE(isOnInlineStack(doc, b));  // the whole stack still counts here
    lexer->inlineStackBase = 0;
    EXPECT_TRUE(swapInlineEntries(doc, i, b));
    EXPECT_EQ(entries(), "i b");
    freeNode(doc, i);
    freeNode(doc, b);
}

TEST_F(InlineStackTest, GrowsFromTwelveEntriesByDoubling) {
    // Font is used because repeated pushes of it are kept; a second b, for instance, would be
    // dropped. Twelve entries fit exactly, and the thirteenth doubles the capacity to 24.
    for (int n = 0; n < 12; ++n) push(TagFont);
    EXPECT_EQ(lexer->inlineStackCapacity, 12u);
    push(TagFont);
    EXPECT_EQ(lexer->inlineStackCapacity, 24u);
}

TEST_F(InlineStackTest, ReopeningIsBoundedAndTakesTheInnermostEntries) {
    // The last ten pushes go beyond the limit and are ignored without an error, and so is the b
    // that follows.
    for (uint32_t n = 0; n < MaxInlineStackDepth + 10; ++n) push(TagFont);
    EXPECT_EQ(lexer->inlineStackCount, MaxInlineStackDepth);
    push(TagB);
    EXPECT_EQ(reopenInlines(doc, nullptr), MaxReopenedInlines);
    Node* last = nullptr;
    for (uint32_t n = 0; n < MaxReopenedInlines; ++n) {
        // Frees the previous copy before drawing the next; in the first round that is null.
        freeNode(doc, last);
        last = nextReopenedToken(doc);
        ASSERT_NE(last, nullptr);
    }
    EXPECT_STREQ(last->element, "font");  // the b was not pushed: the stack was full
    EXPECT_EQ(nextReopenedToken(doc), nullptr);
    freeNode(doc, last);
}

TEST_F(InlineStackTest, AReopeningUnderWayIsNotRestarted) {
    push(TagB);
    Node* text = newNode(doc->treeAllocator, lexer);
    EXPECT_EQ(reopenInlines(doc, text), 1u);
    // The second call schedules nothing and leaves the first schedule as it was, so b and then the
    // text still arrive.
    EXPECT_EQ(reopenInlines(doc, nullptr), 0u);  // the deferred text is not dropped
    Node* b = nextReopenedToken(doc);
    EXPECT_EQ(nextReopenedToken(doc), text);
    freeNode(doc, b);
    freeNode(doc, text);
}

}  // namespace
}  // namespace vesk::test
