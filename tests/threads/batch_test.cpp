// Batches on several threads give exactly what one thread gives: the same messages, the
// same standard output, the same files and the same totals, including where one input
// changes what the next one meets (advice, class numbering, declared tags, options left
// behind, files written and read again).
#include <gtest/gtest.h>
#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dictionaries/style_rules.h"
#include "support/memory_run.h"
#include "support/temp_files.h"
#include "tree/document_record.h"
#include "vesk/vesk.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;

using vesk::test::readWholeFile;

// Standard output sent to a file while it lives; what was written is then read back.
class CapturedOutput {
public:
    explicit CapturedOutput(const fs::path& file) : path(file) {
        fflush(stdout);
        saved = dup(1);
        int fd = open(path.string().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        close(fd);
    }
    std::string finish() {
        fflush(stdout);
        dup2(saved, 1);
        close(saved);
        return readWholeFile(path);
    }

private:
    fs::path path;
    int saved;
};

using Options = std::vector<std::pair<const char*, const char*>>;

// The driver's way with one input, and its totals.
struct Run {
    std::vector<std::string> paths;
    std::vector<std::string> totals;  // per item, in commit order
    bool styleClasses = false;        // give the elements of inputs named "font..." a style class
};

// What cleaning does with presentational markup: a class from a rule for each element,
// numbered on from the rules of earlier inputs.
void addClasses(Document* doc, Node* node) {
    for (Node* child = node->firstChild; child; child = child->next) {
        if (child->kind == StartTagNode && child->element) addStyleClass(doc, child, "color: red");
        addClasses(doc, child);
    }
}

void prepareItem(Document* doc, unsigned k, void* data) {
    auto* run = static_cast<Run*>(data);
    if (getOptionValue(doc, OptGnuEmacs)) setOptionText(doc, OptGnuEmacsFile, run->paths[k].c_str());
}

void processItem(Document* doc, unsigned k, void* data) {
    const char* path = static_cast<Run*>(data)->paths[k].c_str();
    int status = readFromFile(doc, path);
    if (status >= 0) status = repairAndTransform(doc);
    if (status >= 0 && static_cast<Run*>(data)->styleClasses && std::string(path).rfind("font", 0) == 0)
        addClasses(doc, documentRoot(doc));
    if (status >= 0) status = reportDiagnostics(doc);
    if (status > 1 && !getOptionValue(doc, OptForceOutput)) status = -1;
    if (status < 0 || !getOptionValue(doc, OptMarkup)) return;
    const char* output = getOptionText(doc, OptOutputFile);
    if (getOptionValue(doc, OptWriteBack))
        writeToFile(doc, path);
    else if (output && *output)
        writeToFile(doc, output);
    else
        writeToStdout(doc);
}

void countItem(Document* doc, unsigned k, void* data) {
    auto* run = static_cast<Run*>(data);
    run->totals.push_back(std::to_string(k) + ": " + std::to_string(documentErrorCount(doc)) + " errors, " +
                          std::to_string(documentWarningCount(doc)) + " warnings" +
                          (documentWouldChange(doc) ? ", would change" : ""));
}

struct Result {
    std::string messages;
    std::string output;
    std::map<std::string, std::string> files;  // every file of the folder afterwards
    std::vector<std::string> totals;
    std::string footnotes;  // what the accumulated advice says at the end
    bool operator==(const Result&) const = default;
};

// Copies the inputs into a fresh folder and processes them there, names relative to it.
Result runBatch(const std::vector<std::pair<std::string, std::string>>& inputs, const std::vector<std::string>& names,
                const Options& options, unsigned threads, bool styleClasses = false, const char* messageFile = nullptr) {
    fs::path folder = test::makeTempFolder("batch");
    for (const auto& [name, bytes] : inputs) std::ofstream(folder / name, std::ios::binary) << bytes;
    fs::path previous = fs::current_path();
    fs::current_path(folder);

    Result result;
    Buffer messages;
    bufferInit(&messages, nullptr);
    Document* doc = createDocument();
    if (messageFile)
        openMessageFile(doc, messageFile);  // the file is among what the folder holds afterwards
    else
        setMessageBuffer(doc, &messages);
    for (const auto& [name, value] : options) setOptionByName(doc, name, value);
    Run run{names, {}, styleClasses};
    BatchCallbacks callbacks{prepareItem, processItem, countItem, &run};
    {
        CapturedOutput output(folder.parent_path() / (folder.filename().string() + ".out"));
        EXPECT_EQ(processBatch(doc, unsigned(names.size()), threads, &callbacks), 0);
        result.output = output.finish();
    }
    size_t before = messages.size;
    reportFootnotes(doc);
    releaseDocument(doc);  // flushes the stream into the buffer
    std::string all(reinterpret_cast<char*>(messages.bytes), messages.size);
    result.messages = all.substr(0, before);
    result.footnotes = all.substr(before);
    bufferFree(&messages);
    result.totals = run.totals;

    fs::current_path(previous);
    for (const auto& entry : fs::directory_iterator(folder)) result.files[entry.path().filename().string()] = readWholeFile(entry.path());
    fs::remove_all(folder);
    fs::remove(folder.parent_path() / (folder.filename().string() + ".out"));
    return result;
}

// The batch on one thread (the items in turn on the document itself) and on eight.
void expectSameOnThreads(const std::vector<std::pair<std::string, std::string>>& inputs,
                         const std::vector<std::string>& names, const Options& options = {}, bool styleClasses = false,
                         const char* messageFile = nullptr) {
    Result alone = runBatch(inputs, names, options, 1, styleClasses, messageFile);
    for (unsigned threads : {2u, 8u}) {
        Result together = runBatch(inputs, names, options, threads, styleClasses, messageFile);
        EXPECT_EQ(together.messages, alone.messages) << threads << " threads";
        EXPECT_EQ(together.output, alone.output) << threads << " threads";
        EXPECT_EQ(together.files, alone.files) << threads << " threads";
        EXPECT_EQ(together.totals, alone.totals) << threads << " threads";
        EXPECT_EQ(together.footnotes, alone.footnotes) << threads << " threads";
    }
}

const std::string cleanPage = "<!DOCTYPE html>\n<html>\n<head>\n<title>t</title>\n</head>\n<body>\n<p>x</p>\n</body>\n</html>\n";

std::vector<std::pair<std::string, std::string>> numbered(const std::string& stem, int count, const std::string& bytes) {
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < count; ++i) files.emplace_back(stem + std::to_string(i) + ".html", bytes);
    return files;
}

std::vector<std::string> namesOf(const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<std::string> names;
    for (const auto& file : files) names.push_back(file.first);
    return names;
}

TEST(Batch, ManyPagesGiveTheMessagesAndOutputOfOneThread) {
    std::vector<std::pair<std::string, std::string>> files;
    const char* pages[] = {"<p>a<b>b</p>c", "<table><tr><td>x</table>", "<ul><li>one<li>two", "<!DOCTYPE html><title>t</title><blah>",
                           "<p>caf\xe9 &unknown; &amp;"};
    for (int i = 0; i < 40; ++i) files.emplace_back("page" + std::to_string(i) + ".html", pages[i % 5]);
    expectSameOnThreads(files, namesOf(files));
    expectSameOnThreads(files, namesOf(files), {{"message-format", "json"}, {"indent", "auto"}});
}

// What an item holds back is kept in blocks of 64 KiB: an item whose output and messages
// take several of them gives them back whole and in order, between short items.
TEST(Batch, OutputAndMessagesOfManyBlocksComeOutWhole) {
    std::string longPage = "<title>t</title>";
    for (int i = 0; i < 6000; ++i) longPage += "<p>line " + std::to_string(i) + " &bogus" + std::to_string(i) + ";\n";
    auto files = numbered("short", 6, "<p>x<b>y");
    files.insert(files.begin() + 2, {"long.html", longPage});
    files.insert(files.begin() + 5, {"long2.html", longPage + "<i>z"});
    Result alone = runBatch(files, namesOf(files), {{"force-output", "yes"}}, 1);
    ASSERT_GT(alone.output.size(), 3u << 16);
    ASSERT_GT(alone.messages.size(), 3u << 16);
    expectSameOnThreads(files, namesOf(files), {{"force-output", "yes"}});
}

// A message sink of the caller's is handed each message on its own, as one thread hands it.
TEST(Batch, AMessageSinkIsHandedOneMessageAtATime) {
    auto files = numbered("page", 24, "<p>x<b>y &bogus; <blah>z</blah>");
    fs::path folder = test::makeTempFolder("batch-sink");
    for (const auto& [name, bytes] : files) std::ofstream(folder / name, std::ios::binary) << bytes;
    fs::path previous = fs::current_path();
    fs::current_path(folder);
    auto handOvers = [&](unsigned threads) {
        std::vector<std::string> pieces;
        ByteSink sink{&pieces, [](void* data, uint8_t byte) { static_cast<std::vector<std::string>*>(data)->push_back(std::string(1, char(byte))); },
                      [](void* data, const uint8_t* bytes, size_t n) {
                          static_cast<std::vector<std::string>*>(data)->emplace_back(reinterpret_cast<const char*>(bytes), n);
                      }};
        Document* doc = createDocument();
        setMessageSink(doc, &sink);
        setOptionByName(doc, "markup", "no");
        vesk::Run run{namesOf(files), {}, false};
        BatchCallbacks callbacks{prepareItem, processItem, countItem, &run};
        EXPECT_EQ(processBatch(doc, unsigned(files.size()), threads, &callbacks), 0);
        releaseDocument(doc);
        return pieces;
    };
    std::vector<std::string> alone = handOvers(1);
    EXPECT_GT(alone.size(), 2 * files.size());
    EXPECT_EQ(handOvers(8), alone);
    fs::current_path(previous);
    fs::remove_all(folder);
}

TEST(Batch, AStrayFormEndTagMakesLaterDiscardsErrors) {
    // Once an input had a stray </form>, a discarded element is an error in every later
    // input: the later pages depend on the earlier one.
    std::vector<std::pair<std::string, std::string>> files = numbered("plain", 6, "<p>x</q>");
    files.insert(files.begin() + 3, {"form.html", "<title>t</title><table><tr><td>x</form></td></tr></table>"});
    Result alone = runBatch(files, namesOf(files), {}, 1);
    ASSERT_NE(alone.totals.back().find(" 1 errors"), std::string::npos) << alone.totals.back();
    expectSameOnThreads(files, namesOf(files));
}

TEST(Batch, ClassNumbersContinueFromOneInputToTheNext) {
    auto files = numbered("font", 12, "<title>t</title><p>r</p><div>c</div>");
    files.emplace(files.begin() + 5, "plain.html", cleanPage);
    Result alone = runBatch(files, namesOf(files), {{"write-back", "yes"}}, 1, true);
    ASSERT_NE(alone.files["font11.html"].find("class=\"c84\""), std::string::npos) << alone.files["font11.html"];
    expectSameOnThreads(files, namesOf(files), {{"write-back", "yes"}}, true);
}

TEST(Batch, ACustomElementIsReportedWhereItIsFirstMet) {
    auto files = numbered("custom", 8, "<title>t</title><my-widget>w</my-widget>");
    expectSameOnThreads(files, namesOf(files), {{"custom-tags", "blocklevel"}});
}

TEST(Batch, OptionsAnInputLeavesBehindReachTheNext) {
    // An XHTML input with errors is not written, so what reading it set stays for the next.
    std::vector<std::pair<std::string, std::string>> files = numbered("html", 6, "<title>t</title><p>x");
    files.insert(files.begin() + 2,
                 {"xhtml.html", "<?xml version=\"1.0\"?><!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                                "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\"><html "
                                "xmlns=\"http://www.w3.org/1999/xhtml\"><title>t</title><blah/></html>"});
    expectSameOnThreads(files, namesOf(files));
}

TEST(Batch, FilesWrittenByOneItemAreReadByLaterOnes) {
    std::vector<std::pair<std::string, std::string>> files = {{"a.html", "<p>a<b>b"}, {"b.html", "<p>b"}, {"c.html", "<p>c"}};
    // The same file twice with write-back: the second reads what the first wrote.
    expectSameOnThreads(files, {"a.html", "b.html", "a.html", "c.html", "./a.html"}, {{"write-back", "yes"}, {"indent", "auto"}});
    // One output file for all: the last written wins, and an input named after it reads it.
    expectSameOnThreads(files, {"a.html", "b.html", "out.html", "c.html", "out.html"}, {{"output-file", "out.html"}});
    // A write that cannot be made is reported once, in its place.
    Result alone = runBatch(files, {"a.html", "b.html", "c.html"}, {{"output-file", "no-folder/out.html"}}, 1);
    ASSERT_NE(alone.messages.find("Can't open"), std::string::npos);
    expectSameOnThreads(files, {"a.html", "b.html", "c.html"}, {{"output-file", "no-folder/out.html"}});
}

TEST(Batch, AnInputThatIsTheMessageFileHoldsTheMessagesWrittenBeforeIt) {
    // Enough messages that the stream's file has some of them on disk by the middle.
    auto files = numbered("page", 40, "<p>x<b>y<i>z<u>w</p>");
    std::vector<std::string> names = namesOf(files);
    names.insert(names.begin() + 30, "log.txt");
    names.push_back("log.txt");
    expectSameOnThreads(files, names, {{"force-output", "yes"}}, false, "log.txt");
}

TEST(Batch, MissingFilesAndTheEmacsNamesKeepTheirPlaces) {
    auto files = numbered("page", 6, "<p>x</p>");
    std::vector<std::string> names = namesOf(files);
    names.insert(names.begin() + 1, "missing.html");
    names.insert(names.begin() + 4, ".");
    expectSameOnThreads(files, names, {{"gnu-emacs", "yes"}});
}

TEST(Batch, CheckingInputsWritesNothingAndFindsTheSameChanges) {
    auto files = numbered("messy", 5, "<p>x");
    auto clean = numbered("clean", 5, cleanPage);
    files.insert(files.end(), clean.begin(), clean.end());
    expectSameOnThreads(files, namesOf(files), {{"check-formatted", "yes"}, {"vesk-mark", "no"}, {"newline", "LF"}});
}

}  // namespace
}  // namespace vesk
