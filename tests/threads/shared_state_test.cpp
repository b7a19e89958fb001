// Documents on several threads at once: what the library keeps for the whole process (the
// language selection, the tag table, the standard-error stream, the allocator) is shared
// safely, and every document's results are those it has on its own. Run under
// ThreadSanitizer in CI, where any data race fails the test.
#include <gtest/gtest.h>
#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "localisation/language.h"
#include "support/memory_run.h"
#include "vesk/vesk.h"

namespace vesk {
namespace {

// A page whose tree depends on the document's reading of the mode-dependent rows: under an
// HTML4 doctype the a element is inline and the button a block, under HTML5 the reverse.
const char* const html4Page =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
    "<title>t</title><p><a href=\"x\"><div>block</div></a><button><p>b</p></button>";
const char* const html5Page =
    "<!DOCTYPE html>\n<title>t</title><p><a href=\"x\"><div>block</div></a><button><p>b</p></button>";

using test::MemoryRun;

MemoryRun process(const char* page, bool indent) {
    return test::runInMemory([&](Document* doc) { if (indent) setOptionByName(doc, "indent", "auto"); },
                             [&](Document* doc) { return readFromString(doc, page); });
}

TEST(SharedState, DocumentsOnManyThreadsGetTheResultsTheyGetAlone) {
    const char* pages[] = {html4Page, html5Page};
    MemoryRun alone[2][2];
    for (int p = 0; p < 2; ++p)
        for (int indent = 0; indent < 2; ++indent) alone[p][indent] = process(pages[p], indent);
    ASSERT_NE(alone[0][0].output, alone[1][0].output);  // the readings really differ

    constexpr int Threads = 8, Rounds = 40;
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < Rounds; ++round) {
                int p = (t + round) % 2, indent = (t / 2 + round) % 2;
                if (!(process(pages[p], indent) == alone[p][indent])) ++mismatches;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(SharedState, LookupsSeeAWholeLanguageWhileAnotherThreadSelects) {
    resetLanguageSelection();
    const std::string english = getString(WarningLevel);
    ASSERT_TRUE(selectLanguage("fr"));
    const std::string french = getString(WarningLevel);
    resetLanguageSelection();
    ASSERT_NE(english, french);

    std::atomic<bool> done{false};
    std::atomic<int> strange{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!done) {
                std::string text = getString(WarningLevel);
                std::string name = currentLanguageName();
                if (text != english && text != french) ++strange;
                if (name != "en" && name != "fr") ++strange;
            }
        });
    }
    for (int i = 0; i < 2000; ++i) selectLanguage(i % 2 ? "en" : "fr");
    done = true;
    for (std::thread& reader : readers) reader.join();
    resetLanguageSelection();
    EXPECT_EQ(strange.load(), 0);
}

// Standard error sent to the null device while it lives.
class QuietStandardError {
public:
    QuietStandardError() {
        fflush(stderr);
        saved = dup(2);
#ifdef _WIN32
        int null = open("NUL", O_WRONLY);
#else
        int null = open("/dev/null", O_WRONLY);
#endif
        dup2(null, 2);
        close(null);
    }
    ~QuietStandardError() {
        fflush(stderr);
        dup2(saved, 2);
        close(saved);
    }

private:
    int saved;
};

TEST(SharedState, DocumentsCreatedTogetherShareStandardError) {
    // Creation selects the language from the environment and hands every document the
    // standard-error stream, which each of them then writes its messages to.
    QuietStandardError quiet;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 20; ++i) {
                Document* doc = createDocument();
                EXPECT_EQ(readFromString(doc, "<p>x"), StatusWarnings);
                releaseDocument(doc);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
}

}  // namespace
}  // namespace vesk
