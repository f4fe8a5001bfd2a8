// Recognising the key a browser view hands back to its window.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "forms/BrowserKeyEcho.h"

namespace qinvara::forms {
namespace {

struct Delivery {
    std::uint32_t time;
    std::uint16_t code;
    bool handedBack;
};

struct EchoCase {
    const char* name;
    std::vector<Delivery> deliveries;
};

void PrintTo(const EchoCase& c, std::ostream* os) { *os << c.name; }

class BrowserKeyEchoTable : public ::testing::TestWithParam<EchoCase> {};

TEST_P(BrowserKeyEchoTable, TheSecondDeliveryOfTheSameEventIsTheHandBack) {
    BrowserKeyEcho echo;
    int i = 0;
    for (const Delivery& d : GetParam().deliveries) {
        EXPECT_EQ(echo.IsHandedBack(d.time, d.code), d.handedBack) << "delivery " << i++;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Deliveries, BrowserKeyEchoTable,
    ::testing::Values(
        EchoCase{"offered_then_handed_back", {{100, 9, false}, {100, 9, true}}},
        // The page took the first key: the next one is new, not a hand-back.
        EchoCase{"a_key_the_page_took", {{100, 9, false}, {120, 9, false}, {120, 9, true}}},
        EchoCase{"same_time_other_key", {{100, 9, false}, {100, 36, false}, {100, 36, true}}},
        // Auto-repeat sends the same code at new times.
        EchoCase{"auto_repeat", {{100, 9, false}, {100, 9, true}, {130, 9, false}, {130, 9, true}}},
        // A hand-back is consumed: the same event a third time is new again.
        EchoCase{"a_third_delivery_is_new", {{100, 9, false}, {100, 9, true}, {100, 9, false}}},
        EchoCase{"time_zero_code_zero_first", {{0, 0, false}, {0, 0, true}}},
        // Ctrl and then 0 both offered before the slow page hands back either.
        EchoCase{"two_keys_with_the_page_at_once",
                 {{100, 37, false}, {115, 19, false}, {100, 37, true}, {115, 19, true}}},
        EchoCase{"handed_back_in_another_order",
                 {{100, 37, false}, {115, 19, false}, {115, 19, true}, {100, 37, true}}},
        // Keys the page took never come back; they leave room for new ones.
        EchoCase{"after_many_keys_the_page_took",
                 {{1, 9, false},
                  {2, 9, false},
                  {3, 9, false},
                  {4, 9, false},
                  {5, 9, false},
                  {6, 9, false},
                  {7, 9, false},
                  {8, 9, false},
                  {9, 9, false},
                  {10, 9, false},
                  {10, 9, true},
                  {9, 9, true},
                  {1, 9, false}}}),
    [](const ::testing::TestParamInfo<EchoCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qinvara::forms
