// PLACEHOLDER until the Word 2000 and Google Docs cleanups land: no document is taken for
// a Word 2000 one, and neither cleanup changes the tree.
#include "clean/transforms.h"

namespace vesk {

bool isWord2000(Document*) { return false; }
void cleanWord2000(Document*) {}
void cleanGoogleDocs(Document*) {}

}  // namespace vesk
