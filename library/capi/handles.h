// The C interface's handles and the record behind each document handle.
//
// A VeskDoc is a small record of the C interface's own: the library's document, the
// caller's application data and the caller's C callbacks. The library's document points
// back at it through its application data, which is how a callback invoked with the
// library's document finds the C callback to call. Every other handle is the library's
// own pointer, cast: C callers never look inside.
#pragma once

#include "vesk/capi.h"
#include "vesk/vesk.h"

// The caller's allocator seen through the library's allocator interface.
struct CallerAllocator {
    vesk::Allocator base;  // first, so that the library's pointer is this record's
    VeskAllocator* caller;
};

struct VeskDoc {
    vesk::Document* document;
    void* appData;
    CallerAllocator allocator;  // used when allocator.caller is set
    VeskMessageCallback messageCallback;
    VeskReportFilter reportFilter;
    VeskReportArgFilter reportArgFilter;
    VeskPrintProgressCallback printProgressCallback;
    VeskOptionCallback optionCallback;
    VeskDocOptionCallback docOptionCallback;
    VeskOptionChangeCallback optionChangeCallback;
};

struct VeskBuffer {
    vesk::Buffer buffer;
};

namespace vesk::capi {

inline Document* documentOf(const VeskDoc* doc) { return doc ? doc->document : nullptr; }
inline VeskDoc* handleOf(const Document* doc) { return static_cast<VeskDoc*>(getAppData(doc)); }

inline MessageRecord* recordOf(VeskMessage* message) { return reinterpret_cast<MessageRecord*>(message); }
inline VeskMessage* handleOf(MessageRecord* record) { return reinterpret_cast<VeskMessage*>(record); }

inline const OptionDef* optionOf(const VeskOption* option) { return reinterpret_cast<const OptionDef*>(option); }
inline VeskOption* handleOf(const OptionDef* option) {
    return reinterpret_cast<VeskOption*>(const_cast<OptionDef*>(option));
}

inline Node* nodeOf(VeskNode* node) { return reinterpret_cast<Node*>(node); }
inline VeskNode* handleOf(Node* node) { return reinterpret_cast<VeskNode*>(node); }
inline Attribute* attributeOf(VeskAttr* attr) { return reinterpret_cast<Attribute*>(attr); }
inline VeskAttr* handleOf(Attribute* attr) { return reinterpret_cast<VeskAttr*>(attr); }

inline Buffer* bufferOf(VeskBuffer* buffer) { return buffer ? &buffer->buffer : nullptr; }

// Option ids arrive as plain ints: anything outside the catalogue is refused as the
// library refuses ids past its last.
inline OptionId optionIdOf(int id) { return id >= 0 && id < int(OptionCount) ? OptionId(id) : OptionCount; }

// A caller's sink as a library sink; the library keeps a copy, so the caller's record
// must outlive the use, as with the library's own sinks.
ByteSink sinkOf(VeskOutputSink* sink);

}  // namespace vesk::capi
