// Inputs on which the pipeline once crashed or never finished, found by the fuzz target and
// cut down to a few bytes. Each runs in a child process with a time limit, so that a fault
// coming back shows as a failed test naming the input, not as a test program that dies or
// hangs. Where there is no fork (Windows) they run in the test process, and the test
// program's own time limit stands in.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstring>
#include <string>

#include "tree/document_record.h"
#include "tree/node.h"
#include "vesk/vesk.h"

namespace vesk::test {
namespace {

struct Regression {
    const char* name;
    const char* input;
    const char* options;  // "name=value,name=value", or empty
};

// The tree builder never finished these: with a doctype that names no known version, a
// list item whose content holds a container, an unexpected body start tag inside it and
// the list item's end tag, the list parser and the body parser hand the end tag back and
// forth for ever.
constexpr Regression regressions[] = {
    {"list_item_with_foreign_content_and_body", "<!DOCTYPE p><li><svg><body></li>", ""},
    {"nested_lists_with_body", "<!DOCTYPE p><ul><li><ul><body></li>", ""},
    {"nested_ordered_lists_with_body", "<!DOCTYPE p><ol><li><ol><body></li>", ""},
    {"list_item_with_title_and_body", "<!DOCTYPE p><li><title><svg><body></li>", ""},
    {"list_item_with_cell_and_body", "<!DOCTYPE p><li><td><r><body></li>", ""},
};

constexpr unsigned TimeLimitSeconds = 20;  // generous: the inputs are tiny, sanitizers are slow

bool quiet(MessageRecord*) { return false; }

// Outcomes double as the child's exit status.
enum Outcome {
    Finished = 0,
    Unread = 10,
    BrokenAfterRead = 11,
    BrokenAfterRepair = 12,
    BrokenAfterWrite = 13,
    NoOutput = 14,
};

// The whole pipeline; the outcome says what went wrong.
int runPipeline(const Regression& r) {
    Document* doc = createDocument();
    setMessageCallback(doc, quiet);
    setOptionByName(doc, "force-output", "yes");
    std::string options = r.options;
    for (size_t at = 0; at < options.size();) {
        size_t comma = options.find(',', at);
        std::string pair = options.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        size_t eq = pair.find('=');
        if (eq != std::string::npos) setOptionByName(doc, pair.substr(0, eq).c_str(), pair.substr(eq + 1).c_str());
        at = comma == std::string::npos ? options.size() : comma + 1;
    }
    Buffer output;
    bufferInit(&output, nullptr);
    int outcome = Finished;
    if (readFromString(doc, r.input) < 0) outcome = Unread;
    else if (!checkNodeIntegrity(documentRoot(doc))) outcome = BrokenAfterRead;
    if (outcome == Finished) {
        repairAndTransform(doc);
        if (!checkNodeIntegrity(documentRoot(doc))) outcome = BrokenAfterRepair;
    }
    if (outcome == Finished) {
        reportDiagnostics(doc);
        writeToBuffer(doc, &output);
        if (!checkNodeIntegrity(documentRoot(doc))) outcome = BrokenAfterWrite;
        else if (output.size == 0) outcome = NoOutput;
    }
    bufferFree(&output);
    releaseDocument(doc);
    return outcome;
}

std::string describeOutcome(int outcome) {
    switch (outcome) {
        case Finished: return "finished";
        case Unread: return "could not be read";
        case BrokenAfterRead: case BrokenAfterRepair: case BrokenAfterWrite: return "left a tree with broken links";
        case NoOutput: return "produced no output";
        default: return "exited with status " + std::to_string(outcome);
    }
}

#ifndef _WIN32
std::string describe(int status) {
    if (WIFEXITED(status)) return describeOutcome(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        if (WTERMSIG(status) == SIGALRM)
            return "did not finish within " + std::to_string(TimeLimitSeconds) + " s";
        return std::string("crashed: ") + strsignal(WTERMSIG(status));
    }
    return "ended oddly";
}
#endif

void PrintTo(const Regression& r, std::ostream* out) { *out << r.input; }

class RegressionTest : public ::testing::TestWithParam<Regression> {};

TEST_P(RegressionTest, FinishesWithAnIntactTree) {
    const Regression& r = GetParam();
#ifdef _WIN32
    EXPECT_EQ(describeOutcome(runPipeline(r)), "finished") << "input: " << r.input;
#else
    fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        alarm(TimeLimitSeconds);
        _exit(runPipeline(r));
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(describe(status), "finished") << "input: " << r.input;
#endif
}

INSTANTIATE_TEST_SUITE_P(FuzzFindings, RegressionTest, ::testing::ValuesIn(regressions),
                         [](const ::testing::TestParamInfo<Regression>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vesk::test
