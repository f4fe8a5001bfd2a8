#include "update/SystemProxy.h"

#include <gio/gio.h>
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gsettingsbackend.h>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

namespace qinvara {
namespace {

struct StrvFree {
    void operator()(gchar** list) const { g_strfreev(list); }
};
struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The resolver's answer in libcurl's terms; nothing when libcurl has no
// such kind of proxy.
std::optional<std::string> ForCurl(std::string_view proxy) {
    if (proxy == "direct://") return std::string();
    for (std::string_view kind : {"http://", "https://", "socks4://", "socks4a://"}) {
        if (StartsWith(proxy, kind)) return std::string(proxy);
    }
    // GIO lets a SOCKS 5 proxy resolve host names, and tries SOCKS 5 first
    // for a plain "socks://" entry.
    for (std::string_view kind : {"socks5://", "socks://"}) {
        if (StartsWith(proxy, kind)) {
            return "socks5h://" + std::string(proxy.substr(kind.size()));
        }
    }
    return std::nullopt;
}

// The desktop's proxy resolver, made on whichever thread asks first. GNOME's
// resolver reads GSettings while GIO holds its module lock, and a toolkit
// starting on another thread (GDK on Wayland) makes the settings backend
// while wanting that lock: each would wait for the other for good. With the
// backend made first, here, neither holds what the other wants.
GProxyResolver* DesktopProxyResolver() {
    g_object_unref(g_settings_backend_get_default());
    return g_proxy_resolver_get_default();  // not owned
}

// The resolver's blocking look-up, as the proxy for libcurl.
std::string LookUp(const std::string& uri) {
    GProxyResolver* resolver = DesktopProxyResolver();
    if (resolver == nullptr) return {};
    GError* rawError = nullptr;
    std::unique_ptr<gchar*, StrvFree> proxies(
        g_proxy_resolver_lookup(resolver, uri.c_str(), nullptr, &rawError));
    std::unique_ptr<GError, ErrorFree> error(rawError);
    if (!proxies) return {};
    // The resolver lists its choices best first.
    for (gchar** entry = proxies.get(); *entry != nullptr; ++entry) {
        if (std::optional<std::string> proxy = ForCurl(*entry)) return *proxy;
    }
    return {};
}

// Shared by the caller and the thread that looks up: whichever leaves last
// frees it, so a look-up that outlives its caller writes into live memory.
struct PendingLookUp {
    std::mutex mutex;
    std::condition_variable finished;
    std::optional<std::string> proxy;
};

}  // namespace

std::optional<std::string> SystemProxyFor(const std::string& uri, FetchClock::time_point deadline) {
    // The resolver may block for as long as it likes (it fetches a PAC file
    // without a time limit of its own), so it runs on a thread of its own
    // that the fetch does not wait for past the deadline.
    auto pending = std::make_shared<PendingLookUp>();
    try {
        std::thread([pending, uri] {
            std::string proxy = LookUp(uri);
            const std::lock_guard lock(pending->mutex);
            pending->proxy = std::move(proxy);
            pending->finished.notify_one();
        }).detach();
    } catch (const std::exception&) {
        return std::nullopt;  // no thread to spare: the fetch fails
    }
    std::unique_lock lock(pending->mutex);
    pending->finished.wait_until(lock, deadline, [&] { return pending->proxy.has_value(); });
    return pending->proxy;
}

void PrepareSystemProxy() {
    try {
        std::thread([] { DesktopProxyResolver(); }).detach();
    } catch (const std::exception&) {
        // No thread to spare: the first look-up makes the resolver.
    }
}

bool IsHttpProxy(const std::string& proxy) {
    return StartsWith(proxy, "http://") || StartsWith(proxy, "https://");
}

}  // namespace qinvara
