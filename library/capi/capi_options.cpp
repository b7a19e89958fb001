// The C interface: the option catalogue and the option values of a document.
#include "handles.h"

using namespace vesk;
using namespace vesk::capi;

// Gives C callers the option catalogue, which is the same for all documents, and the option values
// held by one document. Options cross the interface either as opaque handles or as plain int ids,
// which optionIdOf turns back into library ids. Lists are walked with an iterator owned by the
// caller, where 0 means that nothing is left. Callbacks are stored in the handle and reached
// through thunks. The two counts must agree because OptionCount also serves as the id that stands
// for no option, and C callers compare against their own constant.
static_assert(VESK_OPTION_COUNT == OptionCount, "the C interface counts the options of the catalogue");

namespace {

// Names that are no options go to the caller's callbacks in the order the library asks
// its own: the name form first, then the document form.
bool docOptionThunk(Document* document, const char* option, const char* value) {
    VeskDoc* doc = handleOf(document);
    if (!doc) return false;
    // A nonzero answer settles the matter, and the document form is then not asked. If the name
    // form is absent or returns 0, the document form decides.
    if (doc->optionCallback && doc->optionCallback(option, value)) return true;
    return doc->docOptionCallback && doc->docOptionCallback(doc, option, value);
}

// The library has one slot for both callbacks, so the thunk stays installed while either is set.
// Clearing the name form with the document form still present must not cut the latter off.
int installOptionThunk(VeskDoc* doc) {
    bool any = doc->optionCallback || doc->docOptionCallback;
    return setDocOptionCallback(doc->document, any ? docOptionThunk : nullptr);
}

void optionChangeThunk(Document* document, const OptionDef* option) {
    VeskDoc* doc = handleOf(document);
    if (doc && doc->optionChangeCallback) doc->optionChangeCallback(doc, handleOf(option));
}

}  // namespace

extern "C" {

// ---- the catalogue ----

VeskIterator veskFirstOption(void) { return getFirstOption(); }
VeskOption* veskNextOption(VeskIterator* iterator) { return iterator ? handleOf(getNextOption(iterator)) : nullptr; }
VeskOption* veskOptionById(int id) { return handleOf(getOptionById(optionIdOf(id))); }
VeskOption* veskOptionByName(const char* name) { return name ? handleOf(getOptionByName(name)) : nullptr; }
// A null name gives OptionCount and not 0, because 0 could be taken for an id.
int veskOptionIdByName(const char* name) { return name ? int(getOptionIdByName(name)) : int(OptionCount); }
int veskOptionId(const VeskOption* option) { return int(getOptionId(optionOf(option))); }
const char* veskOptionName(const VeskOption* option) { return getOptionName(optionOf(option)); }
VeskOptionType veskOptionType(const VeskOption* option) { return VeskOptionType(getOptionType(optionOf(option))); }
unsigned veskOptionCategory(const VeskOption* option) { return option ? unsigned(getOptionCategory(optionOf(option))) : 0u; }
uint64_t veskOptionDefaultValue(const VeskOption* option) { return getOptionDefaultValue(optionOf(option)); }
const char* veskOptionDefaultText(const VeskOption* option) { return getOptionDefaultText(optionOf(option)); }
// Brings the answer to exactly 1 or 0; a null option counts as not read-only.
int veskOptionIsReadOnly(const VeskOption* option) { return option && isOptionReadOnly(optionOf(option)) ? 1 : 0; }

VeskIterator veskFirstPick(const VeskOption* option) { return getFirstPick(optionOf(option)); }
const char* veskNextPick(const VeskOption* option, VeskIterator* iterator) {
    return iterator ? getNextPick(optionOf(option), iterator) : nullptr;
}

const char* veskOptionDescription(const VeskOption* option) {
    return option ? getOptionDescription(optionOf(option)) : nullptr;
}

// The cross-reference iterator is one past the index of the next entry.
VeskIterator veskFirstCrossReference(const VeskOption* option) {
    if (!option) return 0;
    // The list ends with OptionCount, so an option without cross-references has that value at
    // index 0, and the walk is over before it starts.
    return getOptionCrossReferences(optionOf(option))[0] != OptionCount ? 1 : 0;
}

// For a list of A, B and the end mark, the iterator starts at 1. The first call returns A and sets
// it to 2, the second returns B and sets it to 0, and a further call returns null.
VeskOption* veskNextCrossReference(const VeskOption* option, VeskIterator* iterator) {
    if (!iterator) return nullptr;
    if (!option || *iterator == 0) {
        *iterator = 0;
        return nullptr;
    }
    const OptionId* related = getOptionCrossReferences(optionOf(option));
    // Looks for the end mark among the entries before the wanted one, so a stale iterator cannot
    // read beyond the list. With two entries and an iterator of 9, the loop stops at index 2.
    for (VeskIterator i = 0; i + 1 < *iterator; ++i)
        if (related[i] == OptionCount) {  // an iterator past the end
            *iterator = 0;
            return nullptr;
        }
    OptionId id = related[*iterator - 1];
    // The wanted entry may itself be the end mark, as with an iterator of 3 on a list of two. Only
    // after this test is it certain that the following index, read below, still lies within the
    // list.
    if (id == OptionCount) {
        *iterator = 0;
        return nullptr;
    }
    *iterator = related[*iterator] != OptionCount ? *iterator + 1 : 0;
    // The id was read before the iterator moved, so this is the entry the caller asked for and not
    // the next one.
    return handleOf(getOptionById(id));
}

VeskIterator veskFirstDeclaredTag(VeskDoc* doc, int id) {
    return doc ? getFirstDeclaredTag(doc->document, optionIdOf(id)) : 0;
}

const char* veskNextDeclaredTag(VeskDoc* doc, int id, VeskIterator* iterator) {
    if (!iterator) return nullptr;
    // Resetting the iterator matters here: a caller looping until it reaches 0 would otherwise
    // never finish.
    if (!doc) {
        *iterator = 0;
        return nullptr;
    }
    return getNextDeclaredTag(doc->document, optionIdOf(id), iterator);
}

// ---- values ----

uint64_t veskOptGetValue(const VeskDoc* doc, int id) { return getOptionValue(documentOf(doc), optionIdOf(id)); }
const char* veskOptGetText(const VeskDoc* doc, int id) { return getOptionText(documentOf(doc), optionIdOf(id)); }
const char* veskOptGetPickLabel(const VeskDoc* doc, int id) {
    return getOptionPickLabel(documentOf(doc), optionIdOf(id));
}
const char* veskOptGetEncodingName(const VeskDoc* doc, int id) {
    return doc ? getOptionEncodingName(doc->document, optionIdOf(id)) : nullptr;
}
int veskOptSetInt(VeskDoc* doc, int id, uint64_t value) { return setOptionValue(documentOf(doc), optionIdOf(id), value); }
int veskOptSetText(VeskDoc* doc, int id, const char* text) { return setOptionText(documentOf(doc), optionIdOf(id), text); }
// A null name is answered with 0, before the library looks for the option.
int veskOptSetValue(VeskDoc* doc, const char* name, const char* text) {
    return name ? setOptionByName(documentOf(doc), name, text) : 0;
}
int veskOptReset(VeskDoc* doc, int id) { return resetOption(documentOf(doc), optionIdOf(id)); }
int veskOptResetAll(VeskDoc* doc) { return resetAllOptionValues(documentOf(doc)); }
int veskOptSnapshot(VeskDoc* doc) { return snapshotOptions(documentOf(doc)); }
int veskOptRestoreSnapshot(VeskDoc* doc) { return restoreOptionsFromSnapshot(documentOf(doc)); }
// Both handles are needed, since each one's document field is read directly here.
int veskOptCopy(VeskDoc* doc, const VeskDoc* source) {
    return doc && source ? copyOptionsFrom(doc->document, source->document) : 0;
}
int veskOptDiffersFromDefaults(const VeskDoc* doc) { return optionsDifferFromDefaults(documentOf(doc)); }
int veskOptDiffersFromSnapshot(const VeskDoc* doc) { return optionsDifferFromSnapshot(documentOf(doc)); }

int veskLoadConfig(VeskDoc* doc, const char* path) { return loadConfigFile(documentOf(doc), path); }
int veskLoadConfigWithEncoding(VeskDoc* doc, const char* path, const char* encoding) {
    return loadConfigFileWithEncoding(documentOf(doc), path, encoding);
}
int veskSaveConfig(VeskDoc* doc, const char* path) { return saveConfigFile(documentOf(doc), path); }
int veskSaveConfigToSink(VeskDoc* doc, VeskOutputSink* sink) {
    if (!doc || !sink || !sink->putByte) return StatusBadArgument;
    // The adapter lives on this call's stack and points at the caller's sink, whose putByte
    // receives the configuration byte by byte.
    ByteSink adapted = sinkOf(sink);
    return saveConfigToSink(doc->document, &adapted);
}

int veskSetEncoding(VeskDoc* doc, const char* word) { return setEncodingByName(documentOf(doc), word); }
int veskSetInputEncoding(VeskDoc* doc, const char* word) { return setInputEncodingByName(documentOf(doc), word); }
int veskSetOutputEncoding(VeskDoc* doc, const char* word) { return setOutputEncodingByName(documentOf(doc), word); }

int veskSetOptionCallback(VeskDoc* doc, VeskOptionCallback callback) {
    if (!doc) return StatusBadArgument;
    // The field must be set first, because installOptionThunk decides from the two stored
    // callbacks whether the thunk is wanted.
    doc->optionCallback = callback;
    return installOptionThunk(doc);
}

int veskSetDocOptionCallback(VeskDoc* doc, VeskDocOptionCallback callback) {
    if (!doc) return StatusBadArgument;
    doc->docOptionCallback = callback;
    return installOptionThunk(doc);
}

// Unlike the two option callbacks, this one has a library slot to itself, so it alone decides
// whether its thunk is installed.
int veskSetOptionChangeCallback(VeskDoc* doc, VeskOptionChangeCallback callback) {
    if (!doc) return StatusBadArgument;
    doc->optionChangeCallback = callback;
    return setOptionChangeCallback(doc->document, callback ? optionChangeThunk : nullptr);
}

}  // extern "C"
