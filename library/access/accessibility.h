// The accessibility checks: with accessibility-check above 0, the tree as parsed is
// checked at the chosen priority level, before the element checks and pruning.
#pragma once

namespace vesk {

struct Document;

// Runs the checks of the level accessibility-check gives; nothing at level 0.
void checkAccessibility(Document* doc);

}  // namespace vesk
