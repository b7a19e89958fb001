// The json message form: JSON strings escaped so that every line reads back as valid JSON
// with the original text, the message and summary objects of a document, and, over the
// corpus pages, the same messages in the same order as the text form.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "localisation/language.h"
#include "messages/json_lines.h"
#include "support/json_reader.h"
#include "support/memory_run.h"
#include "vesk/vesk.h"

namespace vesk {
namespace {

using test::JsonLineReader;
using test::JsonObject;
using test::JsonValue;

std::string escaped(const std::string& text) {
    Buffer out;
    bufferInit(&out, nullptr);
    appendJsonString(&out, text.c_str());
    std::string result(reinterpret_cast<char*>(out.bytes), out.size);
    bufferFree(&out);
    return result;
}

// The text of a JSON string read back by the strict reader; "<unreadable>" when it is not
// valid JSON.
std::string readBack(const std::string& json) {
    auto object = JsonLineReader("{\"s\":" + json + "}").object();
    return object ? object->at("s").text : "<unreadable>";
}

TEST(JsonForm, StringsAreEscapedAndReadBackAsTheyWere) {
    struct Case {
        const char* text;
        const char* json;
    } cases[] = {
        {"plain text", "\"plain text\""},
        {"say \"hi\" \\ there", "\"say \\\"hi\\\" \\\\ there\""},
        {"line\nfeed\ttab\rreturn", "\"line\\nfeed\\ttab\\rreturn\""},
        {"\b\f\x01\x1f\x7f", "\"\\b\\f\\u0001\\u001f\\u007f\""},
        {"caf\xc3\xa9 \xe6\x96\x87 \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xe6\x96\x87 \xf0\x9f\x98\x80\""},  // kept as they are
        {"\xc2\x85next\xe2\x80\xa8sep", "\"\\u0085next\\u2028sep\""},  // C1 control and line separator
        {"", "\"\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escaped(c.text), c.json) << c.text;
        EXPECT_EQ(readBack(escaped(c.text)), c.text) << c.text;
    }
}

TEST(JsonForm, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    const std::string replacement = "\xef\xbf\xbd";
    struct Case {
        const char* bytes;
        int replaced;  // bytes replaced, each by one U+FFFD
    } cases[] = {
        {"caf\xe9", 1},               // Latin-1
        {"\x80 lone continuation", 1},
        {"\xc3", 1},                  // cut short at the end
        {"\xe6\x96 cut", 2},          // cut short in the middle
        {"\xc0\xaf overlong", 2},
        {"\xed\xa0\x80 surrogate", 3},
        {"\xf4\x90\x80\x80 too high", 4},
        {"\xff\xfe", 2},
    };
    for (const Case& c : cases) {
        std::string json = escaped(c.bytes);
        for (unsigned char b : json) EXPECT_LT(b, 0x80) << c.bytes;  // the replacement is escaped
        std::string back = readBack(json);
        ASSERT_NE(back, "<unreadable>") << json;
        size_t count = 0;
        for (size_t at = back.find(replacement); at != std::string::npos; at = back.find(replacement, at + 1)) ++count;
        EXPECT_EQ(count, size_t(c.replaced)) << json;
    }
}

// A document whose messages go to a buffer in the json form.
class JsonDocument : public ::testing::Test {
protected:
    void SetUp() override {
        resetLanguageSelection();
        doc = createDocument();
        bufferInit(&out, nullptr);
        setMessageBuffer(doc, &out);
        setOptionByName(doc, "message-format", "json");
    }
    void TearDown() override {
        releaseDocument(doc);
        bufferFree(&out);
    }

    // Every line, read as an object; a line that does not read fails the test.
    std::vector<JsonObject> objects() {
        releaseDocument(doc);  // flushes the message stream into the buffer
        doc = createDocument();
        std::vector<JsonObject> all;
        std::istringstream lines(std::string(reinterpret_cast<char*>(out.bytes), out.size));
        std::string line;
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();  // the platform's line end
            auto object = JsonLineReader(line).object();
            EXPECT_TRUE(object) << line;
            if (object) all.push_back(*object);
        }
        return all;
    }

    Document* doc = nullptr;
    Buffer out{};
};

TEST_F(JsonDocument, MessagesAndTheSummaryAreObjectsAndTheProseIsLeftOut) {
    std::string path = (std::filesystem::temp_directory_path() / "vesk-json-form.html").string();
    std::ofstream(path) << "<title>t</title>\n<p><b>x</p>\n<blah>y</blah>";
    ASSERT_GE(readFromFile(doc, path.c_str()), 0);
    repairAndTransform(doc);
    reportDiagnostics(doc);  // errors: the intervention text follows the summary in the text form
    reportFootnotes(doc);
    reportGeneralInfo(doc);
    setOptionByName(doc, "wrap", "x");  // an option message belongs to no input
    std::filesystem::remove(path);

    std::vector<JsonObject> all = objects();
    ASSERT_GE(all.size(), 4u);
    const JsonObject& first = all.front();
    EXPECT_EQ(first.size(), 7u);
    EXPECT_EQ(first.at("file").text, path);
    EXPECT_EQ(first.at("level").text, "Warning");
    EXPECT_EQ(first.at("key").text, "MISSING_DOCTYPE");
    EXPECT_EQ(first.at("code").number, MISSING_DOCTYPE);
    EXPECT_EQ(first.at("line").number, 1);
    EXPECT_EQ(first.at("column").number, 1);
    EXPECT_EQ(first.at("message").text, "missing <!DOCTYPE> declaration");

    // The summary is the only object without a level; the prose after it is not written.
    const JsonObject& summary = all[all.size() - 2];
    ASSERT_EQ(summary.count("level"), 0u);
    EXPECT_EQ(summary.size(), 4u);
    EXPECT_EQ(summary.at("file").text, path);
    EXPECT_EQ(summary.at("errors").number, 1);
    EXPECT_EQ(summary.at("warnings").number, 7);
    EXPECT_EQ(summary.at("info").number, 1);  // "Document content looks like ..."
    for (size_t i = 0; i + 2 < all.size(); ++i) EXPECT_EQ(all[i].size(), 7u) << i;

    const JsonObject& option = all.back();
    EXPECT_EQ(option.at("file").kind, JsonValue::Null);
    EXPECT_EQ(option.at("key").text, "STRING_MISSING_MALFORMED");
    EXPECT_EQ(option.at("level").text, "Config");
}

TEST_F(JsonDocument, QuietHidesWhatItHidesInTheTextForm) {
    setOptionByName(doc, "quiet", "yes");
    readFromString(doc, "<!DOCTYPE html><html><head><title>t</title></head><body><p>fine</p></body></html>");
    repairAndTransform(doc);
    reportDiagnostics(doc);
    EXPECT_TRUE(objects().empty());
}

// ---- the corpus pages: the same messages as the text form ----

unsigned levelCode(const std::string& key) {
    for (unsigned level = InfoLevel; level <= FootnoteLevel; ++level)
        if (key == levelKey(level)) return level;
    ADD_FAILURE() << "no level " << key;
    return 0;
}

std::string run(const std::string& path, bool json) {
    return test::runInMemory([&](Document* doc) { if (json) setOptionByName(doc, "message-format", "json"); },
                             [&](Document* doc) { return readFromFile(doc, path.c_str()); })
        .messages;
}

TEST(JsonFormOnTheCorpus, EveryPageGivesTheMessagesOfTheTextFormInOrder) {
    std::filesystem::path pages = std::filesystem::path(VESK_CORPUS_DIR) / "pages";
    if (!std::filesystem::is_directory(pages)) GTEST_SKIP() << "no corpus at " << pages;
    resetLanguageSelection();
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(pages)) {
        std::string path = entry.path().string();
        std::string text = run(path, false);
        // The platform's line ends, which the JSON texts do not have: LF alone for the comparison.
        for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
        std::istringstream lines(run(path, true));
        // Rebuild each message's line of the text form from its object: they must make up
        // the text form up to its summary.
        std::string rebuilt;
        std::vector<JsonObject> all;
        std::string line;
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            auto object = JsonLineReader(line).object();
            ASSERT_TRUE(object) << path << ": " << line;
            all.push_back(*object);
        }
        ASSERT_FALSE(all.empty()) << path;
        for (size_t i = 0; i + 1 < all.size(); ++i) {
            const JsonObject& m = all[i];
            ASSERT_EQ(m.size(), 7u) << path << " object " << i;
            EXPECT_EQ(m.at("file").text, path);
            long long l = m.at("line").number, c = m.at("column").number;
            if (l >= 1 && c >= 1) rebuilt += "line " + std::to_string(l) + " column " + std::to_string(c) + " - ";
            EXPECT_EQ(codeOfKey(m.at("key").text.c_str()), m.at("code").number);
            rebuilt += getString(levelCode(m.at("level").text));
            rebuilt += m.at("message").text + "\n";
        }
        ASSERT_EQ(text.compare(0, rebuilt.size(), rebuilt), 0) << path;
        const JsonObject& summary = all.back();
        EXPECT_EQ(summary.count("errors"), 1u) << path;
        // What follows the messages in the text form is the summary alone (no errors here).
        std::string rest = text.substr(rebuilt.size());
        EXPECT_NE(rest.find(std::to_string(summary.at("warnings").number) + " warning"), std::string::npos) << rest;
        ++checked;
    }
    EXPECT_EQ(checked, 4);
}

}  // namespace
}  // namespace vesk
