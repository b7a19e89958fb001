// Making a document record: what every document has from its creation, before the message
// stream and the language from the environment that createDocument adds.
#pragma once

#include "vesk/core.h"

namespace vesk {

struct Document;
struct BlockPool;
struct TreeSite;

// A document with default options, its dictionaries and printer, and no message stream;
// its small blocks come from pool (one kept from an earlier document) or from a new pool,
// its tree is built in the site's region when one is given (tree/node.h).
Document* newDocumentRecord(Allocator* allocator, BlockPool* pool, TreeSite* site = nullptr);
// releaseDocument, keeping the pool for another document when nothing is left in use in
// it (nothing otherwise, the pool then going as releaseDocument lets it go).
BlockPool* releaseDocumentKeepingPool(Document* doc);

}  // namespace vesk
