// Speed of the character streams over the corpus pages (UTF-8): decoding with line and
// column counting, character by character and with the tokenizer's run fast path, and
// encoding the decoded characters back.
//
//   encoding_bench [--benchmark_filter=...]   MB/s are reported as bytes_per_second
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "corpus_pages.h"
#include "encoding/input_stream.h"
#include "encoding/output_stream.h"
#include "messages/document_streams.h"
#include "tree/document_record.h"
#include "vesk/document.h"

namespace vesk {
namespace {

using bench::attached;
using bench::corpus;

struct Doc {
    Document* doc = createDocument();
    Doc() {
        doc->options[OptTabSize].v = 8;
        doc->options[OptKeepTabs].v = 0;
    }
    ~Doc() { releaseDocument(doc); }
};

// Baseline for the machine at hand: one plain pass over the bytes counting lines, the
// least any decoder with line counting has to do.
void BM_BaselineCountLines(benchmark::State& state) {
    for (auto _ : state) {
        uint64_t lines = 0;
        for (const std::string& page : corpus().pages) {
            const char* p = page.data();
            for (size_t i = 0, n = page.size(); i < n; ++i) lines += p[i] == '\n';
            benchmark::DoNotOptimize(p);
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus().bytes));
}
BENCHMARK(BM_BaselineCountLines);

void BM_DecodeUtf8(benchmark::State& state) {
    Doc d;
    for (auto _ : state) {
        uint64_t sum = 0;
        for (const std::string& page : corpus().pages) {
            Buffer buf = attached(d.doc, page);
            InputStream* in = newDocumentInputOverBuffer(d.doc, &buf, EncUtf8);
            for (int c; (c = readChar(in)) != EndOfStream;) sum += uint32_t(c);
            sum += uint32_t(inputLine(in) + inputColumn(in));
            freeInputStream(in);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus().bytes));
}
BENCHMARK(BM_DecodeUtf8);

// The tokenizer's way: runs of ordinary text at once, readChar for what ends them.
void BM_DecodeUtf8Runs(benchmark::State& state) {
    Doc d;
    uint8_t table[128] = {};
    table[uint8_t('<')] = table[uint8_t('&')] = 1;
    const char* stops = state.range(0) ? "<&" : nullptr;
    for (auto _ : state) {
        uint64_t sum = 0;
        for (const std::string& page : corpus().pages) {
            Buffer buf = attached(d.doc, page);
            InputStream* in = newDocumentInputOverBuffer(d.doc, &buf, EncUtf8);
            for (;;) {
                const uint8_t* run;
                size_t n = state.range(0) == 2 ? readAsciiRun(in, table, &run) : readAsciiRunUntil(in, stops, &run);
                if (n) sum += n + run[n - 1];
                int c = readChar(in);  // what ended the run
                if (c == EndOfStream) break;
                sum += uint32_t(c);
            }
            sum += uint32_t(inputLine(in) + inputColumn(in));
            freeInputStream(in);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus().bytes));
}
// 0: no stop characters; 1: "<&" as text; 2: "<&" as a table.
BENCHMARK(BM_DecodeUtf8Runs)->Arg(0)->Arg(1)->Arg(2);

std::vector<std::vector<uint32_t>> decodedPages(Document* doc) {
    std::vector<std::vector<uint32_t>> out;
    for (const std::string& page : corpus().pages) {
        Buffer buf = attached(doc, page);
        InputStream* in = newDocumentInputOverBuffer(doc, &buf, EncUtf8);
        out.emplace_back();
        for (int c; (c = readChar(in)) != EndOfStream;) out.back().push_back(uint32_t(c));
        freeInputStream(in);
    }
    return out;
}

// Encoding back to UTF-8 into a Buffer; MB/s of bytes written.
void encodeBench(benchmark::State& state, CharEncoding enc, NewlineStyle nl, bool bulk) {
    Doc d;
    std::vector<std::vector<uint32_t>> pages = decodedPages(d.doc);
    Buffer out;
    bufferInit(&out, d.doc->allocator);
    size_t written = 0;
    for (auto _ : state) {
        written = 0;
        for (const std::vector<uint32_t>& chars : pages) {
            bufferClear(&out);
            OutputStream* os = newOutputStreamOverBuffer(streamAllocator(d.doc), &out, enc, nl);
            if (bulk) {
                putChars(os, chars.data(), chars.size());
            } else {
                for (uint32_t c : chars) putChar(os, c);
            }
            freeOutputStream(os);
            written += out.size;
        }
        benchmark::DoNotOptimize(out.bytes);
    }
    bufferFree(&out);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(written));
}

void BM_EncodeUtf8(benchmark::State& state) { encodeBench(state, EncUtf8, NewlineLF, false); }
BENCHMARK(BM_EncodeUtf8);
void BM_EncodeUtf8Bulk(benchmark::State& state) { encodeBench(state, EncUtf8, NewlineLF, true); }
BENCHMARK(BM_EncodeUtf8Bulk);
void BM_EncodeUtf8Crlf(benchmark::State& state) { encodeBench(state, EncUtf8, NewlineCRLF, false); }
BENCHMARK(BM_EncodeUtf8Crlf);
void BM_EncodeUtf16le(benchmark::State& state) { encodeBench(state, EncUtf16le, NewlineLF, false); }
BENCHMARK(BM_EncodeUtf16le);

}  // namespace
}  // namespace vesk

BENCHMARK_MAIN();
