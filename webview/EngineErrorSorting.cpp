/*
 * Sorts an error raised while the web engine loads a page into one of the program's EngineError
 * kinds, going by the error's family (resolver, TLS, GIO I/O, the engine's own network or policy
 * errors, or other) and its code. Each family has a fallback kind, so every family and code gets
 * an answer. EngineCancelled picks out the engine's own network cancellation separately, which
 * SortEngineError on its own would file as Stopped.
 */
#include "webview/EngineErrorSorting.h"

#include <gio/gio.h>

namespace qinvara::webview {
namespace {

// Takes only GIO I/O codes; any code not listed below counts as Broken.
EngineError SortIoError(int code) {
    switch (code) {
        case G_IO_ERROR_HOST_NOT_FOUND:
            return EngineError::NameNotFound;
        case G_IO_ERROR_PROXY_FAILED:
        case G_IO_ERROR_PROXY_AUTH_FAILED:
        case G_IO_ERROR_PROXY_NEED_AUTH:
        case G_IO_ERROR_PROXY_NOT_ALLOWED:
            return EngineError::Proxy;
        case G_IO_ERROR_TIMED_OUT:
            return EngineError::TimedOut;
        case G_IO_ERROR_NOT_SUPPORTED:
            return EngineError::SecureConnection;
        case G_IO_ERROR_CANCELLED:
            // The engine's own stops carry its own error; this one is the network's.
            return EngineError::NetworkGaveUp;
        case G_IO_ERROR_CONNECTION_REFUSED:
        case G_IO_ERROR_NETWORK_UNREACHABLE:
        case G_IO_ERROR_HOST_UNREACHABLE:
            return EngineError::Unreachable;
        default:
            return EngineError::Broken;
    }
}

}  // namespace

EngineError SortEngineError(ErrorFamily family, int code) {
    switch (family) {
        case ErrorFamily::Resolver:
            // Only a temporary failure means the name server did not answer; every other resolver
            // code, not-found included, means the name is unknown.
            return code == G_RESOLVER_ERROR_TEMPORARY_FAILURE ? EngineError::NameNotAnswered
                                                              : EngineError::NameNotFound;
        case ErrorFamily::Tls:
            // Only a bad certificate counts as untrusted; every other TLS code is a failed secure
            // connection.
            return code == G_TLS_ERROR_BAD_CERTIFICATE ? EngineError::UntrustedCertificate
                                                       : EngineError::SecureConnection;
        case ErrorFamily::Io:
            return SortIoError(code);
        case ErrorFamily::EngineNetwork:
            // Failed and transport codes are the network breaking; every engine network code not
            // named here, cancellation included, counts as Stopped.
            if (code == engine_code::kNetworkFailed || code == engine_code::kNetworkTransport)
                return EngineError::Broken;
            if (code == engine_code::kNetworkUnknownProtocol) return EngineError::CannotShowAddress;
            return EngineError::Stopped;
        case ErrorFamily::EnginePolicy:
            if (code == engine_code::kPolicyCannotShowAddress)
                return EngineError::CannotShowAddress;
            return EngineError::Stopped;
        case ErrorFamily::Other:
            return EngineError::Stopped;
    }
    // Reached only with a family value outside the enumerators, such as one cast from an integer.
    return EngineError::Stopped;
}

bool EngineCancelled(ErrorFamily family, int code) {
    return family == ErrorFamily::EngineNetwork && code == engine_code::kNetworkCancelled;
}

}  // namespace qinvara::webview
