// The memory ceiling of every web process, in the engine's own terms
// (its memory-pressure settings). A results page of the mirror takes a few
// tens of MiB; a page that allocates without end is ended at the kill
// threshold instead of taking the machine's memory.
#pragma once

namespace qinvara::forms {

struct PageMemoryCeiling {
    // The limit, in MiB, that the thresholds below are fractions of.
    unsigned limitMiB = 1024;
    // From here the engine frees its caches now and then, and ...
    double conservative = 0.33;
    // ... from here as hard as it can.
    double strict = 0.5;
    // At the limit the process is ended.
    double kill = 1.0;
    // How often the process measures itself. Each measure reads the
    // process's memory map, about 10 ms of an idle page's process: every 2 s
    // it costs about 0.5 % of a core, every 0.5 s four times that. A page
    // allocating in a loop grows a few hundred MiB a second, and gets that
    // much more past the limit for each second between two measures.
    double pollSeconds = 2.0;
};

inline constexpr PageMemoryCeiling kPageMemoryCeiling{};

}  // namespace qinvara::forms
