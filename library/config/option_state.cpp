// Option values held by a document: the storage rules, defaults, snapshot and restore,
// copying between documents, the comparisons, the adjustments and the encoding pair.
//
// A slot of a string option holds nothing, the catalogue's default text itself (shared,
// never released) or a text owned by the document; every other slot holds its number.
#include "config/option_state.h"

#include "config/option_table.h"
#include "core/strings.h"
#include "encoding/encoding_names.h"
#include "messages/report.h"
#include "tree/document_record.h"
#include "vesk/options.h"

namespace vesk {

namespace {

// Decides which member of an OptionValue is in use: p for a string option, v for every other type.
// The code that copies, compares or releases slots depends on this choice, because treating a
// number as a pointer would make it release memory that was never allocated.
bool holdsText(OptionId id) { return optionTable[id].type == OptionString; }

// Compares addresses, not characters. A document's own copy that happens to spell the default
// still counts as owned and has to be released.
bool isDefaultText(OptionId id, const char* text) {
    return text && text == optionTable[id].defaultText;
}

void releaseText(Document* doc, OptionId id, char* text) {
    if (text && !isDefaultText(id, text)) release(doc->allocator, text);
}

// The text a slot should hold for a given value: nothing for an empty text, the shared
// default text itself, or a copy owned by the document.
char* copyText(Document* doc, OptionId id, const char* text) {
    // Null and "" both become a null slot, so the rest of the code has a single form for an absent
    // text.
    if (!text || !*text) return nullptr;
    if (isDefaultText(id, text)) return const_cast<char*>(text);
    return duplicateString(doc->allocator, text);
}

void notifyChange(Document* doc, OptionId id) {
    // The callback gets the catalogue entry, not the old value. The storing functions call it
    // after writing the slot, so a callback that reads the option sees the new value.
    if (doc->optionChangeCallback) doc->optionChangeCallback(doc, &optionTable[id]);
}

// Copies between the current values and the snapshot (or another document's values)
// without calling the callback; the copy is made before the old text is released, so a
// slot copied onto itself stays valid.
void copySlot(Document* doc, OptionId id, OptionValue& to, const OptionValue& from) {
    if (holdsText(id)) {
        char* copy = copyText(doc, id, from.p);
        releaseText(doc, id, to.p);
        to.p = copy;
    } else {
        to.v = from.v;
    }
}

void storeFrom(Document* doc, OptionId id, const OptionValue& from) {
    if (holdsText(id))
        storeOptionText(doc, id, from.p);
    else
        storeOptionInteger(doc, id, from.v);
}

// A bit per entry of tagListOptions whose text differs between two sets of values.
unsigned changedTagLists(const OptionValue* a, const OptionValue* b) {
    // Bit i stands for tagListOptions[i]. If only new-empty-tags (index 1) and new-inline-tags
    // (index 2) differ, the result is 2 | 4 = 6. Callers must work this out before they overwrite
    // the values, since afterwards both sets hold the same texts.
    unsigned changed = 0;
    for (unsigned i = 0; i < sizeof tagListOptions / sizeof tagListOptions[0]; ++i) {
        OptionId id = tagListOptions[i];
        if (!optionTextsEqual(a[id].p, b[id].p)) changed |= 1u << i;
    }
    return changed;
}

void redeclareTagLists(Document* doc, unsigned changed) {
    for (unsigned i = 0; i < sizeof tagListOptions / sizeof tagListOptions[0]; ++i) {
        if (!(changed & (1u << i))) continue;
        OptionId id = tagListOptions[i];
        // The names from the old text go first, so that names missing from the new list do not
        // linger. The new list is read from the document's own slot, so the values must already be
        // stored when this runs.
        dropOptionNames(doc, id);
        declareOptionList(doc, id, doc->options[id].p);
    }
}

bool isTagList(OptionId id) {
    for (OptionId list : tagListOptions)
        if (list == id) return true;
    return false;
}

}  // namespace

// Keeps the pointer to the input name and puts the same pointer back on destruction. A null
// document is allowed and makes both steps do nothing. Nested instances work because they unwind
// in reverse order: the inner one saves and restores null, the outer one the real name.
MessagesApartFromInput::MessagesApartFromInput(Document* d) : doc(d), name(d ? d->inputName : nullptr) {
    if (doc) doc->inputName = nullptr;
}

MessagesApartFromInput::~MessagesApartFromInput() {
    if (doc) doc->inputName = name;
}

bool optionTextsEqual(const char* a, const char* b) {
    // With one side null, only two nulls are equal. Null and "" therefore differ here, which is
    // why storeOptionText turns an empty text into null before comparing.
    if (!a || !b) return a == b;
    return a == b || compareExact(a, b) == 0;
}

void storeOptionInteger(Document* doc, OptionId id, uint64_t value) {
    uint64_t old = doc->options[id].v;
    doc->options[id].v = value;
    // Storing the value already held is silent, so the repeated runs of the adjustments do not
    // call the callback for settled options.
    if (old != value) notifyChange(doc, id);
}

void switchOutputToXhtml(Document* doc) {
    if (doc->options[OptOutputHtml].v) return;
    storeOptionInteger(doc, OptOutputXhtml, 1);
    storeOptionInteger(doc, OptOutputXml, 1);
    // Upper-cased names would not read back as XHTML. Names kept as written stay so: those
    // read before the document showed itself XHTML already are, and a second run, which
    // sees it from the start, must read the rest as it read these.
    storeOptionInteger(doc, OptUppercaseTags, 0);
    // Only the explicit "yes" is turned off; any other value of this option stays as it is.
    if (doc->options[OptUppercaseAttributes].v == UpperAttrYes) storeOptionInteger(doc, OptUppercaseAttributes, UpperAttrNo);
}

void storeOptionText(Document* doc, OptionId id, const char* text) {
    OptionValue& slot = doc->options[id];
    bool changed = !optionTextsEqual(slot.p, text && *text ? text : nullptr);
    // The new text may be the very one in the slot, so the comparison and the copy both come
    // before the release. Releasing first would leave them reading freed memory.
    char* copy = copyText(doc, id, text);
    releaseText(doc, id, slot.p);
    slot.p = copy;
    if (changed) notifyChange(doc, id);
}

void storeOptionDefault(Document* doc, OptionId id) {
    if (holdsText(id))
        storeOptionText(doc, id, optionTable[id].defaultText);
    else
        storeOptionInteger(doc, id, optionTable[id].defaultValue);
}

// Writes the slots directly, without releasing old texts or calling the callback, so it is meant
// for slots that own nothing yet. Pointing text slots at the shared default also gives later
// stores a valid old value to compare and release.
void initOptionValues(Document* doc) {
    for (const OptionDef& option : optionTable) {
        if (option.type == OptionString) {
            doc->options[option.id].p = const_cast<char*>(option.defaultText);
            doc->snapshot[option.id].p = const_cast<char*>(option.defaultText);
        } else {
            doc->options[option.id].v = option.defaultValue;
            doc->snapshot[option.id].v = option.defaultValue;
        }
    }
}

void resetAllOptions(Document* doc) {
    // Goes through the storage rules, so owned texts are released and the callback runs for each
    // option whose value really changes.
    for (const OptionDef& option : optionTable) storeOptionDefault(doc, option.id);
    dropOptionNames(doc, OptUnknown);
    doc->inputEncodingChosen = false;
}

void noteOptionChoice(Document* doc, OptionId id) {
    if (id == OptInputEncoding || id == OptCharEncoding) doc->inputEncodingChosen = true;
}

void freeOptionValues(Document* doc) {
    for (const OptionDef& option : optionTable) {
        if (option.type != OptionString) continue;
        releaseText(doc, option.id, doc->options[option.id].p);
        releaseText(doc, option.id, doc->snapshot[option.id].p);
        // Pointing the slots back at the shared default leaves no dangling pointer, and a second
        // call finds nothing to release.
        doc->options[option.id].p = const_cast<char*>(option.defaultText);
        doc->snapshot[option.id].p = const_cast<char*>(option.defaultText);
    }
}

void takeOptionSnapshot(Document* doc) {
    // This changes the live values too, and may call the callback. The snapshot thus holds the
    // adjusted settings, not the ones originally set.
    applyOptionAdjustments(doc);
    for (const OptionDef& option : optionTable)
        copySlot(doc, option.id, doc->snapshot[option.id], doc->options[option.id]);
}

void restoreOptionSnapshot(Document* doc) {
    // Must come before the loop, which makes the two sets equal and would leave no difference to
    // find.
    unsigned changed = changedTagLists(doc->options, doc->snapshot);
    for (const OptionDef& option : optionTable) storeFrom(doc, option.id, doc->snapshot[option.id]);
    redeclareTagLists(doc, changed);
}

namespace {

// The adjustments in their order, over any store of values: get reads a value, set stores
// one, and word2000 stands for the declaration that option makes.
template <typename Get, typename Set, typename Word2000>
void adjustValues(Get get, Set set, Word2000 word2000) {
    if (get(OptEncloseBlockText)) set(OptEncloseText, 1);
    if (get(OptIndent) == TriNo) set(OptIndentSpaces, 0);
    // Zero means no wrapping, so it becomes the largest width, 2147483647, and code comparing a
    // line length with the width needs no special case.
    if (get(OptWrap) == 0) set(OptWrap, 0x7FFFFFFF);
    if (get(OptWord2000)) word2000();
    // Must come before the output-xhtml test. With input-xml and output-xhtml both on,
    // output-xhtml is cleared here, the XHTML block is skipped, and the output is plain XML.
    if (get(OptInputXml)) set(OptOutputXhtml, 0);
    if (get(OptOutputXhtml)) {
        set(OptOutputXml, 1);
        set(OptUppercaseTags, 0);
        set(OptUppercaseAttributes, UpperAttrNo);
    }
    if (get(OptInputXml)) {
        set(OptOutputXml, 1);
        set(OptAssumeXmlProcins, 1);
        // XML names are case-sensitive: upper case would rename the document's elements.
        set(OptUppercaseTags, 0);
        set(OptUppercaseAttributes, UpperAttrNo);
    }
    // Tested last because both the XHTML and the input-xml blocks may have just turned output-xml
    // on.
    if (get(OptOutputXml)) {
        // XML can be read without an encoding declaration when it is UTF-8, of which ASCII is a
        // subset, or UTF-16 with a byte order mark. Other encodings have to be named, so Latin-1
        // output, for instance, turns add-xml-decl on.
        switch (get(OptOutputEncoding)) {
            case EncRaw:
            case EncAscii:
            case EncUtf8:
                break;
            case EncUtf16le:
            case EncUtf16be:
            case EncUtf16:
                set(OptOutputBom, TriYes);
                break;
            default:
                set(OptAddXmlDecl, 1);
                break;
        }
        set(OptQuoteAmpersand, 1);
        set(OptOmitOptionalTags, 0);
    }
}

}  // namespace

// Stores through storeOptionInteger, so the callback is called for each number an adjustment
// changes.
void applyOptionAdjustments(Document* doc) {
    adjustValues([doc](OptionId id) { return cfg(doc, id); },
                 [doc](OptionId id, uint64_t value) { storeOptionInteger(doc, id, value); },
                 [doc] { declareOptionName(doc, OptNewInlineTags, "o:p"); });
}

void adjustedOptionValues(const OptionValue* values, OptionValue* adjusted) {
    // Copies the slots as they are, so adjusted owns no text and must not be given to
    // releaseOptionValues. The adjustments then read and write only this copy; the tag declaration
    // for word-2000 is left out, as there is no document to declare it in.
    for (int id = 0; id < OptionCount; ++id) adjusted[id] = values[id];
    adjustValues([adjusted](OptionId id) { return adjusted[id].v; },
                 [adjusted](OptionId id, uint64_t value) { adjusted[id].v = value; }, [] {});
}

bool optionValuesEqual(const OptionValue* a, const OptionValue* b) {
    for (const OptionDef& option : optionTable) {
        if (holdsText(option.id) ? !optionTextsEqual(a[option.id].p, b[option.id].p) : a[option.id].v != b[option.id].v)
            return false;
    }
    return true;
}

// The slots of to must already be valid (null, the shared default or a text from doc's allocator),
// because copySlot releases what they held. Uninitialised slots would be released as garbage
// pointers.
void copyOptionValues(Document* doc, OptionValue* to, const OptionValue* from) {
    for (const OptionDef& option : optionTable) copySlot(doc, option.id, to[option.id], from[option.id]);
}

// Pass the same document that made the copies, since its allocator releases them. Text slots end
// up at the shared default; numbers keep their values.
void releaseOptionValues(Document* doc, OptionValue* values) {
    for (const OptionDef& option : optionTable) {
        if (!holdsText(option.id)) continue;
        releaseText(doc, option.id, values[option.id].p);
        values[option.id].p = const_cast<char*>(option.defaultText);
    }
}

void setEncodingPair(Document* doc, CharEncoding encoding) {
    CharEncoding in = encoding;
    CharEncoding out = encoding;
    // Examples: ascii reads as Latin-1 and writes ascii; win1252 reads as win1252 and writes
    // ascii; utf8 is not listed, so it is used both ways.
    switch (encoding) {
        case EncAscii:
            in = EncLatin1;
            break;
        case EncLatin0:
        case EncMac:
        case EncWin1252:
        case EncIbm858:
            out = EncAscii;
            break;
        default:
            break;
    }
    storeOptionInteger(doc, OptCharEncoding, encoding);
    storeOptionInteger(doc, OptInputEncoding, in);
    storeOptionInteger(doc, OptOutputEncoding, out);
}

// ---- Public value operations ----

uint64_t getOptionValue(const Document* doc, OptionId id) {
    if (!doc || !isCatalogued(id)) return 0;
    // Must precede the text test: doctype itself is a text slot, and its numeric value lives in
    // the mode slot.
    if (id == OptDoctype) id = OptDoctypeMode;
    return holdsText(id) ? 0 : doc->options[id].v;
}

const char* getOptionText(const Document* doc, OptionId id) {
    if (!doc || !isCatalogued(id) || !holdsText(id)) return nullptr;
    // The stored text counts only in the user mode. In any other mode the answer is the label of
    // that mode, even if an earlier text is still in the slot.
    if (id == OptDoctype && cfg(doc, OptDoctypeMode) != DoctypeUser)
        return getPickLabel(&optionTable[OptDoctypeMode], cfg(doc, OptDoctypeMode));
    // This is the slot's own pointer, not a copy, so it may be released by the next change to the
    // option.
    return doc->options[id].p;
}

const char* getOptionPickLabel(const Document* doc, OptionId id) {
    if (!doc || !isCatalogued(id)) return nullptr;
    if (id == OptDoctype) id = OptDoctypeMode;
    if (holdsText(id)) return nullptr;
    return getPickLabel(&optionTable[id], doc->options[id].v);
}

const char* getOptionEncodingName(const Document* doc, OptionId id) {
    if (!doc || !isCatalogued(id) || optionTable[id].parser != EncodingParser) return "unknown";
    uint64_t value = doc->options[id].v;
    // setOptionValue accepts any number, so the value is checked before it is used to look up a
    // name.
    return value < uint64_t(EncodingCount) ? encodingShortName(int(value)) : "unknown";
}

int setOptionValue(Document* doc, OptionId id, uint64_t value) {
    if (!doc || !isCatalogued(id)) return 0;
    if (id == OptDoctype) id = OptDoctypeMode;
    // A number in a text slot would later be released as a pointer.
    if (holdsText(id)) return 0;
    storeOptionInteger(doc, id, value);
    noteOptionChoice(doc, id);
    return 1;
}

int resetOption(Document* doc, OptionId id) {
    if (!doc || id <= OptUnknown || !isCatalogued(id)) return 0;
    storeOptionDefault(doc, id);
    // doctype is one option in two slots: its text and its mode.
    if (id == OptDoctype) storeOptionDefault(doc, OptDoctypeMode);
    if (isTagList(id)) dropOptionNames(doc, id);
    if (id == OptInputEncoding || id == OptCharEncoding) doc->inputEncodingChosen = false;
    return 1;
}

int resetAllOptionValues(Document* doc) {
    if (!doc) return 0;
    resetAllOptions(doc);
    return 1;
}

int snapshotOptions(Document* doc) {
    if (!doc) return 0;
    takeOptionSnapshot(doc);
    return 1;
}

int restoreOptionsFromSnapshot(Document* doc) {
    if (!doc) return 0;
    restoreOptionSnapshot(doc);
    return 1;
}

int copyOptionsFrom(Document* doc, const Document* source) {
    if (!doc || !source) return 0;
    // Copying a document onto itself succeeds at once and leaves its snapshot untouched.
    if (doc == source) return 1;
    unsigned changed = changedTagLists(doc->options, source->options);
    // The document's previous settings go into the snapshot before they are replaced, so
    // restoreOptionSnapshot can bring them back after the copy.
    takeOptionSnapshot(doc);
    for (const OptionDef& option : optionTable) storeFrom(doc, option.id, source->options[option.id]);
    redeclareTagLists(doc, changed);
    applyOptionAdjustments(doc);
    doc->inputEncodingChosen = source->inputEncodingChosen;
    return 1;
}

int optionsDifferFromDefaults(const Document* doc) {
    if (!doc) return 0;
    for (const OptionDef& option : optionTable) {
        if (option.id == OptUnknown) continue;
        const OptionValue& value = doc->options[option.id];
        if (option.type == OptionString ? value.p != option.defaultText : value.v != option.defaultValue)
            return 1;
    }
    return 0;
}

int optionsDifferFromSnapshot(const Document* doc) {
    if (!doc) return 0;
    for (const OptionDef& option : optionTable) {
        const OptionValue& value = doc->options[option.id];
        const OptionValue& kept = doc->snapshot[option.id];
        if (option.type == OptionString ? value.p != kept.p : value.v != kept.v) return 1;
    }
    return 0;
}

namespace {

int setEncodingOption(Document* doc, OptionId id, const char* word, const char* nameForMessage) {
    if (!doc) return StatusBadArgument;
    MessagesApartFromInput apart(doc);
    // A null word takes the same path as an unknown one: it is reported under the option's name
    // and nothing is stored.
    int encoding = word ? encodingByShortName(word) : -1;
    if (encoding < 0) {
        reportBadArgument(doc, nameForMessage);
        return StatusBadArgument;
    }
    // Only char-encoding sets all three encoding slots; the input and output options each set
    // their own.
    if (id == OptCharEncoding)
        setEncodingPair(doc, CharEncoding(encoding));
    else
        storeOptionInteger(doc, id, uint64_t(encoding));
    noteOptionChoice(doc, id);
    return StatusOk;
}

}  // namespace

int setEncodingByName(Document* doc, const char* word) {
    return setEncodingOption(doc, OptCharEncoding, word, "char-encoding");
}
int setInputEncodingByName(Document* doc, const char* word) {
    return setEncodingOption(doc, OptInputEncoding, word, "in-char-encoding");
}
int setOutputEncodingByName(Document* doc, const char* word) {
    return setEncodingOption(doc, OptOutputEncoding, word, "out-char-encoding");
}

}  // namespace vesk
