// Processing many inputs with one document's settings on several threads, with the results
// of processing them one after another.
#pragma once

#include "vesk/document.h"
#include "vesk/export.h"

namespace vesk {

// What a batch does for each of its items, numbered from 0.
struct BatchCallbacks {
    // Optional. Sets up a document for an item (an option that names the item, for
    // example); it runs on the batch's document at the item's turn and also on any document
    // that processes the item ahead of its turn, so it must do the same on both.
    void (*prepare)(Document* doc, unsigned item, void* data);
    // Processes the item: reads it, repairs, diagnoses and writes it. It runs on any thread,
    // with a document that starts from the batch's document as it stands at the item's turn;
    // it must not read standard input or change a message destination (an item that does is
    // simply processed again in its turn), and the first thing it does must be the read.
    void (*work)(Document* doc, unsigned item, void* data);
    // Optional. Runs on the calling thread in item order, once the item's messages and
    // writes have reached their destinations; doc holds the item's counts and options (its
    // tree may be gone).
    void (*commit)(Document* doc, unsigned item, void* data);
    void* data;
};

// Processes items 0 to count - 1 on up to threads threads (1: on the calling thread alone),
// so that the message stream, standard output, the files written, the exit counts and the
// document afterwards are exactly those of running prepare, work and commit for every item
// in turn on doc itself. Items run ahead of their turn on documents of their own, whose
// messages and writes are held back until the turn; an item whose turn finds that it
// started from another state than doc's (an earlier item changed the options, the class
// numbering or a file it read, for example) is thrown away and processed again on doc.
// The callbacks of doc (message callback, filters) then run on several threads, and once
// more for an item processed again; they must allow that. 0, or StatusBadArgument.
VESK_API int processBatch(Document* doc, unsigned count, unsigned threads, const BatchCallbacks* callbacks);

// What a walk of a folder reports.
struct FolderWalk {
    // Each document found, by its path: the folder's path, "/" (unless the folder's path
    // ends in a separator already) and the names below it joined by "/". false ends the walk.
    bool (*document)(const char* path, void* data);
    // Optional. Each folder of the walk, the first one too, that could not be read.
    void (*unreadable)(const char* path, void* data);
    void* data;
};

// Walks a folder and the folders under it for documents: files whose names end in .html,
// .htm or .xhtml, and .xml when xml is set (ignoring case), symbolic links to files
// included. Each folder's entries are visited in the byte order of their names, a folder
// where its name falls among the others; folders under it whose names start with a dot
// (on Windows also those marked hidden) and symbolic links to folders are passed over.
// The number of documents reported, or StatusNoFile when path names no folder.
VESK_API int findDocuments(const char* path, bool xml, const FolderWalk* walk);

// The number of processor cores this process may run on: what jobs 0 stands for.
VESK_API unsigned availableCores();

}  // namespace vesk
