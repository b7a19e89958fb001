// The accessibility checks: with accessibility-check above 0, the tree as parsed is
// checked at the chosen priority level, before the element checks and pruning.
#pragma once

namespace vesk {

struct Document;

// Runs the checks of the level accessibility-check gives (1: priority 1 only, 2: also
// priority 2, 3: all); nothing at level 0. Reads the tree and changes nothing in it.
void accessibilityCheck(Document* doc);

}  // namespace vesk
