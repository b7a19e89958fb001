// Option values held by a document: defaults, snapshot and restore, adjustments.
#pragma once

namespace vesk {

struct Document;

void initOptionValues(Document* doc);         // every option to its default (document creation)
void resetAllOptions(Document* doc);          // defaults again, then drop every declared tag
void freeOptionValues(Document* doc);         // release owned texts of values and snapshot
void takeOptionSnapshot(Document* doc);       // apply the adjustments, then copy into the snapshot
void restoreOptionSnapshot(Document* doc);    // copy the snapshot back (re-declaring changed tags)

}  // namespace vesk
