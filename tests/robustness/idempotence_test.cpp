// Running the pipeline on its own output, with the same options, changes nothing: every
// document of the shared corpus is run twice under each option set, each run with a fresh
// document as the command would have, and the two outputs must be the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "robustness/pipeline_fixture.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> corpusFiles() {
    std::vector<fs::path> files;
    const fs::path corpus = VESK_CORPUS_DIR;
    std::error_code ec;
    if (!fs::is_directory(corpus, ec)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(corpus, ec))
        if (entry.is_regular_file() && entry.path().extension() != ".md" && entry.file_size() > 0)
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The first line where two texts part, with its neighbours, for the failure message.
std::string firstDifference(const std::string& a, const std::string& b) {
    std::istringstream sa(a), sb(b);
    std::string la, lb;
    for (int line = 1;; ++line) {
        bool ga = bool(std::getline(sa, la)), gb = bool(std::getline(sb, lb));
        if (!ga && !gb) return "(no difference in lines)";
        if (!ga || !gb || la != lb)
            return "line " + std::to_string(line) + ":\n  first:  " + (ga ? la : "(end)") + "\n  second: " + (gb ? lb : "(end)");
    }
}

struct Setting {
    const char* name;
    OptionList options;
};

void PrintTo(const Setting& s, std::ostream* out) { *out << s.name; }

class IdempotenceTest : public ::testing::TestWithParam<Setting> {};

TEST_P(IdempotenceTest, SecondRunChangesNothing) {
    const std::vector<fs::path> files = corpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus at " << VESK_CORPUS_DIR;
    size_t unstable = 0;
    for (const fs::path& path : files) {
        std::string first, second;
        {
            PipelineRun run(GetParam().options);
            first = run.runFile(path.string()).output;
        }
        {
            PipelineRun run(GetParam().options);
            second = run.runText(path.string() + " (second run)", first).output;
        }
        if (first != second) {
            ++unstable;
            ADD_FAILURE() << path.filename().string() << " changes on a second run, at "
                          << firstDifference(first, second);
        }
        if (unstable >= 10) break;  // enough to go on with
    }
    EXPECT_EQ(unstable, 0u);
}

INSTANTIATE_TEST_SUITE_P(Settings, IdempotenceTest,
                         ::testing::Values(Setting{"defaults", {}},
                                           Setting{"asxhtml", {{"output-xhtml", "yes"}}},
                                           Setting{"indent", {{"indent", "auto"}}},
                                           Setting{"clean", {{"clean", "yes"}}},
                                           Setting{"xml", {{"input-xml", "yes"}}}),
                         [](const ::testing::TestParamInfo<Setting>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vesk::test
