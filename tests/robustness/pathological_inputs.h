// Absurd documents, generated at any size: the inputs on which a parser, a repair pass or a
// printer that is quadratic somewhere, recursive without bound, or careless with memory
// shows it. The robustness tests run them at sizes that finish in seconds, the benchmark at
// full size.
#pragma once

#include <cstddef>
#include <string>

namespace vesk::pathological {

inline std::string repeat(const std::string& piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t n = 0; n < times; ++n) out += piece;
    return out;
}

// n nested div elements, each holding one letter before the next, all closed at the end.
inline std::string nestedDivisions(size_t n) { return repeat("<div>x", n) + repeat("</div>", n); }

// n inline elements opened in a paragraph and never closed; then a second paragraph and a
// list, where the open elements are due to be re-opened.
inline std::string unclosedInlines(size_t n) {
    static const char* const pieces[] = {"<b>x", "<i>x", "<em>x", "<span>x", "<font>x"};
    std::string out = "<p>";
    out.reserve(6 * n + 64);
    for (size_t i = 0; i < n; ++i) out += pieces[i % 5];
    return out + "<p>y<ul><li>z</ul>";
}

// One line of text of the given size, words without a single line break.
inline std::string longLine(size_t bytes) {
    std::string out = "<p>";
    out.reserve(bytes + 16);
    static const char words[] = "lorem ipsum dolor sit amet consectetur ";
    while (out.size() < bytes + 3) out += words;
    out.resize(bytes + 3);
    return out + "</p>";
}

// An attribute value of the given size, with a few characters that need escaping.
inline std::string longAttributeValue(size_t bytes) {
    std::string value;
    value.reserve(bytes);
    while (value.size() < bytes) value += "abcdefghij&amp;<>'0123456789";
    value.resize(bytes);
    return "<p title=\"" + value + "\">x</p>";
}

// One element with n attributes of distinct names.
inline std::string manyAttributes(size_t n) {
    std::string out = "<p";
    out.reserve(16 * n + 16);
    for (size_t i = 0; i < n; ++i) out += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    return out + ">x</p>";
}

// n elements with an id each and n anchors named alike but for case, then n elements that
// repeat an id: every one is entered in or looked up in the anchor table.
inline std::string manyIds(size_t n) {
    std::string out = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><p>";
    out.reserve(64 * n + 64);
    for (size_t i = 0; i < n; ++i) out += "<span id=\"s" + std::to_string(i) + "\">x</span>";
    for (size_t i = 0; i < n; ++i) out += "<a name=\"S" + std::to_string(i) + "\">y</a>";
    for (size_t i = 0; i < n; ++i) out += "<b id=\"s" + std::to_string(i % 100) + "\">z</b>";
    return out + "</p>";
}

// n comments, none of them terminated.
inline std::string unterminatedComments(size_t n) { return "<p>" + repeat("<!-- x -", n); }

struct Case {
    const char* name;
    std::string (*make)(size_t);
    size_t fullSize;  // the size the benchmark runs
    size_t testSize;  // the size the tests run: enough to show a fault, done in seconds
};

inline constexpr Case cases[] = {
    {"nested_div", nestedDivisions, 1'000'000, 100'000},
    {"unclosed_inline", unclosedInlines, 1'000'000, 100'000},
    {"long_text_line", longLine, 10'000'000, 2'000'000},
    {"long_attribute_value", longAttributeValue, 10'000'000, 2'000'000},
    {"many_attributes", manyAttributes, 100'000, 100'000},
    {"many_ids", manyIds, 100'000, 100'000},
    {"unterminated_comments", unterminatedComments, 100'000, 100'000},
};

}  // namespace vesk::pathological

// Documents on which an accessibility check that looks at the whole document, or at a
// whole table, for each element it checks would be quadratic.
namespace vesk::pathological {

// A table of n rows of 100 cells under a row of 100 cells: the first row opens with a
// data cell and every other row with a header, so that every analysis of the headers runs
// over the whole table.
inline std::string bigTable(size_t rows) {
    std::string out = "<!DOCTYPE html><table summary=\"s\"><caption>c</caption><tr><td></td>";
    out.reserve(1200 * rows + 2048);
    for (int j = 1; j < 100; ++j) out += "<th>h" + std::to_string(j) + "</th>";
    out += "</tr>\n";
    for (size_t i = 0; i < rows; ++i) {
        out += "<tr><th>r" + std::to_string(i) + "</th>";
        for (int j = 1; j < 100; ++j) out += "<td>" + std::to_string(j) + "</td>";
        out += "</tr>\n";
    }
    return out + "</table>";
}

// n links, then an image map with n areas of which every second one goes where a link goes.
inline std::string manyLinks(size_t n) {
    std::string out = "<!DOCTYPE html><p>";
    out.reserve(64 * n + 256);
    for (size_t i = 0; i < n; ++i) out += "<a href=\"p" + std::to_string(i) + ".html\">page " + std::to_string(i) + "</a>\n";
    out += "</p><p><img src=\"m.png\" alt=\"Map\" usemap=\"#m\"></p><map name=\"m\">\n";
    for (size_t i = 0; i < n; ++i) out += "<area href=\"p" + std::to_string(2 * i) + ".html\" alt=\"x\">\n";
    return out + "</map>";
}

inline constexpr Case accessCases[] = {
    {"access_big_table", bigTable, 10'000, 1'000},
    {"access_many_links", manyLinks, 100'000, 100'000},
};

}  // namespace vesk::pathological
