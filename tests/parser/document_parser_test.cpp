// The document skeleton: implied html, head, title and body, the messages in order, and
// the rules of the head, title, body, frameset and noframes parsers.
#include "parser_fixture.h"

namespace vesk::test {
namespace {

using Keys = std::vector<std::string>;

// Empty input still yields html, head, title and body, each flagged as inferred, which dump()
// prints as "*". No missing doctype is reported here, while the single word of the next test does
// report it.
TEST_F(ParserTest, EmptyInputGivesTheSkeletonAndOnlyTheMissingTitle) {
    read("");
    EXPECT_EQ(tree(), "html*(head*(title*) body*)");
    EXPECT_EQ(keys, Keys({"MISSING_TITLE_ELEMENT"}));
    EXPECT_TRUE(html()->implicit);
}

TEST_F(ParserTest, TextOnlyReportsInOrder) {
    read("hello");
    EXPECT_EQ(tree(), "html*(head*(title*) body*(\"hello\"))");
    // The whole vector is compared, so the order counts: the missing doctype comes first and the
    // missing title last.
    EXPECT_EQ(keys, Keys({"MISSING_DOCTYPE", "TAG_NOT_ALLOWED_IN", "INSERTING_TAG", "MISSING_TITLE_ELEMENT"}));
}

TEST_F(ParserTest, WrittenSkeletonIsKeptAndClosed) {
    read("<!DOCTYPE html><html lang=\"en\"><head><title>t</title></head><body><p>x</p></body></html>");
    EXPECT_EQ(tree(), "!doctype html(head(title(\"t\")) body(p(\"x\")))");
    // The streamed keys[0] is evaluated only when the expectation fails, that is when there is at
    // least one key, so it never indexes an empty vector.
    EXPECT_TRUE(keys.empty()) << keys[0];
    EXPECT_TRUE(head()->closed);
    EXPECT_TRUE(body()->closed);
    EXPECT_NE(html()->attributes, nullptr);
}

TEST_F(ParserTest, XmlDeclarationIsTheFirstChildAndASecondIsDropped) {
    read("\n<?xml version=\"1.0\"?><?xml version=\"1.0\"?><!DOCTYPE html><!--c--><title>t</title>");
    // dump() follows the sibling links and so lists the whole top level. The expected text is 4 +
    // 1 + 8 + 1 + 8 = 22 characters long, which cuts the result just before html.
    EXPECT_EQ(dump(documentRoot(doc)->firstChild).substr(0, 22), "?xml !doctype <!--c-->");
    EXPECT_EQ(keysWithout({"MISSING_DOCTYPE"}), Keys({"SPACE_PRECEDING_XMLDECL", "DISCARDING_UNEXPECTED"}));
    EXPECT_TRUE(doc->xmlDeclSeen);
}

TEST_F(ParserTest, SecondDoctypeAndStrayEndTagsBeforeHtmlAreDiscarded) {
    read("<!DOCTYPE html><!DOCTYPE html></p><title>t</title>");
    // One report is for the second doctype and one for the stray </p>; neither leaves a node in
    // the tree.
    EXPECT_EQ(keys, Keys({"DISCARDING_UNEXPECTED", "DISCARDING_UNEXPECTED"}));
    EXPECT_EQ(tree(), "!doctype html*(head*(title(\"t\")) body*)");
}

TEST_F(ParserTest, DoctypeAfterContentGoesBeforeHtml) {
    read("<title>t</title><!DOCTYPE html>x");
    // The doctype is read after the title but is linked in front of html. The first 14 characters
    // are "!doctype" (8), a space and "html*" (5).
    EXPECT_EQ(tree().substr(0, 14), "!doctype html*");
    EXPECT_TRUE(reported("DOCTYPE_AFTER_TAGS"));
}

TEST_F(ParserTest, XhtmlNamespaceSwitchesOutputAndHeadRules) {
    // The capitals in XHTML do not stop the namespace from being recognised. The text has already
    // opened the body when the div arrives, so the div adds no second report.
    read("<html xmlns=\"http://www.w3.org/1999/XHTML\"><head><title>t</title>text<div>d</div>");
    EXPECT_TRUE(doc->lexer->isXhtml);
    EXPECT_TRUE(cfgBool(doc, OptOutputXhtml));
    EXPECT_TRUE(cfgBool(doc, OptOutputXml));
    // The text ends the head through the text rule only.
    EXPECT_EQ(keysWithout({"MISSING_DOCTYPE", "INSERTING_TAG", "MISSING_ENDTAG_FOR"}), Keys({"TAG_NOT_ALLOWED_IN"}));

    // Without the text the div itself has to end the head, and under the XHTML namespace that is
    // reported.
    read("<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title><div>d</div>");
    EXPECT_EQ(keysWithout({"MISSING_DOCTYPE", "INSERTING_TAG", "MISSING_ENDTAG_FOR"}), Keys({"TAG_NOT_ALLOWED_IN"}));
    // The same div without the namespace ends the head silently. The document object is reused, so
    // this also shows that the XHTML rule does not carry over from the previous read.
    read("<html><head><title>t</title><div>d</div>");
    EXPECT_FALSE(reported("TAG_NOT_ALLOWED_IN"));
}

TEST_F(ParserTest, HeadCountsTitlesAndBases) {
    read("<head><title>a</title><title>b</title><base href=\"x\"><base href=\"y\"></head>");
    EXPECT_EQ(dump(head()->firstChild), "title(\"a\") title(\"b\") base base");
    // One report is for the second title and one for the second base. Both extra elements stay in
    // the head all the same.
    EXPECT_EQ(keysWithout({"MISSING_DOCTYPE", "INSERTING_TAG"}), Keys({"TOO_MANY_ELEMENTS_IN", "TOO_MANY_ELEMENTS_IN"}));
}

TEST_F(ParserTest, TitleStartTagInsideTitleActsAsItsEnd) {
    read("<title>a<title>b");
    EXPECT_EQ(dump(head()->firstChild), "title(\"a\")");
    EXPECT_TRUE(reported("COERCE_TO_ENDTAG"));
    EXPECT_EQ(bodyTree(), "\"b\"");

    // Options belong to the document, and each test has its own, so nothing needs to be set back.
    // With coercion off, a title still closes at its own end tag and loses the spaces at its
    // edges: " a " becomes "a".
    option("coerce-endtags", "no");
    read("<title> a </title>");
    EXPECT_EQ(dump(head()->firstChild), "title(\"a\")");
}

TEST_F(ParserTest, ScriptContentIsOneTextAndAnUnclosedOneIsReported) {
    read("<script>if (a < b) x = '<p>';</script><p>y");
    // Neither the "<" nor the quoted "<p>" opens a tag inside the script. The inferred title
    // stands after the script, since it is added once the head's own content has been read.
    EXPECT_EQ(dump(head()->firstChild), "script(\"if (a < b) x = '<p>';\") title*");
    read("<body><script>var a;");
    EXPECT_TRUE(reported("MISSING_ENDTAG_FOR"));
    EXPECT_EQ(bodyTree(), "script(\"var a;\")");
}

TEST_F(ParserTest, HeadOnlyElementsInBodyDependOnTheReading) {
    read("<body><title>t</title><style>s</style>");
    EXPECT_EQ(bodyTree(), "title(\"t\") style(\"s\")");
    read(std::string(Html4Doctype) + "<body><title>t</title><style>s</style>");
    // The written title moves into the head and serves as its title, so no empty one is inferred
    // beside it. The style stays in the body.
    EXPECT_EQ(dump(head()->firstChild), "title(\"t\")");
    EXPECT_EQ(bodyTree(), "style(\"s\")");
    EXPECT_TRUE(reported("TAG_NOT_ALLOWED_IN"));
}

TEST_F(ParserTest, Html4BodyInfersWrappersAndKeepsReadingAfterStrayTags) {
    read(std::string(Html4Doctype) + "<title>t</title><li>a</li><p>b</p><frame src=\"x\"><p>c</p>");
    // The bare li gets an inferred ul, which ends before the first p. The frame is dropped without
    // ending the body, so the second p is still read.
    EXPECT_EQ(bodyTree(), "ul*(li(\"a\")) p(\"b\") p(\"c\")");
}

TEST_F(ParserTest, StrayHtmlEndTagIsSilentOnlyTheFirstTime) {
    read("<title>t</title><body>a</html>b</html>c");
    // The body goes on after each </html>, but the tags split the text, which leaves three text
    // nodes instead of one "abc".
    EXPECT_EQ(bodyTree(), "\"a\" \"b\" \"c\"");
    EXPECT_EQ(keys, Keys({"MISSING_DOCTYPE", "DISCARDING_UNEXPECTED"}));
}

TEST_F(ParserTest, ContentAfterBodyIsReportedPerTagAndKept) {
    read("<title>t</title><body>a</body>b<i>c</i><p>d</p>");
    EXPECT_EQ(bodyTree(), "\"a\" \"b\" i(\"c\") p(\"d\")");
    // Three pieces follow </body>, yet two reports are expected: one for each start tag, i and p.
    // The plain text "b" adds none.
    EXPECT_EQ(keysWithout({"MISSING_DOCTYPE"}), Keys({"CONTENT_AFTER_BODY", "CONTENT_AFTER_BODY"}));
}

// A comment after </body> stands after the body, one after </html> after html, where a
// browser puts them, however deep the body's end tag stood (the item stays open: what
// follows goes into it again). In a cell the body's end tag ends nothing; under
// show-body-only the comments stay in the body, whose content alone is printed.
TEST_F(ParserTest, CommentsAfterTheBodyStandAfterIt) {
    struct Case {
        const char* input;
        const char* html;  // the html element's children | what follows it
    };
    // In the second case </body> arrives inside the li: the comment goes after the body, yet "b"
    // returns to the li. The last case shows the limit of this: <p>b has resumed the body before
    // the comment comes, so the comment lands in that p.
    const Case cases[] = {
        {"<body>a</body><!--x--></html><!--y-->", "head*(title(\"t\")) body(\"a\") <!--x--> | <!--y-->"},
        {"<ul><li>a</body><!--x-->b", "head*(title(\"t\")) body*(ul(li(\"a\" \"b\"))) <!--x-->"},
        {"<p>a</html><!--x-->", "head*(title(\"t\")) body*(p(\"a\")) | <!--x-->"},
        {"</html><!--x-->", "head*(title(\"t\")) body* | <!--x-->"},
        {"<table><tr><td>a</body><!--x-->b</table>",
         "head*(title(\"t\")) body*(table(tr(td(\"a\" <!--x--> \"b\"))))"},
        {"<p>a</body><p>b<!--x-->", "head*(title(\"t\")) body*(p(\"a\") p(\"b\" <!--x-->))"},
    };
    for (const Case& c : cases) {
        read(std::string("<!DOCTYPE html><title>t</title>") + c.input);
        std::string shown = dump(html()->firstChild);
        // The bar appears only when something follows html, so an expected text without one also
        // checks that html is the last node.
        if (html()->next) shown += " | " + dump(html()->next);
        EXPECT_EQ(shown, c.html) << c.input;
    }
    option("show-body-only", "yes");
    read("<!DOCTYPE html><title>t</title><p>a</body><!--x-->");
    EXPECT_EQ(bodyTree(), "p(\"a\") <!--x-->");
}

TEST_F(ParserTest, StrayParagraphAndBreakEndTagsInBody) {
    // An empty p is part of the expected tree, so the removal of empty elements must be off.
    option("drop-empty-elements", "no");
    read("<title>t</title><body>a</p>b</br>c");
    EXPECT_EQ(bodyTree(), "\"a\" p* \"b\" br \"c\"");
    EXPECT_EQ(keysWithout({"MISSING_DOCTYPE"}), Keys({"INSERTING_TAG"}));
    // The second child is the p made from the stray </p>. It has the kind of an empty-element tag,
    // besides being marked as inferred.
    EXPECT_EQ(body()->firstChild->next->kind, StartEndTagNode);
}

// Under the HTML5 reading too: a head placed in the body would be a second head, and a
// frameset there would take in and discard the rest of the document.
TEST_F(ParserTest, DocumentLevelTagsInTheBodyAreDropped) {
    read("<!DOCTYPE html><title>t</title><p>x<head><meta charset=\"u\"></head>y"
         "<frameset><frame src=\"a\"></frameset><p>z<body class=\"c\"/>w");
    // The head, frameset and body tags leave no node, but the meta and frame between them stay as
    // children of the body. The first p has ended before the meta, so "y" stands beside it.
    EXPECT_EQ(dump(html()->firstChild), "head*(title(\"t\")) body*(p(\"x\") meta \"y\" frame p(\"z\") \"w\")");
    EXPECT_EQ(keysWithout({"INSERTING_TAG"}), Keys({"TAG_NOT_ALLOWED_IN", "DISCARDING_UNEXPECTED", "TAG_NOT_ALLOWED_IN",
                                                    "DISCARDING_UNEXPECTED", "TAG_NOT_ALLOWED_IN"}));
    // The attributes of an empty-element body tag go to the inferred body.
    ASSERT_NE(getAttrByName(body(), "class"), nullptr);
}

// A repeated html or body start tag is dropped, but the attributes the element lacks go to
// it; those it has already stay as they were.
TEST_F(ParserTest, RepeatedHtmlAndBodyTagsGiveTheirNewAttributes) {
    // Writes the attributes in list order as name=value pairs. A null node gives an empty string
    // and a null value prints as nothing after "=", so a missing element shows up as a text
    // difference and not as a crash.
    auto attributes = [](Node* node) {
        std::string out;
        for (Attribute* a = node ? node->attributes.get() : nullptr; a; a = a->next)
            out += std::string(out.empty() ? "" : " ") + a->name + "=" + (a->value ? a->value : "");
        return out;
    };
    read("<html lang=\"en\"><title>t</title><html lang=\"fr\" dir=\"rtl\"><body class=\"a\"><p>x"
         "<body onload=\"init()\" class=\"b\"><div><body id=\"m\"></div><ul><body data-x=\"1\"><li>y</ul>");
    // The second html tag may add dir but not change lang, which stays "en". The body likewise
    // keeps class "a" and gains onload, id and data-x, even from tags nested in a div or a ul.
    EXPECT_EQ(attributes(html()), "lang=en dir=rtl");
    EXPECT_EQ(attributes(body()), "class=a onload=init() id=m data-x=1");
    // Four reports: one for the second html tag and three for the body tags after the first. The
    // div held nothing but a dropped tag, so its removal as an empty element is left out of the
    // comparison.
    EXPECT_EQ(keysWithout({"MISSING_DOCTYPE", "TRIM_EMPTY_ELEMENT"}),
              Keys({"DISCARDING_UNEXPECTED", "DISCARDING_UNEXPECTED", "DISCARDING_UNEXPECTED", "DISCARDING_UNEXPECTED"}));
}

TEST_F(ParserTest, SecondMainIsDiscardedAndMarksTheAdvice) {
    read("<title>t</title><main>a</main><div><main>b</main></div><main>c</main>");
    // The main inside the div is kept although the body already has one. The third, directly in
    // the body, loses both its tags, which makes the two reports, and its text stays.
    EXPECT_EQ(bodyTree(), "main(\"a\") div(main(\"b\")) \"c\"");
    EXPECT_TRUE(doc->advice.formAdvice & 0x2);
    EXPECT_EQ(keysWithout({"MISSING_DOCTYPE", "INSERTING_TAG"}), Keys({"DISCARDING_UNEXPECTED", "DISCARDING_UNEXPECTED"}));
}

TEST_F(ParserTest, ObjectsInTheHeadMoveToTheBodyOnlyWithContent) {
    read(std::string(Html4Doctype) + "<title>t</title><object><param name=\"a\"></object>");
    // An object holding nothing but a param may stay in the head.
    EXPECT_EQ(dump(head()->firstChild), "title(\"t\") object(param)");
    read(std::string(Html4Doctype) + "<title>t</title><object>alt</object><object>two</object><p>x");
    EXPECT_EQ(dump(head()->firstChild), "title(\"t\")");
    // Both objects hold text, so both move, keeping their order and standing before the p that
    // follows them.
    EXPECT_EQ(bodyTree(), "object(\"alt\") object(\"two\") p(\"x\")");
}

TEST_F(ParserTest, FramesetTakesTheBodyIntoNoframes) {
    const char* input = "<title>t</title><frameset><frame src=\"a\"></frameset><body>x</body>";
    read(input);
    // A body after a frameset goes into an inferred noframes, which becomes the frameset's last
    // child.
    EXPECT_EQ(dump(html()->firstChild), "head*(title(\"t\")) frameset(frame noframes*(body(\"x\")))");
    EXPECT_TRUE(doc->advice.accessAdvice & 0x10);
    EXPECT_TRUE(doc->advice.accessAdvice & 0x20);

    option("accessibility-check", "1");
    read(input);
    // With the accessibility check on, the same input leaves the body next to the frameset and
    // infers no noframes.
    EXPECT_EQ(dump(html()->firstChild), "head*(title(\"t\")) frameset(frame) body(\"x\")");
}

TEST_F(ParserTest, FramesetRules) {
    option("drop-empty-elements", "no");
    read("<title>t</title><frameset><a href=\"x\">y</a><frameset><frame/></frameset></frameset><frameset></frameset>");
    // The link and its text are dropped, while the nested frameset stays. The second top-level
    // frameset is reported as a duplicate but kept; being empty, it appears here because the
    // removal of empty elements is off.
    EXPECT_EQ(dump(html()->firstChild), "head*(title(\"t\")) frameset(frameset(frame)) frameset");
    EXPECT_TRUE(doc->advice.accessAdvice & 0x40);
    EXPECT_TRUE(reported("DUPLICATE_FRAMESET"));
}

}  // namespace
}  // namespace vesk::test
