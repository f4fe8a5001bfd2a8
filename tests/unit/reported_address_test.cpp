// The address a browser view reports while the engine loads, swaps web
// processes and cancels loads: a table of engine event sequences.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "webview/ReportedAddress.h"

namespace qinvara::webview {
namespace {

// One thing the engine or the program does, with where the engine says it
// is afterwards.
struct Request {
    std::string address;
};
struct Started {};
struct Committed {};
struct Preparing {
    std::string address;
};
struct Failed {
    bool cancelled;
    bool explained = false;  // the program's page shown under the failed address
};
struct UriChanged {
    bool loading;
};
struct HistoryStep {};
using Step = std::variant<Request, Started, Committed, Failed, UriChanged, HistoryStep, Preparing>;

struct Moment {
    Step step;
    std::string engine;    // the engine's own address after the step
    std::string reported;  // what the view must report then
};

struct Sequence {
    const char* name;
    std::string engineAtStart;
    std::vector<Moment> moments;
};

void PrintTo(const Sequence& s, std::ostream* os) { *os << s.name; }

class ReportedAddressTable : public ::testing::TestWithParam<Sequence> {};

TEST_P(ReportedAddressTable, ReportsWhereTheViewIsGoingUntilTheEngineGetsThere) {
    ReportedAddress address;
    std::string engine = GetParam().engineAtStart;
    int i = 0;
    for (const Moment& m : GetParam().moments) {
        std::visit(
            [&](const auto& step) {
                using T = std::decay_t<decltype(step)>;
                if constexpr (std::is_same_v<T, Request>) {
                    address.Requested(step.address, engine);
                } else if constexpr (std::is_same_v<T, Started>) {
                    address.LoadStarted(m.engine);
                } else if constexpr (std::is_same_v<T, Committed>) {
                    address.LoadCommitted(m.engine);
                } else if constexpr (std::is_same_v<T, Preparing>) {
                    address.Preparing(step.address);
                } else if constexpr (std::is_same_v<T, Failed>) {
                    address.LoadFailed(step.cancelled, step.explained);
                } else if constexpr (std::is_same_v<T, UriChanged>) {
                    address.AddressChanged(m.engine, step.loading);
                } else {
                    address.HistoryStepped();
                }
            },
            m.step);
        engine = m.engine;
        EXPECT_EQ(address.Report(engine), m.reported) << "after step " << i;
        ++i;
    }
}

const std::string kHome = "https://m.test/webhp?hl=zh-CN";
const std::string kResults = "https://m.test/webhp?hl=zh-CN#q=a";
const std::string kOther = "https://m.test/search?q=b";

INSTANTIATE_TEST_SUITE_P(
    EngineEvents, ReportedAddressTable,
    ::testing::Values(
        Sequence{
            "nothing_requested_reports_the_engine", kHome, {{UriChanged{false}, kOther, kOther}}},
        Sequence{"plain_load_commits",
                 kHome,
                 {{Request{kResults}, kHome, kResults},
                  {Started{}, kResults, kResults},
                  {Committed{}, kResults, kResults},
                  {UriChanged{false}, kOther, kOther}}},
        // While the load moves to a new web process the engine reports the
        // page it is leaving: the view keeps reporting where it is going.
        Sequence{"process_swap_reports_the_page_left_for_a_while",
                 kHome,
                 {{Request{kResults}, kHome, kResults},
                  {Started{}, kHome, kResults},
                  {UriChanged{true}, kHome, kResults},
                  {Failed{true}, kHome, kResults},
                  {Started{}, kResults, kResults},
                  {Committed{}, kResults, kResults}}},
        Sequence{"cancelled_for_a_newer_request",
                 kHome,
                 {{Request{kResults}, kHome, kResults},
                  {Request{kOther}, kHome, kOther},
                  {Failed{true}, kHome, kOther},
                  {Committed{}, kOther, kOther}}},
        Sequence{"a_real_failure_hands_back_to_the_engine",
                 kHome,
                 {{Request{kResults}, kHome, kResults}, {Failed{false}, kHome, kHome}}},
        Sequence{"an_explained_failure_stays_at_the_failed_address",
                 kHome,
                 {{Request{kResults}, kHome, kResults}, {Failed{false, true}, kHome, kResults}}},
        // A load of some third address is the page's own doing.
        Sequence{"the_page_goes_elsewhere_before_arrival",
                 kHome,
                 {{Request{kResults}, kHome, kResults}, {Started{}, kOther, kOther}}},
        Sequence{"arriving_within_the_page_without_a_load",
                 kHome,
                 {{Request{kResults}, kHome, kResults},
                  {UriChanged{true}, kResults, kResults},
                  {UriChanged{false}, kResults, kResults},
                  {UriChanged{false}, kOther, kOther}}},
        Sequence{"the_address_changes_elsewhere_while_not_loading",
                 kHome,
                 {{Request{kResults}, kHome, kResults}, {UriChanged{false}, kOther, kResults}}},
        Sequence{"a_history_step_hands_back_to_the_engine",
                 kResults,
                 {{Request{kOther}, kResults, kOther}, {HistoryStep{}, kHome, kHome}}},
        // The empty page that gets a view ready may still be loading when
        // the first search starts; its events do not end the search's request.
        Sequence{"the_ready_page_still_loading_when_the_search_starts",
                 "",
                 {{Preparing{"about:blank"}, "", ""},
                  {Request{kResults}, "", kResults},
                  {Started{}, "about:blank", kResults},
                  {Committed{}, "about:blank", kResults},
                  {UriChanged{true}, "", kResults},
                  {Started{}, kResults, kResults},
                  {Committed{}, kResults, kResults},
                  {UriChanged{false}, kOther, kOther}}},
        Sequence{"the_ready_page_cancelled_by_the_search",
                 "",
                 {{Preparing{"about:blank"}, "", ""},
                  {Started{}, "about:blank", "about:blank"},
                  {Request{kResults}, "about:blank", kResults},
                  {Failed{true}, "about:blank", kResults},
                  {Committed{}, kResults, kResults}}},
        // The ready page was cut short before it committed: while the
        // search's load moves to its own web process, the engine has no
        // address to report.
        Sequence{"no_address_while_the_search_moves_process",
                 "",
                 {{Preparing{"about:blank"}, "", ""},
                  {Started{}, "about:blank", "about:blank"},
                  {Request{kResults}, "about:blank", kResults},
                  {Failed{true}, "", kResults},
                  {Started{}, "", kResults},
                  {UriChanged{true}, "", kResults},
                  {Started{}, kResults, kResults},
                  {Committed{}, kResults, kResults}}},
        Sequence{"a_request_for_the_ready_page_itself_commits",
                 "",
                 {{Preparing{"about:blank"}, "", ""},
                  {Request{"about:blank"}, "", "about:blank"},
                  {Committed{}, "about:blank", "about:blank"},
                  {UriChanged{false}, kHome, kHome}}},
        Sequence{"an_empty_request_is_reported_as_asked",
                 kResults,
                 {{Request{""}, kResults, ""}, {Started{}, "", ""}, {Committed{}, "", ""}}}),
    [](const ::testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qinvara::webview
