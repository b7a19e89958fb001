// The document record. Only the library sees its layout; callers hold a pointer. Every
// layer from the tree up reads it; its operations (creation, the pipeline) are at the top,
// in document/.
#pragma once

#include <cstdint>

#include "core/block_pool.h"
#include "tree/node.h"
#include "tree/option_values.h"
#include "vesk/document.h"

namespace vesk {

struct AnchorTable;
struct AddressRegion;
struct InputStream;
struct Lexer;
struct OutputStream;
struct TagDictionaryState;
struct AttributeState;
struct PrinterState;
struct BatchRecording;

// Flag words recording which kinds of problems were seen, for the end-of-run footnotes.
struct AdviceFlags {
    uint32_t accessAdvice;
    uint32_t layoutAdvice;
    uint32_t charAdvice;
    uint32_t formAdvice;
    uint32_t footnoteAdvice;
};

// Option values that declare names in the dictionary (the tag-list options and
// priority-attributes) reach it through these. Option handling sits below the dictionary
// and cannot call it, so the document is given the dictionary's set when it is created.
struct NameDeclarations {
    // Declares one name given to the option (a tag-list option or priority-attributes).
    void (*declareName)(Document* doc, OptionId option, const char* name);
    // Declares every name of an option's value (commas and white space separate them).
    void (*declareList)(Document* doc, OptionId option, const char* list);
    // Drops what a tag-list option declared; OptUnknown drops every declared tag.
    void (*dropNames)(Document* doc, OptionId option);
};

// Where a document's input came from: a check compares the output with the input's bytes,
// read again from a file and kept from anything else.
enum InputOrigin : uint8_t { NoInput = 0, ReadFromFile, ReadFromStdin, ReadFromMemory };

// State a document carries from one input to the next that processing an input reads. A
// document that processes an item of a batch ahead of its turn (document/batch.cpp) notes
// what it read, so that the item's turn can tell whether the state it started from was
// the one the item would have met.
enum CarriedRead : uint32_t {
    ReadClassCounter = 0x1,    // generated a class name
    ReadFormAdvice = 0x2,      // a level that depends on formAdvice
    ReadAccessCount = 0x4,     // a status that depends on the accessibility counter
    ReadBeforeOwnInput = 0x8,  // reported while the counters were still those of an earlier input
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

// A field that outlives a read (one input leaves it to the next) must also be given to the
// documents a batch processes items on (copyDocument in document/batch.cpp), and checked
// there when processing an input reads it.
struct Document {
    Node* root;                               // the tree's root, made with the document and kept
                                              // until its release (in the region's permanent part)
    Lexer* lexer;                             // the lexer of the current parse
    OptionValue options[OptionCount];         // current option values
    OptionValue snapshot[OptionCount];        // taken at each parse, restored after each write
    InputStream* configStream;                // configuration text being parsed
    int configChar;                           // its current character
    TagDictionaryState* tags;                 // declared tags and lookup state
    AttributeState* attributes;               // attribute name cache and priority names
    AnchorTable* anchors;                     // id and name values; made at the first one
    const NameDeclarations* declarations;     // the dictionary's; set at creation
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
    Allocator* treeAllocator;                 // the nodes and attributes of the tree, with their
                                              // names and values: the tree's pool, or allocator
    void* appData;                            // the caller's, never interpreted
    uint32_t styleClassCounter;               // last generated class number; never reset
    bool inputHadBom;                         // the input began with a byte-order mark
    bool inputEncodingChosen;                 // input-encoding or char-encoding was set by the
                                              // user: a document's own declaration is not read
    bool inputBytesReplaced;                  // the parse replaced or dropped bytes invalid in
                                              // the input encoding
    int64_t savedAccessTime;                  // of the input file, seconds since 1970; 0 = none
    int64_t savedModifyTime;
    char* givenDoctype;                       // owned copy of the input doctype's public id
    bool outputIsXhtml;                       // set by the repair: the document counts as XHTML
    BlockPool* pool;                          // small blocks; its backing is the caller's allocator
    BlockPool* treePool;                      // the tree's blocks, dropped with the tree; the
                                              // sibling of pool (either frees the other's blocks)
    AddressRegion* treeRegion;                // where treePool's chunks and the root lie, in
                                              // builds whose tree links are 32-bit distances
    TreeSite* treeSite;                       // the shared region the tree is built in, or
                                              // nothing when the document has its own
    BlockPool* rowPool;                       // the top of treeRegion, for rowAllocator
    Allocator* rowAllocator;                  // the document's own element rows (mode rows, the
                                              // XML entry, declared elements), which a node's tag
                                              // reaches as a distance: from rowPool where there
                                              // is a region, else the caller's allocator
    char* spareMessageTexts;                  // the text buffers of the last message freed, for
                                              // the next one to compose into; owned
    char* inputName;                          // owned: the file read last, "stdin", or nothing
                                              // (reads from memory); nothing while options are
                                              // being set, whose messages belong to no input
    uint32_t infosAtRead;                     // the info counter when the current read began
    InputOrigin inputOrigin;                  // where the current input came from
    Buffer keptInput;                         // its bytes, kept for check-formatted when it
                                              // cannot be read again (standard input, memory)
    bool wouldChange;                         // check-formatted, or a write back over the
                                              // input: the last write step's output differed
                                              // from the input
    uint32_t declarationChanges;              // one more at each change to the declared tags
                                              // or the priority attributes
    BatchRecording* recording;                // set while processing a batch item ahead of its
                                              // turn: messages and writes are held back
    mutable uint32_t carriedReads;            // CarriedRead bits, for such a document
    bool countersCarried;                     // no read has reset the counters since the
                                              // document took them over from another
};

// Option access for the library's own code. Not for per-character loops: read once.
inline uint64_t cfg(const Document* doc, OptionId id) { return doc->options[id].v; }
inline bool cfgBool(const Document* doc, OptionId id) { return doc->options[id].v != 0; }
inline const char* cfgStr(const Document* doc, OptionId id) { return doc->options[id].p; }

inline Node* asNode(Document* doc) { return doc->root; }

// allocate(doc->treeAllocator, size), straight into the tree's pool where there is one.
inline void* allocateInTree(Document* doc, size_t size) {
    return doc->treePool ? poolAllocate(doc->treePool, size) : allocate(doc->treeAllocator, size);
}

// The name declarations of option values (see NameDeclarations); nothing happens for a
// document without them.
inline void declareOptionName(Document* doc, OptionId option, const char* name) {
    if (doc->declarations) doc->declarations->declareName(doc, option, name);
}
inline void declareOptionList(Document* doc, OptionId option, const char* list) {
    if (doc->declarations) doc->declarations->declareList(doc, option, list);
}
inline void dropOptionNames(Document* doc, OptionId option) {
    if (doc->declarations) doc->declarations->dropNames(doc, option);
}

}  // namespace vesk
