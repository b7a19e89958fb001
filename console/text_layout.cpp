/*
 * Measures, cuts and converts UTF-8 text for the console and XML listings. Two helpers translate
 * between bytes and characters, and the wrapping, padding and underline code takes its widths from
 * them. printColumns keeps one WordWrap per column, asks each for its next line and hands the set
 * to printRow, which pads every cell through fitColumn. WordWrap holds only a view, so the
 * caller's text must outlive it and the lines it gives.
 */
#include "text_layout.h"

#include <cstring>
#include <vector>

namespace vesk::console {

namespace {

// UTF-8 continuation bytes have the bit form 10xxxxxx, so counting the other bytes counts
// characters: the two bytes C3 A9 are one character.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t characterCount(std::string_view text) {
    size_t count = 0;
    for (char c : text)
        if (!isContinuationByte(c)) ++count;
    return count;
}

// The byte length of the first count characters of text (all of it when shorter).
size_t bytesOfCharacters(std::string_view text, size_t count) {
    size_t i = 0;
    for (size_t seen = 0; i < text.size(); ++i) {
        // Stops at the first byte of the character after the last wanted one, so trailing
        // continuation bytes stay with their character. With C3 A9 61 and count 1, the loop breaks
        // at index 2.
        if (!isContinuationByte(text[i]) && seen++ == count) break;
    }
    return i;
}

}  // namespace

// A width of 0 becomes 1; otherwise the hard cut in next would remove nothing and the caller's
// loop would never end.
WordWrap::WordWrap(const char* text, size_t width) : rest_(text ? text : ""), width_(width ? width : 1) {}

bool WordWrap::next(std::string_view* line) {
    if (rest_.empty()) {
        // Only a text that is empty from the start gets past this test. After "a\n" has given "a",
        // the empty rest ends the iteration without an extra line.
        if (!first_) return false;
        first_ = false;
        *line = rest_;
        return true;
    }
    first_ = false;
    // A line feed or space right after the first width characters still lets them fill
    // the line.
    std::string_view window = rest_.substr(0, bytesOfCharacters(rest_, width_ + 1));
    size_t newline = window.find('\n');
    if (newline != std::string_view::npos) {
        *line = rest_.substr(0, newline);
        rest_.remove_prefix(newline + 1);
        return true;
    }
    // Tested after the line feed, so a short text is still split there, and before the space, so a
    // last line that fits is not broken at a word.
    if (characterCount(rest_) <= width_) {
        *line = rest_;
        rest_ = {};
        return true;
    }
    // With width 5, "hello world" has the window "hello ", so the space at index 5 ends a full
    // line and "world" remains.
    size_t space = window.rfind(' ');
    if (space != std::string_view::npos) {
        *line = rest_.substr(0, space);
        rest_.remove_prefix(space + 1);
        // The line already ends here; a line feed next would only add an empty line.
        if (!rest_.empty() && rest_[0] == '\n') rest_.remove_prefix(1);
        return true;
    }
    // No space to break at: with width 3, "abcdefgh" becomes "abc", "def" and "gh".
    size_t cut = bytesOfCharacters(rest_, width_);
    *line = rest_.substr(0, cut);
    rest_.remove_prefix(cut);
    return true;
}

std::string fitColumn(std::string_view text, size_t width) {
    std::string out(text.substr(0, bytesOfCharacters(text, width)));
    size_t length = characterCount(out);
    if (length < width) out.append(width - length, ' ');
    return out;
}

void printRow(FILE* out, const ColumnLayout& layout, const char* const* texts) {
    for (int i = 0; i < layout.count; ++i) {
        fputs(layout.before[i], out);
        // A null text still prints its full width in spaces, which keeps the columns after it
        // aligned.
        fputs(fitColumn(texts[i] ? texts[i] : "", layout.widths[i]).c_str(), out);
    }
    fputc('\n', out);
}

void printColumns(FILE* out, const ColumnLayout& layout, const char* const* texts) {
    std::vector<WordWrap> wraps;
    for (int i = 0; i < layout.count; ++i) wraps.emplace_back(texts[i], layout.widths[i]);
    for (;;) {
        bool any = false;
        // The views are not NUL-terminated, so each line is copied here before printRow gets a C
        // string. Three entries match the arrays of ColumnLayout; count must not exceed that.
        std::string lines[3];
        const char* row[3] = {"", "", ""};
        for (int i = 0; i < layout.count; ++i) {
            std::string_view line;
            if (wraps[size_t(i)].next(&line)) {
                any = true;
                lines[i].assign(line);
                row[i] = lines[i].c_str();
            }
        }
        // A column that runs out early keeps its "" cell; printing stops only when no column gave
        // a line.
        if (!any) return;
        printRow(out, layout, row);
    }
}

void printUnderline(FILE* out, const char* title, char c) {
    char rule[66];
    memset(rule, c, 65);
    rule[65] = '\0';
    size_t length = title ? characterCount(title) : 0;
    int width = int(length < 78 ? length : 78);
    // The precision cuts the rule and the field width pads it on the left: a title of 10
    // characters gives 10 copies, one of 70 gives 5 spaces and 65 copies.
    fprintf(out, "%*.*s", width, width, rule);
}

const char* programName(const char* path) {
    if (!path) return "";
    const char* name = path;
    // A trailing separator stays in the name: "/usr/bin/" gives "bin/".
    for (const char* p = path; *p; ++p)
        if ((*p == '/' || *p == '\\') && p[1]) name = p + 1;
#ifdef _WIN32
    // Windows hands the program its file name with the ".exe" the user need not type; the
    // help shows the name as it is called.
    static char called[260];
    // The result lies in a static buffer that the next call may overwrite. A bare ".exe" or a name
    // too long for the buffer is returned unshortened.
    size_t length = strlen(name);
    if (length > 4 && length < sizeof called && _stricmp(name + length - 4, ".exe") == 0) {
        memcpy(called, name, length - 4);
        called[length - 4] = '\0';
        return called;
    }
#endif
    return name;
}

std::string descriptionToText(FILE* out, const char* description) {
    std::string text;
    if (!description || !*description) return text;

    // States: 1 text, 2 emit, 3 markup start, 4 markup name. Each step looks at one
    // character; emit writes the pending replacement in place of the character that ended
    // the markup, or the character itself.
    enum Class { Opening, Closing, Other };
    auto classOf = [](char c) { return c == '&' || c == '<' ? Opening : c == ';' || c == '>' ? Closing : Other; };
    int state = 1;
    std::string name;
    const char* replacement = nullptr;
    const char* p = description;
    while (*p) {
        Class cls = classOf(*p);
        switch (state) {
            case 1:
                if (cls == Opening) {
                    ++p;
                    name.clear();
                    state = 3;
                } else {
                    // A null replacement makes the emit state copy the character itself, so a
                    // semicolon or > outside markup stays in the text.
                    replacement = nullptr;
                    state = 2;
                }
                break;
            case 2:
                if (replacement)
                    text += replacement;
                else
                    text += *p;
                replacement = nullptr;
                ++p;
                state = 1;
                break;
            case 3:
                if (cls != Other) {
                    fputs("<Error> The localized string probably has bad HTML.\n", out);
                    return text;
                }
                // Does not advance: the first character of the name is read again in state 4.
                // Markup with an empty name has already failed above.
                state = 4;
                break;
            // Gathers the name up to the closing character, attributes included, so a tag with
            // attributes matches no replacement and vanishes. If the text ends here, the
            // unfinished markup is dropped without an error line.
            default:
                if (cls == Other) {
                    name += *p;
                    ++p;
                } else if (cls == Closing) {
                    replacement = name == "lt" ? "<" : name == "gt" ? ">" : name == "br/" ? "\n\n" : "";
                    state = 2;
                } else {
                    fputs("<Error> The localized string probably has bad HTML.\n", out);
                    return text;
                }
                break;
        }
    }
    return text;
}

std::string xmlEscape(const char* text) {
    std::string out;
    if (!text) return out;
    // One pass over the source, so the ampersands of the added references are not escaped again.
    // Apostrophes stay as they are, so attribute values must stand in double quotes.
    for (const char* p = text; *p; ++p) {
        switch (*p) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += *p; break;
        }
    }
    return out;
}

void printCData(FILE* out, const char* text) {
    fputs("<![CDATA[", out);
    for (const char* p = text ? text : ""; *p; ++p) {
        // "]]>" would end the section: close it after "]]" and open a new one for ">".
        if (p[0] == ']' && p[1] == ']' && p[2] == '>') {
            // The first two brackets belong to the text and the next two close the section.
            // Together with the loop's own step, p then passes all three characters.
            fputs("]]]]><![CDATA[>", out);
            p += 2;
        } else {
            fputc(*p, out);
        }
    }
    fputs("]]>", out);
}

}  // namespace vesk::console
