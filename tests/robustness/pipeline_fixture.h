// The whole pipeline on one input, as the command runs it: read, repair and transform,
// diagnostics, write to memory, with messages composed into a buffer. After every step the
// tree must keep its links and stay within the depth bound the recursive passes rely on.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "parser/tree_builder.h"
#include "support/tree_walk.h"
#include "tree/document_record.h"
#include "tree/node.h"
#include "vesk/vesk.h"

namespace vesk::test {

// The documents of the shared corpus in name order (its README left out); none when the
// corpus is absent.
inline std::vector<std::filesystem::path> corpusFiles() {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    const fs::path corpus = VESK_CORPUS_DIR;
    std::error_code ec;
    if (!fs::is_directory(corpus, ec)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(corpus, ec))
        if (entry.is_regular_file() && entry.path().extension() != ".md") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The input being run, named by a panic (the library ends the program when a tree loses
// its integrity, and the test would otherwise not say on which input).
inline std::string& currentInput() {
    static std::string name;
    return name;
}

[[noreturn]] inline void panicNamingTheInput(const char* message) {
    fprintf(stderr, "panic while running %s: %s\n", currentInput().c_str(), message);
    abort();
}

struct TreeFacts {
    size_t nodes = 0;
    size_t textBytes = 0;  // bytes of every text node
    int depth = 0;         // deepest node below the root
};

inline TreeFacts measureTree(Node* root) {
    TreeFacts facts;
    walkTree(root, [&](Node* node, int depth) {
        ++facts.nodes;
        if (depth > facts.depth) facts.depth = depth;
        if (node->kind == TextNode) facts.textBytes += node->end - node->start;
    });
    return facts;
}

using OptionList = std::vector<std::pair<const char*, const char*>>;

struct PipelineResult {
    int readStatus = 0;
    std::string output;
    std::string messages;
    TreeFacts parsed;  // the tree as built
};

class PipelineRun {
public:
    explicit PipelineRun(const OptionList& options) {
        setPanicHook(panicNamingTheInput);
        doc = createDocument();
        bufferInit(&messages, nullptr);
        bufferInit(&output, nullptr);
        setMessageBuffer(doc, &messages);
        // Line feeds on every platform, so that expected texts are written once.
        setOptionByName(doc, "newline", "LF");
        for (const auto& [name, value] : options) EXPECT_EQ(setOptionByName(doc, name, value), 1) << name;
        setOptionByName(doc, "force-output", "yes");
    }
    ~PipelineRun() {
        releaseDocument(doc);
        bufferFree(&output);
        bufferFree(&messages);
    }
    PipelineRun(const PipelineRun&) = delete;
    PipelineRun& operator=(const PipelineRun&) = delete;

    PipelineResult runFile(const std::string& path) {
        currentInput() = path;
        PipelineResult result;
        result.readStatus = readFromFile(doc, path.c_str());
        return finish(std::move(result));
    }

    PipelineResult runText(const std::string& name, const std::string& text) {
        currentInput() = name;
        Buffer input;
        bufferInit(&input, nullptr);
        bufferAttach(&input, reinterpret_cast<uint8_t*>(const_cast<char*>(text.data())), uint32_t(text.size()));
        PipelineResult result;
        result.readStatus = readFromBuffer(doc, &input);
        return finish(std::move(result));
    }

    Document* document() { return doc; }

private:
    void checkTree(const char* step) {
        Node* root = documentRoot(doc);
        EXPECT_TRUE(checkNodeIntegrity(root)) << currentInput() << ": links broken after " << step;
        EXPECT_LE(measureTree(root).depth, MaxTreeDepth) << currentInput() << ": too deep after " << step;
    }

    PipelineResult finish(PipelineResult result) {
        EXPECT_GE(result.readStatus, 0) << currentInput();
        checkTree("reading");
        result.parsed = measureTree(documentRoot(doc));
        EXPECT_GE(repairAndTransform(doc), 0) << currentInput();
        checkTree("repairing");
        EXPECT_GE(reportDiagnostics(doc), 0) << currentInput();
        bufferClear(&output);
        EXPECT_GE(writeToBuffer(doc, &output), 0) << currentInput();
        checkTree("writing");
        result.output.assign(reinterpret_cast<const char*>(output.bytes), output.size);
        result.messages.assign(reinterpret_cast<const char*>(messages.bytes), messages.size);
        bufferClear(&messages);
        return result;
    }

    Document* doc = nullptr;
    Buffer messages;
    Buffer output;
};

}  // namespace vesk::test
