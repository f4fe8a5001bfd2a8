// The empty page a view loads to get ready: Back never returns to it, on
// the rule's own and through the headless platform's history.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "forms/headless/HeadlessPlatform.h"
#include "webview/PreparedPage.h"

namespace qinvara::forms {
namespace {

using webview::PreparedPage;

// The prepared page's address comes from PreparedPage itself, so every row that means "the
// prepared page" follows whatever that constant holds.
constexpr std::string_view kPrepared = PreparedPage::kAddress;

// One row of the table. back is the address of the entry Back would reach, or nullopt when there
// is none. asked says whether Ask ran on the fresh page first. backIsOldest says whether that
// entry is the first in the history. mayGoBack is the answer expected.
struct BackCase {
    const char* what;
    std::optional<std::string_view> back;
    bool asked;
    bool backIsOldest;
    bool mayGoBack;
};

// Back is refused in two situations: nothing lies behind, or the entry behind holds the prepared
// address, is the oldest, and Ask was called. The same address further on, or first in a view
// never asked, counts as the user's own page. An entry with an empty address is allowed.
TEST(PreparedPage, BackNeverStepsOntoThePreparedPage) {
    const BackCase cases[] = {
        {"the prepared page first in the history", kPrepared, true, true, false},
        {"nothing behind, prepared", std::nullopt, true, true, false},
        {"nothing behind, never prepared", std::nullopt, false, true, false},
        {"the user's page first in a prepared view", "https://a.test/", true, true, true},
        {"the user's page further on", "https://a.test/", true, false, true},
        {"an empty page further on is the user's", kPrepared, true, false, true},
        {"an empty page first in a view never prepared", kPrepared, false, true, true},
        {"an entry without an address", "", true, true, true},
    };
    for (const BackCase& c : cases) {
        // Each row gets a fresh page, so an earlier row's Ask cannot change a later row's answer.
        PreparedPage page;
        if (c.asked) page.Ask();
        EXPECT_EQ(page.MayGoBackTo(c.back, c.backIsOldest), c.mayGoBack) << c.what;
    }
}

// Only the first Ask returns true; later ones return false, so a caller loads the empty page at
// most once.
TEST(PreparedPage, OnlyTheFirstAskGetsTheViewReady) {
    PreparedPage page;
    EXPECT_TRUE(page.Ask());
    EXPECT_FALSE(page.Ask());
    EXPECT_FALSE(page.Ask());
}

// A view of the headless platform, driven as the program drives one.
class HeadlessHistory : public ::testing::Test {
  protected:
    // Each test gets a window with one web view control on it, and the helpers below act on that
    // control.
    void SetUp() override {
        const NativeWindow window = platform.CreateWindow({.name = {"Window"}}, false);
        view = platform.CreateControl(window, {.name = "View", .props = WebViewProps{}});
    }
    // LoadAddress is paired with CommitLoad so the entry lands in the history as a finished
    // navigation.
    void Visit(const std::string& address) {
        platform.LoadAddress(view, address);
        platform.CommitLoad(view);
    }
    std::string Address() const { return platform.CurrentAddress(view); }
    const HeadlessPlatform::ControlRecord& View() const { return platform.ControlOf(view); }

    HeadlessPlatform platform;
    // view stays None until SetUp creates the control.
    NativeControl view = NativeControl::None;
};

// The view reports the prepared address while its history stays empty, so Back has no entry to
// reach.
TEST_F(HeadlessHistory, APreparedViewShowsItsEmptyPageButListsNothing) {
    platform.PrepareView(view, "https://a.test/");
    EXPECT_EQ(Address(), kPrepared);
    EXPECT_TRUE(View().history.empty());
    platform.LoadAddress(view, "https://a.test/");
    EXPECT_EQ(Address(), "https://a.test/")
        << "the view is where it was sent, not where it got ready";
}

// The second GoBack is refused: the position stays at 1 and Forward still reaches b.
TEST_F(HeadlessHistory, BackStopsAtTheFirstPageOfAPreparedView) {
    platform.PrepareView(view, "https://a.test/");
    Visit("https://a.test/");
    Visit("https://b.test/");
    platform.GoBack(view);
    EXPECT_EQ(Address(), "https://a.test/");
    platform.GoBack(view);
    EXPECT_EQ(Address(), "https://a.test/");
    EXPECT_EQ(View().historyAt, 1U);
    platform.GoForward(view);
    EXPECT_EQ(Address(), "https://b.test/");
}

// Even without PrepareView, Back stops at the first page the view visited.
TEST_F(HeadlessHistory, BackStopsAtTheFirstPageOfAViewNeverPrepared) {
    Visit("https://a.test/");
    Visit("https://b.test/");
    platform.GoBack(view);
    platform.GoBack(view);
    EXPECT_EQ(Address(), "https://a.test/");
}

// Preparing a view that already shows a page leaves it there, and that page stays reachable by
// Back.
TEST_F(HeadlessHistory, AViewThatShowsAPageIsPreparedWithoutLeavingIt) {
    Visit("https://a.test/");
    platform.PrepareView(view, "https://b.test/");
    EXPECT_EQ(Address(), "https://a.test/");
    Visit("https://b.test/");
    platform.GoBack(view);
    EXPECT_EQ(Address(), "https://a.test/");
}

// A second PrepareView after a visit loads no empty page again, though platform.prepared records
// both calls.
TEST_F(HeadlessHistory, ALaterAskLoadsNoSecondEmptyPage) {
    platform.PrepareView(view, "https://a.test/");
    Visit("https://a.test/");
    platform.PrepareView(view, "https://a.test/");
    EXPECT_EQ(Address(), "https://a.test/");
    EXPECT_EQ(platform.prepared.size(), 2U) << "both asks are recorded";
}

}  // namespace
}  // namespace qinvara::forms
