#include "webview/gtk/EngineProcesses.h"

#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <vector>

namespace qinvara::webview {
namespace {

void AddChildren(const std::string& task, std::set<int>& children) {
    std::ifstream list("/proc/self/task/" + task + "/children");
    int pid = 0;
    while (list >> pid) children.insert(pid);
}

// Killed, a process is gone in milliseconds; one stuck in the kernel is
// not waited for beyond this.
constexpr gint64 kEndWaitUs = G_USEC_PER_SEC;
constexpr gulong kEndPollUs = 2000;

// Gone once it has exited, reaped or not. It is left for GLib's own watch
// of it to reap, which would warn of a child someone else had reaped.
bool Gone(int pid) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return errno == ECHILD;  // reaped already
    return info.si_pid == pid;
}

}  // namespace

std::set<int> ProgramChildren(bool everyThread) {
    std::set<int> children;
    AddChildren(std::to_string(getpid()), children);
    if (!everyThread) return children;
    g_autoptr(GDir) tasks = g_dir_open("/proc/self/task", 0, nullptr);
    if (tasks == nullptr) return children;
    while (const char* task = g_dir_read_name(tasks)) AddChildren(task, children);
    return children;
}

std::string ProcessName(int pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(file, name);
    return name;
}

void EndEngineProcesses() {
    // Only the engine's: a browser the program started for the user is its
    // child too, and outlives it.
    std::vector<int> ending;
    for (const int pid : ProgramChildren(true)) {
        const std::string name = ProcessName(pid);
        if (name != kWebProcessName && name != kNetworkProcessName) continue;
        if (kill(pid, SIGKILL) == 0) ending.push_back(pid);
    }
    const gint64 deadline = g_get_monotonic_time() + kEndWaitUs;
    while (!ending.empty() && g_get_monotonic_time() < deadline) {
        std::erase_if(ending, Gone);
        if (!ending.empty()) g_usleep(kEndPollUs);
    }
}

}  // namespace qinvara::webview
