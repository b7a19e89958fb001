// PLACEHOLDERS for the parts of the dictionaries that come with later work: the anchor
// table and the attribute value checkers, and the version conformance walks. Each
// function below does nothing until its real implementation replaces it.
#include "dictionaries/attr_value_checks.h"
#include "dictionaries/conformance.h"
#include "dictionaries/dictionary_state.h"

namespace vesk {

// PLACEHOLDER: the anchor table (id and name values) is not kept yet.
void clearAnchors(Document*) {}
void removeAnchor(Document*, const char*, Node*) {}

// PLACEHOLDER: every attribute's table row names its value checker; until the checkers
// exist, the dispatch checks nothing.
void checkAttributeValue(Document*, Node*, Attribute*, ValueChecker) {}

// PLACEHOLDER: the version conformance walks report nothing yet.
void checkHtml5Conformance(Document*, Node*) {}
void checkVersionConformance(Document*, Node*) {}

}  // namespace vesk
