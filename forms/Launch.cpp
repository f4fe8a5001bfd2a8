/*
 * Picks the value that answers a handed-over launch and reads the click time a startup id carries.
 */
#include "forms/Launch.h"

#include <limits>
#include <string_view>

namespace qinvara::forms {

const std::string& LaunchAnswer(const Launch& launch, LaunchDisplay display) {
    if (display == LaunchDisplay::Wayland && !launch.activationToken.empty())
        return launch.activationToken;
    return launch.startupId;
}

std::uint32_t LaunchTime(const std::string& startupId) {
    constexpr std::string_view kMark = "_TIME";
    // rfind takes the last mark, so only digits after it count: "a_TIME5_TIME12" gives 12.
    const std::size_t mark = startupId.rfind(kMark);
    if (mark == std::string::npos) return 0;
    const std::string_view digits = std::string_view(startupId).substr(mark + kMark.size());
    if (digits.empty()) return 0;
    std::uint64_t time = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return 0;
        time = time * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, so the 64-bit total never overflows; anything past the 32-bit
        // range gives 0.
        if (time > std::numeric_limits<std::uint32_t>::max()) return 0;
    }
    return static_cast<std::uint32_t>(time);
}

}  // namespace qinvara::forms
