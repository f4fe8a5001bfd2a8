// The windows pages may open at once.
#include <gtest/gtest.h>

#include "webview/PageWindowLimit.h"

namespace qinvara::webview {
namespace {

// A refused TryOpen leaves the count alone, so after one Closed exactly one more open succeeds and
// Open() is back at kMostOpen.
TEST(PageWindowLimit, OpensUpToTheLimitThenRefusesUntilOneCloses) {
    PageWindowLimit limit;
    for (int i = 0; i < PageWindowLimit::kMostOpen; ++i) EXPECT_TRUE(limit.TryOpen()) << i;
    EXPECT_FALSE(limit.TryOpen());
    EXPECT_FALSE(limit.TryOpen()) << "a refused window is not counted";
    limit.Closed();
    EXPECT_TRUE(limit.TryOpen());
    EXPECT_FALSE(limit.TryOpen());
    EXPECT_EQ(limit.Open(), PageWindowLimit::kMostOpen);
}

// Closed with nothing open keeps the count at zero, so afterwards still only kMostOpen opens
// succeed.
TEST(PageWindowLimit, ClosingMoreThanWasOpenedNeverGivesExtraRoom) {
    PageWindowLimit limit;
    limit.Closed();
    limit.Closed();
    EXPECT_EQ(limit.Open(), 0);
    for (int i = 0; i < PageWindowLimit::kMostOpen; ++i) EXPECT_TRUE(limit.TryOpen());
    EXPECT_FALSE(limit.TryOpen());
}

}  // namespace
}  // namespace qinvara::webview
