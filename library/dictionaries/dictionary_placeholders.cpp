// PLACEHOLDERS for the version conformance walks: they report nothing until their real
// implementation replaces them.
#include "dictionaries/conformance.h"

namespace vesk {

// PLACEHOLDER: the version conformance walks report nothing yet.
void checkHtml5Conformance(Document*, Node*) {}
void checkVersionConformance(Document*, Node*) {}

}  // namespace vesk
