// Every document of the shared corpus through the whole pipeline, with the default options,
// with XHTML output and as XML input: no crash, a tree that keeps its links after every
// step, and output for every input that has any content.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "robustness/pipeline_fixture.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

struct Setting {
    const char* name;
    OptionList options;
};

void PrintTo(const Setting& s, std::ostream* out) { *out << s.name; }

class CorpusTest : public ::testing::TestWithParam<Setting> {};

TEST_P(CorpusTest, EveryDocumentGoesThroughThePipeline) {
    const std::vector<fs::path> files = corpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus at " << VESK_CORPUS_DIR;
    PipelineRun run(GetParam().options);  // one document for all files, as the command uses it
    size_t pages = 0;
    for (const fs::path& path : files) {
        PipelineResult result = run.runFile(path.string());
        if (result.parsed.nodes > 0) {
            EXPECT_FALSE(result.output.empty()) << path << ": no output";
        }
        if (path.parent_path().filename() == "pages") {
            ++pages;
            // Real pages are mostly text: the output holds at least half of the input.
            EXPECT_GT(result.output.size(), fs::file_size(path) / 2) << path;
        }
        if (HasFailure()) break;
    }
    EXPECT_GT(pages, 0u);
}

INSTANTIATE_TEST_SUITE_P(Settings, CorpusTest,
                         ::testing::Values(Setting{"defaults", {}},
                                           Setting{"asxhtml", {{"output-xhtml", "yes"}}},
                                           Setting{"xml", {{"input-xml", "yes"}}},
                                           Setting{"access", {{"accessibility-check", "3"}}}),
                         [](const ::testing::TestParamInfo<Setting>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vesk::test
