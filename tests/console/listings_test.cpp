// The reference listings as the command prints them: every XML listing is well-formed in
// every language, and the texts that hold markup characters arrive escaped.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The status keeps -1 when no temporary file or pipe could be opened, so a run that never started
// can't pass for the status 0 that a successful command gives.
struct CommandRun {
    std::string out;
    std::string err;
    int status = -1;
};

// Runs the command with the given arguments (no quoting needed) in a neutral environment.
// Through a POSIX shell only: on Windows the listings are the same texts, and the Windows
// stage checks them through the end-to-end cases.
CommandRun runVesk(const std::string& args) {
#ifdef _WIN32
    (void)args;
    return CommandRun{};
#else
    // These calls change the test process itself, and the child inherits the result. The changes
    // stay in force after the function returns.
    unsetenv("HTML_VESK");
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "C", 1);
    char errName[] = "/tmp/vesk-listing-XXXXXX";
    int fd = mkstemp(errName);
    CommandRun run;
    if (fd < 0) return run;
    // The arguments reach the shell as they are, so a value holding shell characters must bring
    // its own quotes. Standard error goes to a file, which leaves the pipe to standard output
    // alone and lets the two be read one after the other without either side blocking.
    std::string command = std::string(VESK_COMMAND) + " " + args + " 2>" + errName;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[65536];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
        // pclose waits for the command to end, so the error file is complete before it is read
        // below.
        run.status = pclose(pipe);
    }
    // The shell opened the file by name with an offset of its own, so this descriptor still stands
    // at the start. The stream takes the descriptor over, and fclose closes both.
    if (FILE* err = fdopen(fd, "rb")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, err)) > 0;) run.err.append(buffer, n);
        fclose(err);
    }
    remove(errName);
    return run;
#endif
}

#ifdef _WIN32
// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave the helper and let the test go on.
#define SKIP_WITHOUT_POSIX_SHELL() GTEST_SKIP() << "runs the command through a POSIX shell"
#else
#define SKIP_WITHOUT_POSIX_SHELL() (void)0
#endif

// A small well-formedness check: one root element, matching tags, quoted attributes, no
// bare "<" or "&" in text or values, only the predefined and numeric references.
class XmlChecker {
public:
    // Only a reference is kept, so the text must outlive the checker. Use a new checker for each
    // text, because a failed check leaves its open elements on the stack.
    explicit XmlChecker(const std::string& text) : s_(text) {}

    // Empty when well-formed, else what is wrong and where.
    std::string check() {
        if (s_.rfind("<?xml version=\"1.0\"?>\n", 0) != 0) return "no XML declaration";
        i_ = s_.find('\n') + 1;
        int roots = 0;
        while (i_ < s_.size()) {
            if (s_[i_] == '<') {
                // CDATA and end tags are tested first because they also begin with "<". Whatever
                // else does is read as a start tag, so a comment or a processing instruction after
                // the declaration is refused as a bare "<".
                if (s_.compare(i_, 9, "<![CDATA[") == 0) {
                    if (stack_.empty()) return fail("CDATA outside the root");
                    size_t end = s_.find("]]>", i_ + 9);
                    if (end == std::string::npos) return fail("unterminated CDATA");
                    i_ = end + 3;
                } else if (s_.compare(i_, 2, "</") == 0) {
                    size_t end = s_.find('>', i_);
                    if (end == std::string::npos) return fail("unterminated end tag");
                    std::string name = s_.substr(i_ + 2, end - i_ - 2);
                    // The name is compared exactly as written, so "</a >" doesn't close "<a>".
                    if (stack_.empty() || stack_.back() != name) return fail("mismatched </" + name + ">");
                    stack_.pop_back();
                    i_ = end + 1;
                } else {
                    // The count goes up only when no element is open. In "<a x="1"></a><b/>" the
                    // first tag raises it to 1, and "<b/>" then finds it above 0 and fails.
                    if (stack_.empty() && roots++ > 0) return fail("a second root element");
                    std::string problem = startTag();
                    if (!problem.empty()) return problem;
                }
            } else if (s_[i_] == '&') {
                if (!reference()) return fail("bad reference");
            } else {
                if (stack_.empty() && !isspace(static_cast<unsigned char>(s_[i_]))) return fail("text outside the root");
                ++i_;
            }
        }
        if (!stack_.empty()) return "unclosed <" + stack_.back() + ">";
        return roots == 1 ? "" : "no root element";
    }

private:
    std::string fail(const std::string& what) const {
        size_t from = i_ > 60 ? i_ - 60 : 0;
        return what + " near: " + s_.substr(from, 120);
    }

    static bool isNameChar(char c) {
        return isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ':' || c == '.';
    }

    // Expects the position at "&" and moves it past the ";" when one is close enough. The distance
    // limit keeps a bare "&" from pairing with a semicolon much further on. For "&#39;" the name
    // is "#39", whose two digits equal its size less one; a hexadecimal form such as "&#x27;" is
    // refused.
    bool reference() {
        size_t end = s_.find(';', i_);
        if (end == std::string::npos || end - i_ > 10) return false;
        std::string name = s_.substr(i_ + 1, end - i_ - 1);
        bool ok = name == "lt" || name == "gt" || name == "amp" || name == "quot" || name == "apos" ||
                  (name.size() > 1 && name[0] == '#' && strspn(name.c_str() + 1, "0123456789") == name.size() - 1);
        i_ = end + 1;
        return ok;
    }

    // Starts at "<" and, on success, returns an empty string with the position just past the tag.
    // Only a tag that isn't self-closing goes on the stack, to be taken off by its end tag.
    std::string startTag() {
        size_t start = ++i_;
        while (i_ < s_.size() && isNameChar(s_[i_])) ++i_;
        std::string name = s_.substr(start, i_ - start);
        // This catches "x < y": a space follows the "<", so no name characters are read.
        if (name.empty()) return fail("bare <");
        // Each turn either ends the tag or reads one attribute. Only spaces are skipped here, so a
        // tab or line break inside a tag is reported as a bad attribute.
        for (;;) {
            while (i_ < s_.size() && s_[i_] == ' ') ++i_;
            if (s_.compare(i_, 2, "/>") == 0) {
                i_ += 2;
                return "";
            }
            if (i_ < s_.size() && s_[i_] == '>') {
                ++i_;
                stack_.push_back(name);
                return "";
            }
            size_t attribute = i_;
            while (i_ < s_.size() && isNameChar(s_[i_])) ++i_;
            if (i_ == attribute || s_.compare(i_, 2, "=\"") != 0) return fail("bad attribute in <" + name + ">");
            // The loop header has no step because reference() moves the position itself; a second
            // step would skip the character after the reference.
            for (i_ += 2; i_ < s_.size() && s_[i_] != '"';) {
                if (s_[i_] == '<') return fail("< in an attribute value");
                if (s_[i_] == '&') {
                    if (!reference()) return fail("bad reference in an attribute value");
                } else {
                    ++i_;
                }
            }
            if (i_ >= s_.size()) return fail("unterminated attribute value");
            ++i_;
        }
    }

    const std::string& s_;
    size_t i_ = 0;
    // Names of the elements still open, innermost last. It must be empty at the end of the text.
    std::vector<std::string> stack_;
};

TEST(XmlChecker, CatchesWhatAParserWouldRefuse) {
    const char* head = "<?xml version=\"1.0\"?>\n";
    for (const char* bad : {"<a>x < y</a>", "<a>x & y</a>", "<a><b></a></b>", "<a x=\"1\"></a><b/>", "<a>&nbsp;</a>",
                            "<a>", "<a x=\"<\"/>"})
        EXPECT_NE(XmlChecker(std::string(head) + bad).check(), "") << bad;
    // The accepted text combines what the checker must let through: a reference in a value, a
    // self-closing tag, raw markup characters inside CDATA, a numeric reference and a line feed
    // after the root.
    EXPECT_EQ(XmlChecker(std::string(head) + "<a x=\"&quot;\"><b/><![CDATA[<&]]>&#39;&lt;</a>\n").check(), "");
}

TEST(XmlListings, AreWellFormedInEveryLanguage) {
    SKIP_WITHOUT_POSIX_SHELL();
    for (const char* language : {"en", "en_gb", "es", "es_mx", "pt_br", "zh_cn", "fr"}) {
        for (const char* listing : {"-xml-help", "-xml-config", "-xml-strings", "-xml-error-strings",
                                    "-xml-options-strings"}) {
            CommandRun run = runVesk(std::string("-language ") + language + " " + listing);
            EXPECT_EQ(run.status, 0) << language << " " << listing;
            // Standard error must be empty too, so a listing that prints correctly but with a
            // complaint still fails.
            EXPECT_EQ(run.err, "") << language << " " << listing;
            EXPECT_EQ(XmlChecker(run.out).check(), "") << language << " " << listing;
        }
    }
}

TEST(XmlListings, EscapeTextsThatHoldMarkupCharacters) {
    SKIP_WITHOUT_POSIX_SHELL();
    // Message texts such as "missing </%s>" and the switch labels reach XML escaped.
    CommandRun strings = runVesk("-language fr -xml-strings");
    EXPECT_NE(strings.out.find("<string class=\"en\">missing &lt;/%s&gt;</string>"), std::string::npos);
    EXPECT_NE(strings.out.find("same_as_base=\"no\">&lt;/%s&gt; manquant</string>"), std::string::npos);
    // Both forms of a plural row are paired with their own translation.
    EXPECT_NE(strings.out.find("<string class=\"fr\" same_as_base=\"no\">erreurs</string>"), std::string::npos);
    CommandRun help = runVesk("-xml-help");
    EXPECT_NE(help.out.find("  <name>-output &lt;file&gt;</name>\n  <name>-o &lt;file&gt;</name>\n"),
              std::string::npos);
}

TEST(XmlListings, ConfigurationShowsCurrentValues) {
    SKIP_WITHOUT_POSIX_SHELL();
    // The single quotes are for the shell, which would otherwise take "<" as a redirection and "&"
    // as the end of the command.
    CommandRun run = runVesk("-i --alt-text 'a<b&c' -xml-config");
    size_t indent = run.out.find("  <name>indent</name>");
    ASSERT_NE(indent, std::string::npos);
    // Searching from the entry and expecting that same position ties the type and the value to
    // this option; a match in a later entry would give a larger position.
    EXPECT_EQ(run.out.find("  <name>indent</name>\n  <type>Enum</type>\n  <default>auto</default>\n", indent), indent);
    EXPECT_NE(run.out.find("<default>a&lt;b&amp;c</default>"), std::string::npos);
    EXPECT_EQ(XmlChecker(run.out).check(), "");
}

}  // namespace
