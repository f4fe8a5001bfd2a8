// The engine's errors sorted into the failures of FailedLoadCause.h. The
// platform names the library that raised an error (its family) and passes
// the error's code; what each code means to the user is decided here.
#pragma once

#include "webview/FailedLoadCause.h"

namespace qinvara::webview {

// The libraries whose errors a failed load reports.
enum class ErrorFamily {
    Resolver,       // GIO's name look-up
    Io,             // GIO's input and output: connections and proxies
    Tls,            // GIO's secure connections
    EngineNetwork,  // the engine's own network errors
    EnginePolicy,   // the engine's refusals to show a load
    Other           // any other library's
};

// The engine's own codes told apart below, as the engine numbers them; the
// GTK platform checks each against the engine's header.
namespace engine_code {
inline constexpr int kNetworkTransport = 300;
inline constexpr int kNetworkUnknownProtocol = 301;
inline constexpr int kNetworkCancelled = 302;
inline constexpr int kNetworkFailed = 399;
inline constexpr int kPolicyCannotShowAddress = 101;
}  // namespace engine_code

// What the error `code` of `family` means for the failed load.
EngineError SortEngineError(ErrorFamily family, int code);

// The engine cancelled the load itself: the load goes on in another web
// process, or gave way to a newer one. No failure, and no page of the
// program's.
bool EngineCancelled(ErrorFamily family, int code);

}  // namespace qinvara::webview
