// The program's own look at a site's certificate. Now and then the engine
// drops a load whose site showed a certificate it refuses without saying
// so; a secure connection of the program's, checked as the engine checks
// it, tells.
#pragma once

#include <functional>

namespace qinvara::webview {

// Opens a secure connection to the site of the https `address` (through
// the system's proxy, as the engine's connections go) and closes it once
// its certificate is checked; no request is sent. `done(true)` when the
// certificate is refused, `done(false)` for anything else: the connection
// made, failed otherwise, no answer within a few seconds, or an address
// that is not https.
void ProbeCertificate(const char* address, std::function<void(bool refused)> done);

}  // namespace qinvara::webview
