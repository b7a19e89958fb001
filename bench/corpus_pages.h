// The pages of the shared corpus, read once, for the benchmarks.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vesk::bench {

struct CorpusPages {
    std::vector<std::string> pages;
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
            bytes += pages.back().size();
        }
    }
};

inline const CorpusPages& corpus() {
    static CorpusPages c;
    return c;
}

}  // namespace vesk::bench
