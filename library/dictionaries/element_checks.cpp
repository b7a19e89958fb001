// The element checkers and the pass that runs them. Missing text alternatives and summaries
// are reported here only while the accessibility checks are off; when they are on, those
// checks report them in their own terms.
#include "dictionaries/element_checks.h"

#include "core/strings.h"
#include "dictionaries/attr_defs.h"
#include "dictionaries/node_building.h"
#include "dictionaries/routine_tables.h"
#include "messages/report.h"
#include "tree/document_record.h"
#include "tree/lexer_state.h"
#include "tree/node.h"
#include "vesk/options.h"
#include "tree/tree_walks.h"

namespace vesk {

namespace {

using ElementChecker = void (*)(Document*, Node*);

// accessAdvice bits for the closing advice.
constexpr uint32_t ImgWithoutAlt = 0x1;
constexpr uint32_t AreaWithoutAlt = 0x2;
constexpr uint32_t TableWithoutSummary = 0x4;
constexpr uint32_t ImageMapWithoutUsemap = 0x8;

// Inside foreign content attributes have no dictionary entry: they are found by name, so
// that an alt written there is seen and not added a second time.
bool has(const Node* element, AttrId id) {
    if (getAttrById(element, int(id))) return true;
    const AttrDef* def = lookupAttrById(unsigned(id));
    return def && getAttrByName(element, def->name);
}

bool accessibilityOff(const Document* doc) { return cfg(doc, OptAccessibilityCheck) == 0; }

void missingAlt(Document* doc, Node* element, uint32_t advice) {
    doc->advice.accessAdvice |= advice;
    reportMissingAttribute(doc, element, "alt");
}

void checkImg(Document* doc, Node* img) {
    checkAttributes(doc, img);
    if (!has(img, AttrAlt)) {
        if (const char* text = cfgStr(doc, OptAltText)) {
            Attribute* alt = addAttribute(doc, img, "alt", text);
            reportAttribute(doc, img, alt, INSERTING_AUTO_ATTRIBUTE);
        } else if (accessibilityOff(doc)) {
            missingAlt(doc, img, ImgWithoutAlt);
        }
    }
    if (!has(img, AttrSrc) && !has(img, AttrDatafld)) reportMissingAttribute(doc, img, "src");
    if (accessibilityOff(doc)) {
        Attribute* ismap = getAttrById(img, AttrIsmap);
        if (ismap && !has(img, AttrUsemap)) {
            reportAttribute(doc, img, ismap, MISSING_IMAGEMAP);
            doc->advice.accessAdvice |= ImageMapWithoutUsemap;
        }
    }
}

void checkArea(Document* doc, Node* area) {
    checkAttributes(doc, area);
    if (!has(area, AttrAlt) && accessibilityOff(doc)) missingAlt(doc, area, AreaWithoutAlt);
    if (!has(area, AttrHref) && !has(area, AttrNohref)) reportMissingAttribute(doc, area, "href");
}

// A link's values are left alone: its href may be anything a stylesheet loader accepts.
void checkLink(Document* doc, Node* link) {
    if (!has(link, AttrHref)) reportMissingAttribute(doc, link, "href");
    if (!has(link, AttrRel) && !has(link, AttrItemprop)) reportMissingAttribute(doc, link, "rel");
}

void checkTable(Document* doc, Node* table) {
    checkAttributes(doc, table);
    if (accessibilityOff(doc)) {
        bool html5 = (apparentVersion(doc) & VersionsHtml5) != 0;
        bool summary = has(table, AttrSummary);
        if (summary && html5) {
            report(doc, table, table, BAD_SUMMARY_HTML5);
        } else if (!summary && !html5) {
            doc->advice.accessAdvice |= TableWithoutSummary;
            reportMissingAttribute(doc, table, "summary");
        }
    }
    // XML has no minimised attributes: a bare border means a border of one pixel.
    if (cfgBool(doc, OptOutputXml)) {
        Attribute* border = getAttrById(table, AttrBorder);
        if (border && !border->value) border->value = duplicateString(doc->allocator, "1");
    }
}

// The caption's alignment is the one value that decides versions: left and right exist
// only in the Transitional variants, top and bottom from HTML 4.0 on.
void checkCaption(Document* doc, Node* caption) {
    checkAttributes(doc, caption);
    Attribute* align = getAttrById(caption, AttrAlign);
    if (!align || !align->value) return;
    if (compareCaseless(align->value, "left") == 0 || compareCaseless(align->value, "right") == 0) {
        narrowVersions(doc, Html40Transitional | Html401Transitional | Xhtml10Transitional);
    } else if (compareCaseless(align->value, "top") == 0 || compareCaseless(align->value, "bottom") == 0) {
        narrowVersions(doc, ~VersionSet(Html20 | Html32));
    } else {
        reportAttribute(doc, caption, align, BAD_ATTRIBUTE_VALUE);
    }
}

struct CheckerRow {
    CheckerKind kind;
    ElementChecker routine;
};

constexpr CheckerRow checkerRows[] = {
    {CheckDefault, checkAttributes}, {CheckImg, checkImg},         {CheckLink, checkLink},
    {CheckArea, checkArea},          {CheckTable, checkTable},     {CheckCaption, checkCaption},
    {CheckHtml, checkAttributes},
};

constexpr size_t CheckerKinds = size_t(CheckHtml) + 1;
constexpr auto checkerByKind = routinesByKind<ElementChecker, CheckerKinds>(checkerRows);
static_assert(namesEveryKindOnce<CheckerKinds>(checkerRows, 0), "one row per CheckerKind");

}  // namespace

void checkElement(Document* doc, Node* element) {
    if (!doc || !isElement(element)) return;
    size_t kind = element->tag ? size_t(element->tag->checker) : size_t(CheckDefault);
    checkerByKind[kind < CheckerKinds ? kind : size_t(CheckDefault)](doc, element);
}

void checkElements(Document* doc, Node* first) {
    const Node* stopParent = first ? first->parent.get() : nullptr;
    for (Node* node = first; node; node = nextInDocument(node, stopParent)) checkElement(doc, node);
}

}  // namespace vesk
