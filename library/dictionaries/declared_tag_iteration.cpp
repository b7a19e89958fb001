// The public iteration over the tags declared through the tag-list options, for listings
// of the configuration. The iterator is the entry to hand out next, so a step costs one
// walk to the following entry of the same kind.
#include "dictionaries/tag_defs.h"
#include "vesk/options.h"

namespace vesk {

namespace {

// Only the four tag-list options list tags; every other option has no kind, and the
// kind 0 would match every declared entry.
DeclaredTagKind listedKind(const Document* doc, OptionId id) {
    switch (id) {
        case OptNewBlocklevelTags:
        case OptNewEmptyTags:
        case OptNewInlineTags:
        case OptNewPreTags: return declaredKindForOption(doc, id);
        default: return DeclaredAnyKind;
    }
}

}  // namespace

DeclaredTagIterator getFirstDeclaredTag(Document* doc, OptionId id) {
    DeclaredTagKind kind = listedKind(doc, id);
    if (!doc || kind == DeclaredAnyKind) return 0;
    DeclaredTagCursor cursor{};
    nextDeclaredTag(doc, kind, &cursor);
    return reinterpret_cast<DeclaredTagIterator>(cursor.position);
}

const char* getNextDeclaredTag(Document* doc, OptionId id, DeclaredTagIterator* iterator) {
    if (!iterator) return nullptr;
    DeclaredTagKind kind = listedKind(doc, id);
    const auto* entry = reinterpret_cast<const TagDef*>(*iterator);
    if (!doc || kind == DeclaredAnyKind || !entry) {
        *iterator = 0;
        return nullptr;
    }
    DeclaredTagCursor cursor{entry, true};
    nextDeclaredTag(doc, kind, &cursor);
    *iterator = reinterpret_cast<DeclaredTagIterator>(cursor.position);
    return entry->name;
}

}  // namespace vesk
