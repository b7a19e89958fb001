// Laying out the texts of the listings: word wrap, columns, underlines, the conversion of
// option descriptions for the console, and XML escaping.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vesk::console {

// Widths and lengths below count characters (UTF-8 sequences), not bytes, so that the
// columns of translated listings line up and a cut never splits a character.

// Cuts successive lines of at most width characters from a text: a line ends at the first
// line feed within width characters (the line feed is dropped), else at the last space
// within them (the space is dropped, and so is a line feed right after it), else after
// exactly width characters. A missing or empty text gives one empty line.
class WordWrap {
public:
    WordWrap(const char* text, size_t width);
    // The next line into line; false once the text is used up.
    bool next(std::string_view* line);

private:
    std::string_view rest_;
    size_t width_;
    bool first_ = true;
};

// A text cut to width characters and padded with spaces to that width.
std::string fitColumn(std::string_view text, size_t width);

// The layout of a row of columns: what is printed before each column, and its width.
struct ColumnLayout {
    int count;
    const char* before[3];
    size_t widths[3];
};

// Prints one row, each text fitted to its column, and a line end.
void printRow(FILE* out, const ColumnLayout& layout, const char* const* texts);
// Prints texts side by side, each column word-wrapped to its width, row after row until
// every column is used up.
void printColumns(FILE* out, const ColumnLayout& layout, const char* const* texts);

// A run of 65 copies of c printed right-aligned in min(length of title, 78) characters and
// cut to that many, without a line end.
void printUnderline(FILE* out, const char* title, char c);

// The program name shown by the help: the part of the path after the last slash or
// backslash that is followed by at least one character, else the whole path.
const char* programName(const char* path);

// An option description turned into console text: tags vanish, &lt; and &gt; become the
// characters, <br/> becomes an empty line and other references vanish. Markup that cannot
// be read prints an error line on out and keeps what was converted before it.
std::string descriptionToText(FILE* out, const char* description);

// Text made safe for XML character data and attribute values: &, <, > and " as references.
std::string xmlEscape(const char* text);
// Writes a text as one or more CDATA sections, splitting any "]]>" inside it.
void printCData(FILE* out, const char* text);

}  // namespace vesk::console
