// Walking folders for documents: which entries are documents, the order, and what is
// passed over.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_files.h"
#include "vesk/batch.h"

using namespace vesk;
namespace fs = std::filesystem;

namespace {

// Runs findDocuments over small folder trees built on disk and compares what its callbacks
// collected. walk() passes a Found through the callbacks' untyped data pointer; onDocument and
// onUnreadable cast it back and append each path in the order it arrives. The fixture gives each
// test its own root and deletes it with everything in it afterwards.
struct Found {
    std::vector<std::string> documents, unreadable;
    size_t stopAfter = 0;  // 0: never
};

// The path is recorded before the limit is tested, so the document that ends the walk is kept:
// with stopAfter 2, the second call finds 2 < 2 false and returns false.
bool onDocument(const char* path, void* data) {
    auto* found = static_cast<Found*>(data);
    found->documents.emplace_back(path);
    return found->stopAfter == 0 || found->documents.size() < found->stopAfter;
}
void onUnreadable(const char* path, void* data) { static_cast<Found*>(data)->unreadable.emplace_back(path); }

// The count must match the documents collected even when a callback stopped the walk, so an error
// status returned here fails the test too.
Found walk(const std::string& path, bool xml, size_t stopAfter = 0) {
    Found found;
    found.stopAfter = stopAfter;
    FolderWalk callbacks{onDocument, onUnreadable, &found};
    int count = findDocuments(path.c_str(), xml, &callbacks);
    EXPECT_EQ(count, int(found.documents.size()));
    return found;
}

void touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "<p>x";
}

struct Folders : testing::Test {
    fs::path root;
    void SetUp() override { root = fs::path(test::makeTempFolder("folders")).parent_path(); }
    void TearDown() override { fs::remove_all(root); }
};

TEST_F(Folders, DocumentsInByteOrderWithFoldersWhereTheirNamesFall) {
    for (const char* name : {"b.html", "B.HTM", "a/z.xhtml", "a.html", "a-b/c.htm", ".seen.html", ".git/x.html",
                             "notes.txt", "page.xml", "html", "x.html.bak", "deep/er/and/deeper.html"})
        touch(root / name);
    fs::create_directories(root / "empty/folder");
    std::string base = root.string() + "/";
    // Entries are ordered by name within their folder, not by whole path: "a" < "a-b" < "a.html",
    // since '-' is 0x2D and '.' 0x2E. Comparing whole paths would put a/z.xhtml last of these, '/'
    // being 0x2F.
    std::vector<std::string> want = {".seen.html", "B.HTM", "a/z.xhtml", "a-b/c.htm", "a.html", "b.html",
                                     "deep/er/and/deeper.html"};
    for (std::string& name : want) name = base + name;
    Found found = walk(root.string(), false);
    EXPECT_EQ(found.documents, want);
    EXPECT_TRUE(found.unreadable.empty());
    // .xml files only for XML input; a path given with its separator keeps it single.
    found = walk(base, true);
    want.push_back(base + "page.xml");
    EXPECT_EQ(found.documents, want);
}

TEST_F(Folders, StopsWhenToldAndTellsWhatIsNoFolder) {
    for (const char* name : {"a.html", "b.html", "c.html"}) touch(root / name);
    EXPECT_EQ(walk(root.string(), false, 2).documents.size(), 2u);
    // With null data, onDocument would write through a null pointer if called, so these calls must
    // fail before reporting any document.
    FolderWalk callbacks{onDocument, nullptr, nullptr};
    EXPECT_EQ(findDocuments((root / "a.html").string().c_str(), false, &callbacks), StatusNoFile);
    EXPECT_EQ(findDocuments((root / "missing").string().c_str(), false, &callbacks), StatusNoFile);
    EXPECT_EQ(findDocuments(root.string().c_str(), false, nullptr), StatusBadArgument);
}

#ifndef _WIN32
TEST_F(Folders, LinksToFilesCountAndLinksToFoldersDoNot) {
    touch(root / "elsewhere/linked.html");
    touch(root / "site/own.html");
    // A relative link target resolves from the folder holding the link, here root/site, so
    // linked.html can be reached from site only through links.
    fs::create_directory_symlink("../elsewhere", root / "site/folder-link");
    fs::create_symlink("../elsewhere/linked.html", root / "site/file-link.html");
    fs::create_symlink("nowhere.html", root / "site/dangling.html");
    std::string site = (root / "site").string();
    EXPECT_EQ(walk(site, false).documents,
              (std::vector<std::string>{site + "/file-link.html", site + "/own.html"}));
    // A link named as the folder itself is walked: the user chose it.
    fs::create_directory_symlink("site", root / "named-link");
    EXPECT_EQ(walk((root / "named-link").string(), false).documents.size(), 2u);
}

TEST_F(Folders, UnreadableFoldersAreReportedAndTheWalkGoesOn) {
    if (geteuid() == 0) GTEST_SKIP() << "every folder is readable for root";
    touch(root / "a/locked/x.html");
    touch(root / "b.html");
    fs::permissions(root / "a/locked", fs::perms::none);
    Found found = walk(root.string(), false);
    // Restored before the checks, because TearDown could not list and remove a folder without
    // permissions.
    fs::permissions(root / "a/locked", fs::perms::owner_all);
    EXPECT_EQ(found.unreadable, std::vector<std::string>{root.string() + "/a/locked"});
    // "a" sorts before "b.html", so finding b.html shows that the walk continued past the locked
    // folder.
    EXPECT_EQ(found.documents, std::vector<std::string>{root.string() + "/b.html"});
}
#endif

}  // namespace
