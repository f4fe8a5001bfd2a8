// The program's own look at a site's certificate, against a local secure
// server whose certificate no authority signed.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "webview/gtk/CertificateProbe.h"

namespace qinvara::webview {
namespace {

// Signed by itself, for probe.test and 127.0.0.1; valid for a century.
constexpr const char* kSelfSigned = R"(
-----BEGIN CERTIFICATE-----
MIIBnzCCAUSgAwIBAgIUVWdSVM9er2zCi8aCvB16IlKC77kwCgYIKoZIzj0EAwIw
FTETMBEGA1UEAwwKcHJvYmUudGVzdDAgFw0yNjEyMTQxNzI0NDdaGA8yMTI2MTEy
MDE3MjQ0N1owFTETMBEGA1UEAwwKcHJvYmUudGVzdDBZMBMGByqGSM49AgEGCCqG
SM49AwEHA0IABMhpAhS6FPZ/caM0LFD2FkVamgbCd1NpZqER5M3ymzTXa2T9PToT
r9QQ0A2OxmYqziiJhFDDTV4oh+aFPX9cyAmjcDBuMB0GA1UdDgQWBBRLo8SDzQPu
JQuH/Jii6SakszqdMzAfBgNVHSMEGDAWgBRLo8SDzQPuJQuH/Jii6SakszqdMzAP
BgNVHRMBAf8EBTADAQH/MBsGA1UdEQQUMBKCCnByb2JlLnRlc3SHBH8AAAEwCgYI
KoZIzj0EAwIDSQAwRgIhANM+a54JnqoMOo8/EjVnJswLy8qnoNAPjYz7G6pgXR5R
AiEA3dpXuF9KIBaHbewfusiahzv8tAtByQ7Bb7vx9WKCa+o=
-----END CERTIFICATE-----
-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgLDieiGhXeyDIBKtE
fkTI3PZkJOLZZf5dGFihl0L6Mn2hRANCAATIaQIUuhT2f3GjNCxQ9hZFWpoGwndT
aWahEeTN8ps012tk/T06E6/UENANjsZmKs4oiYRQw01eKIfmhT1/XMgJ
-----END PRIVATE KEY-----
)";

// A server on the loopback address that shakes hands with its certificate.
class SecureServer {
  public:
    SecureServer() {
        GError* error = nullptr;
        certificate_ = g_tls_certificate_new_from_pem(kSelfSigned, -1, &error);
        EXPECT_EQ(error, nullptr) << error->message;
        service_ = g_socket_service_new();
        GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
        GSocketAddress* any = g_inet_socket_address_new(loopback, 0);
        GSocketAddress* bound = nullptr;
        g_socket_listener_add_address(G_SOCKET_LISTENER(service_), any, G_SOCKET_TYPE_STREAM,
                                      G_SOCKET_PROTOCOL_TCP, nullptr, &bound, &error);
        EXPECT_EQ(error, nullptr) << error->message;
        port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
        g_object_unref(bound);
        g_object_unref(any);
        g_object_unref(loopback);
        g_signal_connect(service_, "incoming", G_CALLBACK(OnIncoming), this);
    }
    ~SecureServer() {
        g_socket_service_stop(service_);
        g_socket_listener_close(G_SOCKET_LISTENER(service_));
        g_object_unref(service_);
        g_object_unref(certificate_);
        for (GIOStream* connection : connections_) g_object_unref(connection);
    }
    SecureServer(const SecureServer&) = delete;
    SecureServer& operator=(const SecureServer&) = delete;

    std::string Address() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }
    int Handshakes() const { return handshakes_; }

  private:
    static gboolean OnIncoming(GSocketService*, GSocketConnection* connection, GObject*,
                               gpointer self) {
        auto* server = static_cast<SecureServer*>(self);
        GIOStream* tls =
            g_tls_server_connection_new(G_IO_STREAM(connection), server->certificate_, nullptr);
        if (tls == nullptr) return TRUE;
        server->connections_.push_back(tls);
        ++server->handshakes_;
        g_tls_connection_handshake_async(G_TLS_CONNECTION(tls), G_PRIORITY_DEFAULT, nullptr,
                                         OnHandshake, nullptr);
        return TRUE;
    }
    static void OnHandshake(GObject* tls, GAsyncResult* result, gpointer) {
        // The probe refuses the certificate: the handshake fails here too.
        g_tls_connection_handshake_finish(G_TLS_CONNECTION(tls), result, nullptr);
    }

    GTlsCertificate* certificate_ = nullptr;
    GSocketService* service_ = nullptr;
    guint16 port_ = 0;
    int handshakes_ = 0;
    std::vector<GIOStream*> connections_;
};

// Runs the probe of `address` until it answers.
std::optional<bool> Probe(const std::string& address) {
    std::optional<bool> answer;
    ProbeCertificate(address.c_str(), [&answer](bool refused) { answer = refused; });
    const gint64 deadline = g_get_monotonic_time() + gint64{30} * G_USEC_PER_SEC;
    while (!answer && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
    return answer;
}

// A port on the loopback address that nothing listens on.
guint16 ClosedPort() {
    GSocketListener* listener = g_socket_listener_new();
    const guint16 port = g_socket_listener_add_any_inet_port(listener, nullptr, nullptr);
    g_socket_listener_close(listener);
    g_object_unref(listener);
    return port;
}

TEST(CertificateProbe, ACertificateNoAuthoritySignedIsRefused) {
    SecureServer server;
    EXPECT_EQ(Probe(server.Address()), std::optional<bool>(true));
    EXPECT_EQ(server.Handshakes(), 1);
}

TEST(CertificateProbe, AnythingElseIsNoRefusedCertificate) {
    const std::string cases[] = {
        // Nothing listens: the connection is refused, not the certificate.
        "https://127.0.0.1:" + std::to_string(ClosedPort()) + "/",
        // Plain addresses have no certificate to look at.
        "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/",
        "about:blank",
        "not an address",
    };
    for (const std::string& address : cases) {
        EXPECT_EQ(Probe(address), std::optional<bool>(false)) << address;
    }
}

TEST(CertificateProbe, APlainAddressIsNeverVisited) {
    SecureServer server;
    std::string plain = server.Address();
    plain.replace(0, 5, "http");
    EXPECT_EQ(Probe(plain), std::optional<bool>(false));
    EXPECT_EQ(server.Handshakes(), 0);
}

}  // namespace
}  // namespace qinvara::webview
