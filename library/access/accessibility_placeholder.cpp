// PLACEHOLDER until the accessibility checks land: no level checks anything yet.
#include "access/accessibility.h"

namespace vesk {

void checkAccessibility(Document*) {}

}  // namespace vesk
