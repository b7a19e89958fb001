// The vesk command against two peer tools on the same inputs, in the same run, as separate
// processes measured the same way: wall time (the median of several runs) and peak
// resident memory (from the kernel's accounting of each child). Inputs: each page of the
// shared corpus, the documents named with --input (such as the large documents in legacy
// encodings that bench/make_legacy_documents.py makes), one document of at least 40 MB
// made by concatenating the pages, and, for vesk alone, the absurd documents of the
// robustness tests at full size and at a tenth of it, so that the times show whether each
// grows in proportion to its size.
//
//   compare_tools --vesk PATH --corpus DIR --work DIR [--repeat N] [--markdown FILE] [--input FILE]...
//
// The peers are `xmllint --html --format` and `hxnormalize -x`; a peer that is not
// installed is left out of the tables. Every tool writes its output to a file in the work
// folder (its size is reported, so a tool that quietly writes nothing shows), messages go
// to /dev/null.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "robustness/pathological_inputs.h"

namespace {

namespace fs = std::filesystem;

struct Tool {
    std::string name;
    std::vector<std::string> command;  // the input path is appended
};

struct Measure {
    double seconds = 0;     // median wall time
    double peakMB = 0;      // largest peak resident set over the runs
    uint64_t outputBytes = 0;
    int status = 0;         // exit status of the last run (-1: killed by a signal)
};

bool onPath(const std::string& program) {
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
    const char* path = getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

// Runs the command once with stdout to `output` and stderr to /dev/null.
bool runOnce(const std::vector<std::string>& argv, const std::string& output, double* seconds, double* peakMB,
             int* status) {
    auto started = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int null = open("/dev/null", O_WRONLY);
        if (out < 0 || null < 0) _exit(127);
        dup2(out, 1);
        dup2(null, 2);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int raw = 0;
    rusage usage{};
    if (wait4(pid, &raw, 0, &usage) != pid) return false;
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    *peakMB = double(usage.ru_maxrss) * 1024.0 / 1e6;  // the kernel counts KiB; MB here are 10^6 bytes
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return true;
}

// Runs every tool on one input, `repeat` rounds of one run each, the tools taking turns so
// that a busy moment of the machine falls on all of them alike; the median of each.
std::vector<Measure> measureAll(const std::vector<Tool>& tools, const std::string& input, const std::string& output,
                                int repeat) {
    std::vector<Measure> results(tools.size());
    std::vector<std::vector<double>> times(tools.size());
    for (int round = 0; round < repeat; ++round) {
        for (size_t t = 0; t < tools.size(); ++t) {
            std::vector<std::string> argv = tools[t].command;
            argv.push_back(input);
            double seconds = 0, peak = 0;
            if (!runOnce(argv, output, &seconds, &peak, &results[t].status)) continue;
            times[t].push_back(seconds);
            results[t].peakMB = std::max(results[t].peakMB, peak);
            std::error_code ec;
            results[t].outputBytes = fs::file_size(output, ec);
        }
    }
    for (size_t t = 0; t < tools.size(); ++t) {
        std::sort(times[t].begin(), times[t].end());
        if (!times[t].empty()) results[t].seconds = times[t][times[t].size() / 2];
    }
    return results;
}

Measure measure(const Tool& tool, const std::string& input, const std::string& output, int repeat) {
    return measureAll({tool}, input, output, repeat)[0];
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), std::streamsize(text.size()));
}

std::string format(const char* fmt, double a) {
    char text[64];
    snprintf(text, sizeof text, fmt, a);
    return text;
}

// Appends " cell |" for each cell (one append per piece keeps the compiler's string
// warnings quiet).
void cells(std::string& md, std::initializer_list<std::string> values) {
    for (const std::string& v : values) {
        md.append(" ");
        md.append(v);
        md.append(" |");
    }
}

double mb(uint64_t bytes) { return double(bytes) / 1e6; }

struct Input {
    std::string label;
    fs::path path;
    uint64_t bytes;
};

}  // namespace

int main(int argc, char** argv) {
    std::string vesk, corpus, work, markdown;
    std::vector<Input> extras;
    int repeat = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string key = argv[i];
        if (key == "--vesk") vesk = argv[i + 1];
        else if (key == "--corpus") corpus = argv[i + 1];
        else if (key == "--work") work = argv[i + 1];
        else if (key == "--repeat") repeat = std::max(1, atoi(argv[i + 1]));
        else if (key == "--markdown") markdown = argv[i + 1];
        else if (key == "--input") {
            fs::path path = argv[i + 1];
            std::error_code size;
            extras.push_back({path.filename().string(), path, fs::file_size(path, size)});
        }
    }
    if (vesk.empty() || corpus.empty() || work.empty()) {
        fprintf(stderr, "usage: compare_tools --vesk PATH --corpus DIR --work DIR [--repeat N] [--markdown FILE] "
                        "[--input FILE]...\n");
        return 2;
    }
    fs::create_directories(work);

    // The inputs: every page, and the pages concatenated over and over to 40 MB.
    std::vector<Input> pages;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(corpus) / "pages", ec))
        if (entry.is_regular_file()) pages.push_back({entry.path().filename().string(), entry.path(), entry.file_size()});
    std::sort(pages.begin(), pages.end(), [](const Input& a, const Input& b) { return a.label < b.label; });
    if (pages.empty()) {
        fprintf(stderr, "no pages under %s/pages\n", corpus.c_str());
        return 2;
    }
    std::string all;
    for (const Input& page : pages) all += readFile(page.path);
    std::string big;
    big.reserve(40'000'000 + all.size());
    while (big.size() < 40'000'000) big += all;
    Input large{"all pages concatenated to " + format("%.1f", mb(big.size())) + " MB", fs::path(work) / "corpus-40mb.html",
                big.size()};
    writeFile(large.path, big);
    big.clear();
    big.shrink_to_fit();

    std::vector<Tool> tools = {{"vesk", {vesk}},
                               {"xmllint --html --format", {"xmllint", "--html", "--format"}},
                               {"hxnormalize -x", {"hxnormalize", "-x"}}};
    std::vector<Tool> present;
    for (const Tool& t : tools) {
        if (onPath(t.command[0])) present.push_back(t);
        else fprintf(stderr, "%s is not installed: left out\n", t.name.c_str());
    }
    const std::string output = (fs::path(work) / "output").string();

    std::string md;
    md += "### Throughput and peak memory\n\n";
    md += "Median wall time of " + std::to_string(repeat) +
          " runs per tool and input, the tools taking turns; MB/s over the input bytes (1 MB = 10^6 bytes); peak "
          "resident memory of the process.\n\n";
    md += "| input | size (MB) |";
    for (const Tool& t : present) cells(md, {t.name + " s", "MB/s", "peak MB"});
    md += "\n|---|---:|";
    for (size_t i = 0; i < present.size(); ++i) md += "---:|---:|---:|";
    md += "\n";

    std::vector<Input> inputs = pages;
    inputs.insert(inputs.end(), extras.begin(), extras.end());
    inputs.push_back(large);
    std::vector<std::vector<Measure>> results(inputs.size(), std::vector<Measure>(present.size()));
    std::vector<double> pageTotals(present.size(), 0.0);
    std::vector<double> pagePeaks(present.size(), 0.0);
    uint64_t pageBytes = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        const Input& in = inputs[i];
        bool isPage = i < pages.size();
        md += "|";
        cells(md, {in.label, format("%.2f", mb(in.bytes))});
        results[i] = measureAll(present, in.path.string(), output, repeat);
        for (size_t t = 0; t < present.size(); ++t) {
            const Measure& m = results[i][t];
            fprintf(stderr, "%-28s %-26s %8.3f s %8.1f MB/s %8.1f MB peak  output %.2f MB  status %d\n",
                    in.label.substr(0, 28).c_str(), present[t].name.c_str(), m.seconds, mb(in.bytes) / m.seconds,
                    m.peakMB, mb(m.outputBytes), m.status);
            cells(md, {format("%.3f", m.seconds), format("%.1f", mb(in.bytes) / m.seconds), format("%.1f", m.peakMB)});
            if (isPage) {
                pageTotals[t] += m.seconds;
                pagePeaks[t] = std::max(pagePeaks[t], m.peakMB);
            }
        }
        if (isPage) pageBytes += in.bytes;
        md += "\n";
    }
    md += "|";
    cells(md, {"all pages, one run each (sum)", format("%.2f", mb(pageBytes))});
    for (size_t t = 0; t < present.size(); ++t)
        cells(md, {format("%.3f", pageTotals[t]), format("%.1f", mb(pageBytes) / pageTotals[t]),
                   format("%.1f", pagePeaks[t])});
    md += "\n\n";

    // Ratios: how many times faster than each peer, and memory against the input.
    const std::vector<Measure>& largeResults = results.back();
    md += "### Ratios\n\n";
    md += "| measure | value |\n|---|---:|\n";
    for (size_t t = 1; t < present.size(); ++t) {
        md += "| vesk speed / " + present[t].name + " speed, 40 MB document | " +
              format("%.2f", largeResults[t].seconds / largeResults[0].seconds) + "x |\n";
        md += "| vesk speed / " + present[t].name + " speed, the pages | " +
              format("%.2f", pageTotals[t] / pageTotals[0]) + "x |\n";
        for (size_t e = 0; e < extras.size(); ++e) {
            const std::vector<Measure>& r = results[pages.size() + e];
            md += "| vesk speed / " + present[t].name + " speed, " + extras[e].label + " | " +
                  format("%.2f", r[t].seconds / r[0].seconds) + "x |\n";
        }
    }
    md += "| vesk peak memory / input size, 40 MB document | " +
          format("%.2f", largeResults[0].peakMB / mb(large.bytes)) + "x |\n";
    for (size_t t = 1; t < present.size(); ++t)
        md += "| " + present[t].name + " peak memory / input size, 40 MB document | " +
              format("%.2f", largeResults[t].peakMB / mb(large.bytes)) + "x |\n";
    md += "\n";

    // The absurd documents, vesk alone, at full size and at a tenth of it.
    md += "### Absurd documents (vesk, default options)\n\n";
    md += "Each at full size and at a tenth of it; for time in proportion to size the last column is near 10.\n\n";
    md += "| input | items | size (MB) | s | MB/s | peak MB | output MB | s at a tenth | ratio |\n";
    md += "|---|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const vesk::pathological::Case& c : vesk::pathological::cases) {
        Measure runs[2];
        uint64_t sizes[2];
        size_t counts[2] = {c.fullSize / 10, c.fullSize};
        for (int k = 0; k < 2; ++k) {
            fs::path path = fs::path(work) / (std::string(c.name) + ".html");
            std::string text = c.make(counts[k]);
            sizes[k] = text.size();
            writeFile(path, text);
            runs[k] = measure(present[0], path.string(), output, k == 0 ? 3 : 1);
            fs::remove(path);
        }
        fprintf(stderr, "%-24s %10zu items %8.3f s (a tenth: %.3f s) %8.1f MB peak  status %d\n", c.name, c.fullSize,
                runs[1].seconds, runs[0].seconds, runs[1].peakMB, runs[1].status);
        md += "|";
        cells(md, {c.name, std::to_string(c.fullSize), format("%.2f", mb(sizes[1])), format("%.3f", runs[1].seconds),
                   format("%.1f", mb(sizes[1]) / runs[1].seconds), format("%.1f", runs[1].peakMB),
                   format("%.2f", mb(runs[1].outputBytes)), format("%.3f", runs[0].seconds),
                   format("%.1f", runs[1].seconds / runs[0].seconds)});
        md += "\n";
    }
    md += "\n";
    fs::remove(output);
    fs::remove(large.path);

    if (!markdown.empty()) writeFile(markdown, md);
    else fputs(md.c_str(), stdout);
    return 0;
}
