/*
 * Builds the mirror's search address for a query and the fixed list of its home-page addresses,
 * which the home-page watch compares the result view against.
 */
#include "search/SearchAddresses.h"

#include "hosts/Hosts.h"

namespace qinvara {

Text SearchUrl(const Text& query) {
    return Text("https://") + Text(MirrorHost) + Text("/webhp?hl=zh-CN#hl=zh-CN&q=") + query +
           Text("=?") + Text(SiteHost);
}

const std::array<Text, 5>& HomePageAddresses() {
    // Built once, on the first call.
    static const std::array<Text, 5> addresses{
        Text("https://") + Text(MirrorHost) + Text("/webhp?hl=zh-CN"),
        Text("https://") + Text(MirrorHost) + Text("/webhp?hl=en"),
        Text("https://") + Text(MirrorHost) + Text("/"),
        Text("http://") + Text(MirrorHost) + Text("/"),
        Text(""),
    };
    return addresses;
}

}  // namespace qinvara
