// The proxy that the system's settings choose for an address: the same one
// the program's browser views use (GIO's default proxy resolver, which reads
// the desktop settings and the usual *_proxy variables).
#pragma once

#include <optional>
#include <string>

#include "update/FetchLimits.h"

namespace qinvara {

// A proxy address in libcurl's form ("http://host:port", "socks5h://..."),
// or empty for a direct connection. `uri` is "scheme://host[:port]/".
// Anything the resolver cannot answer, or answers with a kind of proxy that
// libcurl cannot use, means a direct connection. Nothing when the resolver
// has not answered by `deadline` (a PAC file's server that never answers,
// say): the look-up is then left to finish on its own and its answer dropped.
std::optional<std::string> SystemProxyFor(const std::string& uri, FetchClock::time_point deadline);

// Makes GIO's default proxy resolver on a thread of its own and lets it
// finish there. Making it loads the resolver's modules, which would
// otherwise hold up the first look-up, and with it the update check.
void PrepareSystemProxy();

// True when `proxy` is an HTTP proxy, which is sent the whole address as the
// request target of a plain http request.
bool IsHttpProxy(const std::string& proxy);

}  // namespace qinvara
