#include "webview/gtk/CertificateProbe.h"

#include <gio/gio.h>

#include <memory>
#include <utility>

#include "toolkit/GObjectRef.h"

namespace qinvara::webview {
namespace {

// A site that shows a certificate at all shows it at once; one that does not
// answer keeps the page from coming no longer than this.
constexpr guint kProbeSeconds = 5;
constexpr guint16 kHttpsPort = 443;

struct Probe {
    GObjectRef<GSocketClient> client;
    std::function<void(bool)> done;
};

void OnProbed(GObject* client, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Probe> probe(static_cast<Probe*>(data));
    GError* error = nullptr;
    GSocketConnection* connection =
        g_socket_client_connect_to_uri_finish(G_SOCKET_CLIENT(client), result, &error);
    // The connection was only for its handshake.
    if (connection != nullptr) g_object_unref(connection);
    const bool refused = g_error_matches(error, G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE);
    g_clear_error(&error);
    probe->done(refused);
}

}  // namespace

void ProbeCertificate(const char* address, std::function<void(bool refused)> done) {
    if (address == nullptr || g_strcmp0(g_uri_peek_scheme(address), "https") != 0) {
        done(false);
        return;
    }
    auto probe = std::make_unique<Probe>(
        Probe{GObjectRef<GSocketClient>::Adopt(g_socket_client_new()), std::move(done)});
    // GIO checks the certificate against the system's authorities and the
    // site's name, as the engine does; the proxy is the system's too.
    g_socket_client_set_tls(probe->client.get(), TRUE);
    g_socket_client_set_timeout(probe->client.get(), kProbeSeconds);
    GSocketClient* client = probe->client.get();
    g_socket_client_connect_to_uri_async(client, address, kHttpsPort, nullptr, OnProbed,
                                         probe.release());
}

}  // namespace qinvara::webview
