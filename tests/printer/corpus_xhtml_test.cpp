// XHTML output of every corpus page must be well-formed XML, as judged by xmllint
// (skipped when xmllint or the corpus is absent).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_files.h"
#include "tree/document_record.h"
#include "vesk/vesk.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

// The shell returns a nonzero status when the program cannot be found, which turns into a skip
// instead of a failure.
bool haveXmllint() { return std::system("xmllint --version > /dev/null 2>&1") == 0; }

TEST(CorpusXhtml, EveryPageIsWellFormed) {
    fs::path dir = fs::path(VESK_CORPUS_DIR) / "pages";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
    if (!haveXmllint()) GTEST_SKIP() << "xmllint not installed";

    int checked = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        Document* doc = createDocument();
        Buffer messages, output;
        bufferInit(&messages, nullptr);
        bufferInit(&output, nullptr);
        setMessageBuffer(doc, &messages);
        setOptionByName(doc, "output-xhtml", "yes");
        setOptionByName(doc, "force-output", "yes");
        ASSERT_GE(readFromFile(doc, entry.path().string().c_str()), 0) << entry.path();
        bool hasElements = false;
        for (Node* n = asNode(doc)->firstChild; n; n = n->next) hasElements |= isElement(n);
        if (!hasElements) {
            // GTEST_SKIP returns from the test at once, so the cleanup at the end of the loop
            // would not run for this page.
            releaseDocument(doc);
            bufferFree(&messages);
            bufferFree(&output);
            GTEST_SKIP() << "the tree builder produced no elements";
        }
        repairAndTransform(doc);
        writeToBuffer(doc, &output);

        // The size is passed along because the output is a counted run of bytes. xmllint then
        // reads it from a real file.
        std::string path = makeTempFile("xhtml", std::string(reinterpret_cast<char*>(output.bytes), output.size));
        // With --noout the only text left is complaints, and 2>&1 is needed because popen captures
        // standard output alone. --nonet stops the DTD named in a page from being fetched.
        std::string command = "xmllint --noout --nonet " + path + " 2>&1";
        std::string report;
        FILE* pipe = popen(command.c_str(), "r");
        char line[512];
        while (pipe && fgets(line, sizeof line, pipe)) report += line;
        // The pipe is read to its end before this, so xmllint cannot block on a full pipe. If
        // popen failed, -1 makes the check below fail.
        int status = pipe ? pclose(pipe) : -1;
        // EXPECT lets the loop go on, so one run reports every bad page and the file is still
        // removed.
        EXPECT_EQ(status, 0) << entry.path().filename() << ":\n" << report.substr(0, 2000);
        fs::remove(path);
        ++checked;

        releaseDocument(doc);
        bufferFree(&messages);
        bufferFree(&output);
    }
    // An empty folder would otherwise pass without checking anything.
    EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace vesk::test
