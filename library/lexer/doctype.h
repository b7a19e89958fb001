// Doctype and version detection: which versions the document can still be, the doctype
// repair for output and the generator meta element.
#pragma once

#include "lexer/versions.h"

namespace vesk {

struct Document;
struct Node;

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

// The modes of the doctype option (positions of its pick list).
enum DoctypeMode : int {
    DoctypeHtml5 = 0,
    DoctypeOmit = 1,
    DoctypeAuto = 2,
    DoctypeStrict = 3,
    DoctypeLoose = 4,  // "transitional"
    DoctypeUser = 5,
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

// Candidates become candidates & (set | vendor bits).
void narrowVersions(Document* doc, VersionSet versions);

VersionSet versionFromFpi(const char* fpi);  // 0 when no row has it (ASCII case ignored)
const char* fpiForVersion(VersionSet version);
const char* siForVersion(VersionSet version);
const char* nameForVersion(VersionSet version);
int numberForVersion(VersionSet version);

Node* findDocType(Document* doc);
// The version the first doctype of an HTML document declares; normalises a known public
// identifier and switches on XHTML output for the XHTML family.
VersionSet findGivenVersion(Document* doc, Node* doctype);
// The single version that best describes the document; 0 when none fits.
VersionSet apparentVersion(Document* doc);
VersionSet versionForOutput(Document* doc);
// Doctype repair for HTML and for XHTML output.
bool fixHtmlDocType(Document* doc);
bool fixXhtmlDocType(Document* doc);
// Adds or updates the generator meta element in the head; true when one was added.
bool addGeneratorMeta(Document* doc);
// The name of the version the content looks like, or nothing when none fits.
const char* apparentVersionName(Document* doc);
// True when the output doctype should carry a system identifier but does not.
bool needsSystemId(Document* doc);

}  // namespace vesk
