// The pages of the shared corpus, read once, for the benchmarks.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tree/document_record.h"
#include "vesk/core.h"

namespace vesk::bench {

struct CorpusPages {
    std::vector<std::string> pages;
    std::vector<std::string> names;  // the file name of each page
    size_t bytes = 0;
    CorpusPages() {
        for (const char* name : {"wikipedia.html", "bbc.html", "baidu.html", "hacker_news.html"}) {
            std::ifstream f(std::string(VESK_CORPUS_DIR) + "/pages/" + name, std::ios::binary);
            std::stringstream ss;
            ss << f.rdbuf();
            if (ss.str().empty()) {
                fprintf(stderr, "missing corpus page %s\n", name);
                continue;
            }
            pages.push_back(ss.str());
            names.push_back(name);
            bytes += pages.back().size();
        }
    }
};

inline const CorpusPages& corpus() {
    static CorpusPages c;
    return c;
}

// The page's bytes as a Buffer an input stream can read (attached, not copied).
inline Buffer attached(Document* doc, const std::string& page) {
    Buffer buf;
    bufferInit(&buf, doc->allocator);
    bufferAttach(&buf, reinterpret_cast<uint8_t*>(const_cast<char*>(page.data())), uint32_t(page.size()));
    return buf;
}

}  // namespace vesk::bench
