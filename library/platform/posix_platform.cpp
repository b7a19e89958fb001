// The platform layer over POSIX, also for WebAssembly (Emscripten's POSIX layer, over the
// host's files when the module runs in node; a module for browsers opens no file).
#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/safe_write_parts.h"

namespace vesk::platform {

#ifdef __EMSCRIPTEN__
const char* name() { return "WebAssembly"; }
#else
const char* name() { return "Linux"; }
#endif

size_t mappingGranularity() {
    static size_t page = [] {
        long n = sysconf(_SC_PAGESIZE);
        return n > 0 ? size_t(n) : size_t(4096);
    }();
    return page;
}

namespace {

void stampOf(const struct stat& st, FileStamp* stamp) {
    stamp->device = uint64_t(st.st_dev);
    stamp->identity = uint64_t(st.st_ino);
    stamp->size = uint64_t(st.st_size);
    stamp->modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

bool openForMapping(const char* path, MappedFile* file) {
    file->handle = -1;
    file->mapping = -1;
    file->size = 0;
    file->stamp = FileStamp{};
    file->stamped = false;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        close(fd);
        return false;
    }
    file->handle = fd;
    file->size = S_ISREG(st.st_mode) ? uint64_t(st.st_size) : 0;
    stampOf(st, &file->stamp);
    file->stamped = true;
    return true;
}

namespace {

// A window up to this long is read into a buffer of the thread's instead of being mapped.
// Mapping costs a system call to map and one to unmap, and the unmapping makes every core
// that runs a thread of the process drop its address translations: with documents read on
// many threads at once that costs more than the copy. Buffers kept for the next window are
// memory the thread has touched already.
constexpr size_t ReadWindowLimit = size_t(1) << 20;

// The buffers a thread keeps for its next windows (more than one window may be open).
struct WindowBuffers {
    static constexpr int Kept = 2;
    uint8_t* kept[Kept] = {};
    ~WindowBuffers() {
        for (uint8_t* b : kept) free(b);
    }
};
thread_local WindowBuffers windowBuffers;

uint8_t* takeWindowBuffer() {
    for (uint8_t*& b : windowBuffers.kept)
        if (b) {
            uint8_t* taken = b;
            b = nullptr;
            return taken;
        }
    return static_cast<uint8_t*>(malloc(ReadWindowLimit));
}

void keepWindowBuffer(uint8_t* buffer) {
    for (uint8_t*& b : windowBuffers.kept)
        if (!b) {
            b = buffer;
            return;
        }
    free(buffer);
}

const uint8_t* readWindow(MappedFile* file, uint64_t offset, size_t length) {
    uint8_t* buffer = takeWindowBuffer();
    if (!buffer) return nullptr;
    size_t got = 0;
    while (got < length) {
        ssize_t n = pread(int(file->handle), buffer + got, length - got, off_t(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    // A file cut short since it was opened reads as zero bytes to the window's end, as the
    // pages of a mapping past the end of the file would (instead of a fault).
    if (got < length) memset(buffer + got, 0, length - got);
    return buffer;
}

}  // namespace

const uint8_t* mapWindow(MappedFile* file, uint64_t offset, size_t length) {
    if (file->handle < 0 || length == 0) return nullptr;
    if (length <= ReadWindowLimit) return readWindow(file, offset, length);
    // The whole window is read at once: map its pages now rather than one fault at a time.
    int flags = MAP_PRIVATE;
#if defined(MAP_POPULATE)
    flags |= MAP_POPULATE;
#endif
    void* view = mmap(nullptr, length, PROT_READ, flags, int(file->handle), off_t(offset));
    if (view == MAP_FAILED) return nullptr;
#if !defined(MAP_POPULATE)
    // Without MAP_POPULATE, tell the system how the pages will be read; with it they are
    // all there already, and each advice would only cost a call (and, with several threads,
    // a wait for the lock on the process's mappings).
    madvise(view, length, MADV_SEQUENTIAL);
    madvise(view, length, MADV_WILLNEED);
#endif
    return static_cast<const uint8_t*>(view);
}

void unmapWindow(const uint8_t* view, size_t length) {
    if (!view) return;
    if (length <= ReadWindowLimit)
        keepWindowBuffer(const_cast<uint8_t*>(view));
    else
        munmap(const_cast<uint8_t*>(view), length);
}

void closeMapped(MappedFile* file) {
    if (file->handle >= 0) close(int(file->handle));
    file->handle = -1;
}

PathKind pathKind(const char* path) {
    struct stat st;
    if (stat(path, &st) != 0) return PathKind::Missing;
    if (S_ISREG(st.st_mode)) return PathKind::RegularFile;
    if (S_ISDIR(st.st_mode)) return PathKind::Directory;
    return PathKind::Other;
}

bool listFolder(const char* path, void (*entry)(const FolderEntry& found, void* data), void* data) {
    DIR* folder = opendir(path);
    if (!folder) return false;
    int fd = dirfd(folder);
    bool complete = true;
    for (;;) {
        errno = 0;
        struct dirent* e = readdir(folder);
        if (!e) {
            complete = errno == 0;
            break;
        }
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        EntryKind kind = EntryKind::Other;
        unsigned char type = e->d_type;
        struct stat st;
        if (type == DT_UNKNOWN || type == DT_LNK) {
            bool link = type == DT_LNK;
            if (!link && fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) link = S_ISLNK(st.st_mode);
            if (fstatat(fd, name, &st, 0) == 0) {
                if (S_ISDIR(st.st_mode)) kind = link ? EntryKind::LinkToFolder : EntryKind::Folder;
                else if (S_ISREG(st.st_mode)) kind = EntryKind::File;
            }
        } else if (type == DT_DIR) {
            kind = EntryKind::Folder;
        } else if (type == DT_REG) {
            kind = EntryKind::File;
        }
        entry(FolderEntry{name, kind, name[0] == '.'}, data);
    }
    closedir(folder);
    return complete;
}

bool fileTimes(const MappedFile* file, int64_t* accessTime, int64_t* modifyTime) {
    struct stat st;
    if (file->handle < 0 || fstat(int(file->handle), &st) != 0) return false;
    *accessTime = int64_t(st.st_atim.tv_sec);
    *modifyTime = int64_t(st.st_mtim.tv_sec);
    return true;
}


bool fileStampAt(const char* path, FileStamp* stamp) {
    struct stat st;
    if (stat(path, &st) != 0) return false;
    stampOf(st, stamp);
    return true;
}

unsigned availableCores() {
#if defined(__linux__)
    // The cores this process is allowed on, which a container or taskset may narrow.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int count = CPU_COUNT(&set);
        if (count > 0) return unsigned(count);
    }
#endif
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? unsigned(online) : 1;
}

bool canStartThreads() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return false;
#else
    return true;
#endif
}

bool setFileTimes(const char* path, int64_t accessTime, int64_t modifyTime) {
    struct timespec times[2];
    times[0].tv_sec = time_t(accessTime);
    times[0].tv_nsec = 0;
    times[1].tv_sec = time_t(modifyTime);
    times[1].tv_nsec = 0;
    return utimensat(AT_FDCWD, path, times, 0) == 0;
}

bool beginSafeWrite(const char* path, SafeWrite* write) {
    write->file = nullptr;
    write->tempPath = write->targetPath = nullptr;
    struct stat st;
    bool exists = stat(path, &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        // Devices, pipes and the like are written in place; there is nothing to replace.
        write->file = fopen(path, "wb");
        return write->file != nullptr;
    }
    // Replace the file a symbolic link points at, not the link itself.
    char resolved[PATH_MAX];
    // With the link resolved, the temporary file lands in the real file's directory, which matters
    // because rename fails across file systems.
    const char* target = exists && realpath(path, resolved) ? resolved : path;
    if (!allocateSafeWriteNames(target, write)) return false;
    int fd = mkstemp(write->tempPath);
    if (fd < 0) {
        freeSafeWriteNames(write);
        return false;
    }
    // Keep the permissions of the file being replaced; a new file gets the usual ones.
    mode_t mode;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        // umask returns the mask only while replacing it, so it is cleared and put back at once.
        // With a mask of 022 a new file gets 0666 & ~022 = 0644.
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    // mkstemp creates the file with mode 0600; without this, other users would lose their access
    // once it replaces the target.
    fchmod(fd, mode);
    write->file = fdopen(fd, "wb");
    if (!write->file) {
        // No stream has taken over the descriptor yet, so it is closed by hand.
        close(fd);
        removeFile(write->tempPath);
        freeSafeWriteNames(write);
        return false;
    }
    return true;
}

// fsync sees only what has left stdio's buffer, so the caller flushes the stream first.
bool syncToDisk(FILE* file) { return fsync(fileno(file)) == 0; }
bool replaceFile(const char* from, const char* to) { return rename(from, to) == 0; }
void removeFile(const char* path) { unlink(path); }

StreamModes setBinaryStandardStreams() { return StreamModes{0, 0, false}; }
void restoreStandardStreams(StreamModes) {}
void setBinaryStandardInput() {}
void switchConsoleToUtf8() {}

bool isTerminal(FILE* stream) { return isatty(fileno(stream)) == 1; }

bool writeThrough(FILE* stream, const void* bytes, size_t length) {
    const auto* p = static_cast<const char*>(bytes);
    if (fflush(stream) == 0) {
        int fd = fileno(stream);
        while (length > 0) {
            ssize_t n = write(fd, p, length);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            p += n;
            length -= size_t(n);
        }
    }
    // What could not be written directly goes through the stream, which then fails (or
    // succeeds) as it would have, and keeps its error mark for whoever checks it.
    return length == 0 || fwrite(p, 1, length, stream) == length;
}

void adviseLargePages(void* block, size_t length) {
#if defined(MADV_HUGEPAGE)
    constexpr uintptr_t Large = uintptr_t(2) << 20;
    // The start is rounded up and the end down to 2 MiB, so only whole large pages inside the
    // block are advised. A block at 0x300000 of 0x500000 bytes gives 0x400000 to 0x800000, two
    // pages.
    uintptr_t from = (reinterpret_cast<uintptr_t>(block) + Large - 1) & ~(Large - 1);
    uintptr_t to = (reinterpret_cast<uintptr_t>(block) + length) & ~(Large - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)block;
    (void)length;
#endif
}

void* reserveAddressSpace(size_t length) {
    int flags = MAP_PRIVATE | MAP_ANONYMOUS;
#if defined(MAP_NORESERVE)
    flags |= MAP_NORESERVE;
#endif
    void* at = mmap(nullptr, length, PROT_NONE, flags, -1, 0);
    return at == MAP_FAILED ? nullptr : at;
}

bool commitAddressSpace(void* at, size_t length) { return mprotect(at, length, PROT_READ | PROT_WRITE) == 0; }

void decommitAddressSpace(void* at, size_t length) {
    // Fresh zero pages the next time they are touched; the range stays usable.
    madvise(at, length, MADV_DONTNEED);
}

void releaseAddressSpace(void* at, size_t length) {
    if (at) munmap(at, length);
}

size_t pageSize() {
    static const size_t size = [] {
        long n = sysconf(_SC_PAGESIZE);
        return n > 0 ? size_t(n) : size_t(4096);
    }();
    return size;
}

}  // namespace vesk::platform

#endif
