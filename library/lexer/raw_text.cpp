// The raw content of script, style and similar elements (LexCData): everything up to the
// container's end tag becomes one text node; the end tag itself is left in the input for
// the next token.
//
// Nested start tags of the container's own name count as nesting unless skip-nested
// applies, so that document.write("<script></script>") inside a script does not end it.
// With escape-scripts, "</x" of another element inside JavaScript becomes "<\/x".
#include <cstring>

#include "core/strings.h"
#include "encoding/input_stream.h"
#include "lexer/char_classes.h"
#include "lexer/lexer.h"
#include "lexer/stop_tables.h"
#include "lexer/tokenizer.h"
#include "messages/report.h"
#include "tree/document_record.h"
#include "tree/node.h"
#include "tree/tag_ids.h"

namespace vesk {

namespace {

constexpr StopTable rawTextStops("<");

const Attribute* attributeNamed(const Node* node, const char* name) {
    for (const Attribute* attr = node ? node->attributes.get() : nullptr; attr; attr = attr->next)
        if (attr->name && compareCaseless(attr->name, name) == 0) return attr;
    return nullptr;
}

// A container without attributes, or with a language or type naming JavaScript.
bool isJavaScript(const Node* container) {
    if (!container || !container->attributes) return true;
    for (const Attribute* attr = container->attributes; attr; attr = attr->next) {
        if (!attr->name || !attr->value) continue;
        if ((compareCaseless(attr->name, "language") == 0 || compareCaseless(attr->name, "type") == 0) &&
            findCaseless(attr->value, "javascript"))
            return true;
    }
    return false;
}

enum class RawPart { Text, StartTag, EndTag };

}  // namespace

Node* readRawText(Document* doc, Node* container) {
    Lexer* lexer = doc->lexer;
    InputStream* in = doc->input;
    if (!lexer || !in) return nullptr;

    const bool isScript = nodeHasTagId(container, TagScript);
    const bool hasSrc = attributeNamed(container, "src") != nullptr;
    const bool skipNested = cfgBool(doc, OptSkipNested) && (isScript || nodeHasTagId(container, TagStyle));
    const bool escape = cfgBool(doc, OptEscapeScripts) && isJavaScript(container);
    const char* name = container && container->element ? container->element : "";
    const size_t nameLength = strlen(name);

    lexer->token = nullptr;
    lexer->line = inputLine(in);
    lexer->column = inputColumn(in);
    lexer->wasWhite = false;
    lexer->txtStart = lexer->txtEnd = lexer->size;

    RawPart part = RawPart::Text;
    int nested = 0;
    bool allWhite = true;   // nothing but white space so far
    uint32_t nameStart = 0; // of the tag name being read
    int c = EndOfStream;

    // The tag name being read is the container's (by its first letters, ignoring case).
    auto nameMatches = [&]() {
        return nameLength > 0 &&
               compareCaselessN(name, reinterpret_cast<const char*>(lexer->textBuffer + nameStart), nameLength) == 0;
    };
    // After "</" (or "<\/"): a letter next starts an end tag's name, read from here on.
    auto endTagNameFollows = [&] {
        int peek = readChar(in);
        ungetChar(in, peek);
        if (!isLetter(peek)) return false;
        nameStart = lexer->size;
        part = RawPart::EndTag;
        return true;
    };

    for (;;) {
        if (part == RawPart::Text) {
            const uint8_t* run;
            if (size_t n = readTextRun(in, rawTextStops.stop, &run)) {
                lexer->dropNewline = false;
                appendTextBytes(lexer, run, n);
                for (size_t i = 0; allWhite && i < n; ++i)
                    if (run[i] != ' ') allWhite = false;
            }
        }
        c = readChar(in);
        if (c == EndOfStream) break;
        if (lexer->dropNewline) {
            // The newline right after the start tag (read with LexSkipWhitespace).
            lexer->dropNewline = false;
            if (c == '\n') {
                lexer->line = inputLine(in);
                lexer->column = inputColumn(in);
                continue;
            }
        }
        const uint32_t charStart = lexer->size;
        appendTextChar(lexer, c);

        if (part == RawPart::Text) {
            if (c != '<') {
                if (!isWhite(c)) allWhite = false;
                continue;
            }
            int next = readChar(in);
            if (isLetter(next)) {
                // <script src=x> followed by markup: the script has no content.
                if (isScript && hasSrc && allWhite) {
                    truncateText(lexer, lexer->txtStart);
                    lexer->txtEnd = lexer->txtStart;
                    ungetChar(in, next);
                    ungetChar(in, '<');
                    return nullptr;
                }
                appendTextChar(lexer, next);
                nameStart = lexer->size - 1;
                part = RawPart::StartTag;
                allWhite = false;
            } else if (next == '/') {
                appendTextByte(lexer, '/');
                if (!endTagNameFollows()) allWhite = false;
            } else if (next == '\\') {
                // "<\/x" as written in document.write("<\/script>").
                appendTextByte(lexer, '\\');
                allWhite = false;
                next = readChar(in);
                if (next != '/') {
                    ungetChar(in, next);
                    continue;
                }
                appendTextByte(lexer, '/');
                if (!skipNested) endTagNameFollows();
            } else {
                ungetChar(in, next);
                allWhite = false;
            }
            continue;
        }

        if (isLetter(c)) continue;  // the tag name goes on

        if (c == '<' && part == RawPart::StartTag) {
            // "<b</script>": the '<' that ends the name may start the end tag.
            ungetChar(in, c);
            truncateText(lexer, charStart);
        }
        if (part == RawPart::StartTag) {
            if (!skipNested && nameMatches()) ++nested;
            part = RawPart::Text;
            continue;
        }

        // The end of an end tag's name. One written "<\/" (read so only without skip-nested,
        // to keep the nesting count) never ends the content: that is what the backslash is for.
        const bool matches = nameMatches();
        const bool escaped = lexer->textBuffer[nameStart - 2] == '\\';
        if ((allWhite && !matches) || (matches && nested == 0 && !escaped)) {
            // The end tag is left for the next token: push back "</", the name and the
            // character after it, and take them out of the text.
            ungetChar(in, c);
            for (uint32_t i = charStart; i > nameStart; --i) ungetChar(in, lexer->textBuffer[i - 1]);
            ungetChar(in, '/');
            ungetChar(in, '<');
            truncateText(lexer, nameStart - 2);
            break;
        }
        if (c == '<') {
            ungetChar(in, c);
            truncateText(lexer, charStart);
        }
        if (matches && nested > 0) --nested;
        if (!escaped && escape) {
            reportAt(doc, inputLine(in), inputColumn(in) - 3, BAD_CDATA_CONTENT);
            // "</x" becomes "<\/x".
            reserveText(lexer, 1);
            uint8_t* slash = lexer->textBuffer + nameStart - 1;
            memmove(slash + 1, slash, lexer->size - (nameStart - 1));
            *slash = '\\';
            ++lexer->size;
            lexer->textBuffer[lexer->size] = '\0';
        }
        allWhite = false;
        part = RawPart::Text;
    }

    // Input that ends inside the container's own end tag ("X</SCRipt"): that is the end
    // tag cut short, not content. Kept as text it would end the element when the output
    // is read again, and the text would change.
    if (c == EndOfStream && part == RawPart::EndTag && lexer->size - nameStart >= nameLength && nameMatches() &&
        nested == 0 && lexer->textBuffer[nameStart - 2] != '\\')
        truncateText(lexer, nameStart - 2);
    if (allWhite || lexer->size == lexer->txtStart) {
        truncateText(lexer, lexer->txtStart);
        lexer->txtEnd = lexer->txtStart;
    } else {
        lexer->txtEnd = lexer->size;
    }
    if (c == EndOfStream) report(doc, container, nullptr, MISSING_ENDTAG_FOR);
    return lexer->token = newTextNode(doc);
}

}  // namespace vesk
