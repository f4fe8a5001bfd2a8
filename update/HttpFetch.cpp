#include "update/HttpFetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "update/FetchAddress.h"
#include "update/HttpClient.h"
#include "update/ResponseBody.h"
#include "update/SystemProxy.h"
#include "update/UpdateLimits.h"

namespace qinvara {
namespace {

constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
// libcurl hands the body over in pieces of up to this many bytes.
constexpr long kPieceBytes = 102400;

struct HeaderListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListFree>;

// Our only header, plus an empty "Proxy-Connection:" that keeps libcurl from
// adding its own when an HTTP proxy carries the request.
HeaderList RequestHeaders() {
    HeaderList list(curl_slist_append(nullptr, "Accept: */*"));
    if (!list) return list;
    curl_slist* extended = curl_slist_append(list.get(), "Proxy-Connection:");
    if (extended == nullptr) return nullptr;
    return list;
}

// Where a finished response sends the client next: a 3xx status with a
// location that libcurl could make an address of.
// A transfer ended at the body's announced length leaves libcurl's own
// answer unset, so the Location header is resolved against the address.
std::optional<std::string> RedirectTarget(CURL* curl, const FetchAddress& from,
                                          const ResponseBody& body) {
    long status = 0;
    char* location = nullptr;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 300 || status >= 400) return std::nullopt;
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
    if (location != nullptr) return std::string(location);
    if (!body.Location()) return std::nullopt;
    return from.Resolve(*body.Location());
}

// Made before main, so that it outlives a fetch that the end of the process
// waits for.
HttpClient client;

struct Response {
    Bytes body;
    std::optional<std::string> redirect;
};

// One GET of one address: a fresh connection, closed afterwards.
Response FetchOnce(CURL* curl, const FetchAddress& address, const FetchLimits& limits) {
    HeaderList headers = RequestHeaders();
    if (!headers) return {};

    const std::optional<std::string> foundProxy =
        SystemProxyFor(address.Origin() + "/", limits.deadline);
    const long millisecondsLeft = MillisecondsLeft(limits.deadline);
    if (!foundProxy || millisecondsLeft == 0) return {};
    const std::string& proxy = *foundProxy;
    // The target is set verbatim so that the address goes out exactly as
    // given; libcurl would percent-encode blanks and high bytes in the path.
    const bool proxyWantsWholeAddress = !address.IsHttps() && IsHttpProxy(proxy);
    const std::string target =
        proxyWantsWholeAddress ? address.AbsoluteTarget() : address.OriginTarget();

    curl_easy_reset(curl);
    ResponseBody body(curl, limits.mostBytes);
    body.Attach();
    curl_easy_setopt(curl, CURLOPT_CURLU, address.Handle());
    curl_easy_setopt(curl, CURLOPT_REQUEST_TARGET, target.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, one request at a time, because a verbatim
    // target would otherwise be sent to every address of the chain.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    // The resolver has decided; libcurl must not apply its own variables.
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     std::min(kConnectMilliseconds, millisecondsLeft));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, millisecondsLeft);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kStallBytesPerSecond);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    // libcurl would refuse a zero, negative or garbled Content-Length; the
    // body collector ends the body at a usable one itself, and otherwise
    // the body is whatever arrives until the server closes.
    curl_easy_setopt(curl, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kPieceBytes);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The name look-up runs on a thread of libcurl's that the end of the
    // transfer would otherwise wait for, past the deadline: glibc gives a
    // name server that never answers twice 5 s. Left on its own, the thread
    // frees what it holds once the look-up returns.
    curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);

    const CURLcode result = curl_easy_perform(curl);

    Response response;
    const bool complete =
        result == CURLE_OK || (result == CURLE_WRITE_ERROR && body.ReachedAnnouncedLength());
    if (complete) response.redirect = RedirectTarget(curl, address, body);
    // A redirect's own body is not the result: the next address's is.
    if (!response.redirect) response.body = std::move(body.Received());
    // Nothing of this request may outlive it in the kept handle.
    curl_easy_setopt(curl, CURLOPT_CURLU, nullptr);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    return response;
}

}  // namespace

Bytes HttpFetch(const Text& address, const FetchLimits& limits) {
    if (address.empty()) return {};
    std::optional<FetchAddress> next = FetchAddress::Parse(address.c_str());
    if (!next) return {};

    CURL* curl = client.Handle();
    if (curl == nullptr) return {};

    for (int redirects = 0;; ++redirects) {
        Response response = FetchOnce(curl, *next, limits);
        if (!response.redirect) return std::move(response.body);
        if (redirects == kMostRedirects) return {};
        next = FetchAddress::Parse(response.redirect->c_str());
        if (!next) return {};
    }
}

}  // namespace qinvara
