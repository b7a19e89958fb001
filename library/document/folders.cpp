// Walking folders for the documents they hold, for callers that take a folder as an input.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "vesk/batch.h"

namespace vesk {

namespace {

// The suffix must be given in lower case, as only the name's letters are folded. A name no longer
// than the suffix fails, so a file called just ".html" is no document, and the index below cannot
// wrap.
bool endsWithIgnoringCase(const std::string& name, const char* suffix) {
    size_t n = strlen(suffix);
    if (name.size() <= n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = name[name.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
        if (c != suffix[i]) return false;
    }
    return true;
}

bool isDocumentName(const std::string& name, bool xml) {
    return endsWithIgnoringCase(name, ".html") || endsWithIgnoringCase(name, ".htm") ||
           endsWithIgnoringCase(name, ".xhtml") || (xml && endsWithIgnoringCase(name, ".xml"));
}

struct Entry {
    std::string name;
    bool folder;
};

// Hidden folders are dropped here and so never entered, while hidden files are kept; entries of
// other kinds are ignored.
void collectEntry(const platform::FolderEntry& found, void* data) {
    auto* entries = static_cast<std::vector<Entry>*>(data);
    if (found.kind == platform::EntryKind::Folder && !found.hidden)
        entries->push_back(Entry{found.name, true});
    else if (found.kind == platform::EntryKind::File)
        entries->push_back(Entry{found.name, false});
}

// One walker serves the whole recursion, so the count and the stop flag hold across folder levels.
struct Walker {
    bool xml;
    const FolderWalk* walk;
    int found = 0;
    bool stopped = false;

    void visit(const std::string& folder) {
        std::vector<Entry> entries;
        // An unreadable folder ends only its own visit; the walk goes on with its siblings.
        if (!platform::listFolder(folder.c_str(), collectEntry, &entries)) {
            if (walk->unreadable) walk->unreadable(folder.c_str(), walk->data);
            return;
        }
        // Byte order: the same on every system and in every locale.
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return strcmp(a.name.c_str(), b.name.c_str()) < 0;
        });
        // "docs" and "docs/" both give "docs/a.html". On Windows "C:" gets no slash, which would
        // turn the drive's current folder into its root.
        bool separated = !folder.empty() && (folder.back() == '/'
#ifdef _WIN32
                                             || folder.back() == '\\' || folder.back() == ':'
#endif
                                            );
        std::string base = separated ? folder : folder + "/";
        // Files and folders share one order: folder "a" is walked before file "a.html" is handed
        // over.
        for (const Entry& entry : entries) {
            if (stopped) return;
            std::string path = base + entry.name;
            if (entry.folder) {
                visit(path);
            } else if (isDocumentName(entry.name, xml)) {
                // Counted before the call, so the document at which the callback stops the walk is
                // included.
                ++found;
                if (!walk->document(path.c_str(), walk->data)) stopped = true;
            }
        }
    }
};

}  // namespace

// Returns the number of documents handed over, 0 also when the top folder cannot be listed.
int findDocuments(const char* path, bool xml, const FolderWalk* walk) {
    if (!path || !walk || !walk->document) return StatusBadArgument;
    if (platform::pathKind(path) != platform::PathKind::Directory) return StatusNoFile;
    Walker walker{xml, walk};
    walker.visit(path);
    return walker.found;
}

}  // namespace vesk
