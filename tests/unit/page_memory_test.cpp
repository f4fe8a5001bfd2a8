// The memory ceiling: which processes are ended, and when they are measured
// next.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "webview/PageMemory.h"

namespace qinvara::webview {
namespace {

using std::chrono::milliseconds;

constexpr std::uint64_t kMiB = 1024;
constexpr PageMemoryCeiling kCeiling{};
const MemoryClock::time_point kStart{};

// One round of measures: each process's resident MiB, after `after` since the
// round before.
struct Round {
    milliseconds after;
    std::vector<ProcessMemory> processes;  // resident in MiB here
    std::vector<int> ended;
    milliseconds next;
};

struct WatchCase {
    const char* what;
    std::vector<Round> rounds;
};

std::vector<ProcessMemory> InKiB(std::vector<ProcessMemory> processes) {
    for (ProcessMemory& process : processes) process.residentKiB *= kMiB;
    return processes;
}

TEST(PageMemoryWatch, EndsWhatPassesTheCeilingAndMeasuresSoonerAsAProcessNearsIt) {
    const WatchCase cases[] = {
        {"small still pages are measured about twice a second",
         // 1024 - 150 = 874 MiB left; at 1 GiB/s half of that takes 426 ms
         {{milliseconds(0), {{10, 150}, {11, 90}}, {}, milliseconds(426)},
          {milliseconds(426), {{10, 150}, {11, 90}}, {}, milliseconds(426)}}},
        {"no process at all: once a second", {{milliseconds(0), {}, {}, milliseconds(1000)}}},
        {"a large still page is measured sooner",
         {{milliseconds(0), {{10, 800}}, {}, milliseconds(109)}}},
        {"a page growing faster than assumed is measured at its own pace",
         // 600 MiB in 451 ms: 1330 MiB/s; 324 MiB left, halfway in 121 ms
         {{milliseconds(0), {{10, 100}}, {}, milliseconds(451)},
          {milliseconds(451), {{10, 700}}, {}, milliseconds(121)}}},
        {"never sooner than 100 ms apart",
         {{milliseconds(0), {{10, 1020}}, {}, milliseconds(100)}}},
        {"exactly at the ceiling is still allowed, one MiB past it is ended",
         {{milliseconds(0), {{10, 1024}, {11, 1025}}, {11}, milliseconds(100)}}},
        {"every process past it is ended, the others weighed as ever",
         {{milliseconds(0), {{10, 2000}, {11, 100}, {12, 1500}}, {10, 12}, milliseconds(451)}}},
        {"a shrinking page is measured at the assumed pace",
         {{milliseconds(0), {{10, 500}}, {}, milliseconds(255)},
          {milliseconds(255), {{10, 100}}, {}, milliseconds(451)}}},
        {"an ended process's id used again starts afresh",
         // measured against the 100 MiB before, it would seem to grow 3 GiB/s
         {{milliseconds(0), {{10, 100}}, {}, milliseconds(451)},
          {milliseconds(100), {{10, 2000}}, {10}, milliseconds(1000)},
          {milliseconds(100), {{10, 700}}, {}, milliseconds(158)}}},
    };
    for (const WatchCase& c : cases) {
        PageMemoryWatch watch;
        MemoryClock::time_point now = kStart;
        int round = 0;
        for (const Round& r : c.rounds) {
            now += r.after;
            const MemoryStep step = watch.Measured(InKiB(r.processes), now);
            EXPECT_EQ(step.end, r.ended) << c.what << ", round " << round;
            EXPECT_EQ(step.nextMeasure, r.next) << c.what << ", round " << round;
            ++round;
        }
    }
}

// A page allocating at a steady pace from a small start, measured when the
// watch asks: how far past the ceiling it is when it is ended.
std::uint64_t OvershootMiB(std::uint64_t mibPerSecond) {
    PageMemoryWatch watch;
    MemoryClock::time_point now = kStart;
    milliseconds elapsed{0};
    for (;;) {
        const std::uint64_t resident = 100 + mibPerSecond * elapsed.count() / 1000;
        const MemoryStep step = watch.Measured({{10, resident * kMiB}}, now);
        if (!step.end.empty()) return resident - kCeiling.limitKiB / kMiB;
        now += step.nextMeasure;
        elapsed += step.nextMeasure;
    }
}

TEST(PageMemoryWatch, APageIsEndedLittlePastTheCeilingWhateverItsPace) {
    // Its pace is learnt in one measure; from then on each measure comes
    // halfway to the ceiling, at the least 100 ms apart: a page gets past it
    // at most what it takes in 100 ms.
    for (const std::uint64_t pace : {64U, 256U, 1024U, 2048U})
        EXPECT_LE(OvershootMiB(pace), pace / 10) << pace << " MiB a second";
}

}  // namespace
}  // namespace qinvara::webview
