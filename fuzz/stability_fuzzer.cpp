// Fuzz target: running the pipeline on its own output changes nothing. The first bytes
// choose the options (each option reads a few bits, most of whose values leave it at its
// default); the rest is the document. It is read, repaired and written to memory, and that
// output is run again under the same options, each run with a fresh document as the command
// would have; any difference between the two outputs is a finding.
//
// A finding prints the options as a command line, and the first line where the outputs
// part, before the program ends: write the document part of the input (past the option
// bytes) to a file and run `vesk -q OPTIONS FILE` twice to see it, or give the finding to
// `tools/reduce_unstable.py`, which does that and cuts the input down to what shows it.
//
// VESK_STABILITY_OPTIONS="name=value name=value ..." in the environment fixes the options
// instead: no option bytes are read, and every byte is the document (to search one option
// set alone, for instance `clean=yes indent=auto`).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vesk/vesk.h"

namespace {

// One option: how many bits of the option bytes it reads, and the value each pattern of
// those bits gives. A null value leaves the option at its default. Values repeat so that
// the defaults stay common and a finding needs few options to show it.
struct Choice {
    const char* name;
    int bits;
    const char* values[32];
};

// Text-only encodings alone, written and read back in the same encoding (as
// `char-encoding` does); mostly the default, where the document's own declaration is read.
constexpr Choice choices[] = {
    {"char-encoding", 5, {"ascii", "latin0", "latin1", "mac", "win1252", "ibm858", "utf16le", "utf16be", "utf16",
                          "big5", "shiftjis", "iso2022", "raw", "utf8"}},
    {"input-xml", 3, {"yes"}},
    {"output-xhtml", 2, {"yes"}},
    {"output-xml", 3, {"yes"}},
    {"clean", 2, {"yes"}},
    {"indent", 2, {nullptr, "auto", "yes"}},
    {"indent-attributes", 3, {"yes"}},
    {"wrap", 3, {nullptr, "0", "40", "20", nullptr, "1", "12", "100"}},
    {"omit-optional-tags", 3, {"yes"}},
    {"show-body-only", 3, {"yes", "auto"}},
    {"hide-comments", 3, {"yes"}},
    {"numeric-entities", 3, {"yes"}},
    {"merge-emphasis", 3, {"no"}},
    {"word-2000", 3, {"yes"}},
    {"gdoc", 3, {"yes"}},
    {"uppercase-tags", 3, {"yes"}},
    {"vertical-space", 3, {"yes", "auto"}},
    {"punctuation-wrap", 3, {"yes"}},
    {"drop-empty-elements", 3, {"no"}},
    {"enclose-text", 3, {"yes"}},
    {"logical-emphasis", 3, {"yes"}},
    {"indent-spaces", 3, {"0", "5"}},
    {"wrap-attributes", 3, {"yes"}},
    {"indent-with-tabs", 3, {"yes"}},
    {"preserve-entities", 3, {"yes"}},
    {"quote-marks", 3, {"yes"}},
};

constexpr size_t optionBits() {
    size_t bits = 0;
    for (const Choice& c : choices) bits += c.bits;
    return bits;
}
constexpr size_t OptionBytes = (optionBits() + 7) / 8;

// The options the first bytes choose, as name and value pairs.
using Options = std::vector<std::pair<const char*, const char*>>;

Options chooseOptions(const uint8_t* bytes) {
    Options options;
    size_t bit = 0;
    for (const Choice& c : choices) {
        unsigned pattern = 0;
        for (int i = 0; i < c.bits; ++i, ++bit) pattern |= ((bytes[bit / 8] >> (bit % 8)) & 1u) << i;
        if (c.values[pattern]) options.emplace_back(c.name, c.values[pattern]);
    }
    return options;
}

std::string commandLine(const Options& options) {
    std::string line;
    for (const auto& [name, value] : options) line += std::string(" --") + name + " " + value;
    return line.empty() ? " (defaults)" : line;
}

bool discardMessage(vesk::MessageRecord*) { return false; }

// One run as the command makes it: a fresh document, the options, then read, repair and
// write. False when the input could not be read at all.
bool runPipeline(const Options& options, const uint8_t* data, size_t size, std::string& out) {
    using namespace vesk;
    Document* doc = createDocument();
    setMessageCallback(doc, discardMessage);
    setOptionByName(doc, "newline", "LF");
    setOptionByName(doc, "force-output", "yes");
    setOptionByName(doc, "quiet", "yes");
    for (const auto& [name, value] : options) setOptionByName(doc, name, value);
    Buffer input;
    bufferInit(&input, nullptr);
    bufferAppend(&input, data, uint32_t(size));
    Buffer output;
    bufferInit(&output, nullptr);
    bool read = readFromBuffer(doc, &input) >= 0;
    if (read) {
        repairAndTransform(doc);
        reportDiagnostics(doc);
        writeToBuffer(doc, &output);
        out.assign(reinterpret_cast<const char*>(output.bytes), output.size);
    }
    bufferFree(&output);
    bufferFree(&input);
    releaseDocument(doc);
    return read;
}

// The first line where two outputs part, with its number.
std::string firstDifference(const std::string& a, const std::string& b) {
    size_t at = 0, line = 1, lineStart = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) {
        if (a[at] == '\n') ++line, lineStart = at + 1;
        ++at;
    }
    auto lineOf = [&](const std::string& s) {
        size_t end = s.find('\n', lineStart);
        return s.substr(lineStart, (end == std::string::npos ? s.size() : end) - lineStart);
    };
    return "line " + std::to_string(line) + ":\n  first:  " + lineOf(a) + "\n  second: " + lineOf(b);
}

// The options of VESK_STABILITY_OPTIONS, kept for the whole run.
std::vector<std::string> fixedWords;
Options fixedOptions;
bool optionsFixed = false;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* given = getenv("VESK_STABILITY_OPTIONS");
    if (!given) return 0;
    optionsFixed = true;
    std::string text = given;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        if (end > at) fixedWords.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    for (std::string& word : fixedWords) {
        size_t equals = word.find('=');
        if (equals == std::string::npos) continue;
        word[equals] = '\0';
        fixedOptions.emplace_back(word.c_str(), word.c_str() + equals + 1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t optionBytes = optionsFixed ? 0 : OptionBytes;
    if (size < optionBytes) return 0;
    const Options options = optionsFixed ? fixedOptions : chooseOptions(data);
    data += optionBytes;
    size -= optionBytes;

    std::string first, second;
    if (!runPipeline(options, data, size, first)) return 0;
    if (!runPipeline(options, reinterpret_cast<const uint8_t*>(first.data()), first.size(), second)) {
        fprintf(stderr, "\nthe output could not be read back under:%s\n(the document starts at byte %zu)\n",
                commandLine(options).c_str(), optionBytes);
        abort();
    }
    if (first != second) {
        fprintf(stderr, "\na second run changes the output under:%s\n(the document starts at byte %zu)\nat %s\n",
                commandLine(options).c_str(), optionBytes, firstDifference(first, second).c_str());
        abort();
    }
    return 0;
}
