// Style attributes to generated classes, and the style element that holds the rules: the
// last two steps of the clean step.
#include "clean/presentation.h"
#include "clean/transforms.h"
#include "clean/tree_edits.h"
#include "core/strings.h"
#include "dictionaries/attr_defs.h"
#include "dictionaries/node_building.h"
#include "dictionaries/style_rules.h"
#include "parser/parser.h"
#include "tree/attr_def.h"
#include "tree/document_record.h"
#include "tree/lexer_state.h"

namespace vesk {

namespace {

// The body's colour attributes, in the order their lines are written.
struct BodyColour {
    AttrId attr;
    const char* before;  // the text written before the value
    const char* after;   // and after it
};
constexpr BodyColour bodyColours[] = {
    {AttrBackground, "  background-image: url(", ");\n"},
    {AttrBgcolor, "  background-color: ", ";\n"},
    {AttrText, "  color: ", ";\n"},
};
constexpr BodyColour linkColours[] = {
    {AttrLink, " :link { color: ", " }\n"},
    {AttrVlink, " :visited { color: ", " }\n"},
    {AttrAlink, " :active { color: ", " }\n"},
};

bool hasColourAttributes(const Node* body) {
    if (!body) return false;
    for (const BodyColour& c : bodyColours)
        if (getAttrById(body, c.attr)) return true;
    for (const BodyColour& c : linkColours)
        if (getAttrById(body, c.attr)) return true;
    return false;
}

// Writes a value taken from an attribute into the style sheet. The style element's text
// is printed as it stands, so a '<' or '>' written raw could end the element ("</style>")
// or an XHTML CDATA section ("]]>") early; CSS reads the escaped forms as the characters.
void addCssValue(Lexer* lexer, const char* value) {
    for (const char* p = value; *p; ++p) {
        if (*p == '<' || *p == '>') appendTextByte(lexer, '\\');
        appendTextByte(lexer, uint8_t(*p));
    }
}

void writeBodyRules(Document* doc, Lexer* lexer, Node* body) {
    bool any = false;
    for (const BodyColour& c : bodyColours) {
        const Attribute* attr = getAttrById(body, c.attr);
        if (attr && attr->value) any = true;
    }
    if (any) {
        addStringToLexer(lexer, " body {\n");
        for (const BodyColour& c : bodyColours) {
            const Attribute* attr = getAttrById(body, c.attr);
            if (!attr || !attr->value) continue;
            addStringToLexer(lexer, c.before);
            addCssValue(lexer, attr->value);
            addStringToLexer(lexer, c.after);
        }
        addStringToLexer(lexer, " }\n");
    }
    for (const BodyColour& c : bodyColours) dropAttribute(doc, body, getAttrById(body, c.attr));
    for (const BodyColour& c : linkColours) {
        Attribute* attr = getAttrById(body, c.attr);
        if (!attr) continue;
        if (attr->value) {
            addStringToLexer(lexer, c.before);
            addCssValue(lexer, attr->value);
            addStringToLexer(lexer, c.after);
        }
        dropAttribute(doc, body, attr);
    }
}

// Turns a style attribute into a class attribute in its place.
void styleBecomesClass(Document* doc, Attribute* style, const char* className) {
    if (!style->sharedName) release(doc->allocator, style->name);
    style->dict = lookupAttrById(AttrClass);
    setAttrName(doc, style, "class", 5);
    release(doc->allocator, style->value);
    style->value = duplicateString(doc->allocator, className);
}

}  // namespace

void stylesToClasses(Document* doc, Node* top) {
    if (!doc->lexer) return;
    walkChildrenFirst(top->firstChild, [doc](Node* node) {
        if (!isElement(node)) return;
        // One pass over the attributes, however many style attributes there are.
        Attribute* classes = getAttrById(node, AttrClass);
        for (TreeLink<Attribute>* link = &node->attributes; *link;) {
            Attribute* style = *link;
            if (!style->dict || style->dict->id != AttrStyle) {
                link = &style->next;
                continue;
            }
            if (style->value && !classes) {
                styleBecomesClass(doc, style, styleRuleFor(doc, node->element, style->value));
                classes = style;
                link = &style->next;
                continue;
            }
            if (style->value) addClassName(doc, node, classes, styleRuleFor(doc, node->element, style->value));
            *link = style->next;
            freeAttribute(doc, style);
        }
    });
}

void createStyleElement(Document* doc) {
    Lexer* lexer = doc->lexer;
    if (!lexer) return;
    Node* body = findBody(doc);
    if (!firstStyleRule(lexer)) {
        if (!hasColourAttributes(body)) return;
        doc->advice.layoutAdvice |= 0x10;  // TEXT_USING_BODY at the end of the run
    }
    Node* head = findHead(doc);
    if (!head) return;

    Node* style = inferElement(doc, TagStyle);
    addAttribute(doc, style, "type", "text/css");
    uint32_t from = lexer->size;
    if (body) writeBodyRules(doc, lexer, body);
    for (const StyleRule* rule = firstStyleRule(lexer); rule; rule = rule->next) {
        appendTextByte(lexer, ' ');
        addStringToLexer(lexer, rule->element);
        appendTextByte(lexer, '.');
        addStringToLexer(lexer, rule->className);
        addStringToLexer(lexer, " {");
        addCssValue(lexer, rule->properties);
        addStringToLexer(lexer, "}\n");
    }
    Node* text = newNode(doc->treeAllocator, lexer);
    text->kind = TextNode;
    text->start = from;
    text->end = lexer->size;
    insertAtEnd(style, text);
    insertAtEnd(head, style);
}

void cleanPresentation(Document* doc) {
    Node* root = asNode(doc);
    cleanTree(doc, root);
    stylesToClasses(doc, root);
    createStyleElement(doc);
}

}  // namespace vesk
