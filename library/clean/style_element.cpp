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

// Writes the rules from first up to stop (not included), one a line.
void writeRules(Lexer* lexer, const StyleRule* first, const StyleRule* stop) {
    for (const StyleRule* rule = first; rule != stop; rule = rule->next) {
        appendTextByte(lexer, ' ');
        addStringToLexer(lexer, rule->element);
        appendTextByte(lexer, '.');
        addStringToLexer(lexer, rule->className);
        addStringToLexer(lexer, " {");
        addCssValue(lexer, rule->properties);
        addStringToLexer(lexer, "}\n");
    }
}

// A text node over the lexer's text from `from` to its end.
Node* newStyleText(Document* doc, uint32_t from) {
    Node* text = newNode(doc->treeAllocator, doc->lexer);
    text->kind = TextNode;
    text->start = from;
    text->end = doc->lexer->size;
    return text;
}

// The style element the clean step put in the head: the only style element there that
// was not written, holding one text node.
Node* generatedStyleElement(Node* head) {
    for (Node* node = head->lastChild; node; node = node->prev)
        if (isTag(node, TagStyle) && node->implicit && node->firstChild && node->firstChild == node->lastChild &&
            node->firstChild->kind == TextNode)
            return node;
    return nullptr;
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
    writeRules(lexer, firstStyleRule(lexer), nullptr);
    insertAtEnd(style, newStyleText(doc, from));
    insertAtEnd(head, style);
}

void cleanPresentation(Document* doc) {
    Node* root = asNode(doc);
    cleanTree(doc, root);
    stylesToClasses(doc, root);
    createStyleElement(doc);
}

void lateStylesToClasses(Document* doc) {
    Lexer* lexer = doc->lexer;
    if (!lexer) return;
    const StyleRule* known = firstStyleRule(lexer);
    // The spans go through the clean step's rules too (a span in a span is merged): what
    // the step did before has nothing left for them to do.
    cleanTree(doc, asNode(doc));
    stylesToClasses(doc, asNode(doc));
    const StyleRule* newest = firstStyleRule(lexer);
    if (newest == known) return;
    Node* head = findHead(doc);
    if (!head) return;
    Node* sheet = generatedStyleElement(head);
    if (!sheet) {
        sheet = inferElement(doc, TagStyle);
        addAttribute(doc, sheet, "type", "text/css");
        insertAtEnd(head, sheet);
    }
    // The new rules follow the sheet's text, in one text node as a second run reads it.
    uint32_t from = lexer->size;
    if (Node* old = sheet->firstChild) {
        for (uint32_t i = old->start; i < old->end; ++i) appendTextByte(lexer, lexer->textBuffer[i]);
        discardElement(doc, old);
    }
    writeRules(lexer, newest, known);
    insertAtEnd(sheet, newStyleText(doc, from));
}

}  // namespace vesk
