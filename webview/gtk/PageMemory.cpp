#include "webview/gtk/PageMemory.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/OneShot.h"
#include "webview/PageMemory.h"
#include "webview/gtk/EngineProcesses.h"

namespace qinvara::webview {
namespace {

std::string FirstLine(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// Whether a child is a web process, asked once of each that is: a child
// just started may not carry its program's name yet.
bool IsWebProcess(int pid, std::set<int>& known) {
    if (known.contains(pid)) return true;
    if (ProcessName(pid) != kWebProcessName) return false;
    known.insert(pid);
    return true;
}

std::vector<ProcessMemory> MeasureWebProcesses(bool everyThread, std::set<int>& known) {
    static const auto pageKiB = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE) / 1024);
    std::vector<ProcessMemory> measured;
    const std::set<int> children = ProgramChildren(everyThread);
    std::erase_if(known, [&](int pid) { return !children.contains(pid); });
    for (int pid : children) {
        if (!IsWebProcess(pid, known)) continue;
        // statm: the size, then the resident pages.
        unsigned long long size = 0;
        unsigned long long resident = 0;
        const std::string statm = FirstLine("/proc/" + std::to_string(pid) + "/statm");
        if (std::sscanf(statm.c_str(), "%llu %llu", &size, &resident) != 2)
            continue;  // it ended meanwhile
        measured.push_back({.pid = pid, .residentKiB = resident * pageKiB});
    }
    return measured;
}

// Every thread's children are read at every this many measures.
constexpr int kEveryThreadEach = 8;

struct Watch {
    PageMemoryWatch rule;
    OneShot next;
    std::function<void(int)> end;
    std::set<int> known;  // the children known to be web processes
    int measures = 0;

    void Measure() {
        const bool everyThread = measures++ % kEveryThreadEach == 0;
        const MemoryStep step =
            rule.Measured(MeasureWebProcesses(everyThread, known), MemoryClock::now());
        for (int pid : step.end) end(pid);
        next.Start(step.nextMeasure, [this] { Measure(); });
    }
};

}  // namespace

void WatchPageMemory(std::function<void(int pid)> end) {
    static Watch watch;
    if (watch.end) return;
    watch.end = std::move(end);
    watch.Measure();
}

}  // namespace qinvara::webview
