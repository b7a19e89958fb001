// Holding back what a batch item processed ahead of its turn writes, and replaying it.
#include "document/batch_recording.h"

#include <cstring>

#include "core/strings.h"
#include "encoding/output_stream.h"
#include "tree/document_record.h"

namespace vesk {

namespace {

void recordBytes(void* data, const uint8_t* bytes, size_t length) {
    auto* r = static_cast<BatchRecording*>(data);
    bufferAppend(&r->messages, bytes, uint32_t(length));
    // The stream hands a message over whole (or a block when one is longer): the replay
    // hands over at the same places.
    uint32_t end = r->messages.size;
    bufferAppend(&r->messageEnds, &end, sizeof end);
}

void recordByte(void* data, uint8_t byte) { recordBytes(data, &byte, 1); }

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

void startRecording(Document* doc, ReadGate* gate) {
    auto* r = static_cast<BatchRecording*>(allocate(doc->allocator, sizeof(BatchRecording)));
    memset(static_cast<void*>(r), 0, sizeof *r);
    r->gate = gate;
    bufferInit(&r->messages, doc->allocator);
    bufferInit(&r->messageEnds, doc->allocator);
    r->lastWrite = &r->writes;
    doc->recording = r;
    ByteSink sink{r, recordByte, recordBytes};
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
        bufferFree(&w->bytes);
        release(doc->allocator, w);
        w = next;
    }
    for (FileRead* f = r->reads; f;) {
        FileRead* next = f->next;
        release(doc->allocator, f->path);
        release(doc->allocator, f);
        f = next;
    }
    bufferFree(&r->messages);
    bufferFree(&r->messageEnds);
    release(doc->allocator, r);
    doc->recording = nullptr;
}

HeldWrite* beginHeldWrite(Document* doc, HeldWriteTarget target, const char* path) {
    auto* w = static_cast<HeldWrite*>(allocate(doc->allocator, sizeof(HeldWrite)));
    memset(static_cast<void*>(w), 0, sizeof *w);
    w->target = target;
    w->path = path ? duplicateString(doc->allocator, path) : nullptr;
    bufferInit(&w->bytes, doc->allocator);
    return w;
}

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

    const char* bytes = reinterpret_cast<const char*>(r->messages.bytes);
    const auto* ends = reinterpret_cast<const uint32_t*>(r->messageEnds.bytes);
    uint32_t endCount = r->messageEnds.size / sizeof(uint32_t);
    uint32_t written = 0, nextEnd = 0;
    // A line-flushed stream (standard error) gets the messages before a write in one go:
    // the same bytes in the same place, without a system call per line.
    bool oneGo = messages && messages->lineFlush;
    auto writeMessagesUpTo = [&](uint32_t limit) {
        uint32_t from = written;
        while (nextEnd < endCount && ends[nextEnd] <= limit) {
            if (!oneGo) putMessage(messages, bytes + written, ends[nextEnd] - written, false);
            written = ends[nextEnd++];
        }
        if (oneGo && written > from) putMessageBlock(messages, bytes + from, written - from);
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
