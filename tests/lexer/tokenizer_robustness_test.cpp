// The tokenizer on real documents and on generated garbage: it always reaches the end of
// the input, in a number of tokens bounded by the input's size, with every span inside
// the text buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "lexer/tokenizer_fixture.h"

namespace vesk::test {
namespace {

class TokenizerRobustness : public TokenizerTest {
protected:
    // Tokenizes the whole input as the tree builder would (raw content after script and
    // style), pushing back now and then; returns the number of tokens.
    size_t drain(const std::string& input, std::mt19937* random) {
        open(input);
        // A tokenizer that stopped advancing would loop for ever; the limit turns that into a
        // failed test. Ten bytes of input allow 56 tokens, and the constant leaves room for empty
        // input.
        const size_t limit = 4 * input.size() + 16;
        size_t count = 0;
        static constexpr LexMode modes[] = {LexSkipWhitespace, LexMixed, LexPreformatted, LexRawText, LexForeign};
        // The comparison lets count reach limit + 1, which is the value the check after the loop
        // detects.
        while (count <= limit) {
            LexMode mode = random ? modes[(*random)() % 5] : LexMixed;
            Node* node = getToken(doc, mode);
            if (!node) break;
            ++count;
            checkSpans(node);
            // About one token in seven is pushed back and read again. The same node must return,
            // so it is still freed only once.
            if (random && (*random)() % 7 == 0) {
                ungetToken(doc);
                EXPECT_EQ(getToken(doc, mode), node);
            }
            if (node->kind == StartTagNode && (nodeHasTagId(node, TagScript) || nodeHasTagId(node, TagStyle))) {
                // The parent is set only around the raw read and cleared at once, so that later
                // tokens are not read as script or style content. A null result is accepted.
                doc->lexer->rawTextParent = node;
                Node* raw = getToken(doc, LexCData);
                doc->lexer->rawTextParent = nullptr;
                if (raw) {
                    checkSpans(raw);
                    freeNode(doc, raw);
                }
            }
            freeNode(doc, node);
            // The token has just been freed, so the lexer's pointer to it is cleared before the
            // next getToken.
            doc->lexer->token = nullptr;
        }
        EXPECT_LE(count, limit) << "the tokenizer does not reach the end";
        // Once the end is reached, a further call must keep returning null.
        EXPECT_EQ(getToken(doc, LexMixed), nullptr);
        return count;
    }

    // Spans are offsets into the text buffer, with end exclusive: an empty span has start equal to
    // end, and end may equal size. The byte at size must be zero, so the text is always
    // terminated. Server code inside a tag has a span of its own, reached through the attribute.
    void checkSpans(const Node* node) {
        const Lexer* lexer = doc->lexer;
        EXPECT_LE(node->start, node->end);
        EXPECT_LE(node->end, lexer->size);
        EXPECT_EQ(lexer->textBuffer[lexer->size], 0);
        for (const Attribute* attr = node->attributes; attr; attr = attr->next) {
            if (const Node* code = attr->serverCode) {
                EXPECT_LE(code->start, code->end);
                EXPECT_LE(code->end, lexer->size);
            }
        }
    }
};

TEST_F(TokenizerRobustness, EveryCorpusFileTokenizesToTheEnd) {
    namespace fs = std::filesystem;
    const fs::path corpus = VESK_CORPUS_DIR;
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".html") continue;
        // Opened as binary so that line ends reach the tokenizer exactly as they are in the file.
        std::ifstream file(entry.path(), std::ios::binary);
        std::string input((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().string());
        drain(input, nullptr);
        ++files;
    }
    // A corpus directory that exists but holds no .html file fails here, where otherwise the test
    // would pass without having read anything.
    EXPECT_GT(files, 0u);
}

TEST_F(TokenizerRobustness, GeneratedGarbageNeverTrapsTheTokenizer) {
    // Most pieces are fragments of constructs, some of them broken UTF-8 such as a lone \xFF, so
    // that random neighbours form complete, nested and cut-off markup alike.
    static const char* const pieces[] = {
        "<", ">", "/", "!", "-", "--", "?", "%", "#", "[", "]", "]]", "CDATA[", "&", "&amp;", "&#", ";",
        "\"", "'", "=", " ", "  ", "\n", "\t", "\\", "a", "p", "b", "A", "1", "script", "style", "src=x",
        "DOCTYPE", "html", "PUBLIC", "SYSTEM", "php", "xml ", "version", "\xC3\xA9", "\xFF", "\xE2\x80",
        "\xC2\xA0", "x:y", "my-el", "/>", "<!--", "-->", "<![", "]>", "<%", "%>", "<?", "?>", "</"};
    // The fixed seed gives the same inputs in every run, so a failing round can be repeated.
    std::mt19937 random(20261220);
    const OptionId toggles[] = {OptInputXml, OptAssumeXmlProcins, OptLiteralAttributes, OptSkipNested,
                                OptEscapeScripts};
    for (int round = 0; round < 3000; ++round) {
        std::string input;
        // Gives 0 to 59 pieces, so empty input is covered too.
        size_t length = random() % 60;
        for (size_t i = 0; i < length; ++i) input += pieces[random() % std::size(pieces)];
        for (OptionId id : toggles) setOptionValue(doc, id, random() % 2);
        setOptionValue(doc, OptFixBadComments, random() % 3);
        SCOPED_TRACE(input);
        drain(input, &random);
        // Stops at the first failing input, whose text the trace above has added to the message.
        if (HasFailure()) break;
    }
    // Also reached after the break, so the random settings do not outlast the loop.
    for (OptionId id : toggles) resetOption(doc, id);
    resetOption(doc, OptFixBadComments);
}

// The tokenizer takes runs of ordinary characters in one step where the input can lend
// its bytes; the same input read character by character must give the same tokens and
// the same messages at the same positions.
class RunsAgreeWithCharacters : public TokenizerTest {
protected:
    using Outcome = std::pair<std::vector<std::string>, std::vector<std::string>>;
    // The messages belong to the fixture and are cleared by the next open(), so they are copied
    // out as text here. Key, line and column are joined, for example "key@1:5", so that a message
    // at a shifted position counts as a difference.
    Outcome read(const std::string& input, const std::vector<LexMode>& modes, bool byteByByte) {
        std::vector<std::string> got = tokens(input, modes, byteByByte);
        std::vector<std::string> messages;
        for (const Reported& r : reported)
            messages.push_back(r.key + "@" + std::to_string(r.line) + ":" + std::to_string(r.column));
        return {got, messages};
    }
    // The first reading may take whole runs from a buffer; the second gets one byte per call.
    // Tokens are compared apart from messages, so a failure shows which of the two differs.
    void compare(const std::string& input, const std::vector<LexMode>& modes) {
        Outcome runs = read(input, modes, false);
        Outcome characters = read(input, modes, true);
        EXPECT_EQ(runs.first, characters.first);
        EXPECT_EQ(runs.second, characters.second);
    }
};

TEST_F(RunsAgreeWithCharacters, OnGeneratedMarkup) {
    static const char* const pieces[] = {
        "<", ">", "/", "!", "-", "--", "?", "%", "#", "[", "]", "CDATA[", "&", "&amp;", "&#", ";", "\"", "'",
        "=", " ", "  ", "   ", "\n", "\t", "\\", "a", "b c", "p", "B", "script", "style", "title=", "href=",
        "class=", "onclick=", "DOCTYPE", "html", "PUBLIC", "php", "xml ", "\xC3\xA9", "\xC2\xA0", "/>", "<!--",
        "-->", "<![", "]>", "<%", "%>", "<?", "?>", "</", "x  y", "\n\n  ", "<p title=\"  a  b \"",
        "<a href=\" x  y\" ", "<b class='  c  d'>", "<i alt=\"&amp;  x\"/>", "<p CLASS = \"A b\" ",
        "<img ALT=\"  a \" src='x y'", " data-x=\"1\"", "a=\"b\"c='d'", " x-=\"1\" ", " v=\"\"", " n='\"'",
        "<td nowrap class=\"c\">", " 1a=\"x\"", " id=\" a \"", "<i\ttitle=\"t\"\n>", "\xE2\x82\xAC",
        "\xF0\x9F\x98\x80", "\xC2\x85", "\xC3", "\x80", "\xED\xA0\x80", "\xEF\xBF\xBE", "<pre>", "</pre>",
        "<script>", "</script>", "\xE4\xB8\xAD\xE6\x96\x87"};
    static constexpr LexMode modes[] = {LexSkipWhitespace, LexMixed, LexPreformatted, LexRawText, LexForeign};
    std::mt19937 random(7031);
    for (int round = 0; round < 1500; ++round) {
        std::string input;
        size_t length = random() % 50;
        for (size_t i = 0; i < length; ++i) input += pieces[random() % std::size(pieces)];
        std::vector<LexMode> sequence;
        // Six modes are drawn for each input. From the seventh token on, tokens() repeats the
        // sixth.
        for (int i = 0; i < 6; ++i) sequence.push_back(modes[random() % std::size(modes)]);
        setOptionValue(doc, OptLiteralAttributes, random() % 2);
        setOptionValue(doc, OptFixBadComments, random() % 3);
        setOptionValue(doc, OptUppercaseAttributes, random() % 3);
        SCOPED_TRACE(input);
        compare(input, sequence);
        if (HasFailure()) break;
    }
    resetOption(doc, OptUppercaseAttributes);
    resetOption(doc, OptLiteralAttributes);
    resetOption(doc, OptFixBadComments);
}

TEST_F(RunsAgreeWithCharacters, OnTheCorpus) {
    namespace fs = std::filesystem;
    const fs::path corpus = VESK_CORPUS_DIR;
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".html") continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::string input((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().string());
        // The first token is read with LexSkipWhitespace and all later ones with LexMixed.
        compare(input, {LexSkipWhitespace, LexMixed});
        if (HasFailure()) break;
    }
}

TEST_F(TokenizerRobustness, LongRunsAndDeepMarkup) {
    std::string text(3'000'000, 'x');
    // Three million characters must come back as a single text token, however often the buffer has
    // to grow.
    EXPECT_EQ(drain(text, nullptr), 1u);
    std::string tags;
    for (int i = 0; i < 100000; ++i) tags += "<b a=1>";
    EXPECT_EQ(drain(tags, nullptr), 100000u);
    // The comment is never closed, and its dashes could each begin an end mark. It must still come
    // out as one token at the end of the input.
    EXPECT_EQ(drain("<!--" + std::string(1'000'000, '-'), nullptr), 1u);
}

}  // namespace
}  // namespace vesk::test
