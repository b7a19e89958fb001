// The tokenizer: turns the decoded character stream of doc->input into token nodes.
//
// The tree builder pulls one token at a time with getToken, naming the LexMode in which
// the current content is to be read, and may push the last token back with ungetToken.
// The state machine keeps its state in the lexer between calls: a call that returns text
// pending before markup leaves the state it had entered, and the next call goes on there.
//
// Every token's text lives in the lexer's text buffer; element names and attributes are
// copied into the nodes, unless they are spelt as a dictionary entry, whose name the node
// then shares. Messages go through report(); nothing here fails.
#pragma once

#include "lexer/lexer.h"
#include "vesk/message_codes.h"

namespace vesk {

struct Attribute;
struct Document;
struct InputStream;
struct Node;

// The values of Lexer::state.
enum LexState : int {
    LexContent = 0,         // reading text
    LexMarkupStart = 1,     // after '<'
    LexEndTag = 2,          // after "</" and a letter
    LexStartTag = 3,        // after '<' and a letter
    LexComment = 4,         // after "<!--"
    LexDocType = 5,         // after "<!D"
    LexProcInstr = 6,       // after "<?"
    LexCDataSection = 7,    // after "<![CDATA["
    LexSection = 8,         // after "<!["
    LexAsp = 9,             // after "<%"
    LexJste = 10,           // after "<#"
    LexPhp = 11,            // after "<?php"
    LexXmlDecl = 12,        // after "<?xml" and white space
};

// The next token, or nothing at the end of input. Re-opened inline elements and pushed
// back tokens come first; LexCData reads the raw content of lexer->rawTextParent.
Node* getToken(Document* doc, LexMode mode);
// The next getToken returns the last token again.
void ungetToken(Document* doc);

// The state machine over the input stream: at most one token per call.
Node* lexToken(Document* doc, LexMode mode);

// The raw content of a script, style or similar element, up to its end tag (which is left
// in the input), as one text node; nothing when a script with src has no content before
// the next start tag and no end tag comes.
Node* readRawText(Document* doc, Node* container);

// How the content of an element that browsers read as text is read by readTextOnly.
enum TextOnlyContent {
    RawTextContent,      // as written (xmp, iframe, noembed, noframes)
    TextWithReferences,  // character references decoded, white space kept (textarea)
    LineWithReferences,  // character references decoded, white space runs one space (title)
    TextToEnd,           // as written, to the end of input: no end tag ends it (plaintext)
};
// Whether the element's end tag ("</name" and white space, '/' or '>') comes anywhere in
// the rest of the input. Reads ahead and gives back everything it read.
bool endTagAhead(Document* doc, const Node* element);
// The content of the element whose start tag was just read, up to its end tag, which is
// consumed too (or to the end of input), as one text node; nothing when it is empty.
Node* readTextOnly(Document* doc, Node* element, TextOnlyContent content);

// Appends the rest of a tag name whose first character is at txtStart, lower-casing it
// for HTML input; sets txtEnd and returns the character that ended the name (consumed).
int parseTagName(Document* doc);

// Gives the characters whose UTF-8 is [from, to) of the buffer back to the input, last
// first.
void giveBackText(InputStream* in, const uint8_t* from, const uint8_t* to);
// Whether the close of an ASP or JSTE section ('%' or '#', then '>') comes in the rest of
// the input, whose next character follows the section's "<%" or "<#". Reads ahead and
// gives back everything it read.
bool serverCodeCloses(Document* doc, int marker);
// Gives what was read ahead into the buffer from start back to the input, takes it out of
// the buffer and puts the input's position back to line and column, where it was read from.
void giveBackReadAhead(Document* doc, uint32_t start, int line, int column);

// Reads a document type declaration after its keyword; nothing when it is malformed.
Node* parseDocTypeDecl(Document* doc);
// Reports a message without node at the given position, leaving the token's own position
// as it was.
void reportAt(Document* doc, int line, int column, MessageCode code);
// Reports a message about an end tag that makes no token ("</>", one the end of input cuts
// short): its name is [from, to) of the buffer, in lower case, and it stood at line and
// column. The token's own span and position stay as they were.
void reportEndTag(Document* doc, uint32_t from, uint32_t to, int line, int column, MessageCode code);

}  // namespace vesk
