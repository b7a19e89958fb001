// The whole pipeline in process: read, repair, diagnose and write every page of the shared
// corpus, one 40 MB document made by concatenating the pages (also with clean, and with
// every accessibility check), the absurd documents of the robustness tests at full size and
// those of the accessibility checks, reporting throughput over the input bytes and the peak
// resident memory (of the whole process so far: run one benchmark alone, with
// --benchmark_filter, for the peak of that one). A Word 2000 document made from the sample
// letter of the end-to-end cases measures the word-2000 cleanup.
//
//   pipeline_bench [--benchmark_filter=...]      (pages from ../shared/corpus/pages)
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "corpus_pages.h"
#include "robustness/pathological_inputs.h"
#include "vesk/vesk.h"

namespace {

using vesk::bench::corpus;

// One document through every step, with messages collected (and dropped) in memory. Kept
// out of line, so that callgrind can count its instructions alone (--toggle-collect).
[[gnu::noinline]] void runPipeline(const std::string& text, const char* const* options) {
    vesk::Document* doc = vesk::createDocument();
    vesk::Buffer messages, output;
    vesk::bufferInit(&messages, nullptr);
    vesk::bufferInit(&output, nullptr);
    vesk::setMessageBuffer(doc, &messages);
    for (const char* const* o = options; o && o[0]; o += 2) vesk::setOptionByName(doc, o[0], o[1]);
    vesk::setOptionByName(doc, "force-output", "yes");
    vesk::readFromString(doc, text.c_str());
    vesk::repairAndTransform(doc);
    vesk::reportDiagnostics(doc);
    vesk::writeToBuffer(doc, &output);
    benchmark::DoNotOptimize(output.size);
    vesk::releaseDocument(doc);
    vesk::bufferFree(&output);
    vesk::bufferFree(&messages);
}

void reportPeakMemory(benchmark::State& state) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}

void pipeline(benchmark::State& state, const char* const* options) {
    const auto& all = corpus().pages;
    if (all.empty()) {
        state.SkipWithError("no corpus pages found");
        return;
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& page : all) {
            runPipeline(page, options);
            bytes += int64_t(page.size());
        }
    }
    state.SetBytesProcessed(bytes);
    reportPeakMemory(state);
}

constexpr const char* defaults[] = {nullptr};
constexpr const char* indented[] = {"indent", "auto", "wrap", "80", nullptr};
constexpr const char* xhtml[] = {"output-xhtml", "yes", "indent", "yes", nullptr};

void perPage(benchmark::State& state) {
    const auto& all = corpus();
    if (size_t(state.range(0)) >= all.pages.size()) {
        state.SkipWithError("no such page");
        return;
    }
    const std::string& page = all.pages[size_t(state.range(0))];
    state.SetLabel(all.names[size_t(state.range(0))]);
    for (auto _ : state) runPipeline(page, defaults);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
}

// The pages concatenated, over and over, to 40 MB.
const std::string& largeDocument() {
    static std::string text = [] {
        std::string all, out;
        for (const std::string& page : corpus().pages) all += page;
        if (all.empty()) return out;
        out.reserve(40'000'000 + all.size());
        while (out.size() < 40'000'000) out += all;
        return out;
    }();
    return text;
}

// One document through the pipeline on each iteration; `missing` says why there is none.
void measureDocument(benchmark::State& state, const std::string& text, const char* const* options,
                     const char* missing) {
    if (text.empty()) {
        state.SkipWithError(missing);
        return;
    }
    for (auto _ : state) runPipeline(text, options);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    reportPeakMemory(state);
}

void largeWith(benchmark::State& state, const char* const* options) {
    measureDocument(state, largeDocument(), options, "no corpus pages found");
}

void large(benchmark::State& state) { largeWith(state, defaults); }

// The same document with clean: presentational markup to style rules, and the rewrites
// that go with it.
constexpr const char* cleaned[] = {"clean", "yes", nullptr};
void large_clean(benchmark::State& state) { largeWith(state, cleaned); }

// The same document with every accessibility check (level 3).
constexpr const char* accessible[] = {"accessibility-check", "3", nullptr};
void large_access(benchmark::State& state) { largeWith(state, accessible); }

// The documents built against the accessibility checks, with every check, at full size
// (argument 1) or at a tenth of it (argument 10). One iteration each, so that counting the
// instructions of one run (callgrind) is quick; repetitions give the time.
void access_absurd(benchmark::State& state) {
    const vesk::pathological::Case& c = vesk::pathological::accessCases[size_t(state.range(0))];
    state.SetLabel(std::string(c.name) + (state.range(1) == 1 ? "" : "/10"));
    measureDocument(state, c.make(c.fullSize / size_t(state.range(1))), accessible, "no document");
}

// A Word 2000 document of `megabytes` MB made from the sample letter of the end-to-end
// cases: its head, then the content of its body over and over.
std::string wordDocument(size_t megabytes) {
    std::ifstream in(std::string(VESK_SOURCE_DIR) + "/tests/cases/office-word2000-letter/letter.html", std::ios::binary);
    std::stringstream letter;
    letter << in.rdbuf();
    const std::string text = letter.str();
    size_t body = text.find("<body");
    size_t from = body == std::string::npos ? body : text.find('>', body);
    size_t to = text.find("</body>");
    if (from == std::string::npos || to == std::string::npos || to <= from) return {};
    const std::string content = text.substr(from + 1, to - from - 1);
    std::string out = text.substr(0, from + 1);
    out.reserve(megabytes * 1'000'000 + content.size() + 32);
    while (out.size() < megabytes * 1'000'000) out += content;
    out += "</body>\n</html>\n";
    return out;
}

// The Word 2000 document at the size of the argument (MB), with the options given: the
// cleanup's cost in proportion to the size, and against the run without it.
void wordLetters(benchmark::State& state, const char* const* options) {
    measureDocument(state, wordDocument(size_t(state.range(0))), options, "no sample letter found");
}

constexpr const char* word2000[] = {"word-2000", "yes", nullptr};

// One absurd document at full size.
void pathological(benchmark::State& state) {
    const vesk::pathological::Case& c = vesk::pathological::cases[size_t(state.range(0))];
    const std::string text = c.make(c.fullSize);
    state.SetLabel(c.name);
    for (auto _ : state) runPipeline(text, defaults);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    reportPeakMemory(state);
}

}  // namespace

BENCHMARK_CAPTURE(pipeline, defaults, defaults)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pipeline, indent_auto, indented)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pipeline, xhtml_indent, xhtml)->Unit(benchmark::kMillisecond);
BENCHMARK(perPage)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(large)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(large_clean)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(large_access)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(access_absurd)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(std::size(vesk::pathological::accessCases)) - 1, 1), {10, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wordLetters, word2000, word2000)->Arg(2)->Arg(20)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wordLetters, defaults, defaults)->Arg(2)->Arg(20)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(pathological)
    ->DenseRange(0, int(std::size(vesk::pathological::cases)) - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
