/* Repairs a broken document through the installed C interface: the output goes to
 * standard output, the key of every message the callback receives to standard error. */
#include <stdio.h>
#include <string.h>

#include <vesk/capi.h>

static int keys = 0;

static int collect(VeskMessage* message) {
    int* seen = (int*)veskGetAppData(veskMessageGetDoc(message));
    ++*seen;
    fprintf(stderr, "%s %d:%d\n", veskMessageKey(message), veskMessageLine(message), veskMessageColumn(message));
    return 0; /* the callback's own list replaces the printed messages */
}

int main(void) {
    const char* input = "<title>Example</title><p>Hello <b>world\n";
    char* output = NULL;
    size_t length = 0;
    int status;
    VeskDoc* doc = veskCreate();

    veskSetAppData(doc, &keys);
    veskSetMessageCallback(doc, collect);
    if (!veskOptSetValue(doc, "vesk-mark", "no") || !veskOptSetValue(doc, "indent", "auto")) return 3;
    veskParseString(doc, input);
    veskRepair(doc);
    veskDiagnose(doc);
    status = veskSaveString(doc, &output, &length);
    if (output == NULL || length != strlen(output)) return 4;
    fputs(output, stdout);
    veskFree(output);
    fprintf(stderr, "version %s, status %d, %d messages\n", veskLibraryVersion(), veskStatus(doc), keys);
    veskRelease(doc);
    return status;
}
