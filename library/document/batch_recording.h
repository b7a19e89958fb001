// What a document processing a batch item ahead of its turn holds back: the messages it
// writes, the documents it would write to standard output or to files, and the stamps of
// the files it read. At the item's turn the batch either replays all of it, in the order it
// happened, or throws it away and processes the item again (document/batch.cpp).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "encoding/output_stream.h"
#include "platform/platform.h"
#include "vesk/core.h"

namespace vesk {

struct Document;

enum class HeldWriteTarget : uint8_t { StandardOutput, File };

// Bytes held back are kept in blocks, which a store shared by the documents of a batch
// hands out and takes back: a held document or message sequence grows without reallocation
// and copies, and the blocks an item gives back, already touched, hold the next items'
// bytes instead of fresh memory. A sequence starts in a small block (an item's messages
// are often a few lines) and goes on in blocks of an output stream's block size; a held
// document is written straight into its blocks. The store cuts its blocks from slabs of a
// megabyte or so, taken whole from the allocator: a heap that many threads share grows in
// steps that each make the other threads wait.
struct HeldBlock {
    HeldBlock* next;
    size_t used;
    size_t capacity;  // bytes after the header
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(this + 1); }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(this + 1); }
};
constexpr size_t SmallHeldBlock = 4096 - sizeof(HeldBlock);
constexpr size_t LargeHeldBlock = OutputBlockSize;

class HeldBlockStore {
public:
    explicit HeldBlockStore(Allocator* allocator) : allocator(allocator) {}
    ~HeldBlockStore();
    HeldBlockStore(const HeldBlockStore&) = delete;
    HeldBlockStore& operator=(const HeldBlockStore&) = delete;
    HeldBlock* take(size_t capacity);  // SmallHeldBlock or LargeHeldBlock
    void giveBack(HeldBlock* first);   // a chain linked through next

private:
    std::mutex lock;
    Allocator* allocator;
    HeldBlock* spare[2] = {};  // small, large
    void* slabs = nullptr;     // where the blocks were cut from, linked through their first word
};

// A sequence of held bytes: blocks of the store in order.
struct HeldBytes {
    HeldBlockStore* store;
    HeldBlock* first;
    HeldBlock* last;
    uint64_t size;
};

void appendHeldBytes(HeldBytes* held, const uint8_t* bytes, size_t length);

// A document written while held back: its bytes, where they go, and when in the message
// sequence they went.
struct HeldWrite {
    HeldWriteTarget target;
    char* path;                // File: the file to replace
    HeldBytes bytes;
    uint64_t messagesBefore;   // bytes of messages written before the document went out
    int64_t accessTime;        // keep-time: the times to give the file; 0 when none
    int64_t modifyTime;
    HeldWrite* next;
};

// A file the item read, as it was when read.
struct FileRead {
    char* path;
    platform::FileStamp stamp;
    FileRead* next;
};

// The files items hold open ahead of their turn, as a count, and a way for a turn to have
// none open: a file open for reading cannot be replaced on some systems (Windows), where
// the replacement a turn makes would fail where, one item after another, it would not.
class ReadGate {
public:
    void enter();   // before a file is opened for reading; waits while a turn needs none open
    void leave();   // once it is closed again
    void drain();   // lets no new file be opened and waits until none is
    void reopen();  // lets files be opened again

private:
    std::mutex lock;
    std::condition_variable changed;
    unsigned reading = 0;
    bool drained = false;
};

struct BatchRecording {
    ReadGate* gate;          // shared by every document of the batch
    HeldBytes messages;      // everything written to the document's message stream
    HeldBytes messageEnds;   // uint64_t offsets into messages, one where each hand-over ended
    HeldWrite* writes;       // in the order they happened
    HeldWrite** lastWrite;
    FileRead* reads;
    bool readAnInput;        // a read parsed an input (and so reset the counters)
    bool mustRunInTurn;      // did what cannot be held back: its turn processes it again
};

// Installs a recording on a document: its message stream becomes the recording's, and what
// it holds back is kept in blocks of the store.
void startRecording(Document* doc, ReadGate* gate, HeldBlockStore* store);
// Frees the recording and everything it holds; the message stream goes with it.
void stopRecording(Document* doc);
// Once the item is processed: its messages are all held, and the recording's stream goes
// (the document has no message stream until its turn lends it one).
void finishRecordingMessages(Document* doc);

// A write held back: the write to render the document into (through a stream over
// heldWriteRooms, straight into the held blocks), then the end of the write.
HeldWrite* beginHeldWrite(Document* doc, HeldWriteTarget target, const char* path);
OutputRooms heldWriteRooms(HeldWrite* write);
void endHeldWrite(Document* doc, HeldWrite* write);
// Notes a file as read, with the stamp of the open file.
void noteFileRead(Document* doc, const char* path, const platform::MappedFile* file);
// The item did something that cannot be held back.
void mustRunInTurn(Document* doc);

// At the item's turn: whether every file it read is still as it was.
bool filesReadAreUnchanged(const Document* doc);
// Writes the held-back messages to the stream, and makes the held-back writes at their
// places among them (through the document, whose message stream is then the one given).
void replayRecording(Document* doc, OutputStream* messages);

// The writes themselves, shared with writeToStdout and writeToFile (writing.cpp).
int writeHeldToStandardOutput(const HeldBytes& bytes);
// A failure is reported (FILE_CANT_OPEN) only when reportFailure is set.
int writeHeldToFile(Document* doc, const char* path, const HeldBytes& bytes, int64_t accessTime, int64_t modifyTime,
                    bool reportFailure);
// Writes held bytes to a stdio stream; false when a write fails.
bool writeHeldBytes(const HeldBytes& bytes, FILE* file);

}  // namespace vesk
