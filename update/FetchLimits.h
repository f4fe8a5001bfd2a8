// What one HttpFetch may spend: a point in time by which it has its answer,
// and the most bytes of body it keeps.
#pragma once

#include <chrono>
#include <cstddef>

namespace qinvara {

using FetchClock = std::chrono::steady_clock;

struct FetchLimits {
    // Past it the fetch ends as a failed one does, with the body so far;
    // redirects and the proxy look-up count against it too.
    FetchClock::time_point deadline;
    // Past it reading stops and the body so far is the answer.
    std::size_t mostBytes = 0;
};

// Whole milliseconds left until `deadline`; zero once it has passed.
inline long MillisecondsLeft(FetchClock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - FetchClock::now());
    return left.count() > 0 ? static_cast<long>(left.count()) : 0;
}

}  // namespace qinvara
