// The memory ceiling of every web process. A results page of the mirror
// takes a few tens of MiB; a page that allocates without end is ended near
// the ceiling instead of taking the machine's memory.
//
// The program measures the processes itself, a single small read each, so
// that an idle page costs nothing: the engine's own ceiling had each process
// read its whole memory map every 2 s. The measures come as often as the
// fastest growing process needs: seldom while every page is small and
// still, more often as one grows towards the ceiling, so that it gets
// little past it whatever its pace.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace qinvara::webview {

using MemoryClock = std::chrono::steady_clock;

struct PageMemoryCeiling {
    // A process resident past this is ended.
    std::uint64_t limitKiB = 1024 * 1024;
    // The growth assumed of a process not yet seen growing faster: a page
    // that starts allocating between two measures, as fast as a page can
    // here, is caught by the next one before the ceiling.
    std::uint64_t assumedKiBPerSecond = 1024 * 1024;
    // Measures never come closer together, nor further apart.
    std::chrono::milliseconds soonest{100};
    std::chrono::milliseconds latest{1000};
};

inline constexpr PageMemoryCeiling kPageMemoryCeiling{};

// One process measured: its id and its resident memory.
struct ProcessMemory {
    int pid = 0;
    std::uint64_t residentKiB = 0;
};

struct MemoryStep {
    std::vector<int> end;  // the processes past the ceiling, to be ended now
    std::chrono::milliseconds nextMeasure{};
    bool operator==(const MemoryStep&) const = default;
};

// Weighs each round of measures of the run's web processes.
class PageMemoryWatch {
  public:
    explicit PageMemoryWatch(PageMemoryCeiling ceiling = kPageMemoryCeiling) : ceiling_(ceiling) {}

    // The processes as measured at `now`; a process not among them has ended.
    MemoryStep Measured(const std::vector<ProcessMemory>& processes, MemoryClock::time_point now) {
        MemoryStep step{.nextMeasure = ceiling_.latest};
        std::map<int, Seen> seen;
        for (const ProcessMemory& process : processes) {
            if (process.residentKiB > ceiling_.limitKiB) {
                step.end.push_back(process.pid);
                continue;  // a new process of the same id starts afresh
            }
            std::uint64_t perSecond = ceiling_.assumedKiBPerSecond;
            if (auto before = seen_.find(process.pid); before != seen_.end()) {
                const auto elapsed =
                    std::chrono::duration_cast<std::chrono::milliseconds>(now - before->second.at)
                        .count();
                if (elapsed > 0 && process.residentKiB > before->second.residentKiB) {
                    const std::uint64_t grown = process.residentKiB - before->second.residentKiB;
                    perSecond = std::max(perSecond, grown * 1000 / elapsed);
                }
            }
            // Half the time the process would take to reach the ceiling at
            // that pace: each measure halves what is left, down to the soonest.
            const std::uint64_t headroom = ceiling_.limitKiB - process.residentKiB;
            const auto untilHalfway = std::chrono::milliseconds(headroom * 500 / perSecond);
            step.nextMeasure = std::min(step.nextMeasure, untilHalfway);
            seen.emplace(process.pid, Seen{process.residentKiB, now});
        }
        step.nextMeasure = std::max(step.nextMeasure, ceiling_.soonest);
        seen_ = std::move(seen);
        return step;
    }

  private:
    struct Seen {
        std::uint64_t residentKiB;
        MemoryClock::time_point at;
    };
    PageMemoryCeiling ceiling_;
    std::map<int, Seen> seen_;
};

}  // namespace qinvara::webview
