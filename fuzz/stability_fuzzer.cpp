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
// set alone, for instance `clean=yes indent=auto`). VESK_STABILITY_SKIP="name name ..."
// leaves the options named at their defaults whatever the bytes choose (to search past a
// class that one option shows at once, for instance `output-xml`). VESK_STABILITY_SINGLE (set
// to anything) has the first two bytes choose at most one option and one of its values, so that
// a run searches the default options and each option alone, where a finding is no interplay.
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
// the defaults stay common and a finding needs few options to show it; the options past
// the first group read more bits, so that each is set more rarely, and leave the option at
// its default when the bits are all zero, as they are in runs of zero bytes.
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
    // Repairs and cleaning steps.
    {"doctype", 5, {nullptr, "omit", "strict", "loose", "html5", "user"}},
    {"output-html", 4, {nullptr, "yes"}},
    {"uppercase-attributes", 4, {nullptr, "yes", "preserve"}},
    {"ascii-chars", 4, {nullptr, "yes"}},
    {"drop-proprietary-attributes", 4, {nullptr, "yes"}},
    {"drop-empty-paras", 4, {nullptr, "no"}},
    {"fix-bad-comments", 4, {nullptr, "no", "yes"}},
    {"fix-backslash", 4, {nullptr, "no"}},
    {"fix-uri", 4, {nullptr, "no"}},
    {"fix-style-tags", 4, {nullptr, "no"}},
    {"coerce-endtags", 4, {nullptr, "no"}},
    {"merge-divs", 4, {nullptr, "no", "yes"}},
    {"merge-spans", 4, {nullptr, "no", "yes"}},
    {"join-classes", 4, {nullptr, "yes"}},
    {"join-styles", 4, {nullptr, "no"}},
    {"anchor-as-name", 4, {nullptr, "no"}},
    {"repeated-attributes", 4, {nullptr, "keep-first"}},
    {"replace-color", 4, {nullptr, "yes"}},
    {"enclose-block-text", 4, {nullptr, "yes"}},
    {"decorate-inferred-ul", 4, {nullptr, "yes"}},
    {"escape-cdata", 4, {nullptr, "yes"}},
    {"skip-nested", 4, {nullptr, "no"}},
    {"strict-tags-attributes", 4, {nullptr, "yes"}},
    {"custom-tags", 4, {nullptr, "blocklevel", "empty", "inline", "pre"}},
    {"literal-attributes", 4, {nullptr, "yes"}},
    {"lower-literals", 4, {nullptr, "no"}},
    {"ncr", 4, {nullptr, "no"}},
    {"alt-text", 4, {nullptr, "x"}},
    {"accessibility-check", 4, {nullptr, "1", "3"}},
    // Layout and writing.
    {"sort-attributes", 4, {nullptr, "alpha"}},
    {"break-before-br", 4, {nullptr, "yes"}},
    {"indent-cdata", 4, {nullptr, "yes"}},
    {"keep-tabs", 4, {nullptr, "yes"}},
    {"tab-size", 4, {nullptr, "1", "4"}},
    {"escape-scripts", 4, {nullptr, "no"}},
    {"quote-ampersand", 4, {nullptr, "no"}},
    {"quote-nbsp", 4, {nullptr, "no"}},
    {"add-xml-decl", 4, {nullptr, "yes"}},
    {"add-xml-space", 4, {nullptr, "yes"}},
    {"add-meta-charset", 4, {nullptr, "yes"}},
    {"assume-xml-procins", 4, {nullptr, "yes"}},
    {"wrap-asp", 4, {nullptr, "no"}},
    {"wrap-php", 4, {nullptr, "no"}},
    {"wrap-sections", 4, {nullptr, "no"}},
    {"wrap-script-literals", 4, {nullptr, "yes"}},
    {"newline", 4, {nullptr, "CRLF", "CR"}},
    // bare is left out: the spaces it writes for no-break spaces are white space that a second
    // run collapses and trims, as its description says.
    {"vesk-mark", 4, {nullptr, "no"}},
    {"wrap-jste", 4, {nullptr, "no"}},
    {"css-prefix", 4, {nullptr, "k"}},
    {"priority-attributes", 4, {nullptr, "class,id"}},
    {"output-bom", 4, {nullptr, "yes"}},
    // Tags taught by name: one-letter names, which mutated inputs come across often.
    {"new-blocklevel-tags", 4, {nullptr, "x"}},
    {"new-inline-tags", 4, {nullptr, "y"}},
    {"new-empty-tags", 4, {nullptr, "z"}},
    {"new-pre-tags", 4, {nullptr, "w"}},
};

constexpr size_t optionBits() {
    size_t bits = 0;
    for (const Choice& c : choices) bits += c.bits;
    return bits;
}
constexpr size_t OptionBytes = (optionBits() + 7) / 8;

// The options the first bytes choose, as name and value pairs.
using Options = std::vector<std::pair<const char*, const char*>>;

// The words of an environment variable, split at spaces.
std::vector<std::string> wordsOf(const char* text) {
    std::vector<std::string> words;
    std::string all = text ? text : "";
    for (size_t at = 0; at < all.size();) {
        size_t end = all.find(' ', at);
        if (end == std::string::npos) end = all.size();
        if (end > at) words.push_back(all.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// The options of VESK_STABILITY_SKIP.
std::vector<std::string> skipped;

Options chooseOptions(const uint8_t* bytes) {
    Options options;
    size_t bit = 0;
    for (const Choice& c : choices) {
        unsigned pattern = 0;
        for (int i = 0; i < c.bits; ++i, ++bit) pattern |= ((bytes[bit / 8] >> (bit % 8)) & 1u) << i;
        bool skip = false;
        for (const std::string& name : skipped) skip = skip || name == c.name;
        if (c.values[pattern] && !skip) options.emplace_back(c.name, c.values[pattern]);
    }
    // show-body-only auto prints the whole document when the input has a written body tag,
    // and omit-optional-tags leaves that tag out of the output: on the second run the same
    // document prints as a fragment (no doctype, no html, head or body tags), as the two
    // options say. Not a fault, so the pair is not chosen together (each still is with any
    // other option).
    bool omitsTags = false;
    for (const auto& [name, value] : options) omitsTags = omitsTags || std::string(name) == "omit-optional-tags";
    if (omitsTags)
        for (size_t i = 0; i < options.size(); ++i)
            if (std::string(options[i].first) == "show-body-only" && std::string(options[i].second) == "auto")
                options.erase(options.begin() + long(i));
    return options;
}

constexpr size_t ChoiceCount = sizeof(choices) / sizeof(choices[0]);

// The option of VESK_STABILITY_SINGLE: the first byte names it (one value of that byte in
// eight leaves every option at its default), the second chooses among the values that set it.
constexpr size_t SingleOptionBytes = 2;
bool singleOption = false;

Options chooseOneOption(const uint8_t* bytes) {
    Options options;
    if (bytes[0] % 8 == 0) return options;
    const Choice& c = choices[bytes[0] % ChoiceCount];
    for (const std::string& name : skipped)
        if (name == c.name) return options;
    const char* set[32];
    size_t count = 0;
    for (size_t i = 0; i < (size_t(1) << c.bits); ++i) {
        const char* value = c.values[i];
        bool seen = !value;
        for (size_t j = 0; j < count && !seen; ++j) seen = std::string(set[j]) == value;
        if (!seen) set[count++] = value;
    }
    if (count > 0) options.emplace_back(c.name, set[bytes[1] % count]);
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
    skipped = wordsOf(getenv("VESK_STABILITY_SKIP"));
    singleOption = getenv("VESK_STABILITY_SINGLE") != nullptr;
    const char* given = getenv("VESK_STABILITY_OPTIONS");
    if (!given) return 0;
    optionsFixed = true;
    fixedWords = wordsOf(given);
    for (std::string& word : fixedWords) {
        size_t equals = word.find('=');
        if (equals == std::string::npos) continue;
        word[equals] = '\0';
        fixedOptions.emplace_back(word.c_str(), word.c_str() + equals + 1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t optionBytes = optionsFixed ? 0 : singleOption ? SingleOptionBytes : OptionBytes;
    if (size < optionBytes) return 0;
    const Options options = optionsFixed ? fixedOptions : singleOption ? chooseOneOption(data) : chooseOptions(data);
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
