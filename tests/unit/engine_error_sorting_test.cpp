// The engine's errors sorted into what a failed load means to the user.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include "webview/EngineErrorSorting.h"

namespace qinvara::webview {
namespace {

namespace code = engine_code;

struct SortCase {
    const char* what;
    ErrorFamily family;
    int code;
    EngineError error;
};

TEST(EngineErrorSorting, EachErrorOfTheNetworkLibrariesHasItsMeaning) {
    const SortCase cases[] = {
        {"no name server answered for now", ErrorFamily::Resolver,
         G_RESOLVER_ERROR_TEMPORARY_FAILURE, EngineError::NameNotAnswered},
        {"no such name", ErrorFamily::Resolver, G_RESOLVER_ERROR_NOT_FOUND,
         EngineError::NameNotFound},
        {"the resolver failed inside", ErrorFamily::Resolver, G_RESOLVER_ERROR_INTERNAL,
         EngineError::NameNotFound},
        {"the connection found no such host", ErrorFamily::Io, G_IO_ERROR_HOST_NOT_FOUND,
         EngineError::NameNotFound},
        {"a refused certificate", ErrorFamily::Tls, G_TLS_ERROR_BAD_CERTIFICATE,
         EngineError::UntrustedCertificate},
        {"a failed handshake", ErrorFamily::Tls, G_TLS_ERROR_HANDSHAKE,
         EngineError::SecureConnection},
        {"no TLS at all", ErrorFamily::Tls, G_TLS_ERROR_UNAVAILABLE, EngineError::SecureConnection},
        {"the proxy failed", ErrorFamily::Io, G_IO_ERROR_PROXY_FAILED, EngineError::Proxy},
        {"the proxy refused the password", ErrorFamily::Io, G_IO_ERROR_PROXY_AUTH_FAILED,
         EngineError::Proxy},
        {"the proxy wants a password", ErrorFamily::Io, G_IO_ERROR_PROXY_NEED_AUTH,
         EngineError::Proxy},
        {"the proxy does not allow it", ErrorFamily::Io, G_IO_ERROR_PROXY_NOT_ALLOWED,
         EngineError::Proxy},
        {"no answer in time", ErrorFamily::Io, G_IO_ERROR_TIMED_OUT, EngineError::TimedOut},
        {"no secure connection to be had", ErrorFamily::Io, G_IO_ERROR_NOT_SUPPORTED,
         EngineError::SecureConnection},
        {"the network stack cancelled a step", ErrorFamily::Io, G_IO_ERROR_CANCELLED,
         EngineError::NetworkGaveUp},
        {"the connection refused", ErrorFamily::Io, G_IO_ERROR_CONNECTION_REFUSED,
         EngineError::Unreachable},
        {"no route to the network", ErrorFamily::Io, G_IO_ERROR_NETWORK_UNREACHABLE,
         EngineError::Unreachable},
        {"no route to the host", ErrorFamily::Io, G_IO_ERROR_HOST_UNREACHABLE,
         EngineError::Unreachable},
        {"the connection broke", ErrorFamily::Io, G_IO_ERROR_CONNECTION_CLOSED,
         EngineError::Broken},
        {"any other failure of the connection", ErrorFamily::Io, G_IO_ERROR_FAILED,
         EngineError::Broken},
    };
    for (const SortCase& c : cases) EXPECT_EQ(SortEngineError(c.family, c.code), c.error) << c.what;
}

TEST(EngineErrorSorting, TheEnginesOwnErrorsAreFailuresOnlyWhenTheyAreTheNetworks) {
    const SortCase cases[] = {
        {"the engine's network failed", ErrorFamily::EngineNetwork, code::kNetworkFailed,
         EngineError::Broken},
        {"the engine's transport failed", ErrorFamily::EngineNetwork, code::kNetworkTransport,
         EngineError::Broken},
        {"an address of an unknown kind", ErrorFamily::EngineNetwork, code::kNetworkUnknownProtocol,
         EngineError::CannotShowAddress},
        {"an address the view cannot show", ErrorFamily::EnginePolicy,
         code::kPolicyCannotShowAddress, EngineError::CannotShowAddress},
        {"the engine cancelled the load", ErrorFamily::EngineNetwork, code::kNetworkCancelled,
         EngineError::Stopped},
        {"a missing file", ErrorFamily::EngineNetwork, 303, EngineError::Stopped},
        {"a download instead of a page", ErrorFamily::EnginePolicy, 100, EngineError::Stopped},
        {"a policy decision", ErrorFamily::EnginePolicy, 199, EngineError::Stopped},
        {"another library's error", ErrorFamily::Other, G_IO_ERROR_TIMED_OUT, EngineError::Stopped},
    };
    for (const SortCase& c : cases) EXPECT_EQ(SortEngineError(c.family, c.code), c.error) << c.what;
}

TEST(EngineErrorSorting, CodesCountOnlyInTheirOwnFamily) {
    // The families number their codes each from zero, or close: one
    // family's code says nothing in another's.
    EXPECT_EQ(SortEngineError(ErrorFamily::EngineNetwork, G_IO_ERROR_TIMED_OUT),
              EngineError::Stopped);
    EXPECT_EQ(SortEngineError(ErrorFamily::EnginePolicy, code::kNetworkFailed),
              EngineError::Stopped);
    EXPECT_EQ(SortEngineError(ErrorFamily::Io, G_TLS_ERROR_BAD_CERTIFICATE), EngineError::Broken);
    EXPECT_EQ(SortEngineError(ErrorFamily::Io, G_RESOLVER_ERROR_TEMPORARY_FAILURE),
              EngineError::Broken);
    EXPECT_EQ(SortEngineError(ErrorFamily::Tls, G_IO_ERROR_TIMED_OUT),
              EngineError::SecureConnection);
}

TEST(EngineErrorSorting, OnlyTheEnginesOwnCancelIsNoFailureAtAll) {
    EXPECT_TRUE(EngineCancelled(ErrorFamily::EngineNetwork, code::kNetworkCancelled));
    EXPECT_FALSE(EngineCancelled(ErrorFamily::Io, G_IO_ERROR_CANCELLED))
        << "the network's cancel is its own giving up";
    EXPECT_FALSE(EngineCancelled(ErrorFamily::EngineNetwork, code::kNetworkFailed));
    EXPECT_FALSE(EngineCancelled(ErrorFamily::EnginePolicy, code::kNetworkCancelled));
    EXPECT_FALSE(EngineCancelled(ErrorFamily::Other, code::kNetworkCancelled));
}

}  // namespace
}  // namespace qinvara::webview
