// The C interface: message callbacks and destinations, counters, message records and
// languages.
#include <cstring>

#include "handles.h"

using namespace vesk;
using namespace vesk::capi;

namespace {

// The library calls these with its own document; each finds the C callback through the
// handle the document points back at.

bool messageThunk(MessageRecord* record) {
    VeskDoc* doc = handleOf(messageDocument(record));
    // Without a handle or a callback the answer is true, the same as a callback returning nonzero.
    // Only a callback that returns 0 yields false.
    return !doc || !doc->messageCallback || doc->messageCallback(handleOf(record)) != 0;
}

// The level crosses by a plain cast, so ReportLevel and VeskLevel have to keep the same numbers.
// As in messageThunk, a missing handle or filter answers true.
bool reportFilterThunk(Document* document, ReportLevel level, unsigned line, unsigned column, const char* message) {
    VeskDoc* doc = handleOf(document);
    return !doc || !doc->reportFilter || doc->reportFilter(doc, VeskLevel(level), line, column, message) != 0;
}

bool reportArgFilterThunk(Document* document, ReportLevel level, unsigned line, unsigned column, const char* key,
                          va_list args) {
    VeskDoc* doc = handleOf(document);
    // The argument list is handed on as it came and can be walked once; a filter that wants to
    // read it twice must take a va_copy first.
    return !doc || !doc->reportArgFilter || doc->reportArgFilter(doc, VeskLevel(level), line, column, key, args) != 0;
}

void printProgressThunk(Document* document, unsigned sourceLine, unsigned sourceColumn, unsigned outputLine) {
    // There is no answer to give back here, so a missing handle or callback simply skips the call.
    VeskDoc* doc = handleOf(document);
    if (doc && doc->printProgressCallback) doc->printProgressCallback(doc, sourceLine, sourceColumn, outputLine);
}

}  // namespace

extern "C" {

// ---- callbacks and destinations ----

int veskSetMessageCallback(VeskDoc* doc, VeskMessageCallback callback) {
    if (!doc) return StatusBadArgument;
    // The callback is stored before the thunk is installed, so the thunk finds it from its first
    // call on. A null callback clears the slot and takes the thunk out of the library too, which
    // spares the detour through the handle for each message.
    doc->messageCallback = callback;
    return setMessageCallback(doc->document, callback ? messageThunk : nullptr);
}

// This filter and the one taking arguments have separate slots and separate thunks, so setting or
// clearing one leaves the other's slot in the handle as it was.
int veskSetReportFilter(VeskDoc* doc, VeskReportFilter filter) {
    if (!doc) return StatusBadArgument;
    doc->reportFilter = filter;
    return setReportFilter(doc->document, filter ? reportFilterThunk : nullptr);
}

int veskSetReportArgFilter(VeskDoc* doc, VeskReportArgFilter filter) {
    if (!doc) return StatusBadArgument;
    doc->reportArgFilter = filter;
    return setReportArgFilter(doc->document, filter ? reportArgFilterThunk : nullptr);
}

// Works like the setters above: a null callback uninstalls the thunk, and a null document is
// answered with StatusBadArgument before anything is touched.
int veskSetPrintProgressCallback(VeskDoc* doc, VeskPrintProgressCallback callback) {
    if (!doc) return StatusBadArgument;
    doc->printProgressCallback = callback;
    return setPrintProgressCallback(doc->document, callback ? printProgressThunk : nullptr);
}

FILE* veskOpenMessageFile(VeskDoc* doc, const char* path) { return openMessageFile(documentOf(doc), path); }

int veskSetMessageBuffer(VeskDoc* doc, VeskBuffer* buffer) { return setMessageBuffer(documentOf(doc), bufferOf(buffer)); }

int veskSetMessageSink(VeskDoc* doc, VeskOutputSink* sink) {
    // The sink is checked here because sinkOf would turn a bad one into an adapter with a null
    // putByte instead of reporting an error.
    if (!doc || !sink || !sink->putByte) return StatusBadArgument;
    // The adapter still points at the caller's struct, and messages are written after this call
    // has returned, so the struct must outlive its use as the destination.
    ByteSink adapted = sinkOf(sink);
    return setMessageSink(doc->document, &adapted);
}

int veskErrorCount(const VeskDoc* doc) { return documentErrorCount(documentOf(doc)); }
int veskWarningCount(const VeskDoc* doc) { return documentWarningCount(documentOf(doc)); }
int veskAccessWarningCount(const VeskDoc* doc) { return documentAccessWarningCount(documentOf(doc)); }
int veskConfigErrorCount(const VeskDoc* doc) { return documentConfigErrorCount(documentOf(doc)); }
void veskReportFootnotes(VeskDoc* doc) { reportFootnotes(documentOf(doc)); }
void veskReportGeneralInfo(VeskDoc* doc) { reportGeneralInfo(documentOf(doc)); }

// ---- message records ----

VeskDoc* veskMessageGetDoc(VeskMessage* m) {
    Document* document = messageDocument(recordOf(m));
    // Finding the handle means reading the document's back pointer, so a null document is answered
    // before handleOf is asked.
    return document ? handleOf(document) : nullptr;
}
// The accessors from here to veskMessageDefaultOutput unwrap the record and pass the library's
// answer through, with a cast for the level. Text is not copied on the way, so the pointers are
// not ones to give to veskFree.
unsigned veskMessageCode(VeskMessage* m) { return messageCode(recordOf(m)); }
const char* veskMessageKey(VeskMessage* m) { return messageKey(recordOf(m)); }
int veskMessageLine(VeskMessage* m) { return messageLine(recordOf(m)); }
int veskMessageColumn(VeskMessage* m) { return messageColumn(recordOf(m)); }
VeskLevel veskMessageLevel(VeskMessage* m) { return VeskLevel(messageLevel(recordOf(m))); }
int veskMessageIsMuted(VeskMessage* m) { return messageIsMuted(recordOf(m)); }
const char* veskMessageFormat(VeskMessage* m) { return messageFormat(recordOf(m)); }
const char* veskMessageDefaultFormat(VeskMessage* m) { return messageDefaultFormat(recordOf(m)); }
const char* veskMessageText(VeskMessage* m) { return messageText(recordOf(m)); }
const char* veskMessageDefaultText(VeskMessage* m) { return messageDefaultText(recordOf(m)); }
const char* veskMessagePosition(VeskMessage* m) { return messagePosition(recordOf(m)); }
const char* veskMessageDefaultPosition(VeskMessage* m) { return messageDefaultPosition(recordOf(m)); }
const char* veskMessagePrefix(VeskMessage* m) { return messagePrefix(recordOf(m)); }
const char* veskMessageDefaultPrefix(VeskMessage* m) { return messageDefaultPrefix(recordOf(m)); }
const char* veskMessageOutput(VeskMessage* m) { return messageOutput(recordOf(m)); }
const char* veskMessageDefaultOutput(VeskMessage* m) { return messageDefaultOutput(recordOf(m)); }

VeskIterator veskFirstMessageArgument(VeskMessage* m) { return VeskIterator(firstMessageArgument(recordOf(m))); }

// Takes one step of the argument walk: the iterator is copied into an int cursor, the library
// moves the cursor on, and its new value is written back for the next call. The result is the
// argument's number, which the veskArgument functions take.
int veskNextMessageArgument(VeskMessage* m, VeskIterator* iterator) {
    if (!iterator) return 0;
    // The library's cursor is an int, so a larger iterator value cannot be passed on. An iterator
    // of 3 becomes cursor 3, while 0x80000000 becomes 0 instead of being cut to a negative number.
    int cursor = *iterator <= VeskIterator(0x7fffffff) ? int(*iterator) : 0;
    int argument = nextMessageArgument(recordOf(m), &cursor);
    *iterator = VeskIterator(cursor);
    return argument;
}

VeskArgumentType veskArgumentType(VeskMessage* m, int argument) {
    return VeskArgumentType(argumentType(recordOf(m), argument));
}
const char* veskArgumentFormat(VeskMessage* m, int argument) { return argumentFormat(recordOf(m), argument); }
const char* veskArgumentString(VeskMessage* m, int argument) { return argumentString(recordOf(m), argument); }
unsigned veskArgumentUnsigned(VeskMessage* m, int argument) { return argumentUnsigned(recordOf(m), argument); }
int veskArgumentInteger(VeskMessage* m, int argument) { return argumentInteger(recordOf(m), argument); }
double veskArgumentReal(VeskMessage* m, int argument) { return argumentReal(recordOf(m), argument); }

// ---- languages ----

int veskSelectLanguage(const char* name) { return name && selectLanguage(name) ? 1 : 0; }
const char* veskCurrentLanguage(void) { return currentLanguageName(); }
const char* veskGetString(unsigned code) { return getString(code); }
const char* veskGetPluralString(unsigned code, unsigned long count) { return getPluralString(code, count); }
const char* veskCategoryName(unsigned code) { return getOptionCategoryName(code); }

// The reverse of veskCategoryName, found by asking for the name of each code in turn. The
// comparison is exact, case included, and 0 is the answer for a null or unknown name.
unsigned veskCategoryCode(const char* name) {
    if (!name) return 0;
    // Both ends are included, and the loop relies on the category codes being consecutive numbers;
    // a category added outside this range would not be found by name.
    for (unsigned code = VeskDiagnostics; code <= VeskInternalCategory; ++code) {
        const char* category = getOptionCategoryName(code);
        // A code without a name is passed over, since strcmp must not be given a null pointer.
        if (category && strcmp(category, name) == 0) return code;
    }
    return 0;
}

}  // extern "C"
