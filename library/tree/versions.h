// Sets of document versions, the table of the document types that name them, and the
// version state of the document being read: which versions it can still be, and which
// single version describes it best. Every layer from the messages up asks these.
#pragma once

#include <cstdint>

namespace vesk {

using VersionSet = uint32_t;

enum : VersionSet {
    Html20 = 0x1,
    Html32 = 0x2,
    Html40Strict = 0x4,
    Html40Transitional = 0x8,
    Html40Frameset = 0x10,
    Html401Strict = 0x20,
    Html401Transitional = 0x40,
    Html401Frameset = 0x80,
    Xhtml10Strict = 0x100,
    Xhtml10Transitional = 0x200,
    Xhtml10Frameset = 0x400,
    Xhtml11 = 0x800,
    XhtmlBasic10 = 0x1000,
    Proprietary1 = 0x2000,
    Proprietary2 = 0x4000,
    Proprietary3 = 0x8000,
    VersionXml = 0x10000,
    Html5 = 0x20000,
    Xhtml5 = 0x40000,
    VersionsAtStart = 0x6ffff,  // every version and vendor bit but not VersionXml
};

// Masks the logic works with.
enum : VersionSet {
    VersionsVendor = 0xe000,        // the proprietary bits, which survive every narrowing
    VersionsXhtml = 0x41f00,        // XHTML 1.0 (three), 1.1, Basic, XHTML5
    VersionsHtml40ToBasic = 0x1ffc, // HTML 4.0 to XHTML Basic
    VersionsHtml5 = 0x60000,        // HTML5 and XHTML5
    VersionsStrict = 0x124,         // the Strict variants of 4.0, 4.01, XHTML 1.0
    VersionsFrameset = 0x490,       // the Frameset variants
    VersionsLoose = 0x6db,          // 2.0, 3.2, the Transitional and Frameset variants
    VersionsStandard = 0x61fff,     // every standard version
};

struct DocTypeDef {
    unsigned score;      // preference when several versions remain possible; lower wins
    VersionSet version;  // one version bit
    int number;          // version number reported through the library interface
    bool xml;            // an XML (XHTML) version
    const char* name;    // display name
    const char* fpi;     // formal public identifier, or nothing
    const char* si;      // system identifier, or nothing
};

struct Document;

// Candidates become candidates & (set | vendor bits).
void narrowVersions(Document* doc, VersionSet versions);
// A tag token narrows the versions while the document is read; once the tree is built,
// the versions of the elements it holds take the tokens' place (rebaseVersionsOnTree).
void narrowVersionsByTag(Document* doc, VersionSet versions);
VersionSet versionFromFpi(const char* fpi);  // 0 when no row has it (ASCII case ignored)
const char* fpiForVersion(VersionSet version);
const char* siForVersion(VersionSet version);
const char* nameForVersion(VersionSet version);
int numberForVersion(VersionSet version);
// The single version that best describes the document; 0 when none fits.
VersionSet apparentVersion(Document* doc);
VersionSet versionForOutput(Document* doc);
// The name of the version the content looks like, or nothing when none fits.
const char* apparentVersionName(Document* doc);

}  // namespace vesk
