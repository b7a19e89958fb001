// What option values declare in the dictionary, handed to every document at creation.
#include "dictionaries/dictionary_state.h"

#include "dictionaries/attr_defs.h"
#include "dictionaries/tag_defs.h"
#include "tree/document_record.h"

namespace vesk {

namespace {

void declareName(Document* doc, OptionId option, const char* name) {
    if (option == OptPriorityAttributes)
        addPriorityAttribute(doc, name);
    else
        defineTagsFromOption(doc, option, name);
}

}  // namespace

const NameDeclarations dictionaryDeclarations = {declareName, defineTagListFromOption, freeDeclaredTagsForOption};

}  // namespace vesk
