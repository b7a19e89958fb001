/* The C interface of the Vesk library, for C programs and for any language that can call C.
 *
 * A program creates a document, sets options on it, reads markup, repairs it, writes it out
 * and releases the document:
 *
 *     VeskDoc* doc = veskCreate();
 *     char* text = NULL;
 *     size_t length = 0;
 *     veskOptSetValue(doc, "indent", "auto");
 *     veskParseString(doc, "<p>Hello<b>world");
 *     veskRepair(doc);
 *     veskDiagnose(doc);
 *     veskSaveString(doc, &text, &length);
 *     puts(text);
 *     veskFree(text);
 *     veskRelease(doc);
 *
 * Conventions:
 * - Every handle is opaque. Every operation accepts an empty handle and then does nothing
 *   and returns its family's neutral value: -22 (VeskBadArgument) for reading, the pipeline
 *   and writing; 0 or NULL for getters; VESK_OPTION_COUNT for option ids.
 * - Status results: 0 no problems, 1 warnings, 2 errors; -1 a configuration file was not
 *   opened, -2 a named file was not opened, -12 a stream was not created or the caller's
 *   memory was too small, -22 a missing document or argument.
 * - Texts are NUL-terminated UTF-8. Texts handed out by the library belong to it: option
 *   and catalogue texts live as long as the program, document texts until the document
 *   changes them or is released, message texts until the callback returns. Only what
 *   veskSaveString allocates is the caller's, freed with veskFree.
 * - Iterations take a VeskIterator that the First call gives: each Next call hands out the
 *   item at the iterator and advances it; it becomes 0 after the last item.
 * - Callbacks return nonzero for yes (accept, handled) and 0 for no.
 * - A document is used by one thread at a time.
 */
#ifndef VESK_CAPI_H
#define VESK_CAPI_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "vesk/export.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VeskDoc VeskDoc;           /* a document: options, tree, messages */
typedef struct VeskMessage VeskMessage;   /* one message, while its callback runs */
typedef struct VeskOption VeskOption;     /* one entry of the option catalogue */
typedef struct VeskNode VeskNode;         /* a node of a document's tree */
typedef struct VeskAttr VeskAttr;         /* an attribute of an element */
typedef struct VeskBuffer VeskBuffer;     /* a growable array of bytes */
typedef uintptr_t VeskIterator;

enum {
    VeskOk = 0,
    VeskWarnings = 1,
    VeskErrors = 2,
    VeskNoConfigFile = -1,
    VeskNoFile = -2,
    VeskNoStream = -12,
    VeskBadArgument = -22
};

/* Message levels. 350-355 are counted; 357 and above are summaries and footnotes. */
typedef enum VeskLevel {
    VeskInfoLevel = 350,
    VeskWarningLevel = 351,
    VeskConfigLevel = 352,
    VeskAccessLevel = 353,
    VeskErrorLevel = 354,
    VeskDocumentLevel = 355,
    VeskPanicLevel = 356,
    VeskSummaryLevel = 357,
    VeskInformationLevel = 358,
    VeskFootnoteLevel = 359
} VeskLevel;

/* The kinds of the values that filled a message's format. */
typedef enum VeskArgumentType {
    VeskArgInteger = 0,
    VeskArgUnsigned = 1,
    VeskArgString = 2,
    VeskArgReal = 3,
    VeskArgUnknown = 20
} VeskArgumentType;

typedef enum VeskOptionType {
    VeskOptString = 0,
    VeskOptInteger = 1,
    VeskOptBoolean = 2
} VeskOptionType;

/* Option ids run from 1 to 105 (the last three added after the original catalogue:
   check-formatted, message-format, jobs); this one is past the last. */
#define VESK_OPTION_COUNT 106

typedef enum VeskNodeKind {
    VeskRootNode = 0,
    VeskDocTypeNode = 1,
    VeskCommentNode = 2,
    VeskProcInstrNode = 3,
    VeskTextNode = 4,
    VeskStartTagNode = 5,
    VeskEndTagNode = 6,
    VeskStartEndTagNode = 7,
    VeskCDataNode = 8,
    VeskSectionNode = 9,
    VeskAspNode = 10,
    VeskJsteNode = 11,
    VeskPhpNode = 12,
    VeskXmlDeclNode = 13
} VeskNodeKind;

/* The value every byte source returns at the end of its input. */
#define VESK_END_OF_STREAM (-1)

/* ---- Memory ---- */

/* A caller's allocator: embed VeskAllocator as the first member of a record of your own
 * and point vtbl at your table. alloc and realloc must not return NULL; panic must not
 * return. */
typedef struct VeskAllocator VeskAllocator;
typedef struct VeskAllocatorVtbl {
    void* (*alloc)(VeskAllocator* self, size_t size);
    void* (*realloc)(VeskAllocator* self, void* block, size_t size);
    void (*free)(VeskAllocator* self, void* block);
    void (*panic)(VeskAllocator* self, const char* message);
} VeskAllocatorVtbl;
struct VeskAllocator {
    const VeskAllocatorVtbl* vtbl;
};

/* Hooks under the default allocator (malloc, realloc, free and a panic that prints
 * "Fatal error: %s" and exits); each returns 1. */
VESK_API int veskSetAllocHook(void* (*hook)(size_t size));
VESK_API int veskSetReallocHook(void* (*hook)(void* block, size_t size));
VESK_API int veskSetFreeHook(void (*hook)(void* block));
VESK_API int veskSetPanicHook(void (*hook)(const char* message));

/* Frees what veskSaveString allocated. */
VESK_API void veskFree(void* block);

/* Buffers, for reading from and writing to memory. */
VESK_API VeskBuffer* veskBufferCreate(void);
VESK_API void veskBufferRelease(VeskBuffer* buffer);
VESK_API void veskBufferAppend(VeskBuffer* buffer, const void* bytes, size_t length);
VESK_API void veskBufferClear(VeskBuffer* buffer);
/* The bytes, followed by a NUL byte that is not counted; NULL while the buffer is empty. */
VESK_API const unsigned char* veskBufferBytes(const VeskBuffer* buffer);
VESK_API size_t veskBufferSize(const VeskBuffer* buffer);

/* A caller's source of bytes: getByte returns 0-255 or VESK_END_OF_STREAM. */
typedef struct VeskInputSource {
    void* data;
    int (*getByte)(void* data);
    void (*ungetByte)(void* data, unsigned char byte);
    int (*atEnd)(void* data);
} VeskInputSource;
/* Fills the four fields and returns 1; returns 0 and changes nothing if any is missing. */
VESK_API int veskInitSource(VeskInputSource* source, void* data, int (*getByte)(void*),
                            void (*ungetByte)(void*, unsigned char), int (*atEnd)(void*));

/* A caller's destination of bytes. */
typedef struct VeskOutputSink {
    void* data;
    void (*putByte)(void* data, unsigned char byte);
} VeskOutputSink;
VESK_API int veskInitSink(VeskOutputSink* sink, void* data, void (*putByte)(void*, unsigned char));

/* ---- Document life ---- */

VESK_API VeskDoc* veskCreate(void);
/* The allocator must outlive the document. */
VESK_API VeskDoc* veskCreateWithAllocator(VeskAllocator* allocator);
VESK_API void veskRelease(VeskDoc* doc);
/* 2 with errors, 1 with warnings or accessibility warnings, else 0. */
VESK_API int veskStatus(const VeskDoc* doc);
VESK_API void veskSetAppData(VeskDoc* doc, void* data);
VESK_API void* veskGetAppData(const VeskDoc* doc);
VESK_API const char* veskPlatformName(void);
VESK_API const char* veskLibraryVersion(void);
VESK_API const char* veskLibraryReleaseDate(void);

/* ---- Reading: each replaces the previous tree ---- */

VESK_API int veskParseFile(VeskDoc* doc, const char* path);
VESK_API int veskParseStdin(VeskDoc* doc);
VESK_API int veskParseString(VeskDoc* doc, const char* text);
/* From the buffer's bytes, which are consumed. */
VESK_API int veskParseBuffer(VeskDoc* doc, VeskBuffer* buffer);
VESK_API int veskParseSource(VeskDoc* doc, VeskInputSource* source);

/* ---- The pipeline ---- */

/* Repairs and transforms the tree as the options ask. */
VESK_API int veskRepair(VeskDoc* doc);
/* Reports the document's version and the count of its warnings and errors. */
VESK_API int veskDiagnose(VeskDoc* doc);
/* Only the version part of veskDiagnose; 0. */
VESK_API int veskReportMarkupVersion(VeskDoc* doc);

/* ---- Writing, in the current output-encoding and newline ---- */

/* A document with errors is written only when force-output is set. */
VESK_API int veskSaveFile(VeskDoc* doc, const char* path);
VESK_API int veskSaveStdout(VeskDoc* doc);
/* Appends to the buffer. */
VESK_API int veskSaveBuffer(VeskDoc* doc, VeskBuffer* buffer);
VESK_API int veskSaveSink(VeskDoc* doc, VeskOutputSink* sink);
/* Into the caller's memory of *size bytes (no NUL is added); -12 when it is too small.
 * Either way *size becomes the number of bytes the document takes. */
VESK_API int veskSaveMemory(VeskDoc* doc, char* bytes, uint32_t* size);
/* Into a NUL-terminated text allocated with malloc (free it with veskFree); *length, when
 * given, becomes its length. *text is NULL after a failure. */
VESK_API int veskSaveString(VeskDoc* doc, char** text, size_t* length);
/* Appends one node and its subtree to the buffer; 1, or 0 for a missing argument. */
VESK_API int veskSaveNode(VeskDoc* doc, VeskBuffer* buffer, VeskNode* node);

/* ---- Messages ---- */

/* Called for every message with its record; 0 hides the message (it still counts). */
typedef int (*VeskMessageCallback)(VeskMessage* message);
/* Called for every report-level message with its text in the current language. */
typedef int (*VeskReportFilter)(VeskDoc* doc, VeskLevel level, unsigned line, unsigned column,
                                const char* message);
/* Called for every report-level message with its key and the values that fill its
 * format: texts as const char*, numbers as unsigned. */
typedef int (*VeskReportArgFilter)(VeskDoc* doc, VeskLevel level, unsigned line, unsigned column,
                                   const char* key, va_list args);
typedef void (*VeskPrintProgressCallback)(VeskDoc* doc, unsigned sourceLine, unsigned sourceColumn,
                                          unsigned outputLine);

/* Each setter stores one callback of its kind (NULL removes it); 0, or -22. */
VESK_API int veskSetMessageCallback(VeskDoc* doc, VeskMessageCallback callback);
VESK_API int veskSetReportFilter(VeskDoc* doc, VeskReportFilter filter);
VESK_API int veskSetReportArgFilter(VeskDoc* doc, VeskReportArgFilter filter);
VESK_API int veskSetPrintProgressCallback(VeskDoc* doc, VeskPrintProgressCallback callback);

/* Messages go to standard error until one of these names another destination. */
/* The file is opened for writing; NULL (and a message) when it cannot be. */
VESK_API FILE* veskOpenMessageFile(VeskDoc* doc, const char* path);
/* Messages are appended to the buffer, which must outlive its use; 0, -12 or -22. */
VESK_API int veskSetMessageBuffer(VeskDoc* doc, VeskBuffer* buffer);
/* The sink must outlive its use; 0, -12 or -22. */
VESK_API int veskSetMessageSink(VeskDoc* doc, VeskOutputSink* sink);

/* Counts of the last read (errors, warnings) and of the document's life; -1 without one. */
VESK_API int veskErrorCount(const VeskDoc* doc);
VESK_API int veskWarningCount(const VeskDoc* doc);
VESK_API int veskAccessWarningCount(const VeskDoc* doc);
VESK_API int veskConfigErrorCount(const VeskDoc* doc);
/* The explanatory footnotes for the kinds of problems seen so far. */
VESK_API void veskReportFootnotes(VeskDoc* doc);
/* Where to learn more and report problems. */
VESK_API void veskReportGeneralInfo(VeskDoc* doc);

/* ---- Message records, inside a message callback ---- */

VESK_API VeskDoc* veskMessageGetDoc(VeskMessage* message);
VESK_API unsigned veskMessageCode(VeskMessage* message);
/* "MISSING_ENDTAG_FOR" and so on. */
VESK_API const char* veskMessageKey(VeskMessage* message);
/* 0 when the message has no position. */
VESK_API int veskMessageLine(VeskMessage* message);
VESK_API int veskMessageColumn(VeskMessage* message);
VESK_API VeskLevel veskMessageLevel(VeskMessage* message);
/* Whether the mute option hides the message. */
VESK_API int veskMessageIsMuted(VeskMessage* message);
/* Each text in the current language and, as Default, in English: the format, the message
 * itself, the position prefix, the level prefix and the whole line as printed. */
VESK_API const char* veskMessageFormat(VeskMessage* message);
VESK_API const char* veskMessageDefaultFormat(VeskMessage* message);
VESK_API const char* veskMessageText(VeskMessage* message);
VESK_API const char* veskMessageDefaultText(VeskMessage* message);
VESK_API const char* veskMessagePosition(VeskMessage* message);
VESK_API const char* veskMessageDefaultPosition(VeskMessage* message);
VESK_API const char* veskMessagePrefix(VeskMessage* message);
VESK_API const char* veskMessageDefaultPrefix(VeskMessage* message);
VESK_API const char* veskMessageOutput(VeskMessage* message);
VESK_API const char* veskMessageDefaultOutput(VeskMessage* message);

/* The values that filled the format, in order:
 *     for (VeskIterator it = veskFirstMessageArgument(m); it;) {
 *         int arg = veskNextMessageArgument(m, &it); ...
 *     }
 * The first iterator is 0 when the message has no values (or they could not be told). */
VESK_API VeskIterator veskFirstMessageArgument(VeskMessage* message);
VESK_API int veskNextMessageArgument(VeskMessage* message, VeskIterator* iterator);
VESK_API VeskArgumentType veskArgumentType(VeskMessage* message, int argument);
/* The conversion that printed it, for example "%s" or "%04X". */
VESK_API const char* veskArgumentFormat(VeskMessage* message, int argument);
/* The value as each type; NULL or 0 when it is not of that kind. */
VESK_API const char* veskArgumentString(VeskMessage* message, int argument);
VESK_API unsigned veskArgumentUnsigned(VeskMessage* message, int argument);
VESK_API int veskArgumentInteger(VeskMessage* message, int argument);
VESK_API double veskArgumentReal(VeskMessage* message, int argument);

/* ---- The option catalogue ---- */

/* Options 1 to VESK_OPTION_COUNT - 1 in catalogue order. */
VESK_API VeskIterator veskFirstOption(void);
VESK_API VeskOption* veskNextOption(VeskIterator* iterator);
VESK_API VeskOption* veskOptionById(int id);
/* ASCII case is ignored; NULL for a name that is no option. */
VESK_API VeskOption* veskOptionByName(const char* name);
/* VESK_OPTION_COUNT for a name that is no option. */
VESK_API int veskOptionIdByName(const char* name);
VESK_API int veskOptionId(const VeskOption* option);
VESK_API const char* veskOptionName(const VeskOption* option);
VESK_API VeskOptionType veskOptionType(const VeskOption* option);
/* The category code, 301-312; 0 without an option. */
VESK_API unsigned veskOptionCategory(const VeskOption* option);
VESK_API uint64_t veskOptionDefaultValue(const VeskOption* option);
VESK_API const char* veskOptionDefaultText(const VeskOption* option);
/* Whether the option cannot be set from text. */
VESK_API int veskOptionIsReadOnly(const VeskOption* option);
/* The labels of the option's pick list ("no", "yes", "auto", ...). */
VESK_API VeskIterator veskFirstPick(const VeskOption* option);
VESK_API const char* veskNextPick(const VeskOption* option, VeskIterator* iterator);
/* The option's description in the current language: a paragraph with a little HTML
 * (code, var, em, strong, br and a elements; &lt; &gt; &amp;); NULL when it has none. */
VESK_API const char* veskOptionDescription(const VeskOption* option);
/* The options listed with it as related. */
VESK_API VeskIterator veskFirstCrossReference(const VeskOption* option);
VESK_API VeskOption* veskNextCrossReference(const VeskOption* option, VeskIterator* iterator);

/* The tags declared through a tag-list option (new-blocklevel-tags, new-empty-tags,
 * new-inline-tags, new-pre-tags) of a document, newest first. Declaring or dropping tags
 * ends an iteration. */
VESK_API VeskIterator veskFirstDeclaredTag(VeskDoc* doc, int id);
VESK_API const char* veskNextDeclaredTag(VeskDoc* doc, int id, VeskIterator* iterator);

/* ---- Option values ---- */

/* The integer or boolean value; 0 for text options. */
VESK_API uint64_t veskOptGetValue(const VeskDoc* doc, int id);
/* The text value (for doctype the user's text or the mode's label); NULL when empty. */
VESK_API const char* veskOptGetText(const VeskDoc* doc, int id);
/* The label of the current value in the option's pick list ("yes", "auto", ...). */
VESK_API const char* veskOptGetPickLabel(const VeskDoc* doc, int id);
/* The short name of the encoding held by an encoding option. */
VESK_API const char* veskOptGetEncodingName(const VeskDoc* doc, int id);
/* Stores a number in an integer or boolean option unchecked; 1, or 0. */
VESK_API int veskOptSetInt(VeskDoc* doc, int id, uint64_t value);
/* Parses a value as a configuration file would; 1, or 0 after a message. */
VESK_API int veskOptSetText(VeskDoc* doc, int id, const char* text);
/* The same by option name: the option callbacks are asked about names that are no
 * options; 1 on success, 0 after a message. */
VESK_API int veskOptSetValue(VeskDoc* doc, const char* name, const char* text);
VESK_API int veskOptReset(VeskDoc* doc, int id);
VESK_API int veskOptResetAll(VeskDoc* doc);
VESK_API int veskOptSnapshot(VeskDoc* doc);
VESK_API int veskOptRestoreSnapshot(VeskDoc* doc);
/* Makes every option of doc equal to that of source; 1, or 0. */
VESK_API int veskOptCopy(VeskDoc* doc, const VeskDoc* source);
VESK_API int veskOptDiffersFromDefaults(const VeskDoc* doc);
VESK_API int veskOptDiffersFromSnapshot(const VeskDoc* doc);
/* Configuration files: 0, 1 with configuration messages, -1 not opened, -22. */
VESK_API int veskLoadConfig(VeskDoc* doc, const char* path);
VESK_API int veskLoadConfigWithEncoding(VeskDoc* doc, const char* path, const char* encoding);
/* Writes the options that differ from their defaults; 0, -1 or -22. */
VESK_API int veskSaveConfig(VeskDoc* doc, const char* path);
VESK_API int veskSaveConfigToSink(VeskDoc* doc, VeskOutputSink* sink);
/* Sets the encodings from an encoding word ("utf8", "latin1", ...); 0, or -22 after a
 * message for an unknown word. */
VESK_API int veskSetEncoding(VeskDoc* doc, const char* word);
VESK_API int veskSetInputEncoding(VeskDoc* doc, const char* word);
VESK_API int veskSetOutputEncoding(VeskDoc* doc, const char* word);

/* Asked about names that are no options, in configuration files and veskOptSetValue. */
typedef int (*VeskOptionCallback)(const char* option, const char* value);
typedef int (*VeskDocOptionCallback)(VeskDoc* doc, const char* option, const char* value);
/* Told when an option value changes (not while the document is read, repaired or written). */
typedef void (*VeskOptionChangeCallback)(VeskDoc* doc, VeskOption* option);
VESK_API int veskSetOptionCallback(VeskDoc* doc, VeskOptionCallback callback);
VESK_API int veskSetDocOptionCallback(VeskDoc* doc, VeskDocOptionCallback callback);
VESK_API int veskSetOptionChangeCallback(VeskDoc* doc, VeskOptionChangeCallback callback);

/* ---- Languages ---- */

/* By POSIX or Windows locale name ("fr", "pt_BR.UTF-8", "french"); 1, or 0. */
VESK_API int veskSelectLanguage(const char* name);
VESK_API const char* veskCurrentLanguage(void);
/* The text of a message code in the current language, and its form for a count. */
VESK_API const char* veskGetString(unsigned code);
VESK_API const char* veskGetPluralString(unsigned code, unsigned long count);
/* Option categories: "VeskDiagnostics" for 301 ... "VeskInternalCategory" for 312. */
VESK_API const char* veskCategoryName(unsigned code);
/* 0 for a name that is no category. */
VESK_API unsigned veskCategoryCode(const char* name);

/* ---- The tree ---- */

VESK_API VeskNode* veskDocumentRoot(VeskDoc* doc);
VESK_API VeskNode* veskDocumentHtml(VeskDoc* doc);
VESK_API VeskNode* veskDocumentHead(VeskDoc* doc);
VESK_API VeskNode* veskDocumentBody(VeskDoc* doc);
VESK_API VeskNode* veskNodeParent(VeskNode* node);
VESK_API VeskNode* veskNodeFirstChild(VeskNode* node);
VESK_API VeskNode* veskNodeNext(VeskNode* node);
VESK_API VeskNode* veskNodePrevious(VeskNode* node);
VESK_API VeskNodeKind veskNodeKind(VeskNode* node);
VESK_API const char* veskNodeName(VeskNode* node);
/* The id of a built-in element, else 0. */
VESK_API unsigned veskNodeTagId(VeskNode* node);
VESK_API int veskNodeLine(VeskNode* node);
VESK_API int veskNodeColumn(VeskNode* node);
/* Whether the node is an element that no standard version of HTML has. */
VESK_API int veskNodeIsProprietary(VeskNode* node);
/* Appends the text of a text, comment, processing-instruction, CDATA, section or
 * server-code node to the buffer; 1, or 0 for other nodes. */
VESK_API int veskNodeText(VeskDoc* doc, VeskNode* node, VeskBuffer* buffer);
VESK_API VeskAttr* veskNodeFirstAttribute(VeskNode* node);
VESK_API VeskAttr* veskAttributeNext(VeskAttr* attr);
VESK_API const char* veskAttributeName(VeskAttr* attr);
/* NULL for an attribute written without a value. */
VESK_API const char* veskAttributeValue(VeskAttr* attr);
/* The id of a known attribute, else 0. */
VESK_API unsigned veskAttributeId(VeskAttr* attr);

#ifdef __cplusplus
}
#endif

#endif
