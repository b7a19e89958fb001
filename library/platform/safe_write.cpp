// Committing and abandoning a safe write, the same on every platform.
#include "platform/safe_write_parts.h"

#include <cstdlib>
#include <cstring>

namespace vesk::platform {

namespace {
// Holds the name handling and the two endings of a safe write. Once the names are allocated and
// the temporary file is open, either commitSafeWrite or abandonSafeWrite ends the write, and both
// release the names. A null tempPath marks a target written directly, with nothing to replace or
// remove.
constexpr char TempSuffix[] = ".vesk-XXXXXX";
constexpr size_t TempLetters = 6;
}  // namespace

bool allocateSafeWriteNames(const char* target, SafeWrite* write) {
    size_t n = strlen(target);
    write->targetPath = static_cast<char*>(malloc(n + 1));
    // sizeof counts the terminator too: for a target of 5 characters this is 5 + 13 = 18 bytes.
    write->tempPath = static_cast<char*>(malloc(n + sizeof TempSuffix));
    if (!write->targetPath || !write->tempPath) {
        freeSafeWriteNames(write);
        return false;
    }
    memcpy(write->targetPath, target, n + 1);
    memcpy(write->tempPath, target, n);
    memcpy(write->tempPath + n, TempSuffix, sizeof TempSuffix);
    return true;
}

void fillSafeWriteSuffix(SafeWrite* write, uint64_t seed) {
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    char* at = write->tempPath + strlen(write->tempPath) - TempLetters;
    // A multiplicative hash spreads consecutive seeds over the whole range.
    seed = (seed ^ (seed >> 31)) * 0xBF58476D1CE4E5B9ULL;
    // Each letter is one base-36 digit of the hash, lowest digit first.
    for (size_t i = 0; i < TempLetters; ++i) {
        at[i] = letters[seed % (sizeof letters - 1)];
        seed /= sizeof letters - 1;
    }
}

void freeSafeWriteNames(SafeWrite* write) {
    free(write->tempPath);
    free(write->targetPath);
    write->tempPath = write->targetPath = nullptr;
    write->file = nullptr;
}

bool commitSafeWrite(SafeWrite* write) {
    bool ok = write->file != nullptr;
    if (write->file) {
        if (fflush(write->file) != 0 || ferror(write->file)) ok = false;
        // Syncing before the rename keeps a crash from leaving the target's name on content that
        // never reached the disk. A directly written target skips it.
        if (write->tempPath && !syncToDisk(write->file)) ok = false;
        if (fclose(write->file) != 0) ok = false;
        write->file = nullptr;
    }
    if (write->tempPath) {
        if (ok && !replaceFile(write->tempPath, write->targetPath)) ok = false;
        // Reached after a failed write as well as a failed rename, so no temporary file stays
        // behind.
        if (!ok) removeFile(write->tempPath);
    }
    freeSafeWriteNames(write);
    return ok;
}

void abandonSafeWrite(SafeWrite* write) {
    if (write->file) fclose(write->file);
    if (write->tempPath) removeFile(write->tempPath);
    freeSafeWriteNames(write);
}

}  // namespace vesk::platform
