// Documents large enough that a check looking at the whole document, or a whole table, for
// each element would show: every finding must still come out, once, where it belongs.
// (Their time is measured by the benchmark, bench/pipeline_bench.)
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "access/access_fixture.h"
#include "robustness/pathological_inputs.h"

namespace vesk::test {
namespace {

// The findings about the page as a whole (no language, metadata or style) left out.
Codes aboutTheContent(Codes codes) {
    std::erase_if(codes, [](int code) { return code == 692 || code == 701 || code == 774; });
    return codes;
}

TEST(AccessLargeDocuments, ATableOfAHundredThousandCellsIsAnalysedOnce) {
    const pathological::Case& c = pathological::accessCases[0];
    AccessRun run(3);
    Codes codes = aboutTheContent(run.read(c.make(c.testSize)));
    // Every row but the first opens with a header: some rows headed, reported once.
    EXPECT_EQ(codes, (Codes{705}));
}

TEST(AccessLargeDocuments, EveryAreaOfAMapIsLookedUpAmongAHundredThousandLinks) {
    const pathological::Case& c = pathological::accessCases[1];
    AccessRun run(3);
    Codes codes = aboutTheContent(run.read(c.make(c.testSize)));
    // Areas 0 to n/2 - 1 go to p0 to p(n-2), which are links; the rest go past the last.
    const size_t missing = c.testSize / 2;
    EXPECT_EQ(size_t(std::count(codes.begin(), codes.end(), 681)), missing);
    // The map's image gets its colour reminder (682) and its description finding (663).
    EXPECT_EQ(codes.size(), missing + 2);
}

}  // namespace
}  // namespace vesk::test
