// The page a browser view shows in place of the engine's own when a load
// fails: plain, in Chinese, saying what went wrong in a user's words, with
// the address and a way to try again. The platform only sorts the engine's
// error into a LoadFailure.
#pragma once

#include <string>
#include <string_view>

namespace qinvara::webview {

enum class LoadFailure {
    Proxy,              // the proxy server refused, failed or could not be reached
    Certificate,        // the site's certificate is not trusted
    SecureConnection,   // no secure connection could be made (TLS missing or failed)
    Name,               // the site's name could not be looked up
    Connection,         // the site could not be reached or broke off
    Timeout,            // no answer in time
    OutOfMemory,        // the page took more memory than a page may have, and was ended
    NotResponding,      // the page stopped answering, and was ended
    Crashed,            // the process that showed the page ended unexpectedly
    UnsupportedAddress  // an address of a kind the view cannot show (mailto:, tel:, ...)
};

// The address the page's try-again link leads to. The view does not go
// there: it loads the failed address again instead.
inline constexpr std::string_view kRetryAddress = "qinvara-retry:";

// Only web addresses get the page; a failed load of anything else (the
// empty address the view is cleared with, say) is left as it is. An address
// the view cannot show gets it whatever its kind, the empty one aside.
bool GetsFailedLoadPage(std::string_view address);
bool GetsFailedLoadPage(std::string_view address, LoadFailure failure);

// Whether the page offers to try again: not for an address that would fail
// the same way every time.
bool OffersRetry(LoadFailure failure);

// What the page says went wrong.
std::string_view FailureReason(LoadFailure failure);

// The whole page, UTF-8 HTML. `address` is shown as text, never as markup.
std::string FailedLoadPage(LoadFailure failure, std::string_view address);

// `text` made safe to stand as HTML text or inside a quoted attribute.
std::string EscapeHtml(std::string_view text);

}  // namespace qinvara::webview
