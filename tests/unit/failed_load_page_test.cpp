// The page shown in place of the engine's error page: its reason for each
// failure, the address as text, and the addresses that get it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "webview/FailedLoad.h"

namespace qinvara::webview {
namespace {

constexpr LoadFailure kAll[] = {LoadFailure::Proxy,
                                LoadFailure::Certificate,
                                LoadFailure::SecureConnection,
                                LoadFailure::Name,
                                LoadFailure::Connection,
                                LoadFailure::Timeout,
                                LoadFailure::OutOfMemory,
                                LoadFailure::NotResponding,
                                LoadFailure::Crashed,
                                LoadFailure::UnsupportedAddress};

struct ReasonCase {
    LoadFailure failure;
    std::string_view says;  // the words that name what failed
};

TEST(FailedLoadPage, EachFailureNamesWhatFailed) {
    const ReasonCase cases[] = {
        {LoadFailure::Proxy, "代理服务器"},
        {LoadFailure::Certificate, "安全证书不受信任"},
        {LoadFailure::SecureConnection, "安全连接"},
        {LoadFailure::Name, "名称无法解析"},
        {LoadFailure::Connection, "无法连接到网站的服务器"},
        {LoadFailure::Timeout, "长时间没有响应"},
        {LoadFailure::OutOfMemory, "内存过多"},
        {LoadFailure::NotResponding, "网页没有响应"},
        {LoadFailure::Crashed, "意外终止"},
        {LoadFailure::UnsupportedAddress, "无法打开这种网址"},
    };
    std::set<std::string_view> reasons;
    for (const ReasonCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.failure));
        const std::string page = FailedLoadPage(c.failure, "https://mirror.test/");
        EXPECT_NE(FailureReason(c.failure).find(c.says), std::string_view::npos);
        EXPECT_NE(page.find(FailureReason(c.failure)), std::string::npos);
        EXPECT_NE(page.find("无法打开网页"), std::string::npos);
        EXPECT_NE(page.find("网址：https://mirror.test/"), std::string::npos);
        const bool retries =
            page.find("<a class=\"retry\" href=\"qinvara-retry:\">重试</a>") != std::string::npos;
        EXPECT_EQ(retries, OffersRetry(c.failure));
        reasons.insert(FailureReason(c.failure));
    }
    EXPECT_EQ(reasons.size(), std::size(kAll)) << "two failures share a reason";
}

TEST(FailedLoadPage, OnlyOneFailureNamesTheProxy) {
    for (LoadFailure failure : kAll) {
        const bool namesProxy = FailureReason(failure).find("代理") != std::string_view::npos;
        EXPECT_EQ(namesProxy, failure == LoadFailure::Proxy) << static_cast<int>(failure);
    }
}

TEST(FailedLoadPage, ACertificateFailureOffersNoWayToGoOnAnyway) {
    const std::string page = FailedLoadPage(LoadFailure::Certificate, "https://mirror.test/");
    for (std::string_view proceed : {"继续", "仍然", "忽略"}) {
        EXPECT_EQ(page.find(proceed), std::string::npos) << proceed;
    }
    // Its one link tries the same address again.
    const std::size_t link = page.find("<a ");
    ASSERT_NE(link, std::string::npos);
    EXPECT_EQ(page.find("<a ", link + 1), std::string::npos);
    EXPECT_EQ(page.find("href=\"qinvara-retry:\""), page.find("href="));
}

struct EscapeCase {
    std::string_view text;
    std::string_view escaped;
};

TEST(FailedLoadPage, EscapesMarkupInText) {
    const EscapeCase cases[] = {
        {"", ""},
        {"https://mirror.test/webhp?hl=zh-CN#q=中文", "https://mirror.test/webhp?hl=zh-CN#q=中文"},
        {"a&b", "a&amp;b"},
        {"<script>", "&lt;script&gt;"},
        {"\"x\" 'y'", "&quot;x&quot; &#39;y&#39;"},
        {"&lt;", "&amp;lt;"},
    };
    for (const EscapeCase& c : cases) EXPECT_EQ(EscapeHtml(c.text), c.escaped) << c.text;
}

TEST(FailedLoadPage, AHostileAddressStaysText) {
    const std::string hostile =
        "https://mirror.test/webhp#q=</p><script>alert(1)</script><img src=x onerror=\"a()\">&";
    const std::string page = FailedLoadPage(LoadFailure::Name, hostile);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("<img"), std::string::npos);
    EXPECT_EQ(page.find("onerror=\""), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(page.find("&lt;img src=x onerror=&quot;a()&quot;&gt;&amp;</p>"), std::string::npos);
    // The page's own markup is all that is left: one closing paragraph per opening one.
    std::size_t opened = 0, closed = 0;
    for (std::size_t at = 0; (at = page.find("<p", at)) != std::string::npos; ++at) ++opened;
    for (std::size_t at = 0; (at = page.find("</p>", at)) != std::string::npos; ++at) ++closed;
    EXPECT_EQ(opened, closed);
}

TEST(FailedLoadPage, OnlyWebAddressesGetThePage) {
    const std::pair<std::string_view, bool> cases[] = {
        {"https://mirror.test/webhp?hl=zh-CN", true},
        {"http://mirror.test/", true},
        {"", false},
        {"about:blank", false},
        {"file:///tmp/x.html", false},
        {"data:text/html,x", false},
        {"https:", false},
    };
    for (const auto& [address, gets] : cases) {
        EXPECT_EQ(GetsFailedLoadPage(address), gets) << address;
        EXPECT_EQ(GetsFailedLoadPage(address, LoadFailure::Crashed), gets) << address;
    }
}

// A link the view cannot follow is named, whatever its kind; the empty
// address the view is cleared with is not.
TEST(FailedLoadPage, AnUnshowableAddressGetsThePageWithoutAWayToTryAgain) {
    for (std::string_view address : {"mailto:someone@example.org", "tel:+8612345678",
                                     "qinvara-unknown:thing", "https://mirror.test/"}) {
        EXPECT_TRUE(GetsFailedLoadPage(address, LoadFailure::UnsupportedAddress)) << address;
    }
    EXPECT_FALSE(GetsFailedLoadPage("", LoadFailure::UnsupportedAddress));
    const std::string page = FailedLoadPage(LoadFailure::UnsupportedAddress, "mailto:a@b<c>");
    EXPECT_NE(page.find("网址：mailto:a@b&lt;c&gt;"), std::string::npos);
    EXPECT_EQ(page.find("<a "), std::string::npos) << "trying again would fail the same way";
}

}  // namespace
}  // namespace qinvara::webview
