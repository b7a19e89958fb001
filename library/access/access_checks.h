// The accessibility checks, each a routine (state, node) that the element walk runs for the
// tags of its row, or that the entry sequence runs once. Each asks its own gates.
#pragma once

namespace vesk {

struct AccessState;
struct Node;

using AccessCheck = void (*)(AccessState& state, Node* node);

// ---- content (content_checks.cpp) ----

void checkImage(AccessState& state, Node* img);                 // P1
void checkImageButton(AccessState& state, Node* input);         // P1
void checkArea(AccessState& state, Node* area);                 // P1, target P2
void checkMapLinks(AccessState& state, Node* map);              // P3
void checkAppletAlternative(AccessState& state, Node* applet);  // P1
void checkObjectAlternative(AccessState& state, Node* object);  // P1
// The reminders of img, applet, object, script, embed and input (P1).
void checkColourOnly(AccessState& state, Node* element);
void checkObjectTesting(AccessState& state, Node* element);
void checkObjectAccess(AccessState& state, Node* element);
void checkTextEquivalents(AccessState& state, Node* element);
void checkFlicker(AccessState& state, Node* element);
void checkNoscript(AccessState& state, Node* script);           // P1
void checkKeyboard(AccessState& state, Node* node);             // P2, every node
void checkLink(AccessState& state, Node* a);                    // P1, target and text P2
void checkMultimediaSource(AccessState& state, Node* embed);    // P1
void checkAsciiArt(AccessState& state, Node* pre);              // P2, skip link P3
void checkBlinkMarquee(AccessState& state, Node* element);      // P2

// ---- structure (structure_checks.cpp, table_checks.cpp) ----

void checkStyleAttribute(AccessState& state, Node* node);       // P1, every node
void checkDoctype(AccessState& state);                          // P2
void checkStyleSheetPresence(AccessState& state);               // P2
void checkStyleSheetLink(AccessState& state, Node* link);       // P1
void checkStyleElement(AccessState& state, Node* style);        // P1
void checkColourContrast(AccessState& state, Node* element);    // P3
void checkMetadata(AccessState& state, Node* head);             // P2
void checkFrame(AccessState& state, Node* frame);               // P1
void checkIframe(AccessState& state, Node* iframe);             // P1
void checkFrameset(AccessState& state, Node* frameset);         // P1
void checkLabel(AccessState& state, Node* element);             // P2, labels and inputs
void checkHeading(AccessState& state, Node* heading);           // P2
void checkPotentialHeader(AccessState& state, Node* p);         // P2
void checkListUsage(AccessState& state, Node* element);         // P2
void checkLanguage(AccessState& state, Node* html);             // P3
void checkDeprecated(AccessState& state, Node* element);        // P2
void checkTable(AccessState& state, Node* table);               // P1, P2 and P3 steps
void checkHeaderAbbreviation(AccessState& state, Node* th);     // P3

}  // namespace vesk
