// Holding back what a batch item processed ahead of its turn writes, and replaying it.
#include "document/batch_recording.h"

#include <cstring>

#include "core/strings.h"
#include "encoding/output_stream.h"
#include "tree/document_record.h"

namespace vesk {

HeldBlockStore::~HeldBlockStore() {
    while (void* slab = slabs) {
        slabs = *static_cast<void**>(slab);
        release(allocator, slab);
    }
}

HeldBlock* HeldBlockStore::take(size_t capacity) {
    constexpr size_t SlabBlocks = 16;
    const bool large = capacity == LargeHeldBlock;
    const size_t blockBytes = sizeof(HeldBlock) + capacity;
    const size_t perSlab = large ? SlabBlocks : SlabBlocks * 16;
    HeldBlock* b;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!spare[large]) {
            // A slab: its first word links the slabs, its blocks follow, aligned as the first.
            auto* slab = static_cast<uint8_t*>(allocate(allocator, alignof(HeldBlock) + perSlab * blockBytes));
            *reinterpret_cast<void**>(slab) = slabs;
            slabs = slab;
            for (size_t i = perSlab; i-- > 0;) {
                auto* cut = reinterpret_cast<HeldBlock*>(slab + alignof(HeldBlock) + i * blockBytes);
                cut->capacity = capacity;
                cut->next = spare[large];
                spare[large] = cut;
            }
        }
        b = spare[large];
        spare[large] = b->next;
    }
    b->next = nullptr;
    b->used = 0;
    return b;
}

void HeldBlockStore::giveBack(HeldBlock* first) {
    std::lock_guard<std::mutex> guard(lock);
    while (HeldBlock* b = first) {
        first = b->next;
        HeldBlock*& list = spare[b->capacity == LargeHeldBlock];
        b->next = list;
        list = b;
    }
}

namespace {

// A new block at the end of the sequence: a small one to start with.
HeldBlock* addHeldBlock(HeldBytes* held, size_t capacity) {
    HeldBlock* b = held->store->take(capacity);
    if (held->last)
        held->last->next = b;
    else
        held->first = b;
    held->last = b;
    return b;
}

}  // namespace

void appendHeldBytes(HeldBytes* held, const uint8_t* bytes, size_t length) {
    held->size += length;
    while (length) {
        HeldBlock* b = held->last;
        if (!b || b->used == b->capacity) b = addHeldBlock(held, b ? LargeHeldBlock : SmallHeldBlock);
        size_t n = b->capacity - b->used;
        if (n > length) n = length;
        memcpy(b->bytes() + b->used, bytes, n);
        b->used += n;
        bytes += n;
        length -= n;
    }
}

bool writeHeldBytes(const HeldBytes& bytes, FILE* file) {
    for (const HeldBlock* b = bytes.first; b; b = b->next)
        if (b->used && !platform::writeThrough(file, b->bytes(), b->used)) return false;
    return true;
}

namespace {

void initHeldBytes(HeldBytes* held, HeldBlockStore* store) {
    held->store = store;
    held->first = held->last = nullptr;
    held->size = 0;
}

void freeHeldBytes(HeldBytes* held) {
    if (held->store && held->first) held->store->giveBack(held->first);
    held->first = held->last = nullptr;
    held->size = 0;
}

// The rooms of a held write: the rest of its last block, or a new block of the size of an
// output stream's block.
uint8_t* nextHeldRoom(void* data, uint8_t* room, size_t written, size_t* size) {
    auto* held = static_cast<HeldBytes*>(data);
    if (room) {
        held->last->used += written;
        held->size += written;
    }
    if (!size) return nullptr;
    HeldBlock* b = held->last;
    if (!b || b->capacity - b->used < MinOutputRoom) b = addHeldBlock(held, LargeHeldBlock);
    *size = b->capacity - b->used;
    return b->bytes() + b->used;
}

void recordMessageBytes(void* data, const uint8_t* bytes, size_t length) {
    auto* r = static_cast<BatchRecording*>(data);
    appendHeldBytes(&r->messages, bytes, length);
    // The stream hands a message over whole (or a block when one is longer): a replay to a
    // destination where that shows hands over at the same places.
    uint64_t end = r->messages.size;
    appendHeldBytes(&r->messageEnds, reinterpret_cast<const uint8_t*>(&end), sizeof end);
}

void recordMessageByte(void* data, uint8_t byte) { recordMessageBytes(data, &byte, 1); }

// Reads held bytes in order, a piece at a time.
struct HeldReader {
    const HeldBlock* block;
    size_t offset;
    // Up to `most` bytes at the reading position, which moves past them.
    size_t next(uint64_t most, const uint8_t** bytes) {
        while (block && offset == block->used) {
            block = block->next;
            offset = 0;
        }
        if (!block) return 0;
        size_t n = block->used - offset;
        if (n > most) n = size_t(most);
        *bytes = block->bytes() + offset;
        offset += n;
        return n;
    }
};

}  // namespace

void ReadGate::enter() {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [this] { return !drained; });
    ++reading;
}

void ReadGate::leave() {
    std::lock_guard<std::mutex> guard(lock);
    --reading;
    changed.notify_all();
}

void ReadGate::drain() {
    std::unique_lock<std::mutex> guard(lock);
    drained = true;
    changed.wait(guard, [this] { return reading == 0; });
}

void ReadGate::reopen() {
    std::lock_guard<std::mutex> guard(lock);
    drained = false;
    changed.notify_all();
}

void startRecording(Document* doc, ReadGate* gate, HeldBlockStore* store) {
    auto* r = static_cast<BatchRecording*>(allocate(doc->allocator, sizeof(BatchRecording)));
    memset(static_cast<void*>(r), 0, sizeof *r);
    r->gate = gate;
    initHeldBytes(&r->messages, store);
    initHeldBytes(&r->messageEnds, store);
    r->lastWrite = &r->writes;
    doc->recording = r;
    ByteSink sink{r, recordMessageByte, recordMessageBytes};
    // Message bytes are UTF-8 whatever the stream's encoding, and a line end goes through
    // as LF, which the replay turns into the line end of the real destination.
    doc->messageStream = newOutputStreamOverSink(doc->allocator, &sink, EncUtf8, NewlineLF);
}

void stopRecording(Document* doc) {
    BatchRecording* r = doc->recording;
    if (!r) return;
    if (doc->messageStream) freeOutputStream(doc->messageStream);
    doc->messageStream = nullptr;
    for (HeldWrite* w = r->writes; w;) {
        HeldWrite* next = w->next;
        release(doc->allocator, w->path);
        freeHeldBytes(&w->bytes);
        release(doc->allocator, w);
        w = next;
    }
    for (FileRead* f = r->reads; f;) {
        FileRead* next = f->next;
        release(doc->allocator, f->path);
        release(doc->allocator, f);
        f = next;
    }
    freeHeldBytes(&r->messages);
    freeHeldBytes(&r->messageEnds);
    release(doc->allocator, r);
    doc->recording = nullptr;
}

void finishRecordingMessages(Document* doc) {
    if (doc->messageStream) freeOutputStream(doc->messageStream);  // hands over what it has
    doc->messageStream = nullptr;
}

HeldWrite* beginHeldWrite(Document* doc, HeldWriteTarget target, const char* path) {
    auto* w = static_cast<HeldWrite*>(allocate(doc->allocator, sizeof(HeldWrite)));
    memset(static_cast<void*>(w), 0, sizeof *w);
    w->target = target;
    w->path = path ? duplicateString(doc->allocator, path) : nullptr;
    initHeldBytes(&w->bytes, doc->recording->messages.store);
    return w;
}

OutputRooms heldWriteRooms(HeldWrite* write) { return OutputRooms{&write->bytes, nextHeldRoom}; }

void endHeldWrite(Document* doc, HeldWrite* w) {
    BatchRecording* r = doc->recording;
    // Messages reported while the document was written reach their destination before the
    // document does, which goes out at the end of the write.
    if (doc->messageStream) deliverOutputStream(doc->messageStream);
    w->messagesBefore = r->messages.size;
    *r->lastWrite = w;
    r->lastWrite = &w->next;
}

void noteFileRead(Document* doc, const char* path, const platform::MappedFile* file) {
    BatchRecording* r = doc->recording;
    auto* f = static_cast<FileRead*>(allocate(doc->allocator, sizeof(FileRead)));
    memset(static_cast<void*>(f), 0, sizeof *f);
    f->path = duplicateString(doc->allocator, path);
    f->stamp = file->stamp;
    // A file whose stamp could not be taken cannot be shown unchanged later.
    if (!file->stamped) r->mustRunInTurn = true;
    f->next = r->reads;
    r->reads = f;
}

void mustRunInTurn(Document* doc) {
    if (doc->recording) doc->recording->mustRunInTurn = true;
}

bool filesReadAreUnchanged(const Document* doc) {
    for (const FileRead* f = doc->recording->reads; f; f = f->next) {
        platform::FileStamp now;
        if (!platform::fileStampAt(f->path, &now) || !(now == f->stamp)) return false;
    }
    return true;
}

void replayRecording(Document* doc, OutputStream* messages) {
    BatchRecording* r = doc->recording;
    OutputStream* own = doc->messageStream;
    doc->messageStream = messages;  // a write that fails reports it there, in its place

    // The messages before a write go out as they were handed over, one at a time: where
    // that cannot show, to the process's standard error and to any line-flushed stream, they
    // go out in one go, block by block, without a hand-over per message (nor, on a terminal,
    // a system call per line). Nothing else writes to the destination between them.
    bool oneGo = messages && (messages->lineFlush || messages->permanent);
    HeldReader text{r->messages.first, 0};
    HeldReader ends{r->messageEnds.first, 0};
    uint64_t written = 0;
    auto writeMessagesUpTo = [&](uint64_t limit) {
        if (!messages) return;
        while (written < limit) {
            uint64_t end = limit;
            if (!oneGo) {
                const uint8_t* bytes;
                uint64_t value;
                if (ends.next(sizeof value, &bytes) != sizeof value) break;
                memcpy(&value, bytes, sizeof value);
                end = value;
            }
            while (written < end) {
                const uint8_t* bytes;
                size_t n = text.next(end - written, &bytes);
                if (!n) return;
                if (oneGo && messages->lineFlush)
                    putMessageBlock(messages, reinterpret_cast<const char*>(bytes), n);
                else if (oneGo)
                    putMessage(messages, reinterpret_cast<const char*>(bytes), n, false);
                else
                    putMessageText(messages, reinterpret_cast<const char*>(bytes), n);
                written += n;
            }
            if (!oneGo) deliverOutputStream(messages);
        }
    };
    for (HeldWrite* w = r->writes; w; w = w->next) {
        writeMessagesUpTo(w->messagesBefore);
        if (w->target == HeldWriteTarget::StandardOutput) {
            writeHeldToStandardOutput(w->bytes);
            continue;
        }
        // When the replacement fails while items ahead hold files open, it is made again
        // with none open, as it would have been made one item after another; only that
        // second attempt's failure is the one to report.
        if (writeHeldToFile(doc, w->path, w->bytes, w->accessTime, w->modifyTime, !r->gate) < 0 && r->gate) {
            r->gate->drain();
            writeHeldToFile(doc, w->path, w->bytes, w->accessTime, w->modifyTime, true);
            r->gate->reopen();
        }
    }
    writeMessagesUpTo(r->messages.size);
    doc->messageStream = own;
}

}  // namespace vesk
