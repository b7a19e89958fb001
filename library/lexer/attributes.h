// Attribute scanning: the rest of a start tag after its name, up to the closing '>' or
// "/>", read into a list of attributes.
//
// The scanners read from doc->input and use the lexer's text buffer as scratch space:
// each remembers the size on entry, appends what it reads, copies the result out and
// resets the size, so attribute text never becomes part of a token span. Server code in
// attribute position (<% %>, <? ?>) becomes a node whose text stays in the buffer.
// Messages name the lexer's current token.
#pragma once

namespace vesk {

struct Attribute;
struct Document;
struct Node;

// The attributes up to and including the closing '>' (or up to the end of input), in
// source order; *emptyTag is set for "/>".
Attribute* parseAttributes(Document* doc, bool* emptyTag);

// The same when the character `first`, already read, comes before the input (the one
// that ended the tag name), or NoHeldChar.
constexpr int NoHeldChar = -2;
Attribute* parseAttributesAfter(Document* doc, int first, bool* emptyTag);

// One attribute name (an owned copy), or nothing: at the end of the tag, at server code
// (returned in *asp or *php) and at the end of input.
char* parseAttributeName(Document* doc, bool* emptyTag, Node** asp, Node** php);

// The value after an attribute name (an owned copy), or nothing when there is none.
// *delimiter is the quote used, 0 for an unquoted value, '"' when there is no value.
// foldCase lower-cases the value (the XML declaration's pseudo-attributes).
char* parseAttributeValue(Document* doc, const char* name, bool foldCase, bool* emptyTag, int* delimiter);

// After a '<' appended at the start of a value: appends the rest of the server code (or
// other markup) and returns the delimiter to write it with, 0 when it is unterminated.
int parseServerInstruction(Document* doc);

// The body of "<% ... %>" or "<? ... ?>" inside a tag as an AspNode or PhpNode over the
// text buffer; nothing when it is empty.
Node* parseAspInAttribute(Document* doc);
Node* parsePhpInAttribute(Document* doc);

// A letter followed by name characters (letters, digits, -.:_).
bool isValidAttrName(const char* name);

}  // namespace vesk
