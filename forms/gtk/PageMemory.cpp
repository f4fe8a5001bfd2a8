/*
 * Measures the resident memory of the program's web engine processes and passes each process a
 * PageMemoryWatch rule picks to a callback that ends it. The rule also gives the delay to the next
 * measurement, so one static watch keeps measuring for the rest of the run once the first call
 * starts it.
 */
#include "forms/gtk/PageMemory.h"

#include <glib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "forms/PageMemory.h"
#include "forms/gtk/OneShot.h"

namespace qinvara::forms {
namespace {

// The kernel's name of the engine's web processes (15 characters of it).
constexpr std::string_view kWebProcessName = "WebKitWebProces";

// Empty when the file cannot be read, as after the process has ended, so such a process fails the
// name check or the statm parse.
std::string FirstLine(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// The program's children, whichever of its threads started them.
std::vector<int> Children() {
    std::vector<int> children;
    g_autoptr(GDir) tasks = g_dir_open("/proc/self/task", 0, nullptr);
    if (tasks == nullptr) return children;
    while (const char* task = g_dir_read_name(tasks)) {
        std::ifstream list(std::string("/proc/self/task/") + task + "/children");
        int pid = 0;
        while (list >> pid) children.push_back(pid);
    }
    return children;
}

std::vector<ProcessMemory> MeasureWebProcesses() {
    // statm counts pages; with 4096-byte pages this is 4, so 1000 resident pages give 4000 KiB.
    static const auto pageKiB = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE) / 1024);
    std::vector<ProcessMemory> measured;
    for (int pid : Children()) {
        const std::string proc = "/proc/" + std::to_string(pid);
        if (FirstLine(proc + "/comm") != kWebProcessName) continue;
        // statm: the size, then the resident pages.
        unsigned long long size = 0;
        unsigned long long resident = 0;
        if (std::sscanf(FirstLine(proc + "/statm").c_str(), "%llu %llu", &size, &resident) != 2)
            continue;  // it ended meanwhile
        measured.push_back({.pid = pid, .residentKiB = resident * pageKiB});
    }
    return measured;
}

struct Watch {
    PageMemoryWatch rule;
    OneShot next;
    std::function<void(int)> end;

    void Measure() {
        const MemoryStep step = rule.Measured(MeasureWebProcesses(), MemoryClock::now());
        for (int pid : step.end) end(pid);
        // Each measurement schedules the next at the delay the rule returns; the watch is static,
        // so `this` outlives the timer.
        next.Start(step.nextMeasure, [this] { Measure(); });
    }
};

}  // namespace

void WatchPageMemory(std::function<void(int pid)> end) {
    static Watch watch;
    // Only the first call takes effect; later ones keep the first callback.
    if (watch.end) return;
    watch.end = std::move(end);
    watch.Measure();
}

}  // namespace qinvara::forms
