// Streams that work for a document: input streams that report decoding problems through
// the document's messages (at the position the stream reached) and follow its tab options,
// and output streams in its allocator. The encoding layer below knows no document.
#pragma once

#include <cstdio>

#include "encoding/input_stream.h"
#include "encoding/output_stream.h"

namespace vesk {

struct Document;

// The owner that ties an input stream to the document (nothing ties it for no document).
InputStreamOwner documentStreamOwner(Document* doc);

// The input stream creators for a document; doc may be nothing (default allocator, no
// owner).
InputStream* newDocumentInputOverBuffer(Document* doc, Buffer* buf, CharEncoding encoding);
InputStream* newDocumentInputOverStdio(Document* doc, FILE* file, CharEncoding encoding);
InputStream* newDocumentInputOverSource(Document* doc, const ByteSource* source, CharEncoding encoding);
InputStream* newDocumentInputOverOwnSource(Document* doc, const ByteSource* source, CharEncoding encoding);

// The document's allocator, or nothing (the default) for no document.
Allocator* streamAllocator(const Document* doc);

}  // namespace vesk
