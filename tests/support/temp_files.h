// Temporary files and folders for the tests, and the few process calls whose spelling
// differs between platforms: environment variables and file times.
#pragma once

#include <sys/stat.h>
#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <utime.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace vesk::test {

// A path in the system's temporary folder that nothing has yet: "vesk-<tag>-<digits>".
inline std::filesystem::path freshTempPath(const std::string& tag) {
    static std::mt19937_64 numbers{std::random_device{}()};
    std::filesystem::path folder = std::filesystem::temp_directory_path();
    for (;;) {
        std::filesystem::path path = folder / ("vesk-" + tag + "-" + std::to_string(numbers() % 1000000000000ULL));
        if (!std::filesystem::exists(path)) return path;
    }
}

// Creates a file holding the bytes under a fresh name; returns its path.
inline std::string makeTempFile(const std::string& tag, const std::string& bytes = "") {
    std::string path = freshTempPath(tag).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Creates an empty folder under a fresh name; returns its path with a trailing separator.
inline std::string makeTempFolder(const std::string& tag) {
    std::filesystem::path path = freshTempPath(tag);
    std::filesystem::create_directory(path);
    return (path / "").string();
}

// Sets an environment variable for this process, or removes it when value is null.
inline void setEnvironment(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value ? value : "");  // an empty value removes the variable
#else
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

// Last access and modification times of a file in whole seconds since 1970, read through
// the C runtime rather than the platform layer under test.
inline bool timesOfFile(const std::string& path, int64_t* accessTime, int64_t* modifyTime) {
#ifdef _WIN32
    struct _stat64 st;
    if (_stat64(path.c_str(), &st) != 0) return false;
#else
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
#endif
    *accessTime = int64_t(st.st_atime);
    *modifyTime = int64_t(st.st_mtime);
    return true;
}

inline bool setTimesOfFile(const std::string& path, int64_t accessTime, int64_t modifyTime) {
#ifdef _WIN32
    // Not the C runtime's setter: it fails once standard input (descriptor 0) is closed.
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    auto fileTime = [](int64_t seconds) {
        uint64_t units = uint64_t(seconds) * 10000000u + 116444736000000000u;
        return FILETIME{DWORD(units), DWORD(units >> 32)};
    };
    FILETIME access = fileTime(accessTime), write = fileTime(modifyTime);
    bool ok = SetFileTime(file, nullptr, &access, &write);
    CloseHandle(file);
    return ok;
#else
    struct utimbuf times = {time_t(accessTime), time_t(modifyTime)};
    return utime(path.c_str(), &times) == 0;
#endif
}

}  // namespace vesk::test
