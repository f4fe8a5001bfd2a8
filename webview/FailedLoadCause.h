// Which failed-load page a failed load gets, from what the engine reported.
// The platform sorts the engine's own errors into an EngineError; the rule
// of what each one means to the user lives here.
#pragma once

#include <chrono>
#include <optional>

#include "webview/FailedLoad.h"

namespace qinvara::webview {

enum class EngineError {
    NameNotFound,          // the name server knows no such name
    NameNotAnswered,       // the look-up failed for now: no name server answered
    UntrustedCertificate,  // the site's certificate was refused
    SecureConnection,      // no secure connection (TLS failed, or the engine has none)
    Proxy,                 // the proxy refused, failed or wants a password
    TimedOut,              // the connection gave no answer in time
    Unreachable,           // refused, or no route to the host
    Broken,                // any other failure of the connection
    CannotShowAddress,     // an address of a kind the view cannot show
    NetworkGaveUp,         // the network stack cancelled a step of its own (a look-up that
                           // waited too long, or a certificate it refused without saying
                           // so): not the program's or the user's stop
    Stopped                // cancelled, a download, a policy decision: no failure
};

struct FailureCause {
    LoadFailure direct;  // what failed when no proxy is in the way
    // Behind a proxy, the proxy's own failure looks the same: the page then
    // names the proxy.
    bool proxyMayBeTheCause = false;
    // The engine gave no reason: now and then it drops a load whose site
    // showed a certificate it refuses without saying so. The program asks the
    // site itself before the page names anything.
    bool certificateMayBeTheCause = false;
};

// A look-up that failed for want of an answer after this long waited on a
// silent name server; one that failed sooner found none to ask (no network).
// The same wait tells a step the network stack gave up on waiting from one
// it dropped at once.
inline constexpr std::chrono::seconds kSilentNameServerAfter{4};

// None for a load that was stopped rather than failed: it keeps the
// engine's own handling. `loadTook` is the time from the load's start.
inline std::optional<FailureCause> CauseOf(EngineError error, std::chrono::milliseconds loadTook) {
    switch (error) {
        case EngineError::NameNotFound:
            return FailureCause{LoadFailure::Name, true};
        case EngineError::NameNotAnswered:
            // A name server that stays silent is a server that gave no answer.
            if (loadTook >= kSilentNameServerAfter) return FailureCause{LoadFailure::Timeout, true};
            return FailureCause{LoadFailure::Name, true};
        case EngineError::UntrustedCertificate:
            return FailureCause{LoadFailure::Certificate};
        case EngineError::SecureConnection:
            return FailureCause{LoadFailure::SecureConnection};
        case EngineError::Proxy:
            return FailureCause{LoadFailure::Proxy};
        case EngineError::TimedOut:
            return FailureCause{LoadFailure::Timeout};
        case EngineError::Unreachable:
            // The first connection goes to the proxy when there is one.
            return FailureCause{LoadFailure::Connection, true};
        case EngineError::Broken:
            return FailureCause{LoadFailure::Connection};
        case EngineError::CannotShowAddress:
            return FailureCause{LoadFailure::UnsupportedAddress};
        case EngineError::NetworkGaveUp:
            if (loadTook >= kSilentNameServerAfter) return FailureCause{LoadFailure::Timeout, true};
            // Dropped at once with no reason given: the user sees the
            // program's page, never the engine's English "cancelled" one.
            return FailureCause{LoadFailure::Connection, false, true};
        case EngineError::Stopped:
            return std::nullopt;
    }
    return std::nullopt;
}

// The page for a cause whose certificate the program checked itself: a
// certificate the site's secure connection refused is named as such.
inline LoadFailure AfterCertificateCheck(const FailureCause& cause, bool certificateRefused) {
    return cause.certificateMayBeTheCause && certificateRefused ? LoadFailure::Certificate
                                                                : cause.direct;
}

}  // namespace qinvara::webview
