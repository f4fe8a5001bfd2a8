// The one HTTP request the program makes itself: a blocking GET.
#pragma once

#include "text/Bytes.h"
#include "text/Text.h"
#include "update/FetchLimits.h"

namespace qinvara {

// Fetches `address` (http or https) and returns the response body, whatever
// the status; the bytes received before a failure; empty when nothing could
// be fetched. Never reports an error in any other way. It returns by
// `limits.deadline` (the name and proxy look-ups and every redirect
// included), and the body it returns is at most `limits.mostBytes` long:
// reaching either ends the fetch as a failure does, with the body so far.
Bytes HttpFetch(const Text& address, const FetchLimits& limits);

}  // namespace qinvara
