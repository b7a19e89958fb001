// The mixed-case names of SVG and MathML. The tokenizer lower-cases every name it reads
// from HTML, which browsers undo for these when they build the tree; XML names are
// case-sensitive, so XHTML and XML output must write them with their own case
// (viewBox, foreignObject, definitionURL), or the drawing breaks.
#include <cstring>

#include "dictionaries/tag_defs.h"
#include "printer/printer_state.h"
#include "tree/node.h"

namespace vesk {

namespace {

// Findable only if an entry begins with a lower-case letter, since findMixed compares first
// letters as they stand. Order is free because the search is linear, and a name missing here is
// written as it came.
constexpr const char* svgElements[] = {
    "altGlyph", "altGlyphDef", "altGlyphItem", "animateColor", "animateMotion", "animateTransform",
    "clipPath", "feBlend", "feColorMatrix", "feComponentTransfer", "feComposite", "feConvolveMatrix",
    "feDiffuseLighting", "feDisplacementMap", "feDistantLight", "feDropShadow", "feFlood", "feFuncA",
    "feFuncB", "feFuncG", "feFuncR", "feGaussianBlur", "feImage", "feMerge", "feMergeNode", "feMorphology",
    "feOffset", "fePointLight", "feSpecularLighting", "feSpotLight", "feTile", "feTurbulence",
    "foreignObject", "glyphRef", "linearGradient", "radialGradient", "textPath",
};

constexpr const char* svgAttributes[] = {
    "attributeName", "attributeType", "baseFrequency", "baseProfile", "calcMode", "clipPathUnits",
    "diffuseConstant", "edgeMode", "filterUnits", "glyphRef", "gradientTransform", "gradientUnits",
    "kernelMatrix", "kernelUnitLength", "keyPoints", "keySplines", "keyTimes", "lengthAdjust",
    "limitingConeAngle", "markerHeight", "markerUnits", "markerWidth", "maskContentUnits", "maskUnits",
    "numOctaves", "pathLength", "patternContentUnits", "patternTransform", "patternUnits", "pointsAtX",
    "pointsAtY", "pointsAtZ", "preserveAlpha", "preserveAspectRatio", "primitiveUnits", "refX", "refY",
    "repeatCount", "repeatDur", "requiredExtensions", "requiredFeatures", "specularConstant",
    "specularExponent", "spreadMethod", "startOffset", "stdDeviation", "stitchTiles", "surfaceScale",
    "systemLanguage", "tableValues", "targetX", "targetY", "textLength", "viewBox", "viewTarget",
    "xChannelSelector", "yChannelSelector", "zoomAndPan",
};

constexpr const char* mathAttributes[] = {"definitionURL"};

// Equal ignoring ASCII case, where `name` is already lower case.
bool sameLowered(const char* name, const char* mixed) {
    // Stops at the end of the shorter name. Only the table's side is folded, so an upper-case
    // letter in `name` never matches.
    for (; *name && *mixed; ++name, ++mixed) {
        char m = *mixed >= 'A' && *mixed <= 'Z' ? char(*mixed + 32) : *mixed;
        if (*name != m) return false;
    }
    // Both must have ended together: "clippath" against "clipPathUnits" leaves the loop with a
    // terminator facing 'U' and is no match.
    return *name == *mixed;
}

template <size_t N>
const char* findMixed(const char* const (&table)[N], const char* name) {
    // The first-letter test spares most full comparisons. An empty name matches nothing, as no
    // entry is empty.
    for (const char* mixed : table)
        if (mixed[0] == name[0] && sameLowered(name, mixed)) return mixed;
    return nullptr;
}

bool isNamed(const Node* node, const char* name) { return node->element && strcmp(node->element, name) == 0; }

}  // namespace

// Takes p->space as the space around the node and returns the node's own; the state itself is not
// changed here.
uint8_t nameSpaceOf(const PrinterState* p, const Node* node) {
    // Tested before the parent, so an svg inside foreignObject, or anywhere in HTML, starts SVG
    // again.
    if (node->tag && node->tag->id == TagSvg) return SpaceSvg;
    if (node->tag && node->tag->id == TagMath) return SpaceMath;
    // The children of an integration point are HTML again.
    const Node* parent = node->parent;
    // Only the direct parent is looked at: a deeper descendant gets HTML only when p->space
    // already says so. The names are lower case because isNamed compares exactly.
    if (p->space == SpaceSvg && parent &&
        (isNamed(parent, "foreignobject") || isNamed(parent, "desc") || isNamed(parent, "title")))
        return SpaceHtml;
    if (p->space == SpaceMath && parent &&
        (isNamed(parent, "mi") || isNamed(parent, "mo") || isNamed(parent, "mn") || isNamed(parent, "ms") ||
         isNamed(parent, "mtext") || isNamed(parent, "annotation-xml")))
        return SpaceHtml;
    return p->space;
}

// The result is either a table string or `name` itself, so nothing is allocated and there is
// nothing to free. MathML element names pass through unchanged.
const char* foreignElementName(const PrinterState* p, const char* name) {
    if (p->space != SpaceSvg || !name) return name;
    const char* mixed = findMixed(svgElements, name);
    return mixed ? mixed : name;
}

const char* foreignAttributeName(const PrinterState* p, const char* name) {
    if (p->space == SpaceHtml || !name) return name;
    // HTML has returned above, so what is not SVG uses the MathML table. "viewbox" becomes
    // "viewBox" in SVG but stays as it is in MathML.
    const char* mixed = p->space == SpaceSvg ? findMixed(svgAttributes, name) : findMixed(mathAttributes, name);
    return mixed ? mixed : name;
}

}  // namespace vesk
