// Input streams tied to a document.
#include "messages/document_streams.h"

#include "messages/report.h"
#include "tree/document_record.h"
#include "tree/lexer_state.h"

namespace vesk {

namespace {

// Messages about a character are placed where the stream found it.
void notePosition(void* context, int line, int column) {
    auto* doc = static_cast<Document*>(context);
    // A stream can work for a document that has no lexer; the position is then dropped, as there
    // is nowhere to keep it.
    if (doc->lexer) {
        doc->lexer->line = line;
        doc->lexer->column = column;
    }
}

void reportProblem(void* context, MessageCode code, uint32_t c, bool discarded) {
    auto* doc = static_cast<Document*>(context);
    // Write-back must not replace a file with a copy that lost some of its bytes.
    if (doc->input && (discarded || code == INVALID_UTF8 || code == INVALID_ENCODED_BYTES))
        doc->inputBytesReplaced = true;
    // The report goes out for every problem, while the flag above is only ever raised here, never
    // cleared, so one bad byte marks the whole input.
    reportEncodingError(doc, code, c, discarded);
}

// Reads both options from the document at each call, so the owner holds no copy of them that could
// go stale.
void tabOptions(void* context, bool* keepTabs, int64_t* tabSize) {
    auto* doc = static_cast<const Document*>(context);
    *keepTabs = cfgBool(doc, OptKeepTabs);
    *tabSize = int64_t(cfg(doc, OptTabSize));
}

// The owner of a document's streams, or nothing.
const InputStreamOwner* ownerFor(Document* doc, InputStreamOwner* storage) {
    // With no document the storage stays unfilled and the null result stands for "no owner".
    if (!doc) return nullptr;
    *storage = documentStreamOwner(doc);
    return storage;
}

}  // namespace

// The document pointer is stored as the untyped context that each callback casts back to Document,
// so it must stay valid for as long as a stream may call them.
InputStreamOwner documentStreamOwner(Document* doc) {
    if (!doc) return InputStreamOwner{};
    return InputStreamOwner{doc, notePosition, reportProblem, tabOptions};
}

Allocator* streamAllocator(const Document* doc) { return doc ? doc->allocator : nullptr; }

// The owner record is a local of this call, so the pointer handed on is good only until the
// creator returns.
InputStream* newDocumentInputOverBuffer(Document* doc, Buffer* buf, CharEncoding encoding) {
    InputStreamOwner owner;
    return newInputStreamOverBuffer(streamAllocator(doc), ownerFor(doc, &owner), buf, encoding);
}

InputStream* newDocumentInputOverStdio(Document* doc, FILE* file, CharEncoding encoding) {
    InputStreamOwner owner;
    return newInputStreamOverStdio(streamAllocator(doc), ownerFor(doc, &owner), file, encoding);
}

InputStream* newDocumentInputOverSource(Document* doc, const ByteSource* source, CharEncoding encoding) {
    InputStreamOwner owner;
    return newInputStreamOverSource(streamAllocator(doc), ownerFor(doc, &owner), source, encoding);
}

InputStream* newDocumentInputOverOwnSource(Document* doc, const ByteSource* source, CharEncoding encoding) {
    InputStreamOwner owner;
    return newInputStreamOverOwnSource(streamAllocator(doc), ownerFor(doc, &owner), source, encoding);
}

}  // namespace vesk
