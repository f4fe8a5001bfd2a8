// The one modal wait: its call owns a nested loop and returns how the wait
// ended, on the headless platform's loops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/headless/HeadlessPlatform.h"
#include "toolkit/ModalWait.h"

namespace qinvara::forms {
namespace {

class ModalWaitTest : public ::testing::Test {
  protected:
    std::vector<std::string> Loops() const {
        std::vector<std::string> loops;
        for (const std::string& entry : platform.log) {
            if (entry.rfind("loop ", 0) == 0) loops.push_back(entry);
        }
        return loops;
    }

    HeadlessPlatform platform;
};

struct EndCase {
    const char* name;
    std::vector<ModalResult> ends;  // in the order they come, while the wait runs
    ModalResult returned;
};

class WaitEnds : public ModalWaitTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(WaitEnds, ExecReturnsWhatTheFirstEndSaid) {
    ModalWait wait(platform.NewLoop());
    platform.whenIdle = [&] {
        for (const ModalResult end : GetParam().ends) wait.End(end);
    };
    EXPECT_EQ(wait.Exec(), GetParam().returned);
    EXPECT_EQ(Loops(), (std::vector<std::string>{"loop 1", "loop 1 ended"}));
}

INSTANTIATE_TEST_SUITE_P(
    Results, WaitEnds,
    ::testing::Values(EndCase{"closed", {ModalResult::Closed}, ModalResult::Closed},
                      EndCase{"accepted", {ModalResult::Accepted}, ModalResult::Accepted},
                      EndCase{"first_end_counts",
                              {ModalResult::Accepted, ModalResult::Closed},
                              ModalResult::Accepted}),
    [](const auto& info) { return std::string(info.param.name); });

// A window closed while it was being shown ends its wait before the wait
// begins: nothing may keep the caller in a loop that nobody will end.
TEST_F(ModalWaitTest, AWaitEndedBeforeItRunsReturnsAtOnceWithoutALoop) {
    ModalWait wait(platform.NewLoop());
    wait.End(ModalResult::Closed);
    EXPECT_EQ(wait.Exec(), ModalResult::Closed);
    EXPECT_TRUE(Loops().empty());
}

TEST_F(ModalWaitTest, NestedWaitsEachReturnWhenTheirOwnEnds) {
    ModalWait outer(platform.NewLoop());
    std::vector<std::string> order;
    platform.whenIdle = [&] {
        ModalWait inner(platform.NewLoop());
        platform.whenIdle = [&] {
            outer.End(ModalResult::Accepted);  // the outer one first: the inner keeps running
            platform.whenIdle = [&] {
                order.push_back("inner still up");
                inner.End(ModalResult::Closed);
            };
        };
        EXPECT_EQ(inner.Exec(), ModalResult::Closed);
        order.push_back("inner returned");
    };
    EXPECT_EQ(outer.Exec(), ModalResult::Accepted);
    order.push_back("outer returned");
    EXPECT_EQ(order,
              (std::vector<std::string>{"inner still up", "inner returned", "outer returned"}));
    EXPECT_EQ(Loops(),
              (std::vector<std::string>{"loop 1", "loop 2", "loop 2 ended", "loop 1 ended"}));
}

}  // namespace
}  // namespace qinvara::forms
