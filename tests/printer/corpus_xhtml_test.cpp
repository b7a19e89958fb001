// XHTML and XML output of every corpus document must be well-formed XML, whatever the
// input, as judged by xmllint (skipped when xmllint or the corpus is absent). Every output
// is written to one folder and read by one xmllint run, which names each file it rejects.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "robustness/pipeline_fixture.h"
#include "support/temp_files.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

// The shell returns a nonzero status when the program cannot be found, which turns into a skip
// instead of a failure.
bool haveXmllint() { return std::system("xmllint --version > /dev/null 2>&1") == 0; }

struct Output {
    const char* name;
    OptionList options;
};

class CorpusXml : public ::testing::TestWithParam<Output> {};

void PrintTo(const Output& o, std::ostream* out) { *out << o.name; }

TEST_P(CorpusXml, EveryOutputIsWellFormed) {
    const std::vector<fs::path> files = corpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus at " << VESK_CORPUS_DIR;
    if (!haveXmllint()) GTEST_SKIP() << "xmllint not installed";

    const std::string folder = makeTempFolder("xml-output");
    std::map<std::string, std::string> inputOf;  // written file -> corpus document
    std::map<std::string, bool> namesDtd;         // its doctype names a DTD, which defines named references
    std::string command = "xmllint --noout --nonet";
    for (const fs::path& path : files) {
        if (fs::file_size(path) == 0) continue;
        PipelineRun run(GetParam().options);
        std::string output = run.runFile(path.string()).output;
        std::string written = folder + std::to_string(inputOf.size()) + ".xml";
        std::ofstream(written, std::ios::binary) << output;
        namesDtd[written] = output.substr(0, output.find('>')).find(".dtd") != std::string::npos;
        inputOf[written] = path.parent_path().filename().string() + "/" + path.filename().string();
        command += " " + written;
    }
    command += " 2>&1";

    // xmllint starts each complaint with the file's path and its line.
    std::map<std::string, std::string> complaints;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[1024];
    std::string current;
    while (fgets(line, sizeof line, pipe)) {
        std::string text = line;
        size_t colon = text.find(':');
        if (colon != std::string::npos && inputOf.count(text.substr(0, colon))) {
            current = text.substr(0, colon);
            // A reader that does not load the DTD cannot know what it defines.
            if (namesDtd[current] && text.find("parser error : Entity '") != std::string::npos &&
                text.find("' not defined") != std::string::npos) {
                current.clear();
                continue;
            }
        } else if (current.empty()) {
            continue;  // the lines showing where a skipped complaint stands
        }
        if (complaints[current].size() < 600) complaints[current] += text;
    }
    pclose(pipe);
    for (const auto& [written, report] : complaints)
        ADD_FAILURE() << inputOf[written] << " is not well-formed under " << GetParam().name << ":\n" << report;
    EXPECT_GT(inputOf.size(), 0u);
    fs::remove_all(folder);
}

// What once made XML output ill-formed, one case per cause: each output holds `expected`
// (and, where given, not `unexpected`).
TEST(XmlOutput, TakesWhatXmlCannotHold) {
    struct Case {
        const char* input;
        const char* expected;
        const char* unexpected;
    };
    const Case cases[] = {
        {"<![CDATA[a--b]]><p>x", "<!--[CDATA[a- -b]]-->\n<", "<![CDATA["},  // outside the root
        {"<svg><!DOCTYPE html></svg><p>x", "<body>\n<p>x</p>", "<svg><!DOCTYPE"},
        {"<p><![if !IE]>x<![endif]></p>", "<p><!--[if !IE]-->x<!--[endif]--></p>", nullptr},
        {"<p><% a %>, <# b #></p>", "<p>&lt;% a %&gt;, &lt;# b #&gt;</p>", nullptr},
        {"<title>t</title><% a %><p>x", "<!--% a %-->", "&lt;%"},  // in the head, where text would move
        {"<p><?#?>x<?php y(); ?></p>", "<p><!--?#?-->x<?php y(); ?></p>", nullptr},
        {"<?xml version", "<?xml version=\"1.0\"?>", nullptr},
        {"<!DOCTYPE potato PUBLIC \"ddd\"><p>x", "<!DOCTYPE potato PUBLIC \"ddd\"\n\"\">", nullptr},
        {"<!DOCTYPE r [junk] \"u\" [\n<!-- c -->\n]><p>x", "<!DOCTYPE r PUBLIC \"u\"\n\"\">", "junk"},
        {"<script>x = \"]]>\";</script>", "x = \"]]", "x = \"]]>\";"},  // a raw "]]>" in a CDATA section ends it
        {"<pre>a&#13;b&#12;c</pre>", "<pre>a&#13;b c</pre>", nullptr},
        {"<p xlink:href=\"z\">x</p><svg><g><a xlink:href=\"y\"/></g></svg>",
         "<p xlink:href=\"z\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">", nullptr},
        {"<svg><g><a xlink:href=\"y\"/></g></svg>", "<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\">", nullptr},
        // Foreign content read as HTML holds its references as written: each is decoded and
        // its character written as XML takes it, and an ampersand that starts none escaped.
        {"<svg><text>a & b &lt; &nbsp;&#65;&foo;</text></svg>", "a &amp; b &lt; &#160;A&amp;foo;</text>", nullptr},
        // A prefix HTML gives no meaning is declared, once, on the document element.
        {"<p epub:type=\"w\">x</p><p epub:type=\"v\">y", "\"urn:x-prefix:epub\">\n<head>", "<p epub:type=\"w\" xmlns"},
        {"<p a:b:c=\"1\" d:=\"2\">x", "<p>x</p>", nullptr},  // names no declaration makes XML's
        {"<p>x<!---", "<p>x<!--=--></p>", nullptr},  // a comment cut off after a dash
        {"<p>x<svg a=\"b\"/>y", "<p>x<svg a=\"b\" />y</p>", nullptr},
        // A CDATA section in a script that is not closed holds nothing of XML's.
        {"<script>x<![CDATA[y</script>", "//<![CDATA[\nx<![CDATA[y\n//]]>", nullptr},
    };
    for (const char* option : {"output-xhtml", "output-xml"}) {
        for (const Case& c : cases) {
            PipelineRun run(OptionList{{option, "yes"}});
            std::string output = run.runText(c.input, c.input).output;
            EXPECT_NE(output.find(c.expected), std::string::npos) << option << ": " << c.input << "\n" << output;
            if (c.unexpected) {
                EXPECT_EQ(output.find(c.unexpected), std::string::npos) << option << ": " << c.input << "\n" << output;
            }
        }
    }
    // A bare ampersand is HTML5's, never XML's.
    PipelineRun run(OptionList{{"output-xml", "yes"}});
    EXPECT_NE(run.runText("amp", "<!DOCTYPE html><title>t</title><p>a & b</p>").output.find("a &amp; b"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Outputs, CorpusXml,
                         ::testing::Values(Output{"asxhtml", {{"output-xhtml", "yes"}}},
                                           Output{"asxml", {{"output-xml", "yes"}}},
                                           Output{"asxhtml-clean-indent", {{"output-xhtml", "yes"}, {"clean", "yes"}, {"indent", "auto"}}}),
                         [](const ::testing::TestParamInfo<Output>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
}  // namespace vesk::test
