// A document reading a string through the tokenizer, with every token written out as a
// short text and every message recorded.
//
// Token texts: "text:a b", "start:p class=\"x\" disabled", "empty:br", "end:p",
// "comment:body", "doctype:html PUBLIC=\"...\"", "pi:target| span", "cdata:x",
// "section:x", "asp:x", "jste:x", "php:x", "xmldecl: version=\"1.0\"". A start tag's
// attributes show their delimiter; server code in a tag shows as <%...%> or <?...?>.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictionaries/dictionary_state.h"
#include "encoding/input_stream.h"
#include "lexer/lexer.h"
#include "lexer/tokenizer.h"
#include "messages/document_streams.h"
#include "support/lexer_fixture.h"
#include "tree/document_record.h"
#include "tree/node.h"
#include "tree/tag_ids.h"
#include "vesk/document.h"
#include "vesk/message_record.h"
#include "vesk/options.h"

namespace vesk::test {

class TokenizerTest : public LexerFixture {
protected:
    ~TokenizerTest() override { setHtml5Tags(doc); }

    // A source that hands out one byte per call and lends none: the input stream then
    // delivers every character through readChar, never as a run.
    struct ByteByByte {
        std::string bytes;
        size_t next = 0;
        std::vector<uint8_t> pushed;
        static int getByte(void* data) {
            auto* self = static_cast<ByteByByte*>(data);
            if (!self->pushed.empty()) {
                int b = self->pushed.back();
                self->pushed.pop_back();
                return b;
            }
            return self->next < self->bytes.size() ? uint8_t(self->bytes[self->next++]) : EndOfStream;
        }
        static void ungetByte(void* data, uint8_t b) { static_cast<ByteByByte*>(data)->pushed.push_back(b); }
        static bool atEnd(void* data) {
            auto* self = static_cast<ByteByByte*>(data);
            return self->pushed.empty() && self->next >= self->bytes.size();
        }
    };
    ByteByByte byteSource;

    // A new parse over input: stream, lexer, HTML5 tag reading, no messages yet. With
    // byteByByte the input comes from a source without a window.
    void open(const std::string& input, bool byteByByte = false) {
        closeInput();
        reported.clear();
        setHtml5Tags(doc);
        if (byteByByte) {
            byteSource.bytes = input;
            byteSource.next = 0;
            byteSource.pushed.clear();
            ByteSource source{};
            initByteSource(&source, &byteSource, ByteByByte::getByte, ByteByByte::ungetByte, ByteByByte::atEnd);
            doc->input = newDocumentInputOverSource(doc, &source, EncUtf8);
            doc->lexer = newLexer(doc);
        } else {
            openBuffer(input, EncUtf8);
        }
    }

    std::string span(const Node* node) const {
        const Lexer* lexer = doc->lexer;
        if (node->end < node->start || node->end > lexer->size) return "<bad span>";
        return std::string(reinterpret_cast<const char*>(lexer->textBuffer) + node->start, node->end - node->start);
    }

    std::string attributesOf(const Node* node) const {
        std::string out;
        for (const Attribute* attr = node->attributes; attr; attr = attr->next) {
            out += ' ';
            if (const Node* code = attr->serverCode)
                out += (code->kind == AspNode ? "<%" : "<?") + span(code) + (code->kind == AspNode ? "%>" : "?>");
            if (attr->name) out += attr->name;
            if (attr->value) {
                char quote = attr->delimiter ? char(attr->delimiter) : '|';
                out += std::string("=") + quote + attr->value + quote;
            }
        }
        return out;
    }

    std::string describe(const Node* node) const {
        std::string name = node->element ? node->element : "";
        switch (node->kind) {
            case TextNode: return "text:" + span(node);
            case StartTagNode: return "start:" + name + attributesOf(node);
            case StartEndTagNode: return "empty:" + name + attributesOf(node);
            case EndTagNode: return "end:" + name;
            case CommentNode: return "comment:" + span(node) + (node->lineBreak ? "+nl" : "");
            case DocTypeNode: {
                std::string out = "doctype:" + name + attributesOf(node);
                for (const Node* child = node->firstChild; child; child = child->next) out += " [" + span(child) + "]";
                return out;
            }
            case ProcInstrNode: return "pi:" + name + "|" + span(node) + (node->closed ? "?" : "");
            case CDataNode: return "cdata:" + span(node);
            case SectionNode: return "section:" + span(node);
            case AspNode: return "asp:" + span(node);
            case JsteNode: return "jste:" + span(node);
            case PhpNode: return "php:" + span(node);
            case XmlDeclNode: return "xmldecl:" + attributesOf(node);
            default: return "kind:" + std::to_string(int(node->kind));
        }
    }

    // Every token of the input read in the given modes (the last one repeats), as texts.
    // A start tag of script or style is followed by its raw content, as the tree builder
    // reads it.
    std::vector<std::string> tokens(const std::string& input, std::vector<LexMode> modes = {LexMixed},
                                    bool byteByByte = false) {
        open(input, byteByByte);
        std::vector<std::string> out;
        for (size_t i = 0; i < 10000; ++i) {
            LexMode mode = modes[i < modes.size() ? i : modes.size() - 1];
            Node* node = getToken(doc, mode);
            if (!node) break;
            out.push_back(describe(node));
            if (node->kind == StartTagNode && (nodeHasTagId(node, TagScript) || nodeHasTagId(node, TagStyle))) {
                doc->lexer->rawTextParent = node;
                Node* raw = getToken(doc, LexCData);
                doc->lexer->rawTextParent = nullptr;
                out.push_back(raw ? "raw:" + span(raw) : "raw:none");
                if (raw) freeNode(doc, raw);
            }
            freeNode(doc, node);
            doc->lexer->token = nullptr;
        }
        return out;
    }

    std::vector<std::string> keys() const {
        std::vector<std::string> out;
        for (const Reported& r : reported) out.push_back(r.key);
        return out;
    }
};

}  // namespace vesk::test
