/*
 * Checks how element names are turned into dictionary entries: built-in rows, rows that read
 * differently in HTML 4 mode, the single generic entry for XML input, and names declared through
 * options or met as custom elements. Lookup by name and lookup by id must lead to the same row, so
 * many checks compare pointers. Declared entries stay with the document until their kind is freed,
 * and declaring a name again adds to its entry. The fixture's element() resolves a node as it
 * builds it, so options that affect the lookup have to be set before the node is made.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dictionaries/attr_defs.h"
#include "dictionaries/dictionary_fixture.h"

using namespace vesk;
using vesk::testing_support::DictionaryFixture;

namespace {

// Adds nothing to the base, but gives these tests a suite name of their own.
struct TagFixture : DictionaryFixture {};

// The expected contents of one row, written out independently of the dictionary. For the attribute
// table just its presence is recorded.
struct BuiltinRow {
    const char* name;
    unsigned id;
    VersionSet versions;
    ContentModel model;
    ParserKind parser;
    CheckerKind checker;
    bool hasAttrTable;
};

// Rows that between them use every checker, the unusual parsers and the vendor-only case.
const BuiltinRow builtinRows[] = {
    {"a", TagA, 0x61fff, ModelBlock | ModelInline | ModelMixed, ParseBlock, CheckDefault, true},
    {"area", TagArea, 0x60ffe, ModelEmpty | ModelBlock, ParseEmpty, CheckArea, true},
    {"body", TagBody, 0x61fff, ModelHtml | ModelOptionalEnd | ModelOmitStart, ParseBody, CheckDefault, true},
    {"caption", TagCaption, 0x61ffe, ModelTable, ParseBlock, CheckCaption, true},
    {"dir", TagDir, 0x6db, ModelBlock | ModelObsolete, ParseList, CheckDefault, true},
    {"html", TagHtml, 0x61fff, ModelHtml | ModelOptionalEnd | ModelOmitStart, ParseHtml, CheckHtml, true},
    {"img", TagImg, 0x61fff, ModelEmpty | ModelInline | ModelImage, ParseEmpty, CheckImg, true},
    {"link", TagLink, 0x61fff, ModelEmpty | ModelHead | ModelBlock, ParseEmpty, CheckLink, true},
    {"marquee", TagMarquee, 0x8000, ModelInline | ModelOptionalEnd, ParseInline, CheckDefault, false},
    {"math", TagMath, 0x60fe0, ModelBlock | ModelInline | ModelMixed, ParseForeign, CheckDefault, true},
    {"nextid", TagNextid, 0x1, ModelEmpty | ModelHead, ParseEmpty, CheckDefault, true},
    {"servlet", TagServlet, 0x2000, ModelInline | ModelObject | ModelParam | ModelImage, ParseBlock, CheckDefault,
     false},
    {"table", TagTable, 0x61ffe, ModelBlock, ParseTable, CheckTable, true},
    {"td", TagTd, 0x61ffe, ModelRow | ModelOptionalEnd | ModelNoIndent, ParseBlock, CheckDefault, true},
    {"datalist", TagDatalist, 0x60000, ModelInline | ModelField, ParseDatalist, CheckDefault, true},
    {"video", TagVideo, 0x60000, ModelBlock | ModelInline, ParseBlock, CheckDefault, true},
};

}  // namespace

TEST_F(TagFixture, BuiltinRowsAreFoundByExactName) {
    for (const BuiltinRow& row : builtinRows) {
        SCOPED_TRACE(row.name);
        const TagDef* tag = lookupTagByName(doc, row.name);
        ASSERT_NE(tag, nullptr);
        // Both ways in must reach one and the same row, not two equal ones.
        EXPECT_EQ(tag, lookupTagDef(doc, row.id));
        EXPECT_EQ(tag->id, row.id);
        EXPECT_STREQ(tag->name, row.name);
        EXPECT_EQ(tag->versions, row.versions);
        EXPECT_EQ(tag->model, row.model);
        EXPECT_EQ(tag->parser, row.parser);
        EXPECT_EQ(tag->checker, row.checker);
        // In the list above marquee and servlet alone have no table; their versions, 0x8000 and
        // 0x2000, lie wholly within the vendor bits 0xe000.
        EXPECT_EQ(tag->attrVersions != nullptr, row.hasAttrTable);
        EXPECT_EQ(tag->next, nullptr);
    }
}

TEST_F(TagFixture, EveryIdRoundTripsThroughItsName) {
    // Catches a table out of id order or a name the sorted search cannot reach.
    for (unsigned id = 1; id < TagCount; ++id) {
        const TagDef* tag = lookupTagDef(doc, id);
        ASSERT_NE(tag, nullptr) << id;
        EXPECT_EQ(tag->id, id);
        EXPECT_TRUE(isBuiltinTag(tag));
        EXPECT_EQ(lookupTagByName(doc, tag->name), tag) << tag->name;
        // Without a document the fixed table's row, of the same element.
        const TagDef* fixed = lookupTagByName(nullptr, tag->name);
        ASSERT_NE(fixed, nullptr) << tag->name;
        EXPECT_EQ(fixed, lookupTagDef(nullptr, id)) << tag->name;
        // The fixed table's row need not be the same object as the document's, so the id is what
        // ties the two together.
        EXPECT_EQ(fixed->id, id) << tag->name;
        std::string longer = std::string(tag->name) + "x";
        // The x lies past the given length and must not count: tablex with length 5 still finds
        // table.
        EXPECT_EQ(lookupTagByName(doc, longer.c_str(), longer.size() - 1), tag) << tag->name;
    }
    // The unknown id and the one past the last row both give null, not a placeholder row.
    EXPECT_EQ(lookupTagDef(doc, TagUnknown), nullptr);
    EXPECT_EQ(lookupTagDef(doc, TagCount), nullptr);
}

TEST_F(TagFixture, NamesAreCaseSensitiveAndTheUnknownRowIsNeverMatched) {
    // Unlike attribute names, tag names must match in case. The list also has a name one letter
    // short, one letter long, and h7, which merely resembles a heading.
    for (const char* name : {"Table", "TABLE", "unknown!", "", "tablex", "tabl", "h7"})
        EXPECT_EQ(lookupTagByName(doc, name), nullptr) << name;
    EXPECT_EQ(lookupTagByName(doc, nullptr), nullptr);
    // A cached hit must not make a different spelling match.
    ASSERT_NE(lookupTagByName(doc, "table"), nullptr);
    EXPECT_EQ(lookupTagByName(doc, "Table"), nullptr);
    EXPECT_EQ(tagParserForName(doc, "ul"), ParseList);
    // A name without a row gives ParseNone, so the caller has no null row to deal with.
    EXPECT_EQ(tagParserForName(doc, "nosuch"), ParseNone);
}

TEST_F(TagFixture, FindTagResolvesNodesAndLeavesUnknownOnesWithoutTag) {
    EXPECT_EQ(element("table")->tag, lookupTagDef(doc, TagTable));
    Node* unknown = element("blah");
    EXPECT_EQ(unknown->tag, nullptr);
    // element() has already tried to resolve this node. A second try fails the same way, and
    // neither reports anything.
    EXPECT_FALSE(findTag(doc, unknown));
    EXPECT_TRUE(messages.empty());
}

TEST_F(TagFixture, XmlInputGivesEveryElementTheGenericEntry) {
    // This must come before element() is called below, because nodes are resolved while they are
    // built.
    setOptionValue(doc, OptInputXml, 1);
    const TagDef* generic = xmlTagDef(doc);
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(generic->id, 0u);
    // The entry is shared by elements of any name and so has none itself; the spelling stays in
    // the node.
    EXPECT_EQ(generic->name, nullptr);
    EXPECT_EQ(generic->versions, VersionXml);
    EXPECT_EQ(generic->model, ModelBlock);
    EXPECT_EQ(generic->parser, ParseNone);
    EXPECT_EQ(generic->checker, CheckDefault);
    // Even table gets the generic entry, so the built-in rows are bypassed. The hyphen in
    // my-widget has no effect here either.
    for (const char* name : {"table", "Table", "my-widget", "x:y"}) {
        EXPECT_EQ(element(name)->tag, generic) << name;
        EXPECT_EQ(findTag(doc, name), generic) << name;
    }
    EXPECT_TRUE(messages.empty());  // no custom element is detected in XML
}

TEST_F(TagFixture, ModeDependentRowsSwitchBetweenReadings) {
    struct Reading {
        unsigned id;
        ContentModel html5Model, html4Model;
        ParserKind html5Parser, html4Parser;
    };
    const ContentModel object = ModelInline | ModelObject | ModelParam | ModelImage;
    // The rows differ in different ways. Reading a the HTML 4 way changes both model and parser,
    // caption and button change the parser alone, in opposite directions, and object keeps its
    // parser but may also stand in the head.
    const Reading readings[] = {
        {TagA, ModelBlock | ModelInline | ModelMixed, ModelInline, ParseBlock, ParseInline},
        {TagCaption, ModelTable, ModelTable, ParseBlock, ParseInline},
        {TagObject, object, object | ModelHead, ParseBlock, ParseBlock},
        {TagButton, ModelInline, ModelInline, ParseInline, ParseBlock},
    };
    // Looking the name up before the switch means a remembered result may exist, and it must not
    // bring back the old reading afterwards.
    const TagDef* cachedA = lookupTagByName(doc, "a");
    setHtml4Tags(doc);
    EXPECT_FALSE(doc->html5Mode);
    for (const Reading& r : readings) {
        const TagDef* tag = lookupTagByName(doc, lookupTagDef(doc, r.id)->name);
        EXPECT_EQ(tag->model, r.html4Model) << tag->name;
        EXPECT_EQ(tag->parser, r.html4Parser) << tag->name;
    }
    EXPECT_EQ(lookupTagByName(doc, "a"), cachedA);  // the same row, read the other way
    // The reading belongs to the document: another one, and the fixed table, keep HTML5.
    Document* other = createDocument();
    EXPECT_EQ(lookupTagByName(other, "a")->parser, ParseBlock);
    EXPECT_EQ(lookupTagDef(nullptr, TagButton)->parser, ParseInline);
    releaseDocument(other);
    // Switching back has to restore each field, so the same rows are compared again with the HTML5
    // columns.
    setHtml5Tags(doc);
    EXPECT_TRUE(doc->html5Mode);
    for (const Reading& r : readings) {
        const TagDef* tag = lookupTagByName(doc, lookupTagDef(doc, r.id)->name);
        EXPECT_EQ(tag->model, r.html5Model) << tag->name;
        EXPECT_EQ(tag->parser, r.html5Parser) << tag->name;
    }
}

TEST_F(TagFixture, EachTagListOptionDeclaresItsKind) {
    struct Case {
        OptionId option;
        ContentModel model;
        ParserKind parser;
    };
    const ContentModel declared = ModelNew | ModelNoIndent;
    // An empty tag is marked by its model bit alone and shares ParseBlock with block tags. A pre
    // tag has the same model as a block tag, so the parser is all that tells those two apart.
    const Case cases[] = {
        {OptNewEmptyTags, declared | ModelEmpty, ParseBlock},
        {OptNewInlineTags, declared | ModelInline, ParseInline},
        {OptNewBlocklevelTags, declared | ModelBlock, ParseBlock},
        {OptNewPreTags, declared | ModelBlock, ParsePre},
    };
    for (const Case& c : cases) {
        // The option's number makes the names unique to each row. A name reused under another
        // option would gather the model bits of both kinds and fail the comparison.
        std::string first = "t" + std::to_string(c.option) + "a";
        std::string second = "t" + std::to_string(c.option) + "b";
        ASSERT_EQ(setOptionText(doc, c.option, (first + ", " + second).c_str()), 1);
        for (const std::string& name : {first, second}) {
            const TagDef* tag = lookupTagByName(doc, name.c_str());
            ASSERT_NE(tag, nullptr) << name;
            EXPECT_EQ(tag->id, 0u);
            // Declared tags count as vendor elements: these version bits, no id and no table of
            // attribute versions.
            EXPECT_EQ(tag->versions, VersionSet(0xe000));
            EXPECT_EQ(tag->model, c.model) << name;
            EXPECT_EQ(tag->parser, c.parser) << name;
            EXPECT_EQ(tag->checker, CheckDefault);
            EXPECT_EQ(tag->attrVersions, nullptr);
        }
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(TagFixture, DeclarationsAccumulateAndNeverTouchBuiltins) {
    // A copy, not a pointer: the lookup returns the live row, and comparing that row with itself
    // would show no change.
    const TagDef before = *lookupTagDef(doc, TagDiv);
    defineTagsFromOption(doc, OptNewBlocklevelTags, "div");
    const TagDef* div = lookupTagByName(doc, "div");
    EXPECT_EQ(div, lookupTagDef(doc, TagDiv));
    EXPECT_EQ(div->model, before.model);
    EXPECT_EQ(div->versions, before.versions);

    defineTag(doc, DeclaredInline, "foo");
    defineTag(doc, DeclaredBlock, "foo");
    const TagDef* foo = lookupTagByName(doc, "foo");
    ASSERT_NE(foo, nullptr);
    // The second declaration adds its block bit and leaves the inline bit in place, while the
    // parser becomes that of the later kind.
    EXPECT_EQ(foo->model, ModelNew | ModelNoIndent | ModelInline | ModelBlock);
    EXPECT_EQ(foo->parser, ParseBlock);

    // Names are stored as the tokenizer will look them up.
    defineTag(doc, DeclaredInline, "MyTag");
    EXPECT_NE(lookupTagByName(doc, "mytag"), nullptr);
    EXPECT_EQ(lookupTagByName(doc, "MyTag"), nullptr);
    defineTag(doc, DeclaredInline, "TABLE");  // a built-in in another case is still a built-in
    EXPECT_EQ(lookupTagByName(doc, "table"), lookupTagDef(doc, TagTable));
}

TEST_F(TagFixture, FreeingByKindFollowsTheKindRules) {
    // Six declarations make five entries, since ib is declared twice and ends up belonging to two
    // kinds.
    defineTag(doc, DeclaredEmpty, "e1");
    defineTag(doc, DeclaredInline, "i1");
    defineTag(doc, DeclaredBlock, "b1");
    defineTag(doc, DeclaredPre, "p1");
    defineTag(doc, DeclaredInline, "ib");
    defineTag(doc, DeclaredBlock, "ib");  // inline and block bits, block parser

    auto names = [&](DeclaredTagKind kind) {
        std::string text;
        // A zeroed cursor starts at the head of the list, so each call of the lambda walks it
        // afresh until null ends the walk.
        DeclaredTagCursor cursor{};
        while (const char* name = nextDeclaredTag(doc, kind, &cursor)) text += std::string(name) + " ";
        return text;
    };
    EXPECT_EQ(names(DeclaredAnyKind), "ib p1 b1 i1 e1 ");  // newest first
    // Kinds may overlap. The entry ib has both bits and is listed as inline and as block, whereas
    // p1 has the block bit too but counts as pre alone because of its parser.
    EXPECT_EQ(names(DeclaredInline), "ib i1 ");
    EXPECT_EQ(names(DeclaredBlock), "ib b1 ");
    EXPECT_EQ(names(DeclaredPre), "p1 ");
    EXPECT_EQ(names(DeclaredEmpty), "e1 ");

    Node* kept = element("ib");  // a node that still points at the entry after it goes
    // One matching kind is enough to remove an entry whole: ib goes with the inline tags although
    // it is a block tag as well.
    freeDeclaredTags(doc, DeclaredInline);
    EXPECT_EQ(lookupTagByName(doc, "ib"), nullptr);
    EXPECT_EQ(lookupTagByName(doc, "i1"), nullptr);
    EXPECT_NE(lookupTagByName(doc, "b1"), nullptr);
    // Freeing takes the entry out of the lookup, but its memory must outlast that, because nodes
    // built earlier still point at it.
    EXPECT_STREQ(kept->tag->name, "ib");
    EXPECT_EQ(names(DeclaredAnyKind), "p1 b1 e1 ");

    // Through the configuration layer: resetting an option drops its kind only.
    ASSERT_EQ(setOptionText(doc, OptNewPreTags, "p2"), 1);
    // The reset goes by kind and not by where a name came from, so p1, declared directly at the
    // start, disappears along with p2.
    resetOption(doc, OptNewPreTags);
    EXPECT_EQ(lookupTagByName(doc, "p1"), nullptr);
    EXPECT_EQ(lookupTagByName(doc, "p2"), nullptr);
    EXPECT_NE(lookupTagByName(doc, "e1"), nullptr);

    // A freed name can be declared again, as another kind.
    defineTag(doc, DeclaredPre, "ib");
    // The parser shows that this is a fresh declaration and not the old entry, which had the block
    // parser.
    EXPECT_EQ(lookupTagByName(doc, "ib")->parser, ParsePre);

    freeDeclaredTags(doc, DeclaredAnyKind);
    EXPECT_EQ(names(DeclaredAnyKind), "");
    EXPECT_EQ(lookupTagByName(doc, "b1"), nullptr);
}

TEST_F(TagFixture, ManyDeclaredNamesStayFindable) {
    // Enough entries to make the declared index grow several times.
    for (int i = 0; i < 5000; ++i) defineTag(doc, DeclaredInline, ("x-" + std::to_string(i)).c_str());
    // The lookups start after the last declaration, so entries added early are searched for in the
    // index as it stands after all its growth.
    for (int i = 0; i < 5000; ++i) {
        std::string name = "x-" + std::to_string(i);
        const TagDef* tag = lookupTagByName(doc, name.c_str());
        ASSERT_NE(tag, nullptr) << name;
        // Comparing the name as well catches a lookup that ends on some other entry.
        ASSERT_STREQ(tag->name, name.c_str());
    }
    freeDeclaredTags(doc, DeclaredInline);
    EXPECT_EQ(lookupTagByName(doc, "x-4999"), nullptr);
}

TEST_F(TagFixture, CustomElementsAreDeclaredByTheChosenKindAndReportedOnce) {
    struct Case {
        CustomTagsMode mode;
        ContentModel bit;
        ParserKind parser;
    };
    const Case cases[] = {
        {CustomTagsBlocklevel, ModelBlock, ParseBlock},
        {CustomTagsInline, ModelInline, ParseInline},
        {CustomTagsEmpty, ModelEmpty, ParseBlock},
        {CustomTagsPre, ModelBlock, ParsePre},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        // An entry left by the previous row would be found by name, and then neither the new mode
        // would apply nor a message be reported.
        freeDeclaredTags(doc, DeclaredAnyKind);
        messages.clear();
        setOptionValue(doc, OptCustomTags, c.mode);
        Node* first = element("my-widget");
        // The first node declares the name and the second finds that entry, so both share one tag
        // and there is a single message.
        Node* second = element("my-widget");
        ASSERT_NE(first->tag, nullptr);
        EXPECT_EQ(first->tag, second->tag);
        // The model and parser are the same as for a name listed in the matching new-tags option:
        // empty custom tags, too, use ParseBlock.
        EXPECT_EQ(first->tag->model, ModelNew | ModelNoIndent | c.bit);
        EXPECT_EQ(first->tag->parser, c.parser);
        EXPECT_EQ(count(CUSTOM_TAG_DETECTED), 1u);
    }
}

TEST_F(TagFixture, OnlyAHyphenAfterTheFirstCharacterMakesACustomElement) {
    setOptionValue(doc, OptCustomTags, CustomTagsBlocklevel);
    // A leading hyphen does not count, while x- shows that nothing has to follow the hyphen. So
    // just one of the three names is declared and reported.
    EXPECT_EQ(element("-widget")->tag, nullptr);
    EXPECT_EQ(element("widget")->tag, nullptr);
    EXPECT_NE(element("x-")->tag, nullptr);
    EXPECT_EQ(count(CUSTOM_TAG_DETECTED), 1u);
    EXPECT_FALSE(looksLikeCustomElementName(nullptr));
    EXPECT_FALSE(looksLikeCustomElementName(""));
}

// With custom tags turned off, a hyphenated element is treated like any other unknown name: no tag
// and no message.
TEST_F(TagFixture, CustomTagsNoLeavesCustomElementsUnknown) {
    setOptionValue(doc, OptCustomTags, CustomTagsNo);
    EXPECT_EQ(element("my-widget")->tag, nullptr);
    EXPECT_TRUE(messages.empty());

    // A name given to new-custom-tags declares nothing and is reported.
    defineTagsFromOption(doc, OptNewCustomTags, "my-widget");
    EXPECT_EQ(lookupTagByName(doc, "my-widget"), nullptr);
    EXPECT_EQ(count(STRING_UNKNOWN_OPTION), 1u);
    // Dropping the custom kind under "no" must not drop everything else.
    defineTag(doc, DeclaredInline, "keep");
    freeDeclaredTagsForOption(doc, OptNewCustomTags);
    // DeclaredAnyKind empties the whole list, so an option that currently stands for no kind must
    // not end up meaning that.
    EXPECT_NE(lookupTagByName(doc, "keep"), nullptr);
}

TEST_F(TagFixture, DeclaredListSplitsOnCommasAndWhiteSpace) {
    // Runs of separators, and those at either end, give no empty names: the stretch between three
    // and four holds two commas and two spaces, yet nothing is declared for it.
    defineTagListFromOption(doc, OptNewInlineTags, " one,two\tthree ,, four\n");
    for (const char* name : {"one", "two", "three", "four"}) EXPECT_NE(lookupTagByName(doc, name), nullptr) << name;
    EXPECT_EQ(lookupTagByName(doc, ""), nullptr);
    // A name of 3000 characters must be stored whole, since the lookup below asks for its full
    // length; any cut along the way would make it fail.
    std::string longName(3000, 'q');
    defineTagListFromOption(doc, OptNewInlineTags, longName.c_str());
    EXPECT_NE(lookupTagByName(doc, longName.c_str()), nullptr);
}
