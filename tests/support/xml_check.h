// A small well-formedness check for the tests that read XML and XHTML output: elements
// nest and close in order, one root element, attribute values quoted and each name once
// per element, '&' only in the predefined and numeric references, no '<' in text or
// values, and comments, CDATA sections, processing instructions and the doctype closed.
// Other named references pass only under a doctype with an external subset, which may
// define them.
// It answers the first fault found ("line N: what"), or an empty text when there is none.
#pragma once

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace vesk::test {

// Reads the text once from front to back with one cursor and builds no tree. run() hands each '<'
// to markup() and everything else to text(), and each of them either moves the cursor on or sets
// the fault, which ends the loop. Start tags push their names on a stack and end tags pop them, so
// nesting is checked as the cursor passes. An element left open or a wrong number of roots shows
// only at the end, so both are judged after the loop. Nothing resets the state, so an object
// serves for one run.
class XmlCheck {
public:
    explicit XmlCheck(const std::string& text) : s(text) {}

    std::string run() {
        while (at < s.size() && fault.empty()) {
            if (s[at] == '<')
                markup();
            else
                text();
        }
        // The innermost open element is the one named: "<a><b>" reports b.
        if (fault.empty() && !open.empty()) fail("<" + open.back() + "> is never closed");
        // Empty input arrives here with 0 roots and "<a/><b/>" with 2; both fail.
        if (fault.empty() && roots != 1) fail("the document has " + std::to_string(roots) + " root elements");
        return fault;
    }

private:
    static bool nameByte(unsigned char c, bool first) {
        // Setting bit 0x20 folds capitals onto small letters, 'A' (0x41) to 'a' (0x61). Bytes from
        // 0x80 up pass undecoded, so a UTF-8 name is accepted whatever characters it holds.
        if (c >= 0x80 || c == '_' || c == ':' || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) return true;
        return !first && (c == '-' || c == '.' || (c >= '0' && c <= '9'));
    }

    void fail(const std::string& what) {
        // Later faults are dropped, so a caller may carry on after a helper has failed, as
        // startTag() does after name().
        if (!fault.empty()) return;
        size_t line = 1;
        for (size_t i = 0; i < at && i < s.size(); ++i) line += s[i] == '\n';
        fault = "line " + std::to_string(line) + ": " + what;
    }

    // Close to the end of the text fewer bytes are compared, which simply gives no match.
    bool startsWith(const char* piece) const { return s.compare(at, strlen(piece), piece) == 0; }

    // Skips to just after `end`, failing when it never comes.
    void skipPast(const char* end, const char* what) {
        size_t found = s.find(end, at);
        if (found == std::string::npos) return fail(std::string("unclosed ") + what);
        at = found + strlen(end);
    }

    std::string name() {
        size_t from = at;
        if (at < s.size() && nameByte(s[at], true))
            for (++at; at < s.size() && nameByte(s[at], false);) ++at;
        // The caller then gets an empty name, with the fault already set.
        if (at == from) fail("a name was expected");
        return s.substr(from, at - from);
    }

    void blanks() {
        while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\n' || s[at] == '\r')) ++at;
    }

    // One reference after '&'.
    void reference() {
        size_t end = s.find(';', at);
        // The ';' may be at most 12 bytes after the '&', so that one much further on in the text
        // is not taken for the end of a reference.
        if (end == std::string::npos || end - at > 12) return fail("'&' that starts no reference");
        std::string ref = s.substr(at + 1, end - at - 1);
        static const std::set<std::string> predefined = {"amp", "lt", "gt", "quot", "apos"};
        // Digits are checked from index 1 in "#38" and from index 2 in "#x26".
        bool numeric = ref.size() > 1 && ref[0] == '#' &&
                       ref.find_first_not_of(ref[1] == 'x' ? "0123456789abcdefABCDEF" : "0123456789", ref[1] == 'x' ? 2 : 1) ==
                           std::string::npos;
        // A doctype naming an external subset (the XHTML DTDs) may define any other name.
        if (!numeric && !predefined.count(ref) && !externalSubset) return fail("reference &" + ref + "; is not defined in XML");
        at = end + 1;
    }

    void text() {
        while (at < s.size() && s[at] != '<' && fault.empty()) {
            if (s[at] == '&') {
                reference();
                continue;
            }
            if (startsWith("]]>")) return fail("']]>' in text");
            // Blanks and line ends may stand outside the root, as between a doctype and the first
            // tag.
            if (open.empty() && s[at] != ' ' && s[at] != '\n' && s[at] != '\r' && s[at] != '\t')
                return fail("text outside the root element");
            ++at;
        }
    }

    void markup() {
        // Any other "<!" falls through to startTag(), where name() fails on the '!'.
        if (startsWith("<!--")) {
            // The first "--" after the opening must already be part of "-->", so "<!-- a -- b -->"
            // fails.
            size_t end = s.find("--", at + 4);
            if (end == std::string::npos || s.compare(end, 3, "-->") != 0) return fail("'--' inside a comment");
            at = end + 3;
        } else if (startsWith("<![CDATA[")) {
            if (open.empty()) return fail("CDATA outside the root element");
            skipPast("]]>", "CDATA section");
        } else if (startsWith("<?")) {
            skipPast("?>", "processing instruction");
        } else if (startsWith("<!DOCTYPE")) {
            // A '[' counts only before the first '>'. The subset is then skipped up to its ']'
            // first, because declarations inside it have a '>' of their own.
            size_t close = s.find('>', at), subset = s.find('[', at);
            std::string head = s.substr(at, close == std::string::npos ? 0 : close - at);
            externalSubset = head.find("PUBLIC") != std::string::npos || head.find("SYSTEM") != std::string::npos;
            if (subset != std::string::npos && subset < close) skipPast("]", "internal subset");
            skipPast(">", "doctype");
        } else if (startsWith("</")) {
            at += 2;
            std::string closing = name();
            blanks();
            if (at >= s.size() || s[at] != '>') return fail("'>' expected after </" + closing);
            ++at;
            // Only the innermost element may be closed: "<a><b></a>" fails at </a>.
            if (open.empty() || open.back() != closing) return fail("</" + closing + "> closes nothing open");
            open.pop_back();
        } else {
            startTag();
        }
    }

    void startTag() {
        ++at;
        std::string element = name();
        std::set<std::string> seen;
        for (;;) {
            if (!fault.empty()) return;
            // Remembered to see whether blanks() moved: in a="1"b="2" it does not, and the second
            // attribute fails.
            size_t before = at;
            blanks();
            if (at >= s.size()) return fail("unclosed start tag <" + element);
            if (s[at] == '>' || startsWith("/>")) break;
            if (at == before) return fail("blank expected before an attribute of <" + element);
            std::string attr = name();
            if (!seen.insert(attr).second) return fail("attribute " + attr + " twice on <" + element);
            blanks();
            if (at >= s.size() || s[at] != '=') return fail("attribute " + attr + " without a value");
            ++at;
            blanks();
            char quote = at < s.size() ? s[at] : 0;
            if (quote != '"' && quote != '\'') return fail("unquoted value of " + attr);
            // Only the opening quote ends the value; the other kind may stand inside it.
            for (++at; at < s.size() && s[at] != quote && fault.empty();) {
                if (s[at] == '<') return fail("'<' in the value of " + attr);
                if (s[at] == '&')
                    reference();
                else
                    ++at;
            }
            if (at >= s.size()) return fail("unclosed value of " + attr);
            ++at;
        }
        bool empty = s[at] == '/';
        at += empty ? 2 : 1;
        // Counted before the push, while the stack still shows that this element is at the top. An
        // empty element counts as a root too but is never pushed.
        if (open.empty()) ++roots;
        if (!empty) open.push_back(element);
    }

    // Held by reference, so the text must outlive the checker.
    const std::string& s;
    size_t at = 0;
    std::vector<std::string> open;
    int roots = 0;
    bool externalSubset = false;
    std::string fault;
};

inline std::string xmlFault(const std::string& text) { return XmlCheck(text).run(); }

}  // namespace vesk::test
