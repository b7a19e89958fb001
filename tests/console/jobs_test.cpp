// The command over the corpus pages and a hundred of the html5lib inputs with --jobs 0 (all
// cores) and --jobs 1: byte-identical standard output, standard error, exit status and
// files, under option sets that write to standard output, to one file, back to the inputs,
// and that check instead of writing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/memory_run.h"
#include "support/temp_files.h"

namespace {

namespace fs = std::filesystem;

using vesk::test::readWholeFile;

// The four pages and every ninth html5lib input, in name order.
std::vector<fs::path> corpusInputs() {
    fs::path corpus(VESK_CORPUS_DIR);
    std::vector<fs::path> inputs, html5lib;
    for (const char* folder : {"pages", "html5lib"}) {
        if (!fs::is_directory(corpus / folder)) return {};
        std::vector<fs::path>& list = std::string(folder) == "pages" ? inputs : html5lib;
        for (const auto& entry : fs::directory_iterator(corpus / folder)) list.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    std::sort(html5lib.begin(), html5lib.end());
    for (size_t i = 0; i < html5lib.size() && inputs.size() < 104; i += 9) inputs.push_back(html5lib[i]);
    return inputs;
}

struct Outcome {
    std::string out, err;
    int status = -1;
    std::map<std::string, std::string> files;
};

// Copies the inputs into a fresh folder and runs the command there on their names.
Outcome runInFolder(const std::vector<fs::path>& inputs, const std::string& args, const std::string& jobs) {
    Outcome outcome;
    fs::path folder = vesk::test::makeTempFolder("jobs");
    std::string names;
    for (const fs::path& input : inputs) {
        std::string name = input.parent_path().filename().string() + "-" + input.filename().string();
        fs::copy_file(input, folder / name);
        names += " " + name;
    }
    fs::path out = folder.parent_path() / (folder.filename().string() + ".out");
    fs::path err = folder.parent_path() / (folder.filename().string() + ".err");
    std::string command = "cd '" + folder.string() + "' && env -u HTML_VESK -u LC_ALL -u LC_MESSAGES LANG=C '" +
                          std::string(VESK_COMMAND) + "' --jobs " + jobs + " " + args + names + " >'" + out.string() +
                          "' 2>'" + err.string() + "'";
    outcome.status = system(command.c_str());
    outcome.out = readWholeFile(out);
    outcome.err = readWholeFile(err);
    for (const auto& entry : fs::directory_iterator(folder)) outcome.files[entry.path().filename().string()] = readWholeFile(entry.path());
    fs::remove_all(folder);
    fs::remove(out);
    fs::remove(err);
    return outcome;
}

TEST(Jobs, AllCoresGiveTheBytesOfOneThreadOnTheCorpus) {
#ifdef _WIN32
    GTEST_SKIP() << "runs the command through a POSIX shell";
#endif
    std::vector<fs::path> inputs = corpusInputs();
    if (inputs.empty()) GTEST_SKIP() << "no corpus at " << VESK_CORPUS_DIR;
    ASSERT_EQ(inputs.size(), 104u);
    const char* optionSets[] = {
        "",                                         // documents to standard output
        "-q --gnu-emacs yes -asxhtml",              // a name option set per file
        "--message-format json --mute-id yes -i",   // the json form
        "-m -i --wrap 40",                          // every input written back
        "-o single.html --force-output yes",        // one output file, the last document in it
        "--check -q",                               // nothing written, changes reported
        "-clean --force-output yes",                // class numbers go on from file to file
        "-access 3 --custom-tags blocklevel",       // findings, and elements declared on the way
        "--word-2000 yes --gdoc yes --show-errors 2",
    };
    for (const char* args : optionSets) {
        SCOPED_TRACE(args);
        Outcome one = runInFolder(inputs, args, "1");
        Outcome all = runInFolder(inputs, args, "0");
        EXPECT_NE(one.status, -1);
        EXPECT_EQ(all.status, one.status);
        EXPECT_TRUE(all.out == one.out) << all.out.size() << " bytes against " << one.out.size();
        EXPECT_TRUE(all.err == one.err) << all.err.size() << " bytes against " << one.err.size();
        EXPECT_TRUE(all.files == one.files);
        EXPECT_FALSE(one.err.empty());
    }
}

}  // namespace
