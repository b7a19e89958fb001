// The C interface: memory, buffers, sources and sinks, document life, reading, the
// pipeline and writing.
#include <cstdlib>
#include <cstring>

#include "handles.h"

using namespace vesk;
using namespace vesk::capi;

namespace vesk::capi {

namespace {

// Takes a C caller through a document's life: a handle is made around a library document, input is
// read into it, the repair and report steps run, output is written and the handle is released.
// Allocators, sources and sinks come in as C structs; small adapter functions cast the library's
// pointer back to the caller's struct and call the function stored there. For allocators that cast
// relies on the base lying at the start of CallerAllocator. The handle owns its document, and the
// document's app data points back at the handle, so both must live and die together.
void* callerAlloc(Allocator* self, size_t size) {
    VeskAllocator* caller = reinterpret_cast<CallerAllocator*>(self)->caller;
    return caller->vtbl->alloc(caller, size);
}
void* callerRealloc(Allocator* self, void* block, size_t size) {
    VeskAllocator* caller = reinterpret_cast<CallerAllocator*>(self)->caller;
    return caller->vtbl->realloc(caller, block, size);
}
void callerFree(Allocator* self, void* block) {
    VeskAllocator* caller = reinterpret_cast<CallerAllocator*>(self)->caller;
    caller->vtbl->free(caller, block);
}
void callerPanic(Allocator* self, const char* message) {
    VeskAllocator* caller = reinterpret_cast<CallerAllocator*>(self)->caller;
    caller->vtbl->panic(caller, message);
}
// The entries are matched by position, so their order has to follow the members of
// AllocatorVtable.
constexpr AllocatorVtable callerVtable = {callerAlloc, callerRealloc, callerFree, callerPanic};

int sourceGetByte(void* data) {
    auto* source = static_cast<VeskInputSource*>(data);
    return source->getByte(source->data);
}
void sourceUngetByte(void* data, uint8_t byte) {
    auto* source = static_cast<VeskInputSource*>(data);
    source->ungetByte(source->data, byte);
}
bool sourceAtEnd(void* data) {
    auto* source = static_cast<VeskInputSource*>(data);
    return source->atEnd(source->data) != 0;
}
void sinkPutByte(void* data, uint8_t byte) {
    auto* sink = static_cast<VeskOutputSink*>(data);
    sink->putByte(sink->data, byte);
}

// Only the three callbacks are tested here; a null data pointer passes and reaches them as it is.
bool usableSource(const VeskInputSource* source) {
    return source && source->getByte && source->ungetByte && source->atEnd;
}

VeskDoc* wrapDocument(Allocator* allocator, VeskAllocator* caller) {
    auto* handle = static_cast<VeskDoc*>(allocate(allocator, sizeof(VeskDoc)));
    // Zeroing leaves every callback slot empty and allocator.caller null, and veskRelease reads
    // that null as "this handle came from the default allocator".
    memset(static_cast<void*>(handle), 0, sizeof *handle);
    Allocator* documentAllocator = allocator;
    // The document gets the allocator stored inside the handle, not the one passed in, because the
    // latter may be a temporary that ends with the call.
    if (caller) {
        handle->allocator.base.vtbl = &callerVtable;
        handle->allocator.caller = caller;
        documentAllocator = &handle->allocator.base;
    }
    handle->document = createDocumentWithAllocator(documentAllocator);
    // The library's app data slot is taken by this back pointer, which the callback thunks follow.
    // The caller's own data therefore lives in the handle's appData field.
    setAppData(handle->document, handle);
    return handle;
}

}  // namespace

// The result points at the caller's struct and does not copy it, so that struct must stay alive
// for as long as bytes may go through the adapter. A null or incomplete sink gives an adapter
// whose putByte is null.
ByteSink sinkOf(VeskOutputSink* sink) {
    ByteSink adapted{};
    if (sink && sink->putByte) {
        adapted.data = sink;
        adapted.putByte = sinkPutByte;
    }
    return adapted;
}

}  // namespace vesk::capi

extern "C" {

// ---- memory ----

int veskSetAllocHook(void* (*hook)(size_t)) { return setAllocHook(hook); }
int veskSetReallocHook(void* (*hook)(void*, size_t)) { return setReallocHook(hook); }
int veskSetFreeHook(void (*hook)(void*)) { return setFreeHook(hook); }
int veskSetPanicHook(void (*hook)(const char*)) { return setPanicHook(hook); }

// Plain free, to match the malloc in veskSaveString; blocks from the library's allocators do not
// belong here.
void veskFree(void* block) { free(block); }

VeskBuffer* veskBufferCreate(void) {
    auto* buffer = static_cast<VeskBuffer*>(allocate(defaultAllocator(), sizeof(VeskBuffer)));
    bufferInit(&buffer->buffer, defaultAllocator());
    return buffer;
}

void veskBufferRelease(VeskBuffer* buffer) {
    if (!buffer) return;
    bufferFree(&buffer->buffer);
    release(defaultAllocator(), buffer);
}

void veskBufferAppend(VeskBuffer* buffer, const void* bytes, size_t length) {
    if (!buffer || !bytes) return;
    // The library's buffers count in 32 bits; longer input goes in pieces that the buffer
    // itself refuses once it is full.
    const auto* p = static_cast<const uint8_t*>(bytes);
    // A length of 0xA0000000 goes in as 0x40000000, 0x40000000 and 0x20000000. A length of 0
    // appends nothing.
    while (length > 0) {
        uint32_t piece = length > 0x40000000u ? 0x40000000u : uint32_t(length);
        bufferAppend(&buffer->buffer, p, piece);
        p += piece;
        length -= piece;
    }
}

void veskBufferClear(VeskBuffer* buffer) {
    if (buffer) bufferClear(&buffer->buffer);
}

// This is the buffer's own storage and not a copy, so it must not be freed by the caller or used
// after veskBufferRelease.
const unsigned char* veskBufferBytes(const VeskBuffer* buffer) { return buffer ? buffer->buffer.bytes : nullptr; }
size_t veskBufferSize(const VeskBuffer* buffer) { return buffer ? buffer->buffer.size : 0; }

int veskInitSource(VeskInputSource* source, void* data, int (*getByte)(void*), void (*ungetByte)(void*, unsigned char),
                   int (*atEnd)(void*)) {
    // Data must not be null either, so callbacks without any state still need some pointer to
    // pass. On 0 the struct is left untouched.
    if (!source || !data || !getByte || !ungetByte || !atEnd) return 0;
    source->data = data;
    source->getByte = getByte;
    source->ungetByte = ungetByte;
    source->atEnd = atEnd;
    return 1;
}

int veskInitSink(VeskOutputSink* sink, void* data, void (*putByte)(void*, unsigned char)) {
    if (!sink || !data || !putByte) return 0;
    sink->data = data;
    sink->putByte = putByte;
    return 1;
}

// ---- document life ----

VeskDoc* veskCreate(void) { return wrapDocument(defaultAllocator(), nullptr); }

VeskDoc* veskCreateWithAllocator(VeskAllocator* allocator) {
    if (!allocator || !allocator->vtbl) return veskCreate();
    // The handle has to be allocated before it can hold its own allocator, so this one on the
    // stack serves that single allocation. wrapDocument then builds a lasting one inside the
    // handle.
    CallerAllocator first{{&callerVtable}, allocator};
    return wrapDocument(&first.base, allocator);
}

void veskRelease(VeskDoc* doc) {
    if (!doc) return;
    // The document goes first, since with a caller's allocator it frees its memory through the
    // allocator stored in the handle.
    releaseDocument(doc->document);
    // The pointer is copied out of the handle before the handle itself is freed, and the block
    // returns to the allocator that supplied it.
    if (VeskAllocator* caller = doc->allocator.caller)
        caller->vtbl->free(caller, doc);
    else
        release(defaultAllocator(), doc);
}

int veskStatus(const VeskDoc* doc) { return documentStatus(documentOf(doc)); }

void veskSetAppData(VeskDoc* doc, void* data) {
    if (doc) doc->appData = data;
}
void* veskGetAppData(const VeskDoc* doc) { return doc ? doc->appData : nullptr; }

const char* veskPlatformName(void) { return platformName(); }
const char* veskLibraryVersion(void) { return libraryVersion(); }
const char* veskLibraryReleaseDate(void) { return libraryReleaseDate(); }

// ---- reading ----

int veskParseFile(VeskDoc* doc, const char* path) { return readFromFile(documentOf(doc), path); }
int veskParseStdin(VeskDoc* doc) { return readFromStdin(documentOf(doc)); }
int veskParseString(VeskDoc* doc, const char* text) { return readFromString(documentOf(doc), text); }
int veskParseBuffer(VeskDoc* doc, VeskBuffer* buffer) { return readFromBuffer(documentOf(doc), bufferOf(buffer)); }

int veskParseSource(VeskDoc* doc, VeskInputSource* source) {
    if (!doc || !usableSource(source)) return StatusBadArgument;
    ByteSource adapted{};
    adapted.data = source;
    adapted.getByte = sourceGetByte;
    adapted.ungetByte = sourceUngetByte;
    adapted.atEnd = sourceAtEnd;
    return readFromSource(doc->document, &adapted);
}

// ---- the pipeline ----

int veskRepair(VeskDoc* doc) { return repairAndTransform(documentOf(doc)); }
int veskDiagnose(VeskDoc* doc) { return reportDiagnostics(documentOf(doc)); }
int veskReportMarkupVersion(VeskDoc* doc) { return reportMarkupVersion(documentOf(doc)); }

// ---- writing ----

int veskSaveFile(VeskDoc* doc, const char* path) { return writeToFile(documentOf(doc), path); }
int veskSaveStdout(VeskDoc* doc) { return writeToStdout(documentOf(doc)); }
int veskSaveBuffer(VeskDoc* doc, VeskBuffer* buffer) { return writeToBuffer(documentOf(doc), bufferOf(buffer)); }

int veskSaveSink(VeskDoc* doc, VeskOutputSink* sink) {
    if (!doc || !sink || !sink->putByte) return StatusBadArgument;
    ByteSink adapted = sinkOf(sink);
    return writeToSink(doc->document, &adapted);
}

int veskSaveMemory(VeskDoc* doc, char* bytes, uint32_t* size) { return writeToMemory(documentOf(doc), bytes, size); }

int veskSaveString(VeskDoc* doc, char** text, size_t* length) {
    // Both outputs are cleared before anything can fail, so on each error path the caller sees a
    // null text and a length of 0.
    if (text) *text = nullptr;
    if (length) *length = 0;
    if (!doc || !text) return StatusBadArgument;
    Buffer out;
    bufferInit(&out, defaultAllocator());
    int status = writeToBuffer(doc->document, &out);
    // Zero and positive statuses count as written output; only a negative one leaves the text
    // null.
    if (status >= 0) {
        // malloc and not the library's allocator: the caller frees it with veskFree.
        auto* copy = static_cast<char*>(malloc(size_t(out.size) + 1));
        if (!copy) {
            status = StatusNoStream;
        } else {
            // With no output the bytes pointer may be null, which memcpy does not allow even for a
            // length of 0. The caller then still gets an empty string and not null.
            if (out.size) memcpy(copy, out.bytes, out.size);
            // For 5 bytes of output the block holds 6, the terminator sits at index 5 and the
            // length reported is 5. Output with zero bytes inside can only be measured by that
            // length.
            copy[out.size] = '\0';
            *text = copy;
            if (length) *length = out.size;
        }
    }
    bufferFree(&out);
    return status;
}

int veskSaveNode(VeskDoc* doc, VeskBuffer* buffer, VeskNode* node) {
    return writeNode(documentOf(doc), bufferOf(buffer), nodeOf(node));
}

}  // extern "C"
