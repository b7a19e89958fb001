// Speed of the tokenizer over the corpus pages: every token read as the tree builder
// reads it (raw content after script and style) and discarded at once. Messages are
// counted but not shown. A baseline decodes the same pages with the input stream alone,
// so the ratio between the two says what tokenizing costs on the machine at hand.
//
//   tokenizer_bench [--benchmark_filter=...]   MB/s are reported as bytes_per_second
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "corpus_pages.h"
#include "dictionaries/dictionary_state.h"
#include "encoding/input_stream.h"
#include "lexer/lexer.h"
#include "lexer/tokenizer.h"
#include "messages/document_streams.h"
#include "tree/document_record.h"
#include "tree/node.h"
#include "tree/tag_ids.h"
#include "vesk/document.h"
#include "vesk/message_record.h"

namespace vesk {
namespace {

using bench::attached;
using bench::corpus;

bool quiet(MessageRecord*) { return false; }

struct Doc {
    Document* doc = createDocument();
    Doc() { setMessageCallback(doc, quiet); }
    ~Doc() { releaseDocument(doc); }
};

// Tokenizes one page with text read in the given mode; returns the number of tokens.
size_t tokenizePage(Document* doc, const std::string& page, LexMode mode) {
    Buffer buf = attached(doc, page);
    setHtml5Tags(doc);
    doc->input = newDocumentInputOverBuffer(doc, &buf, EncUtf8);
    doc->lexer = newLexer(doc);
    Lexer* lexer = doc->lexer;
    size_t count = 0;
    while (Node* node = getToken(doc, mode)) {
        ++count;
        if (node->kind == StartTagNode && (nodeHasTagId(node, TagScript) || nodeHasTagId(node, TagStyle))) {
            lexer->rawTextParent = node;
            if (Node* raw = getToken(doc, LexCData)) freeNode(doc, raw);
            lexer->rawTextParent = nullptr;
        }
        freeNode(doc, node);
        lexer->token = nullptr;
    }
    freeLexer(doc, lexer);
    doc->lexer = nullptr;
    freeInputStream(doc->input);
    doc->input = nullptr;
    bufferDetach(&buf);
    return count;
}

void BM_DecodeOnly(benchmark::State& state) {
    Doc d;
    for (auto _ : state) {
        for (const std::string& page : corpus().pages) {
            Buffer buf = attached(d.doc, page);
            InputStream* in = newDocumentInputOverBuffer(d.doc, &buf, EncUtf8);
            uint64_t sum = 0;
            for (;;) {
                const uint8_t* run;
                if (size_t n = readAsciiRun(in, nullptr, &run)) sum += n;
                int c = readChar(in);
                if (c == EndOfStream) break;
                sum += unsigned(c);
            }
            benchmark::DoNotOptimize(sum);
            freeInputStream(in);
            bufferDetach(&buf);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus().bytes));
}
BENCHMARK(BM_DecodeOnly);

// The argument is the mode text is read in: LexSkipWhitespace (0), as the tree builder
// reads block content, where white space between tags makes no token, or LexMixed (1),
// where every run of white space between tags is a text token.
void BM_Tokenize(benchmark::State& state) {
    Doc d;
    const LexMode mode = LexMode(state.range(0));
    size_t tokens = 0;
    for (auto _ : state) {
        tokens = 0;
        for (const std::string& page : corpus().pages) tokens += tokenizePage(d.doc, page, mode);
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus().bytes));
    state.counters["tokens"] = double(tokens);
}
BENCHMARK(BM_Tokenize)->Arg(LexSkipWhitespace)->Arg(LexMixed);

}  // namespace
}  // namespace vesk

BENCHMARK_MAIN();
