// The small layer that stands in for the operating system: mapped file windows, file
// times, file replacement and the console. Everything above it is platform-neutral.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace vesk::platform {

// The word that names the build platform in texts ("Linux", "Windows", "WebAssembly").
const char* name();

// The unit in which mapped windows are aligned and sized.
size_t mappingGranularity();

// What identifies a file's content as it was at one moment: the file itself (device and
// file number) and its size and modification time. A file replaced, appended to or
// rewritten since gets another stamp.
struct FileStamp {
    uint64_t device;
    uint64_t identity;
    uint64_t size;
    int64_t modified;  // in the platform's finest unit
    bool operator==(const FileStamp&) const = default;
};
struct MappedFile {
    intptr_t handle;     // the open file; -1 when none
    intptr_t mapping;    // the mapping object where the platform has one; -1 otherwise
    uint64_t size;       // file size in bytes
    FileStamp stamp;     // of the file opened, taken when it was opened
    bool stamped;        // whether the stamp could be taken
};

// Opens an existing file for reading, and takes its stamp. false when it cannot be opened.
// The file may be replaced or removed while it is open (what is mapped stays as it was).
bool openForMapping(const char* path, MappedFile* file);
// Makes length bytes at offset (a multiple of mappingGranularity()) readable: mapped
// read-only, or, where the platform finds that cheaper, read into a buffer of the calling
// thread's; nothing on failure. The window is given back with the same length.
const uint8_t* mapWindow(MappedFile* file, uint64_t offset, size_t length);
void unmapWindow(const uint8_t* view, size_t length);
void closeMapped(MappedFile* file);

enum class PathKind { Missing, RegularFile, Directory, Other };
PathKind pathKind(const char* path);

// One entry of a folder: its name, and what it is once a symbolic link is followed (a
// link to a folder is told apart, so that a walk need not follow it).
enum class EntryKind { File, Folder, LinkToFolder, Other };
struct FolderEntry {
    const char* name;  // no path; "." and ".." are never listed
    EntryKind kind;
    bool hidden;       // a dot name, or (on Windows) marked hidden
};
// Calls entry for each entry of the folder, in the order the system lists them; false when
// the folder cannot be opened or read to its end.
bool listFolder(const char* path, void (*entry)(const FolderEntry& found, void* data), void* data);

// Last access and modification times of an open mapped file, in seconds since 1970-01-01 UTC.
bool fileTimes(const MappedFile* file, int64_t* accessTime, int64_t* modifyTime);
// Sets the access and modification times of a file, in whole seconds.
bool setFileTimes(const char* path, int64_t accessTime, int64_t modifyTime);

// The stamp of the file a path names now; false when there is none.
bool fileStampAt(const char* path, FileStamp* stamp);

// The number of processor cores this process may run on (at least 1).
unsigned availableCores();
// Whether the process can start threads of its own (a WebAssembly build without threads
// cannot): where it cannot, work meant for several threads runs on the calling one.
bool canStartThreads();

// Writing a file so that the old content is never lost: the new content goes to a temporary
// file beside the target, which replaces the target only when it is complete.
struct SafeWrite {
    FILE* file;            // where to write
    char* tempPath;        // the temporary file, or nothing when writing the target directly
    char* targetPath;      // the file that is replaced
};
// Opens the temporary file (or, for targets that are not regular files such as devices,
// the target itself). false when nothing could be opened.
bool beginSafeWrite(const char* path, SafeWrite* write);
// Closes the file and moves it over the target, keeping the target's permissions. On any
// failure the temporary file is removed, the target is left as it was, and false is returned.
bool commitSafeWrite(SafeWrite* write);
// Abandons the write: the temporary file is removed and the target is left as it was.
void abandonSafeWrite(SafeWrite* write);

// Standard output and standard error in binary mode while a document is written.
struct StreamModes {
    int outMode;                // the modes before the switch, to restore
    int errMode;
    bool errorLinesTranslated;  // standard error made CRLF of each LF before the switch
};
StreamModes setBinaryStandardStreams();
void restoreStandardStreams(StreamModes modes);
// Standard input read as the bytes it holds: no line-end translation, no end at a Ctrl-Z.
void setBinaryStandardInput();

// The console output code page: switched to UTF-8 for the rest of the run and restored at
// exit where the platform has one; nothing elsewhere. Only the first call acts.
void switchConsoleToUtf8();

// Whether the stream is a terminal (a console window), rather than a file or a pipe.
bool isTerminal(FILE* stream);

// Writes a large block to a stdio stream, after the bytes the stream holds: straight to its
// file where the platform allows (one system call and no copy into the stream's buffer,
// which a block far larger than it would otherwise be split around), else through the
// stream. false when not every byte could be written; the stream is then marked in error.
bool writeThrough(FILE* stream, const void* bytes, size_t length);

// Asks for large pages behind a big block of fresh memory that will be filled soon, so that
// touching it costs one fault per large page instead of one per small page. Only a hint:
// nothing happens where the platform has no such thing or declines.
void adviseLargePages(void* block, size_t length);

// A range of address space held for one structure that grows in place: reserved whole,
// made usable (committed) part by part from its start, and given back whole. Reserving costs
// no memory, only addresses. reserveAddressSpace gives nothing when the system refuses.
void* reserveAddressSpace(size_t length);
// Makes [at, at + length) of a reservation readable and writable; false when refused.
bool commitAddressSpace(void* at, size_t length);
// Gives the memory of committed pages back; they stay reserved, and must be committed again
// before use (they then read as zeros).
void decommitAddressSpace(void* at, size_t length);
void releaseAddressSpace(void* at, size_t length);
// The size of the system's pages, in which commits are made.
size_t pageSize();

}  // namespace vesk::platform
