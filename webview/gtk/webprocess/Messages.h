// What the program says to its extension in the engine's web processes.
#pragma once

namespace qinvara::webview::webprocess {

// Sent by the result view while the user types the first query: load GIO's
// TLS backend now. The engine loads it to read the certificate of the first
// page that comes over TLS, twice over (GIO registers the module's types,
// lets it go and loads it again), and the first results page would wait for
// that.
inline constexpr char kLoadTlsBackend[] = "qinvara.load-tls-backend";

// Sent to the view by each page as it is made: the id of its process, as a
// 32-bit integer, so that the program knows which view a process it measures
// for the memory ceiling shows.
inline constexpr char kWebProcessId[] = "qinvara.web-process-id";

}  // namespace qinvara::webview::webprocess
