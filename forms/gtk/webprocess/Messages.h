// What the program says to its extension in the engine's web processes.
#pragma once

namespace qinvara::forms::webprocess {

// Sent by the result view while the user types the first query: load GIO's
// TLS backend now. The engine loads it to read the certificate of the first
// page that comes over TLS, twice over (GIO registers the module's types,
// lets it go and loads it again), and the first results page would wait for
// that.
inline constexpr char kLoadTlsBackend[] = "qinvara.load-tls-backend";

}  // namespace qinvara::forms::webprocess
