// The document record. Only the library sees its layout; callers hold a pointer.
#pragma once

#include <cstdint>

#include "config/option_values.h"
#include "core/block_pool.h"
#include "lexer/lexer.h"
#include "lexer/node.h"
#include "vesk/document.h"

namespace vesk {

struct InputStream;
struct OutputStream;
struct TagDictionaryState;
struct AttributeState;
struct PrinterState;

// Flag words recording which kinds of problems were seen, for the end-of-run footnotes.
struct AdviceFlags {
    uint32_t accessAdvice;
    uint32_t layoutAdvice;
    uint32_t charAdvice;
    uint32_t formAdvice;
    uint32_t footnoteAdvice;
};

// Counts of messages by level.
struct MessageCounters {
    uint32_t configErrors;
    uint32_t errors;
    uint32_t warnings;
    uint32_t accessWarnings;
    uint32_t infos;
    uint32_t documentMessages;
};

struct Document {
    Node root;                                // the tree's root, so a Document is also a Node
    Lexer* lexer;                             // the lexer of the current parse
    OptionValue options[OptionCount];         // current option values
    OptionValue snapshot[OptionCount];        // taken at each parse, restored after each write
    InputStream* configStream;                // configuration text being parsed
    int configChar;                           // its current character
    TagDictionaryState* tags;                 // declared tags and lookup state
    AttributeState* attributes;               // anchor table and priority attribute names
    uint32_t* muteList;                       // zero-terminated codes that must not be shown
    uint32_t muteCount;
    uint32_t muteCapacity;
    PrinterState* printer;                    // line buffer, indentation and wrap state
    InputStream* input;                       // set only during a parse
    OutputStream* output;                     // set only during a write
    OutputStream* messageStream;              // where messages are written
    ReportFilter reportFilter;
    ReportArgFilter reportArgFilter;
    MessageCallback messageCallback;
    OptionCallback optionCallback;
    DocOptionCallback docOptionCallback;
    OptionChangeCallback optionChangeCallback;
    PrintProgressCallback printProgressCallback;
    MessageCounters counters;
    AdviceFlags advice;
    bool html5Mode;                           // cleared when the tag dictionary goes to HTML4
    bool xmlDeclSeen;                         // the parse met an XML declaration
    Allocator* allocator;                     // every allocation of this document: the pool below,
                                              // in front of the caller's allocator
    void* appData;                            // the caller's, never interpreted
    uint32_t styleClassCounter;               // last generated class number; never reset
    bool inputHadBom;                         // the input began with a byte-order mark
    int64_t savedAccessTime;                  // of the input file, seconds since 1970; 0 = none
    int64_t savedModifyTime;
    char* givenDoctype;                       // owned copy of the input doctype's public id
    bool outputIsXhtml;                       // set by the repair: the document counts as XHTML
    BlockPool* pool;                          // small blocks; its backing is the caller's allocator
};

// Option access for the library's own code. Not for per-character loops: read once.
inline uint64_t cfg(const Document* doc, OptionId id) { return doc->options[id].v; }
inline bool cfgBool(const Document* doc, OptionId id) { return doc->options[id].v != 0; }
inline const char* cfgStr(const Document* doc, OptionId id) { return doc->options[id].p; }

inline Node* asNode(Document* doc) { return &doc->root; }

}  // namespace vesk
