// The platform layer over the Windows API and its C runtime.
#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/safe_write_parts.h"

namespace vesk::platform {

namespace {

HANDLE asHandle(intptr_t value) { return reinterpret_cast<HANDLE>(value); }
intptr_t fromHandle(HANDLE handle) { return reinterpret_cast<intptr_t>(handle); }

// File times count 100-nanosecond units since 1601-01-01; ours count seconds since 1970.
constexpr int64_t FileTimeAt1970 = 116444736000000000LL;
constexpr int64_t FileTimeUnitsPerSecond = 10000000LL;

int64_t secondsSince1970(const FILETIME& time) {
    int64_t units = int64_t((uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    return (units - FileTimeAt1970) / FileTimeUnitsPerSecond;
}

FILETIME fileTimeOf(int64_t seconds) {
    uint64_t units = uint64_t(seconds * FileTimeUnitsPerSecond + FileTimeAt1970);
    FILETIME time;
    time.dwLowDateTime = DWORD(units & 0xFFFFFFFFu);
    time.dwHighDateTime = DWORD(units >> 32);
    return time;
}

}  // namespace

const char* name() { return "Windows"; }

size_t mappingGranularity() {
    // Views must start at a multiple of the allocation granularity, not of the page size.
    static size_t unit = [] {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return info.dwAllocationGranularity ? size_t(info.dwAllocationGranularity) : size_t(65536);
    }();
    return unit;
}

namespace {

bool stampOfHandle(HANDLE handle, FileStamp* stamp) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) return false;
    stamp->device = info.dwVolumeSerialNumber;
    stamp->identity = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp->size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    stamp->modified = int64_t((uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime);
    return true;
}

}  // namespace

bool openForMapping(const char* path, MappedFile* file) {
    file->handle = -1;
    file->mapping = -1;
    file->size = 0;
    file->stamp = FileStamp{};
    file->stamped = false;
    // Others may replace the file while it is read (a batch writes back a file that a later
    // item is reading ahead of its turn), as they may on POSIX systems.
    HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle, &size)) {
        CloseHandle(handle);
        return false;
    }
    file->handle = fromHandle(handle);
    file->size = uint64_t(size.QuadPart);
    file->stamped = stampOfHandle(handle, &file->stamp);
    // An empty file has nothing to map: the system refuses, and so the source fails later.
    if (file->size > 0) {
        HANDLE mapping = CreateFileMappingA(handle, nullptr, PAGE_READONLY, 0, 0, nullptr);
        if (mapping) file->mapping = fromHandle(mapping);
    }
    return true;
}

const uint8_t* mapWindow(MappedFile* file, uint64_t offset, size_t length) {
    if (file->mapping == -1 || length == 0) return nullptr;
    void* view = MapViewOfFile(asHandle(file->mapping), FILE_MAP_READ, DWORD(offset >> 32),
                               DWORD(offset & 0xFFFFFFFFu), length);
    return static_cast<const uint8_t*>(view);
}

void unmapWindow(const uint8_t* view, size_t) {
    if (view) UnmapViewOfFile(view);
}

void closeMapped(MappedFile* file) {
    if (file->mapping != -1) CloseHandle(asHandle(file->mapping));
    if (file->handle != -1) CloseHandle(asHandle(file->handle));
    file->mapping = -1;
    file->handle = -1;
}

namespace {

// Reserved names (NUL, CON, COM1, ...) are devices in every folder; the system spells their
// full path "\\.\NAME". Asking it this way opens nothing, so no access time moves.
bool namesDevice(const char* path) {
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(path, sizeof full, full, nullptr);
    return n > 0 && n < sizeof full && strncmp(full, "\\\\.\\", 4) == 0;
}

}  // namespace

PathKind pathKind(const char* path) {
    if (namesDevice(path)) return PathKind::Other;
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::Directory;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return PathKind::Other;
    return PathKind::RegularFile;
}

bool listFolder(const char* path, void (*entry)(const FolderEntry& found, void* data), void* data) {
    size_t length = strlen(path);
    char* pattern = static_cast<char*>(malloc(length + 3));
    if (!pattern) return false;
    memcpy(pattern, path, length);
    size_t at = length;
    if (at > 0 && path[at - 1] != '\\' && path[at - 1] != '/' && path[at - 1] != ':') pattern[at++] = '\\';
    pattern[at++] = '*';
    pattern[at] = 0;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    free(pattern);
    if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    bool complete = true;
    do {
        const char* name = found.cFileName;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        DWORD attributes = found.dwFileAttributes;
        EntryKind kind = EntryKind::File;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            kind = attributes & FILE_ATTRIBUTE_REPARSE_POINT ? EntryKind::LinkToFolder : EntryKind::Folder;
        else if (attributes & FILE_ATTRIBUTE_DEVICE)
            kind = EntryKind::Other;
        entry(FolderEntry{name, kind, name[0] == '.' || (attributes & FILE_ATTRIBUTE_HIDDEN) != 0}, data);
    } while (FindNextFileA(search, &found));
    if (GetLastError() != ERROR_NO_MORE_FILES) complete = false;
    FindClose(search);
    return complete;
}

bool fileTimes(const MappedFile* file, int64_t* accessTime, int64_t* modifyTime) {
    FILETIME access, write;
    if (file->handle == -1 || !GetFileTime(asHandle(file->handle), nullptr, &access, &write)) return false;
    *accessTime = secondsSince1970(access);
    *modifyTime = secondsSince1970(write);
    return true;
}


bool fileStampAt(const char* path, FileStamp* stamp) {
    HANDLE handle = CreateFileA(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    bool ok = stampOfHandle(handle, stamp);
    CloseHandle(handle);
    return ok;
}

unsigned availableCores() {
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process) {
        unsigned count = 0;
        for (; process; process &= process - 1) ++count;
        return count;
    }
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors ? unsigned(info.dwNumberOfProcessors) : 1;
}

bool canStartThreads() { return true; }

// Through a handle of its own rather than the C runtime's time setter, which refuses to
// work when the descriptor it opens is 0 (once standard input has been read and closed).
bool setFileTimes(const char* path, int64_t accessTime, int64_t modifyTime) {
    HANDLE handle = CreateFileA(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    FILETIME access = fileTimeOf(accessTime), write = fileTimeOf(modifyTime);
    bool ok = SetFileTime(handle, nullptr, &access, &write) != 0;
    CloseHandle(handle);
    return ok;
}

bool beginSafeWrite(const char* path, SafeWrite* write) {
    write->file = nullptr;
    write->tempPath = write->targetPath = nullptr;
    PathKind kind = pathKind(path);
    if (kind != PathKind::Missing && kind != PathKind::RegularFile) {
        // Devices are written in place; there is nothing to replace.
        write->file = fopen(path, "wb");
        return write->file != nullptr;
    }
    if (!allocateSafeWriteNames(path, write)) return false;
    // A fresh name beside the target, created only if nobody has it yet.
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (unsigned attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        uint64_t seed = GetTickCount64() * 0x9E3779B97F4A7C15ULL + uint64_t(GetCurrentProcessId()) * 7919u + attempt;
        fillSafeWriteSuffix(write, seed);
        handle = CreateFileA(write->tempPath, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (handle == INVALID_HANDLE_VALUE) {
        freeSafeWriteNames(write);
        return false;
    }
    int fd = _open_osfhandle(fromHandle(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) CloseHandle(handle);
    write->file = fd < 0 ? nullptr : _fdopen(fd, "wb");
    if (!write->file) {
        if (fd >= 0) _close(fd);
        removeFile(write->tempPath);
        freeSafeWriteNames(write);
        return false;
    }
    return true;
}

bool syncToDisk(FILE* file) {
    HANDLE handle = asHandle(_get_osfhandle(_fileno(file)));
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle);
}

// The rename that may replace an existing file; on failure the target is left whole.
bool replaceFile(const char* from, const char* to) {
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void removeFile(const char* path) { DeleteFileA(path); }

namespace {

// The previous mode of a stdio stream switched to binary, or -1 when it has no descriptor.
int setBinary(FILE* stream) {
    fflush(stream);
    int fd = _fileno(stream);
    return fd < 0 ? -1 : _setmode(fd, _O_BINARY);
}

void restoreMode(FILE* stream, int mode) {
    fflush(stream);
    int fd = _fileno(stream);
    if (fd >= 0 && mode != -1) _setmode(fd, mode);
}

UINT savedCodePage = 0;

void restoreConsoleCodePage() {
    if (savedCodePage) SetConsoleOutputCP(savedCodePage);
}

}  // namespace

StreamModes setBinaryStandardStreams() {
    StreamModes modes;
    modes.outMode = setBinary(stdout);
    modes.errMode = setBinary(stderr);
    modes.errorLinesTranslated = modes.errMode != -1 && (modes.errMode & _O_TEXT) != 0;
    return modes;
}

void restoreStandardStreams(StreamModes modes) {
    restoreMode(stdout, modes.outMode);
    restoreMode(stderr, modes.errMode);
}

void setBinaryStandardInput() {
    int fd = _fileno(stdin);
    if (fd >= 0) _setmode(fd, _O_BINARY);
}

bool isTerminal(FILE* stream) { return _isatty(_fileno(stream)) != 0; }

// Through the stream: a stream in text mode makes CRLF of each LF on its way.
bool writeThrough(FILE* stream, const void* bytes, size_t length) {
    return fwrite(bytes, 1, length, stream) == length;
}

void switchConsoleToUtf8() {
    static bool switched = false;
    if (switched) return;
    switched = true;
    // Without a console there is no code page to change (the call yields 0).
    savedCodePage = GetConsoleOutputCP();
    if (!savedCodePage) return;
    atexit(restoreConsoleCodePage);
    SetConsoleOutputCP(CP_UTF8);
}

// Large pages need a privilege that ordinary users do not hold; the hint is not worth it.
void adviseLargePages(void*, size_t) {}

void* reserveAddressSpace(size_t length) { return VirtualAlloc(nullptr, length, MEM_RESERVE, PAGE_NOACCESS); }

bool commitAddressSpace(void* at, size_t length) {
    return VirtualAlloc(at, length, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

void decommitAddressSpace(void* at, size_t length) { VirtualFree(at, length, MEM_DECOMMIT); }

void releaseAddressSpace(void* at, size_t) {
    if (at) VirtualFree(at, 0, MEM_RELEASE);
}

size_t pageSize() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize ? size_t(info.dwPageSize) : size_t(4096);
}

}  // namespace vesk::platform

#endif
