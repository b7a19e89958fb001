// Reading a document: the common core over an input stream, and the five ways in.
#include <atomic>
#include <cstring>

#include "config/option_state.h"
#include "core/byte_io.h"
#include "core/mapped_source.h"
#include "core/strings.h"
#include "document/batch_recording.h"
#include "dictionaries/dictionary_state.h"
#include "encoding/declared_encoding.h"
#include "encoding/encoding_names.h"
#include "encoding/input_stream.h"
#include "encoding/stdio_block_source.h"
#include "lexer/lexer.h"
#include "messages/document_streams.h"
#include "messages/report.h"
#include "parser/tree_builder.h"
#include "platform/platform.h"
#include "tree/anchors.h"
#include "tree/document_record.h"
#include "vesk/encodings.h"
#include "vesk/options.h"

namespace vesk {

// Ends the program when a pass has broken the links of the tree: that is a defect of the
// library, never of the input.
void checkTreeOrPanic(Document* doc) {
    if (!checkNodeIntegrity(asNode(doc))) panic(doc->allocator, "\nPanic - tree has lost its integrity\n");
}

namespace {

CharEncoding currentInputEncoding(const Document* doc) { return CharEncoding(cfg(doc, OptInputEncoding)); }

// Names the input (for the json form, and for a check, which reads a file again) and
// forgets the bytes kept from the one before.
void beginInput(Document* doc, InputOrigin origin, const char* name) {
    char* copy = name ? duplicateString(doc->allocator, name) : nullptr;
    release(doc->allocator, doc->inputName);
    doc->inputName = copy;
    doc->inputOrigin = origin;
    doc->wouldChange = false;
    bufferFree(&doc->keptInput);
    bufferInit(&doc->keptInput, doc->allocator);
}

// A check compares the output with the input's bytes: those that cannot be read again are
// read whole first and kept.
bool keepsInput(const Document* doc) { return cfgBool(doc, OptCheckFormatted); }

void drainSource(ByteSource* source, Buffer* into) {
    for (;;) {
        const uint8_t* bytes = nullptr;
        size_t n = source->peek ? source->peek(source->data, &bytes) : 0;
        if (n > 0) {
            bufferAppend(into, bytes, uint32_t(n));
            source->skip(source->data, n);
            continue;
        }
        int c = source->getByte(source->data);
        if (c == EndOfStream) return;
        bufferPutByte(into, uint8_t(c));
    }
}

// Reads the document in the encoding it declares, when the user chose none: with a
// decoder of our own when one reads it exactly, else through the platform's converter.
// The decoders that pass Big5, Shift_JIS and ISO-2022-JP bytes through are right only
// for output in the same encoding; for any other output those go through the converter
// too, so that the output holds characters and not the bytes of another encoding.
void readDeclaredEncoding(Document* doc, InputStream* in) {
    const uint8_t* bytes = nullptr;
    size_t length = peekInputBytes(in, DeclarationScanLength, &bytes);
    const WebEncoding* declared = findDeclaredEncoding(bytes, length);
    if (!declared || declared->builtin == int(inputEncoding(in))) return;
    int builtin = declared->builtin;
    if (builtin >= 0 && (!declared->passesBytes || uint64_t(builtin) == cfg(doc, OptOutputEncoding))) {
        setInputEncoding(in, CharEncoding(builtin));
        doc->options[OptInputEncoding].v = uint64_t(builtin);
        return;
    }
    if (convertInputFrom(in, declared->name)) return;
    report(doc, nullptr, nullptr, ENCODING_NOT_CONVERTED, declared->name,
           encodingMessageName(int(inputEncoding(in))));
}

int parseFromStream(Document* doc, InputStream* in) {
    OptionChangeCallback saved = doc->optionChangeCallback;
    doc->optionChangeCallback = nullptr;
    doc->input = in;

    setHtml5Tags(doc);
    doc->html5Mode = true;
    takeOptionSnapshot(doc);  // applies the adjustments first

    // The previous document: the lexer first, since the tokens it still holds belong to
    // the tree's pool.
    freeLexer(doc, doc->lexer);
    doc->lexer = nullptr;
    releaseTree(doc);
    release(doc->allocator, doc->givenDoctype);
    doc->givenDoctype = nullptr;
    doc->lexer = newLexer(doc);
    doc->root->line = doc->lexer->line;
    doc->root->column = doc->lexer->column;
    doc->inputHadBom = false;
    doc->inputBytesReplaced = false;
    doc->xmlDeclSeen = false;

    int bom = detectByteOrderMark(in);
    if (bom >= 0) {
        setInputEncoding(in, CharEncoding(bom));
        doc->options[OptInputEncoding].v = uint64_t(bom);
        doc->inputHadBom = true;
    } else if (!doc->inputEncodingChosen) {
        readDeclaredEncoding(doc, in);
    }

    doc->counters.errors = 0;
    doc->counters.warnings = 0;
    doc->countersCarried = false;
    if (doc->recording) doc->recording->readAnInput = true;
    doc->infosAtRead = doc->counters.infos;

    if (cfgBool(doc, OptInputXml))
        buildXmlTree(doc);
    else
        buildDocumentTree(doc);

    // The repair step checks the tree it leaves, which covers what the parse built; builds
    // with assertions check the parse on its own as well, to name the step at fault.
#ifndef NDEBUG
    checkTreeOrPanic(doc);
#endif

    doc->input = nullptr;
    doc->optionChangeCallback = saved;
    return documentStatus(doc);
}

int parseKeptInput(Document* doc) {
    Buffer view;
    bufferInit(&view, doc->allocator);
    bufferAttach(&view, doc->keptInput.bytes, doc->keptInput.size);
    InputStream* in = newDocumentInputOverBuffer(doc, &view, currentInputEncoding(doc));
    int status = in ? parseFromStream(doc, in) : StatusNoStream;
    freeInputStream(in);
    bufferDetach(&view);
    return status;
}

}  // namespace

namespace {

int readOpenedFile(Document* doc, const char* path) {
    platform::MappedFile file;
    bool opened = platform::openForMapping(path, &file);
    doc->savedAccessTime = doc->savedModifyTime = 0;
    if (!opened) {
        reportFileProblem(doc, FILE_CANT_OPEN, path);
        return StatusNoFile;
    }
    if (doc->recording) noteFileRead(doc, path, &file);
    if (cfgBool(doc, OptKeepTime)) {
        int64_t accessTime, modifyTime;
        if (platform::fileTimes(&file, &accessTime, &modifyTime)) {
            doc->savedAccessTime = accessTime;
            doc->savedModifyTime = modifyTime;
        }
    }
    if (file.size == 0) {
        // An empty file has nothing to map: it is an empty document, as empty standard
        // input is.
        platform::closeMapped(&file);
        Buffer empty;
        bufferInit(&empty, doc->allocator);
        InputStream* in = newDocumentInputOverBuffer(doc, &empty, currentInputEncoding(doc));
        if (!in) return StatusNoStream;
        int status = parseFromStream(doc, in);
        freeInputStream(in);
        return status;
    }
    ByteSource source;
    MappedSource* mapped = nullptr;
    if (createMappedSource(doc->allocator, &file, mappedWindowSize(), &source, &mapped) != 0) {
        platform::closeMapped(&file);
        return StatusNoStream;
    }
    InputStream* in = newDocumentInputOverOwnSource(doc, &source, currentInputEncoding(doc));
    int status = parseFromStream(doc, in);
    freeInputStream(in);
    releaseMappedSource(mapped, true);
    return status;
}

}  // namespace

int readFromFile(Document* doc, const char* path) {
    if (!doc || !path) return StatusBadArgument;
    beginInput(doc, ReadFromFile, path);
    // Only an existing regular file can be read; a directory or a device "is not a file".
    if (platform::pathKind(path) != platform::PathKind::RegularFile) {
        reportFileProblem(doc, FILE_NOT_FILE, path);
        return StatusNoFile;
    }
    // A batch item read ahead of its turn keeps its file open only while no turn needs every
    // file closed (batch_recording.h).
    ReadGate* gate = doc->recording ? doc->recording->gate : nullptr;
    if (gate) gate->enter();
    int status = readOpenedFile(doc, path);
    if (gate) gate->leave();
    return status;
}

namespace {
std::atomic<bool> standardInputClosed{false};  // standard input is read once per process
}  // namespace

int readFromStdin(Document* doc) {
    if (!doc) return StatusBadArgument;
    // Once closed, stdin must not be touched again: a second read has no stream.
    if (standardInputClosed) return StatusNoStream;
    // Standard input cannot be read ahead of its turn: the turn reads it.
    if (doc->recording) {
        mustRunInTurn(doc);
        return StatusNoStream;
    }
    beginInput(doc, ReadFromStdin, "stdin");
    platform::setBinaryStandardInput();  // a document is bytes: no line ends made up, no end at Ctrl-Z
    int status;
    if (keepsInput(doc)) {
        ByteSource source;
        StdioBlockSource* block = newStdioBlockSource(doc->allocator, stdin, &source);
        if (!block) return StatusNoStream;
        drainSource(&source, &doc->keptInput);
        freeStdioBlockSource(block, false);
        status = parseKeptInput(doc);
    } else {
        InputStream* in = newDocumentInputOverStdio(doc, stdin, currentInputEncoding(doc));
        if (!in) return StatusNoStream;
        status = parseFromStream(doc, in);
        freeInputStream(in);
    }
    fclose(stdin);
    standardInputClosed = true;
    return status;
}

int readFromString(Document* doc, const char* text) {
    if (!doc || !text) return StatusBadArgument;
    Buffer buf;
    bufferInit(&buf, doc->allocator);
    // The terminating NUL is read too; the input stream drops it as a control character.
    bufferAttach(&buf, reinterpret_cast<uint8_t*>(const_cast<char*>(text)), uint32_t(strlen(text) + 1));
    return readFromBuffer(doc, &buf);
}

int readFromBuffer(Document* doc, Buffer* buf) {
    if (!doc || !buf) return StatusBadArgument;
    beginInput(doc, ReadFromMemory, nullptr);
    if (keepsInput(doc)) {
        // From the read position on, as the input stream would read them.
        if (buf->size > buf->next) bufferAppend(&doc->keptInput, buf->bytes + buf->next, buf->size - buf->next);
        int status = parseKeptInput(doc);
        buf->next = buf->size;
        return status;
    }
    InputStream* in = newDocumentInputOverBuffer(doc, buf, currentInputEncoding(doc));
    if (!in) return StatusNoStream;
    int status = parseFromStream(doc, in);
    freeInputStream(in);
    return status;
}

int readFromSource(Document* doc, ByteSource* source) {
    if (!doc || !source) return StatusBadArgument;
    beginInput(doc, ReadFromMemory, nullptr);
    if (keepsInput(doc)) {
        drainSource(source, &doc->keptInput);
        return parseKeptInput(doc);
    }
    InputStream* in = newDocumentInputOverSource(doc, source, currentInputEncoding(doc));
    if (!in) return StatusNoStream;
    int status = parseFromStream(doc, in);
    freeInputStream(in);
    return status;
}

}  // namespace vesk
