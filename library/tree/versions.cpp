// The document types and the version state of the document being read.
#include "tree/versions.h"

#include "core/strings.h"
#include "tree/document_record.h"
#include "tree/lexer_state.h"
#include "vesk/options.h"

namespace vesk {

namespace {

constexpr DocTypeDef docTypes[] = {
#include "tree/doctype_table.inc"
};

// Matches the whole value, not a shared bit: a set of several versions such as 0x60000 finds no
// row unless a row holds exactly that value, so callers pass one version bit.
const DocTypeDef* rowForVersion(VersionSet version) {
    for (const DocTypeDef& row : docTypes)
        if (row.version == version) return &row;
    return nullptr;
}

DoctypeMode doctypeMode(const Document* doc) { return DoctypeMode(cfg(doc, OptDoctypeMode)); }

// The HTML output option overrides both the XML output option and an input recognised as XHTML.
// With no lexer yet, the options alone decide.
bool outputIsXhtml(const Document* doc) {
    const Lexer* lexer = doc->lexer;
    return (cfgBool(doc, OptOutputXml) || (lexer && lexer->isXhtml)) && !cfgBool(doc, OptOutputHtml);
}

}  // namespace

void narrowVersions(Document* doc, VersionSet versions) {
    if (Lexer* lexer = doc->lexer) {
        // The vendor bits are added to the mask so they survive: 0x6ffff narrowed by Html5
        // (0x20000) leaves 0x2e000.
        lexer->versions &= versions | VersionsVendor;
        lexer->versionsBesideTags &= versions | VersionsVendor;
    }
}

// Leaves versionsBesideTags alone, so that set keeps the narrowing that did not come from tags.
void narrowVersionsByTag(Document* doc, VersionSet versions) {
    if (doc->lexer) doc->lexer->versions &= versions | VersionsVendor;
}

VersionSet versionFromFpi(const char* fpi) {
    if (!fpi) return 0;
    for (const DocTypeDef& row : docTypes)
        if (row.fpi && compareCaseless(row.fpi, fpi) == 0) return row.version;
    return 0;
}

// Null means either that no row has this version or that its row has no public identifier.
const char* fpiForVersion(VersionSet version) {
    const DocTypeDef* row = rowForVersion(version);
    return row ? row->fpi : nullptr;
}

const char* siForVersion(VersionSet version) {
    const DocTypeDef* row = rowForVersion(version);
    return row ? row->si : nullptr;
}

const char* nameForVersion(VersionSet version) {
    const DocTypeDef* row = rowForVersion(version);
    return row ? row->name : nullptr;
}

int numberForVersion(VersionSet version) {
    const DocTypeDef* row = rowForVersion(version);
    return row ? row->number : 0;
}

VersionSet apparentVersion(Document* doc) {
    const Lexer* lexer = doc->lexer;
    if (!lexer) return 0;
    bool xhtml = outputIsXhtml(doc);
    DoctypeMode mode = doctypeMode(doc);
    // A declared version from HTML 4.0 to XHTML Basic restricts the choice just as the strict and
    // loose modes do.
    bool restrict = mode == DoctypeStrict || mode == DoctypeLoose || (lexer->doctypeVersion & VersionsHtml40ToBasic);
    bool allowHtml5 = !restrict && (mode == DoctypeAuto || mode == DoctypeHtml5);

    if (xhtml) {
        if (lexer->doctypeVersion == 0) return Xhtml5;
        // Holds only when Xhtml5 is still possible and Html5 is ruled out; with both left
        // (0x60000) the scores below decide.
        if (allowHtml5 && (lexer->versions & VersionsHtml5) == Xhtml5) return Xhtml5;
    } else if (lexer->doctypeVersion == 0 || lexer->doctypeVersion == VersionsHtml5) {
        // Returns before restrict is applied, so non-XHTML output without a doctype gives Html5
        // even in strict mode.
        return Html5;
    }

    const DocTypeDef* best = nullptr;
    for (const DocTypeDef& row : docTypes) {
        if (!(lexer->versions & row.version)) continue;
        if (xhtml && !(row.version & VersionsXhtml)) continue;
        if (restrict && !(row.version & VersionsHtml40ToBasic)) continue;
        // On equal scores the earlier row stays.
        if (!best || row.score < best->score) best = &row;
    }
    return best ? best->version : 0;
}

VersionSet versionForOutput(Document* doc) {
    const Lexer* lexer = doc->lexer;
    if (!lexer) return 0;
    VersionSet declared = lexer->doctypeVersion;
    // A declared XHTML 1.1 or Basic is kept while still a candidate, whatever the scores prefer.
    if ((declared == Xhtml11 || declared == XhtmlBasic10) && (lexer->versions & declared)) return declared;
    return apparentVersion(doc);
}

const char* apparentVersionName(Document* doc) { return nameForVersion(versionForOutput(doc)); }

}  // namespace vesk
