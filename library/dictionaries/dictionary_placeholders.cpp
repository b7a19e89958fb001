// PLACEHOLDERS for the parts of the dictionaries that come with later work: the attribute
// value checkers and the version conformance walks. Each
// function below does nothing until its real implementation replaces it.
#include "dictionaries/attr_value_checks.h"
#include "dictionaries/conformance.h"

namespace vesk {

// PLACEHOLDER: every attribute's table row names its value checker; until the checkers
// exist, the dispatch checks nothing.
void checkAttributeValue(Document*, Node*, Attribute*, ValueChecker) {}

// PLACEHOLDER: the version conformance walks report nothing yet.
void checkHtml5Conformance(Document*, Node*) {}
void checkVersionConformance(Document*, Node*) {}

}  // namespace vesk
