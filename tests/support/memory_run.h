// One input through the whole pipeline on a fresh document, with the written document and
// the messages collected in memory: what the command does with one file, without files.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "vesk/vesk.h"

namespace vesk::test {

struct MemoryRun {
    std::string output;
    std::string messages;
    bool operator==(const MemoryRun&) const = default;
};

// setup(doc) sets options, read(doc) reads the input; then repair, diagnostics and the
// write to memory, as the command runs them.
template <typename Setup, typename Read>
MemoryRun runInMemory(Setup setup, Read read) {
    Document* doc = createDocument();
    Buffer messages, output;
    bufferInit(&messages, nullptr);
    bufferInit(&output, nullptr);
    setMessageBuffer(doc, &messages);
    setup(doc);
    if (read(doc) >= 0 && repairAndTransform(doc) >= 0 && reportDiagnostics(doc) >= 0) writeToBuffer(doc, &output);
    releaseDocument(doc);  // flushes the message stream into its buffer
    MemoryRun run{std::string(reinterpret_cast<char*>(output.bytes), output.size),
                  std::string(reinterpret_cast<char*>(messages.bytes), messages.size)};
    bufferFree(&messages);
    bufferFree(&output);
    return run;
}

// The bytes of a file, or nothing when it cannot be read.
inline std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace vesk::test
