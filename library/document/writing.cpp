// Writing a document: the common write step over an output stream, and the destinations.
#include <cstring>

#include "clean/transforms.h"
#include "config/option_state.h"
#include "core/byte_io.h"
#include "core/strings.h"
#include "dictionaries/conformance.h"
#include "dictionaries/tag_defs.h"
#include "document/batch_recording.h"
#include "encoding/output_stream.h"
#include "messages/document_streams.h"
#include "messages/report.h"
#include "platform/platform.h"
#include "printer/printer.h"
#include "tree/document_record.h"
#include "tree/tree_walks.h"
#include "vesk/encodings.h"

namespace vesk {

namespace {

enum { PickNo = 0, PickYes = 1, PickAuto = 2 };

CharEncoding currentOutputEncoding(const Document* doc) { return CharEncoding(cfg(doc, OptOutputEncoding)); }
NewlineStyle currentNewline(const Document* doc) { return NewlineStyle(cfg(doc, OptNewline)); }

Node* childWithTag(Node* parent, unsigned tagId) {
    for (Node* node = parent ? parent->firstChild.get() : nullptr; node; node = node->next)
        if (node->tag && node->tag->id == tagId) return node;
    return nullptr;
}

bool bodyWasImplied(Document* doc) {
    Node* body = childWithTag(childWithTag(asNode(doc), TagHtml), TagBody);
    return body && body->implicit;
}

bool xmlOutput(const Document* doc) { return cfgBool(doc, OptOutputXml) && !cfgBool(doc, OptOutputXhtml); }

// Only the body's content is printed when show-body-only asks for it, unless the options as
// given ask for XML output: a document that turned out to be XHTML (by its doctype, its
// namespace or an xml:lang on the body) would print its body alone, which says none of
// that, and a second run would read it as HTML and print the whole tree as XML.
bool bodyOnlyOutput(Document* doc) {
    if (doc->snapshot[OptOutputXml].v && !doc->snapshot[OptOutputXhtml].v) return false;
    uint64_t bodyOnly = cfg(doc, OptShowBodyOnly);
    return bodyOnly == PickYes || (bodyOnly == PickAuto && bodyWasImplied(doc));
}

// An xml:lang or xml:space on an element in the body.
bool bodySaysXhtml(Document* doc) {
    Node* body = childWithTag(childWithTag(asNode(doc), TagHtml), TagBody);
    for (Node* n = body ? body->firstChild.get() : nullptr; n; n = nextInDocument(n, body))
        if (isElement(n) && (getAttrById(n, AttrXmlLang) || getAttrById(n, AttrXmlSpace))) return true;
    return false;
}

// Body-only output holds neither the doctype nor the html element, and a second run reads
// it as a document of its own. The XHTML they made of the document (with the case of names
// it imposes) does not carry over unless the content printed says so itself: the output is
// then written as the options say. And as XML it has no doctype whose DTD would define
// names beyond XML's five, so its references are numeric.
void keepOptionsOfTheFragment(Document* doc) {
    if (cfgBool(doc, OptOutputXhtml) && !doc->snapshot[OptOutputXhtml].v && !bodySaysXhtml(doc))
        for (OptionId id : {OptOutputXhtml, OptOutputXml, OptUppercaseTags, OptUppercaseAttributes})
            storeOptionInteger(doc, id, doc->snapshot[id].v);
    if (cfgBool(doc, OptOutputXml)) storeOptionInteger(doc, OptNumericEntities, 1);
}

// The write step; *printed tells whether the document itself went out (it does not when
// it has errors and force-output is off, or markup is off).
int writeDocument(Document* doc, OutputStream* out, bool* printed = nullptr) {
    OptionChangeCallback saved = doc->optionChangeCallback;
    doc->optionChangeCallback = nullptr;
    Node* root = asNode(doc);

    setIndentWithTabs(doc, cfgBool(doc, OptIndentWithTabs));
    if (cfgBool(doc, OptEscapeCdata)) cdataToText(doc, root, !cfgBool(doc, OptInputXml));
    if (cfgBool(doc, OptHideComments)) removeComments(doc, root);
    if (cfgBool(doc, OptOutputXhtml) || cfgBool(doc, OptOutputXml)) rewriteForXml(doc, root, !cfgBool(doc, OptInputXml));
    if (cfgBool(doc, OptClean)) removeFontElements(doc, root);
    if (cfgBool(doc, OptBare) || (cfgBool(doc, OptClean) && cfgBool(doc, OptAsciiChars)))
        downgradeTypography(doc, root);
    readyTextForOutput(doc, root, cfgBool(doc, OptBare));
    sortAttributes(doc, root, unsigned(cfg(doc, OptSortAttributes)));

    if (cfgBool(doc, OptMarkup) && (doc->counters.errors == 0 || cfgBool(doc, OptForceOutput))) {
        uint64_t bom = cfg(doc, OptOutputBom);
        if (bom == PickYes || (bom == PickAuto && doc->inputHadBom)) putByteOrderMark(out);
        doc->output = out;
        if (xmlOutput(doc))
            printXmlTree(doc, 0, 0, root);
        else if (bodyOnlyOutput(doc)) {
            keepOptionsOfTheFragment(doc);
            printBodyContent(doc);
        }
        else
            printTree(doc, 0, 0, root);
        flushPrinter(doc);
        flushOutputStream(out);
        doc->output = nullptr;
        if (printed) *printed = true;
    }

    restoreOptionSnapshot(doc);
    doc->optionChangeCallback = saved;
    return documentStatus(doc);
}

// Whether output differs from the bytes of the input as they were read (a file read again
// block by block, or what was kept); an input that cannot be read again counts as changed
// (reported as a file that cannot be opened when report is set).
bool differsFromInput(Document* doc, const Buffer& output, bool report) {
    if (doc->inputOrigin != ReadFromFile)
        return doc->keptInput.size != output.size ||
               (output.size && memcmp(doc->keptInput.bytes, output.bytes, output.size) != 0);
    FILE* file = doc->inputName ? fopen(doc->inputName, "rb") : nullptr;
    if (!file) {
        if (report) reportFileProblem(doc, FILE_CANT_OPEN, doc->inputName ? doc->inputName : "");
        return true;
    }
    uint8_t block[64 * 1024];
    size_t at = 0, n;
    bool differs = false;
    while (!differs && (n = fread(block, 1, sizeof block, file)) > 0) {
        differs = n > output.size - at || memcmp(block, output.bytes + at, n) != 0;
        at += n;
    }
    if (ferror(file)) {
        if (report) reportFileProblem(doc, FILE_CANT_OPEN, doc->inputName);
        differs = true;
    }
    fclose(file);
    return differs || at != output.size;
}

// Whether a write to path goes back over the file just read (write-back): such a write
// notes whether it changes the file.
bool writesOverInput(const Document* doc, const char* path) {
    return cfgBool(doc, OptWriteBack) && doc->inputOrigin == ReadFromFile && doc->inputName &&
           strcmp(doc->inputName, path) == 0;
}

// The write step into memory (output, made empty first) instead of its destination; printed
// tells whether a document went out.
int writeIntoBuffer(Document* doc, Buffer* output, bool* printed) {
    bufferInit(output, doc->allocator);
    OutputStream* out = newOutputStreamOverBuffer(streamAllocator(doc), output, currentOutputEncoding(doc), currentNewline(doc));
    *printed = false;
    int status = writeDocument(doc, out, printed);
    freeOutputStream(out);
    return status;
}

// check-formatted: the write step into memory instead of its destination, and the output
// compared with the input. An input that cannot be read again counts as changed: a check
// must never pass what it could not compare.
int checkAgainstInput(Document* doc) {
    Buffer output;
    bool printed;
    int status = writeIntoBuffer(doc, &output, &printed);
    if (printed && differsFromInput(doc, output, true)) {
        doc->wouldChange = true;
        reportDialogue(doc, STRING_WOULD_CHANGE, doc->inputName ? doc->inputName : "");
    }
    bufferFree(&output);
    return status;
}

}  // namespace

namespace {

// The new content goes to a temporary file that replaces the target only once it is
// complete, so that a failed write never costs the user the file that was there. produce
// writes the content to the stdio stream it is given and returns the write's status.
template <typename Produce>
int replaceFile(Document* doc, const char* path, int64_t accessTime, int64_t modifyTime, bool reportFailure,
                Produce produce) {
    // The path may be an option's text (output-file), which the write replaces when it
    // restores the options: keep a copy for what follows the write.
    char* target = duplicateString(doc->allocator, path);
    platform::SafeWrite write;
    int status = StatusNoFile;
    if (platform::beginSafeWrite(target, &write)) {
        status = produce(write.file);
        if (!platform::commitSafeWrite(&write)) status = StatusNoFile;
        if (status >= 0 && (accessTime || modifyTime)) platform::setFileTimes(target, accessTime, modifyTime);
    }
    if (status < 0 && reportFailure) reportFileProblem(doc, FILE_CANT_OPEN, target);
    release(doc->allocator, target);
    return status;
}

// A document processing a batch item ahead of its turn renders the document into memory;
// the write itself happens at the item's turn (replayRecording).
int holdBackWrite(Document* doc, HeldWriteTarget target, const char* path, bool overInput = false) {
    HeldWrite* held = beginHeldWrite(doc, target, path);
    OutputRooms rooms = heldWriteRooms(held);
    OutputStream* out = newOutputStreamOverRooms(streamAllocator(doc), &rooms, currentOutputEncoding(doc), currentNewline(doc));
    bool printed = false;
    int status = writeDocument(doc, out, &printed);
    freeOutputStream(out);
    if (overInput && printed) {
        // The held blocks in one piece, to compare with the input as it is read again.
        Buffer whole;
        bufferInit(&whole, doc->allocator);
        for (const HeldBlock* block = held->bytes.first; block; block = block->next)
            bufferAppend(&whole, block->bytes(), uint32_t(block->used));
        doc->wouldChange = differsFromInput(doc, whole, false);
        bufferFree(&whole);
    }
    if (target == HeldWriteTarget::File && status >= 0) {
        held->accessTime = doc->savedAccessTime;
        held->modifyTime = doc->savedModifyTime;
        doc->savedAccessTime = doc->savedModifyTime = 0;
    }
    endHeldWrite(doc, held);
    return status;
}

}  // namespace

int writeToFile(Document* doc, const char* path) {
    if (!doc || !path) return StatusBadArgument;
    if (doc->counters.errors > 0 && cfgBool(doc, OptWriteBack) && !cfgBool(doc, OptForceOutput))
        return documentStatus(doc);
    // A copy in which invalid bytes became U+FFFD (or were dropped) would replace the
    // original for good; the user has to ask for that.
    if (doc->inputBytesReplaced && cfgBool(doc, OptWriteBack) && !cfgBool(doc, OptForceOutput)) {
        reportFileProblem(doc, FILE_NOT_REPLACED, path);
        restoreOptionSnapshot(doc);
        return documentStatus(doc);
    }
    if (cfgBool(doc, OptCheckFormatted)) return checkAgainstInput(doc);
    bool overInput = writesOverInput(doc, path);
    if (doc->recording) return holdBackWrite(doc, HeldWriteTarget::File, path, overInput);

    if (overInput) {
        // Written into memory first, to tell whether it changes the file it replaces.
        Buffer output;
        bool printed;
        int written = writeIntoBuffer(doc, &output, &printed);
        if (printed) doc->wouldChange = differsFromInput(doc, output, false);
        int status = replaceFile(doc, path, doc->savedAccessTime, doc->savedModifyTime, true, [&output](FILE* file) {
            return output.size == 0 || fwrite(output.bytes, 1, output.size, file) == output.size ? int(StatusOk)
                                                                                                 : int(StatusNoFile);
        });
        bufferFree(&output);
        if (status < 0) return status;
        doc->savedAccessTime = doc->savedModifyTime = 0;
        return written;
    }

    int status = replaceFile(doc, path, doc->savedAccessTime, doc->savedModifyTime, true, [doc](FILE* file) {
        OutputStream* out = newOutputStreamOverStdio(streamAllocator(doc), file, currentOutputEncoding(doc), currentNewline(doc));
        int written = writeDocument(doc, out);
        freeOutputStreamKeepFile(out);
        return written;
    });
    if (status >= 0) doc->savedAccessTime = doc->savedModifyTime = 0;
    return status;
}

int writeHeldToFile(Document* doc, const char* path, const HeldBytes& bytes, int64_t accessTime, int64_t modifyTime,
                    bool reportFailure) {
    return replaceFile(doc, path, accessTime, modifyTime, reportFailure, [&bytes](FILE* file) {
        return writeHeldBytes(bytes, file) ? int(StatusOk) : int(StatusNoFile);
    });
}

int writeToStdout(Document* doc) {
    if (!doc) return StatusBadArgument;
    if (cfgBool(doc, OptCheckFormatted)) return checkAgainstInput(doc);
    if (doc->recording) return holdBackWrite(doc, HeldWriteTarget::StandardOutput, nullptr);
    fflush(stderr);
    platform::StreamModes modes = platform::setBinaryStandardStreams();
    // A message written meanwhile must still end its line the way standard error did.
    OutputStream* err = standardErrorStream();
    NewlineStyle errNewline = outputNewline(err);
    if (modes.errorLinesTranslated) setOutputNewline(err, NewlineCRLF);
    OutputStream* out = newOutputStreamOverStdio(streamAllocator(doc), stdout, currentOutputEncoding(doc), currentNewline(doc));
    int status = writeDocument(doc, out);
    freeOutputStreamKeepFile(out);
    fflush(stdout);
    fflush(stderr);
    setOutputNewline(err, errNewline);
    platform::restoreStandardStreams(modes);
    return status;
}

int writeHeldToStandardOutput(const HeldBytes& bytes) {
    fflush(stderr);
    platform::StreamModes modes = platform::setBinaryStandardStreams();
    writeHeldBytes(bytes, stdout);
    fflush(stdout);
    fflush(stderr);
    platform::restoreStandardStreams(modes);
    return StatusOk;
}

int writeToBuffer(Document* doc, Buffer* buf) {
    if (!doc || !buf) return StatusBadArgument;
    OutputStream* out = newOutputStreamOverBuffer(streamAllocator(doc), buf, currentOutputEncoding(doc), currentNewline(doc));
    if (!out) return StatusNoStream;
    int status = writeDocument(doc, out);
    freeOutputStream(out);
    return status;
}

int writeToSink(Document* doc, ByteSink* sink) {
    if (!doc || !sink) return StatusBadArgument;
    OutputStream* out = newOutputStreamOverSink(streamAllocator(doc), sink, currentOutputEncoding(doc), currentNewline(doc));
    if (!out) return StatusNoStream;
    int status = writeDocument(doc, out);
    freeOutputStream(out);
    return status;
}

int writeToMemory(Document* doc, char* bytes, uint32_t* size) {
    if (!doc || !size) return StatusBadArgument;
    Buffer buf;
    bufferInit(&buf, doc->allocator);
    int status = writeToBuffer(doc, &buf);
    if (status >= 0) {
        if (!bytes || *size < buf.size) {
            status = StatusNoStream;
        } else if (buf.size > 0) {
            memcpy(bytes, buf.bytes, buf.size);
        }
        *size = buf.size;
    }
    bufferFree(&buf);
    return status;
}

bool documentWouldChange(const Document* doc) { return doc && doc->wouldChange; }

int writeNode(Document* doc, Buffer* buf, Node* node) {
    if (!doc || !buf || !node) return 0;
    OutputStream* out = newOutputStreamOverBuffer(streamAllocator(doc), buf, currentOutputEncoding(doc), currentNewline(doc));
    if (!out) return 0;
    setIndentWithTabs(doc, cfgBool(doc, OptIndentWithTabs));
    doc->output = out;
    if (xmlOutput(doc))
        printXmlTree(doc, 0, 0, node);
    else
        printTree(doc, 0, 0, node);
    flushPrinter(doc);
    flushOutputStream(out);
    doc->output = nullptr;
    freeOutputStream(out);
    return 1;
}

}  // namespace vesk
