// The entity table: every row decodes to its code point and comes back as a name in the
// output direction; both lookups agree with a plain scan of the table.
#include <cstring>
#include <string>

#include "dictionaries/entities.h"
#include "entity_fixture.h"

namespace vesk::test {
namespace {

// What the lookups must answer, by scanning the rows in order.
const EntityDef* scanByName(const char* name) {
    for (const EntityDef* e = entityTable(); e->name; ++e)
        if (strcmp(e->name, name) == 0) return e;
    return nullptr;
}
const char* scanByCode(uint32_t code, VersionSet versions) {
    for (const EntityDef* e = entityTable(); e->name; ++e)
        if (e->code == code && (e->versions & versions)) return e->name;
    return nullptr;
}

TEST(EntityTable, RowsAreSortedAndClassified) {
    ASSERT_EQ(entityCount(), 2032u);
    EXPECT_EQ(entityTable()[entityCount()].name, nullptr);
    size_t perMask[5] = {};
    const VersionSet masks[5] = {0x71fff, 0x71ffc, 0x61fff, 0x61ffc, 0x60000};
    for (size_t i = 0; i < entityCount(); ++i) {
        const EntityDef& e = entityTable()[i];
        if (i > 0) {
            EXPECT_LT(strcmp(entityTable()[i - 1].name, e.name), 0) << e.name;
        }
        for (int m = 0; m < 5; ++m) perMask[m] += e.versions == masks[m];
    }
    EXPECT_EQ(perMask[0], 4u);
    EXPECT_EQ(perMask[1], 1u);
    EXPECT_EQ(perMask[2], 96u);
    EXPECT_EQ(perMask[3], 152u);
    EXPECT_EQ(perMask[4], 1779u);
    struct Row {
        const char* name;
        VersionSet versions;
        uint32_t code;
    };
    for (const Row& r : {Row{"AElig", 0x61fff, 198}, Row{"AMP", 0x60000, 38}, Row{"amp", 0x71fff, 38},
                         Row{"apos", 0x71ffc, 39}, Row{"nbsp", 0x61fff, 160}, Row{"euro", 0x61ffc, 8364},
                         Row{"zwj", 0x61ffc, 8205}, Row{"zopf", 0x60000, 120171}}) {
        const EntityDef* e = lookupEntity(r.name);
        ASSERT_NE(e, nullptr) << r.name;
        EXPECT_EQ(e->versions, r.versions) << r.name;
        EXPECT_EQ(e->code, r.code) << r.name;
    }
}

TEST(EntityTable, LookupByNameMatchesAScan) {
    for (const EntityDef* e = entityTable(); e->name; ++e) {
        EXPECT_EQ(lookupEntity(e->name), e);
        std::string name = e->name;
        // Neighbours that are not rows (or are other rows): prefixes, extensions, case.
        for (std::string probe : {name.substr(0, name.size() - 1), name + "x", name + ";",
                                  std::string(1, char(name[0] ^ 0x20)) + name.substr(1)}) {
            EXPECT_EQ(lookupEntity(probe.c_str()), scanByName(probe.c_str())) << probe;
        }
    }
    EXPECT_EQ(lookupEntity(""), nullptr);
    EXPECT_EQ(lookupEntity(nullptr), nullptr);
    EXPECT_EQ(lookupEntity("#65"), nullptr);
    EXPECT_EQ(lookupEntity("\xC3\xA9"), nullptr);
    EXPECT_EQ(lookupEntity("ampx", 3), lookupEntity("amp"));  // the length bounds the name
}

TEST(EntityTable, NameForCodeMatchesAScan) {
    const VersionSet sets[] = {Html20, Html32, Html401Strict, Xhtml10Strict, VersionXml, Html5,
                               Html5 | Html401Strict, 0x6ffff, 0xe000, 0};
    for (const EntityDef* e = entityTable(); e->name; ++e)
        for (VersionSet set : sets) EXPECT_EQ(entityNameForCode(e->code, set), scanByCode(e->code, set)) << e->name;
    for (uint32_t code : {0u, 1u, 0x41u, 0x80u, 0xFFFDu, 0x10FFFFu, 0xFFFFFFFFu})
        EXPECT_EQ(entityNameForCode(code, 0x7ffff), nullptr) << code;
}

TEST(EntityTable, NameForCodePrefersTableOrderWithinTheVersions) {
    EXPECT_STREQ(entityNameForCode(0x2192, Html5), "RightArrow");
    EXPECT_STREQ(entityNameForCode(0x2192, Html401Strict), "rarr");
    EXPECT_EQ(entityNameForCode(0x2192, Html32), nullptr);
    EXPECT_STREQ(entityNameForCode('&', Html5), "AMP");
    EXPECT_STREQ(entityNameForCode('&', VersionXml), "amp");
    EXPECT_STREQ(entityNameForCode(0xE9, Html20), "eacute");
    EXPECT_STREQ(entityNameForCode(0x2014, Html401Transitional), "mdash");
    EXPECT_STREQ(entityNameForCode('\'', VersionXml), "apos");
    EXPECT_EQ(entityNameForCode('\'', Html32), nullptr);
}

// Every row through the reader: "&name;" decodes to the row's code point and narrows the
// versions by the row's; the code point has a name again in those versions, and that
// name decodes to the same code point.
class EntityRoundTrip : public EntityTest {};

TEST_F(EntityRoundTrip, EveryRowDecodesAndComesBack) {
    setOptionValue(doc, OptQuoteAmpersand, 1);
    for (const EntityDef* e = entityTable(); e->name; ++e) {
        SCOPED_TRACE(e->name);
        std::string reference = std::string("&") + e->name;
        uint32_t code = 0;
        VersionSet versions = 0;
        ASSERT_TRUE(decodeReference(reference.c_str(), false, &code, &versions));
        reference += ';';
        EXPECT_EQ(code, e->code);
        EXPECT_EQ(versions, e->versions);

        EXPECT_EQ(decode("x" + reference + "y"), "x" + utf8(e->code) + "y");
        EXPECT_TRUE(reported.empty() || strcmp(e->name, "apos") == 0);
        EXPECT_EQ(doc->lexer->versions, VersionsAtStart & (e->versions | 0xe000));

        const char* back = entityNameForCode(e->code, e->versions);
        ASSERT_NE(back, nullptr);
        const EntityDef* again = lookupEntity(back);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->code, e->code);
        EXPECT_NE(again->versions & e->versions, 0u);
    }
}

}  // namespace
}  // namespace vesk::test
