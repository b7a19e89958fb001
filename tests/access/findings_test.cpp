// Every finding of the accessibility checks from a small document: each row of the table
// is an input and the exact findings it gets, and together the rows reach all 119 codes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "access/access_fixture.h"

namespace vesk::test {
namespace {

// Feeds small documents to the reader and compares the ordered list of codes each one reports with
// the list written beside it. rows() builds the table afresh for each test that asks for it. The
// first test reads each input through its own AccessRun and compares the two lists as text made by
// names(). The second test reads no document: it only collects the expected codes, so its result
// means something only while the first test passes.
struct Row {
    // Printed with the input when a row fails, as the table has no other key to find a row by. It
    // is a bare pointer, so it must point at a string literal and not into a local string of
    // rows().
    const char* what;
    // A complete document. Most rows wrap a fragment in quietPage or framesPage, which add no
    // finding of their own at level 3, so the expected codes come from the fragment. Rows about a
    // missing doctype, language, description or style markup write the whole page out, because the
    // wrapper would supply the very part that has to be absent.
    std::string input;
    // Order and repeats both count. The codes stand in the order they are reported, which need not
    // be numeric: the animated image expects 737 before 682. A code reported twice is listed
    // twice, as 738 is for one blink and one marquee. An empty list is a real expectation too: the
    // input must get no finding at all. Messages with codes outside 658 to 776 are dropped by
    // AccessRun and must not be listed.
    Codes expected;
    // The wrappers are quiet at level 3, so a row with another level has to take the findings of
    // its page into account.
    int level = 3;
    // Rows are filled by position, so one that sets options must also write the level before them,
    // even when it is the default 3. The blank summary row does this to turn on
    // literal-attributes. Names and values are bare pointers and need string literals.
    Options options = {};
};

// Returns the rows by value. The local strings below are copied into each input as it is put
// together, so they may go out of scope when the function returns.
std::vector<Row> rows() {
    // 151 characters, used as alt text in the row that expects 662. If the length is changed, that
    // row must still get the code, because no other row supplies it for the coverage test.
    const std::string longAlt(151, 'x');
    // 61 characters without a space, the text of the last link in the link texts row. That row has
    // five links but expects four codes.
    const std::string longText(61, 'w');
    // The letters a to u, each a word of its own, make 21 words. Placed in a single h2 they bring
    // 697 and nothing else.
    const std::string twentyOneWords = "a b c d e f g h i j k l m n o p q r s t u";
    // Two titled frames, which on their own do not bring 675: the row without noframes expects 729
    // alone. The row for 675 adds a third titled frame to these two, so adding a frame here would
    // change the result of the other rows that use the string.
    const std::string frames = "<frame src=\"a.html\" title=\"a\"><frame src=\"b.html\" title=\"b\">";
    // Added to frameset rows that test something else. Leaving it out brings 729, an empty element
    // 730, and the apologising text 731, so this one carries a sentence with a link and brings
    // none of them.
    const std::string noframes = "<noframes><p>The <a href=\"a.html\">contents page</a>.</p></noframes>";
    // Some codes come with the element itself: each row with an img expects 682 and each with a
    // form 686, whatever else it tests. Neighbouring rows often differ in one detail to isolate
    // one code. Text inside the applet removes 667, text inside the object removes 668, and a
    // noscript removes 677. The preformatted rows mark a boundary: eight lines, a to h, bring 678
    // and 776, while seven bring nothing. Among the deprecated elements 700 appears twice, once
    // for the li in dir and once for the li in menu.
    return {
        // Images.
        {"alt naming an object", quietPage("<img src=\"a.png\" alt=\"an object\" width=\"10\" height=\"10\">"),
         {682, 658}},
        {"alt naming a file", quietPage("<img src=\"a.png\" alt=\"logo.jpg\" width=\"10\" height=\"10\">"), {682, 659}},
        {"alt giving a size", quietPage("<img src=\"a.png\" alt=\"12 kbytes\" width=\"10\" height=\"10\">"), {682, 660}},
        {"alt placeholder", quietPage("<img src=\"a.png\" alt=\"a photo\" width=\"10\" height=\"10\">"), {682, 661}},
        {"alt too long", quietPage("<img src=\"a.png\" alt=\"" + longAlt + "\" width=\"10\" height=\"10\">"),
         {682, 662}},
        {"no description", quietPage("<img src=\"a.png\" alt=\"Logo\">"), {682, 663}},
        {"long description only", quietPage("<img src=\"a.png\" alt=\"Logo\" longdesc=\"d.html\">"), {682, 664}},
        {"description link only", quietPage("<img src=\"a.png\" alt=\"Logo\"> <a href=\"d.html\">d</a>"),
         {682, 665, 770}},
        {"image button", quietPage("<form><input type=\"IMAGE\" src=\"b.png\"></form>"), {686, 666}},
        {"server-side map", quietPage("<img src=\"a.png\" alt=\"Map\" ismap>"), {682, 663, 745, 679}},
        {"animated image", quietPage("<img src=\"http://x/a.GIF\" alt=\"Logo\" longdesc=\"d.html\"> <a>d</a>"),
         {737, 682, 770}},
        // Image maps.
        {"map area without alt or link", quietPage("<map name=\"m\"><area href=\"#x\"></map>"), {681, 676}},
        {"map areas with links", quietPage("<a href=\"#x\">the x part</a><map name=\"m\"><area href=\"#x\" alt=\"\"></map>"),
         {}},
        {"area opening windows",
         quietPage("<map name=\"m\"><area href=\"#x\" alt=\"x\" target=\"_NEW\"><area href=\"#x\" alt=\"x\" "
                   "target=\"_blank\"></map><a href=\"#x\">the x part</a>"),
         {752, 753}},
        // Applets, objects, embedded media and scripts.
        {"applet", quietPage("<applet code=\"a.class\"></applet>"), {754, 728, 722, 743, 736, 683, 667}},
        {"applet with text", quietPage("<applet code=\"a.class\"><p>The game</p></applet>"),
         {754, 728, 722, 743, 736, 683}},
        {"object", quietPage("<object data=\"a.bin\"></object>"), {726, 724, 742, 734, 684, 668}},
        {"object with text", quietPage("<object data=\"a.bin\">A chart</object>"), {726, 724, 742, 734, 684}},
        {"embedded film", quietPage("<embed src=\"m.swf\">"), {680, 727, 744, 735}},
        {"script", quietPage("<script>var a;</script>"), {723, 725, 741, 733, 685, 677}},
        {"script with noscript", quietPage("<script>var a;</script><noscript>No script</noscript>"),
         {723, 725, 741, 733, 685}},
        // Links.
        {"audio links",
         quietPage("<p><a href=\"1.wav\">song one</a><a href=\"2.au\">song two</a><a href=\"3.AIFF\">song three</a>"
                   "<a href=\"4.snd\">song four</a><a href=\"5.ra\">song five</a><a href=\"6.rm\">song six</a></p>"),
         {669, 670, 671, 672, 673, 674}},
        {"audio link with transcript", quietPage("<p><a href=\"1.wav\">song one</a> the words</p>"), {}},
        {"film link", quietPage("<p><a href=\"clip.MPG\">the clip</a></p>"), {680}},
        {"film link with a query", quietPage("<p><a href=\"clip.mpg?x=1\">the clip</a></p>"), {}},
        {"link texts",
         quietPage("<p><a href=\"a.html\">here</a> <a href=\"a.html\">more</a> <a href=\"a.html\"></a> "
                   "<a href=\"a.html\">click here</a> <a href=\"a.html\">" + longText + "</a></p>"),
         {770, 771, 773, 772}},
        {"links opening windows",
         quietPage("<p><a href=\"a.html\" target=\"_new\">next page</a> <a href=\"b.html\" target=\"_Blank\">other "
                   "page</a></p>"),
         {752, 753}},
        // Mouse handlers.
        {"mouse handlers alone",
         quietPage("<p onmousedown=\"f()\" onmouseup=\"f()\" onclick=\"f()\" onmouseout=\"f()\" onmouseover=\"f()\" "
                   "onmousemove=\"f()\">x</p>"),
         {746, 747, 748, 750, 749, 751}},
        {"mouse handlers with keyboard twins",
         quietPage("<p onmousedown=\"f()\" onkeydown=\"f()\" onclick=\"f()\" onkeypress=\"f()\">x</p>"), {}},
        {"keyboard handler alone", quietPage("<p onkeypress=\"f()\">x</p>"), {748}},
        // Blinking and pictures in text.
        {"blink and marquee", quietPage("<blink>new</blink><marquee>news</marquee>"), {738, 738}},
        {"ascii art", quietPage("<pre>\n+-----+\n</pre>"), {678, 776}},
        {"ascii art with a skip link",
         quietPage("<a href=\"#after\">skip the picture</a>\n<pre>\n+-----+\n</pre><a name=\"after\"></a>"),
         {678, 771}},
        {"ascii art of many lines", quietPage("<pre>\na\nb\nc\nd\ne\nf\ng\nh</pre>"), {678, 776}},
        {"preformatted text", quietPage("<pre>\na\nb\nc\nd\ne\nf\ng</pre>"), {}},
        // Colour.
        {"poor contrast",
         "<!DOCTYPE html><html lang=\"en\"><head><title>t</title><meta name=\"description\" content=\"d\"></head>"
         "<body bgcolor=\"white\" text=\"yellow\" link=\"aqua\" alink=\"lime\" vlink=\"yellow\"></body></html>",
         {687, 688, 689, 690}},
        {"contrast against a background not read",
         quietPage("<table bgcolor=\"#fff\" text=\"white\"><caption>c</caption><tr><td>x</td></tr><tr><td>y</td></tr>"
                   "</table>",
                   ""),
         {710, 703}},
        // The document.
        {"no doctype", "<html lang=\"en\"><head><title>t</title><meta name=\"description\" content=\"d\"></head>"
                       "<body text=\"black\"></body></html>",
         {691}},
        {"doctype of another document", quietPage("", "", "<!DOCTYPE html4>"), {691}},
        {"doctype with a lower-case keyword",
         quietPage("", "", "<!doctype html public \"-//W3C//DTD HTML 4.01//EN\">"), {691}},
        {"doctype with a public keyword", quietPage("", "", "<!DOCTYPE html PUBLIC>"), {}},
        {"no style markup", "<!DOCTYPE html><html lang=\"en\"><head><title>t</title><meta name=\"description\" "
                            "content=\"d\"></head><body></body></html>",
         {692}},
        {"no language", "<!DOCTYPE html><html><head><title>t</title><meta name=\"description\" content=\"d\"></head>"
                        "<body text=\"black\"></body></html>",
         {701}},
        {"empty language", "<!DOCTYPE html><html lang=\"\"><head><title>t</title><meta name=\"description\" "
                           "content=\"d\"></head><body text=\"black\"></body></html>",
         {702}},
        {"no metadata", "<!DOCTYPE html><html lang=\"en\"><head><title>t</title></head><body text=\"black\"></body>"
                        "</html>",
         {774}},
        {"refresh and redirect", quietPage("", "<meta http-equiv=\"Refresh\" content=\"http://x/\">"), {739, 740, 775}},
        {"style sheet link", quietPage("", "<link rel=\"Stylesheet\" type=\"text/css\" href=\"s.css\">"), {718}},
        {"style element", quietPage("", "<style>p { color: black }</style>"), {719}},
        {"style attribute", quietPage("<p style=\"color: black\">x</p>"), {720}},
        // Headings and lists.
        {"skipped heading level", quietPage("<h1>a</h1><h3>b</h3>"), {693}},
        {"heading after a shallower one", quietPage("<h2>a</h2><h1>b</h1><h4>c</h4>"), {693, 693}},
        {"headings in order", quietPage("<h1>a</h1><h2>b</h2><h1>c</h1><h2>d</h2>"), {}},
        {"potential headers",
         quietPage("<p><strong>Bold</strong></p><p><u>Under</u></p><p><em>It</em></p><p><strong>B</strong> and "
                   "text</p>"),
         {694, 696, 763, 695}},
        {"heading of many words", quietPage("<h2>" + twentyOneWords + "</h2>"), {697}},
        {"lists without items", quietPage("<ul><p>x</p></ul><ol></ol>"), {698, 699}},
        {"items without list", quietPage("<div><li>x</li></div>"), {700}},
        // Tables.
        {"data table without headers",
         quietPage("<table summary=\"s\"><caption>c</caption><tr><td>a</td></tr><tr><td>b</td></tr></table>"), {703}},
        {"first row mixing headers and data",
         quietPage("<table summary=\"s\"><caption>c</caption><tr><th>a</th><th>b</th><td>c</td></tr>"
                   "<tr><td>d</td><td>e</td><td>f</td></tr></table>"),
         {704}},
        {"some rows headed",
         quietPage("<table summary=\"s\"><caption>c</caption><tr><td>x</td><td>y</td></tr><tr><th>a</th><td>1</td>"
                   "</tr><tr><th>b</th><td>2</td></tr><tr><td>c</td><td>3</td></tr></table>"),
         {705}},
        {"header row", quietPage("<table summary=\"s\"><caption>c</caption><tr><th>a</th><th>b</th></tr><tr><td>1</td>"
                                 "<td>2</td></tr></table>"),
         {}},
        {"headers spanning",
         quietPage("<table summary=\"s\"><caption>c</caption><tr><th rowspan=\"2\" colspan=\"2\">a</th></tr>"
                   "<tr><td>b</td></tr></table>"),
         {707, 706}},
        {"layout table", quietPage("<table summary=\"s\"><caption>c</caption><tr><th>a</th></tr></table>"), {708, 709}},
        {"summaries", quietPage("<table><tr><td>a</td></tr><tr><td>b</td></tr></table>"), {714, 710, 703}},
        {"empty summary", quietPage("<table summary=\"\"><caption>c</caption><tr><th>a</th><th>b</th></tr><tr><td>1"
                                    "</td><td>2</td></tr></table>"),
         {711}},
        {"blank summary",
         quietPage("<table summary=\"  \"><caption>c</caption><tr><th>a</th><th>b</th></tr><tr><td>1</td><td>2</td>"
                   "</tr></table>"),
         {712},
         3,
         {{"literal-attributes", "yes"}}},
        {"placeholder summary",
         quietPage("<table summary=\"Summary of the TABLE\"><caption>c</caption><tr><th>a</th><th>b</th></tr><tr>"
                   "<td>1</td><td>2</td></tr></table>"),
         {713}},
        {"empty table", quietPage("<table summary=\"s\"></table>"), {703}},
        {"header abbreviations",
         quietPage("<table summary=\"s\"><caption>c</caption><tr><th>A header of length</th><th abbr>b</th><th "
                   "abbr=\" \">c</th><th abbr=\"d\">A header of length</th></tr><tr><td>1</td><td>2</td><td>3</td>"
                   "<td>4</td></tr></table>"),
         {715, 716, 717},
         3,
         {{"literal-attributes", "yes"}}},
        // Frames.
        {"frames without long descriptions", framesPage(frames + "<frame src=\"c.html\" title=\"c\">" + noframes),
         {675}},
        {"frames titled badly",
         framesPage("<frame src=\"a.html\"><frame src=\"b.html\" title=\"\"><frame src=\"c.html\" title=\" \" "
                    "longdesc=\"l.html\">" +
                    noframes),
         {764, 765, 766, 675}},
        {"frame of an image", framesPage("<frame src=\"a.png\" title=\"a\">" + noframes), {721}},
        {"inline frame of an image", quietPage("<iframe src=\"a.png\"></iframe>"), {721}},
        {"frameset without noframes", framesPage(frames), {729}},
        {"empty noframes", framesPage(frames + "<noframes></noframes>"), {730}},
        {"noframes apologising", framesPage(frames + "<noframes><p>Your browser has no frames.</p></noframes>"),
         {731}},
        {"link in a frameset", framesPage(frames + "<a href=\"x.html\">x</a>" + noframes), {732}},
        {"element the dictionary does not know", quietPage("<box onclick=\"f()\"><blink>new</blink></box>"),
         {748, 738},
         3,
         {{"new-blocklevel-tags", "box"}}},
        // Deprecated elements.
        {"deprecated elements",
         quietPage("<basefont size=\"3\"><center>c</center><dir><li>d</li></dir><font>f</font><isindex>"
                   "<menu><li>m</li></menu><s>s</s><strike>t</strike><u>u</u>"),
         {755, 756, 757, 700, 758, 759, 760, 700, 761, 762, 763}},
        // Labels.
        {"label and control", quietPage("<form><label>a</label><input></form>"), {686, 767}},
        {"control with an id", quietPage("<form><input id=\"a\"><label>a</label></form>"), {686, 768}},
        {"label naming its control", quietPage("<form><label for=\"a\">a</label><input></form>"), {686, 769}},
        {"label and control associated", quietPage("<form><label for=\"a\">a</label><input id=\"a\"></form>"), {686}},
    };
}

// Joins the codes with single spaces, so {682, 658} becomes "682 658" and an empty list becomes
// "". Two lists give the same text only if they hold the same codes in the same order, and a
// failed comparison shows both in full.
std::string names(const Codes& codes) {
    std::string out;
    // The parentheses are essential. Without them the first pass would append only the empty
    // string, out would stay empty on every later pass, and all lists would compare equal.
    for (int code : codes) out += (out.empty() ? "" : " ") + std::to_string(code);
    return out;
}

TEST(AccessFindings, EachSmallDocumentGetsExactlyItsFindings) {
    for (const Row& row : rows()) {
        // A new run for each row gives it a new document, so options set for one row, such as the
        // box tag declared through new-blocklevel-tags, cannot reach the next. The constructor
        // also checks that each option name and value is accepted.
        AccessRun run(row.level, row.options);
        // A mismatch is recorded without ending the loop, so one run of the test shows all the
        // rows that fail.
        EXPECT_EQ(names(run.read(row.input)), names(row.expected)) << row.what << ": " << row.input;
    }
}

// Guards the table against losing coverage. Removing the blank summary row, for example, would
// leave the text " 712" here, since no other row expects that code.
TEST(AccessFindings, TheTableReachesEveryFinding) {
    std::set<int> reached;
    // Takes the codes from the expectations, not from a run. A code listed but never reported
    // would count as reached here and show up only as a failure of the first test. The set absorbs
    // repeats, and rows that expect nothing add nothing.
    for (const Row& row : rows()) reached.insert(row.expected.begin(), row.expected.end());
    std::string missing;
    // The bounds are those of the filter in AccessRun::record, both ends included: 776 - 658 + 1 =
    // 119 codes. If the range of codes grows, both places must change together, or the new codes
    // are neither recorded nor asked for.
    for (int code = 658; code <= 776; ++code)
        if (!reached.count(code)) missing += " " + std::to_string(code);
    // Comparing the collected text with an empty string, instead of checking code by code, makes
    // one failure name every gap at once.
    EXPECT_EQ(missing, "");
}

}  // namespace
}  // namespace vesk::test
