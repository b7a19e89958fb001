/* The entry point of the WebAssembly module behind the JavaScript package: one call that
 * runs the whole pipeline over bytes in the module's memory. Everything else the package
 * uses is the C interface itself (vesk/capi.h), exported from the module as it is. */
#include <stddef.h>

#include "vesk/capi.h"

/* Reads the length bytes at bytes as a document, repairs and diagnoses it and appends it to
 * output as the options say (nothing when errors keep it back). Returns what the command's
 * exit status says of one document: 2 with errors, 1 with warnings or accessibility findings,
 * else 0; or a negative failure of reading or writing. */
int veskJsRepair(VeskDoc* doc, const unsigned char* bytes, size_t length, VeskBuffer* output) {
    VeskBuffer* input = veskBufferCreate();
    veskBufferAppend(input, bytes, length);
    int status = veskParseBuffer(doc, input);
    veskBufferRelease(input);
    if (status < 0) return status;
    veskRepair(doc);
    veskDiagnose(doc);
    status = veskSaveBuffer(doc, output);
    if (status < 0) return status;
    return veskErrorCount(doc) > 0 ? 2 : veskWarningCount(doc) > 0 || veskAccessWarningCount(doc) > 0 ? 1 : 0;
}
