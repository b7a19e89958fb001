// PLACEHOLDER until the tag and attribute dictionaries land: no element or attribute is
// known, so every lookup answers nothing and the state operations do nothing.
#include "dictionaries/attr_defs.h"
#include "dictionaries/dictionary_state.h"
#include "dictionaries/tag_defs.h"

namespace vesk {

const TagDef* findTag(Document*, const char*) { return nullptr; }
const TagDef* lookupTagDef(unsigned) { return nullptr; }
const AttrDef* lookupAttrByName(Document*, const char*) { return nullptr; }

void initTagDictionary(Document*) {}
void freeTagDictionary(Document*) {}
void setHtml5Tags(Document*) {}
void initAttributes(Document*) {}
void freeAttributeState(Document*) {}
void clearAnchors(Document*) {}
void removeAnchor(Document*, const char*, Node*) {}

}  // namespace vesk

#include "dictionaries/conformance.h"

namespace vesk {

void checkHtml5Conformance(Document*, Node*) {}
void checkVersionConformance(Document*, Node*) {}
void sortAttributes(Document*, Node*, unsigned) {}

}  // namespace vesk
