/*
 * Reads a file through one mapped window at a time, handing out bytes singly or as a whole span.
 * Reading moves a cursor through the window, and ensureBytes swaps in the next window when the
 * cursor reaches its end. Pushing back at a window's start maps the previous one again. viewOffset
 * stays a multiple of windowSize until the input ends, and a null viewStart with viewOffset at or
 * past fileSize marks that end. Pointers obtained by peeking die with their window.
 */
#include "core/mapped_source.h"

#include <atomic>
#include <cstring>

namespace vesk {

namespace {

std::atomic<size_t> configuredWindow{0};  // set by tests; read by every document

// Rounds up, with one unit as the minimum: for a unit of 65536, 0 gives 65536 and 65537 gives
// 131072. Window offsets are multiples of this size, so they meet the mapping granularity too.
size_t roundToGranularity(size_t size) {
    size_t unit = platform::mappingGranularity();
    if (size < unit) return unit;
    return (size + unit - 1) / unit * unit;
}

// The last window is cut to the file: 100000 bytes in windows of 65536 leave 34464 for the second.
// viewOffset must not exceed fileSize, or the unsigned subtraction wraps.
size_t windowLength(const MappedSource* src) {
    uint64_t rest = src->fileSize - src->viewOffset;
    return rest < src->windowSize ? size_t(rest) : src->windowSize;
}

void unmapView(MappedSource* src) {
    if (src->viewStart) platform::unmapWindow(src->viewStart, size_t(src->viewEnd - src->viewStart));
    src->viewStart = src->cursor = src->viewEnd = nullptr;
}

bool mapViewAtOffset(MappedSource* src) {
    // The old window goes first, so two are never mapped at once. If mapping then fails, all three
    // pointers are already null.
    unmapView(src);
    size_t length = windowLength(src);
    const uint8_t* view = platform::mapWindow(&src->file, src->viewOffset, length);
    if (!view) return false;
    src->viewStart = src->cursor = view;
    src->viewEnd = view + length;
    return true;
}

// Moves to the next window when the current one is used up; false at the end of the file
// or when the window cannot be mapped (which ends the input there).
bool ensureBytes(MappedSource* src) {
    if (src->viewStart && src->cursor < src->viewEnd) return true;
    if (src->viewOffset >= src->fileSize) return false;
    // Advances by the full windowSize even after a short last window. In a file of 100000 bytes
    // with windows of 65536, the offset goes from 65536 to 131072, which is past the end and stops
    // the input.
    if (src->viewStart) src->viewOffset += src->windowSize;
    if (src->viewOffset >= src->fileSize) {
        unmapView(src);
        return false;
    }
    if (!mapViewAtOffset(src)) {
        src->viewOffset = src->fileSize;  // a failed window ends the input
        return false;
    }
    return true;
}

int mappedGetByte(void* data) {
    auto* src = static_cast<MappedSource*>(data);
    if (!ensureBytes(src)) return EndOfStream;
    return *src->cursor++;
}

void mappedUngetByte(void* data, uint8_t) {
    auto* src = static_cast<MappedSource*>(data);
    if (src->viewStart && src->cursor > src->viewStart) {
        src->cursor--;
        return;
    }
    // At the start of a window (or after the last one): step back into the previous window.
    uint64_t position = src->viewStart ? src->viewOffset : src->fileSize;
    if (position == 0) return;
    uint64_t target = position - 1;
    // Rounds down to the start of the window holding the target. At the end of a file of 100000
    // bytes, target 99999 gives offset 65536 and a cursor 34463 bytes into the view.
    src->viewOffset = target / src->windowSize * src->windowSize;
    if (!mapViewAtOffset(src)) {
        src->viewOffset = src->fileSize;
        return;
    }
    src->cursor = src->viewStart + (target - src->viewOffset);
}

bool mappedAtEnd(void* data) {
    auto* src = static_cast<MappedSource*>(data);
    // Becomes true only once a read or peek has tried to go past the last byte, since that is what
    // moves viewOffset to the end.
    return src->viewOffset >= src->fileSize;
}

size_t mappedPeek(void* data, const uint8_t** bytes) {
    auto* src = static_cast<MappedSource*>(data);
    if (!ensureBytes(src)) return 0;
    *bytes = src->cursor;
    return size_t(src->viewEnd - src->cursor);
}

// n must stay within the count mappedPeek returned. Skipping exactly that many is fine, as the
// next read changes windows.
void mappedSkip(void* data, size_t n) { static_cast<MappedSource*>(data)->cursor += n; }

}  // namespace

void setMappedWindowSize(size_t size) { configuredWindow = size ? roundToGranularity(size) : 0; }

size_t mappedWindowSize() {
    // Relaxed order is enough, because no other data is published together with this number.
    size_t window = configuredWindow.load(std::memory_order_relaxed);
    return window ? window : roundToGranularity(DefaultMappedWindow);
}

int createMappedSource(Allocator* allocator, platform::MappedFile* file, size_t windowSize,
                       ByteSource* source, MappedSource** result) {
    auto* src = static_cast<MappedSource*>(allocate(allocator, sizeof(MappedSource)));
    // The null viewStart matters: the first mapViewAtOffset calls unmapView, which would otherwise
    // unmap a garbage address.
    memset(src, 0, sizeof *src);
    src->allocator = allocator;
    src->file = *file;
    src->fileSize = file->size;
    src->windowSize = roundToGranularity(windowSize);
    if (src->fileSize == 0 || !mapViewAtOffset(src)) {
        release(allocator, src);
        return -1;
    }
    source->data = src;
    source->getByte = mappedGetByte;
    source->ungetByte = mappedUngetByte;
    source->atEnd = mappedAtEnd;
    source->peek = mappedPeek;
    source->skip = mappedSkip;
    *result = src;
    return 0;
}

void releaseMappedSource(MappedSource* src, bool closeFile) {
    if (!src) return;
    // Unmapping comes before closing the file, and the record goes last because its allocator
    // field is still needed.
    unmapView(src);
    if (closeFile) platform::closeMapped(&src->file);
    release(src->allocator, src);
}

}  // namespace vesk
