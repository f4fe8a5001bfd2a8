// What every fuzz target does when a property fails: say which and abort,
// so that libFuzzer keeps the input; and the properties several targets check.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace qinvara::fuzz {

inline void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

// Every byte of `part` comes from `whole`, in order: what a filter keeps of
// its input.
inline bool IsSubsequence(std::string_view part, std::string_view whole) {
    std::size_t at = 0;
    for (char c : part) {
        at = whole.find(c, at);
        if (at == std::string_view::npos) return false;
        ++at;
    }
    return true;
}

}  // namespace qinvara::fuzz
