/*
 * Runs the HTTP fetch probe in a forked child, optionally inside new mount and network namespaces,
 * and collects what it writes to standard output. FetchInChild first builds the argument and
 * environment arrays and, when asked, a PrivateNameServer whose files are written before the fork.
 * In the child, RunChild unshares namespaces, bind-mounts the bundle and name files, brings
 * loopback up, limits address space, points stdout at a pipe and execs. The parent reads the pipe
 * until end of file or a shared 120-second deadline, killing the child on time-out, then reaps it.
 * It reports isolation as failed only on exit status kCannotIsolate.
 */
#include "tests/unit/isolated_fetch.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace qinvara::testing {
namespace {

// The child exits with this status when any isolation step fails. The parent maps it to isolated =
// false.
constexpr int kCannotIsolate = 77;
// One deadline for the whole read loop, not for each read.
constexpr auto kChildDeadline = std::chrono::seconds(120);
constexpr const char* kSystemBundle = "/etc/ssl/certs/ca-certificates.crt";
// A loopback address, so it is reachable inside a new network namespace once lo is up. It is
// written into resolv.conf and, for a silent server, bound.
constexpr const char* kNameServer = "127.0.0.53";
constexpr std::uint16_t kDnsPort = 53;

// A private name server's set-up, made before the fork: the files laid over
// the system's name service configuration, in a folder of their own for as
// long as the child may need them, and what the child's calls need.
class PrivateNameServer {
  public:
    // mkdtemp overwrites the XXXXXX in place and creates the folder. If it fails, construction
    // throws before any file is written.
    explicit PrivateNameServer(Isolation::NameServer kind)
        : silent(kind == Isolation::NameServer::Silent) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qinvara-names-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
        folder_ = pattern;
        resolvConf = folder_ + "/resolv.conf";
        nsswitchConf = folder_ + "/nsswitch.conf";
        // The resolver's own time-out and attempts, as on any machine.
        std::ofstream(resolvConf) << "nameserver " << kNameServer << "\n";
        // The hosts file, then that server: nothing that could ask outside.
        std::ofstream(nsswitchConf) << "hosts: files dns\n";
        // Copies "lo" together with its terminating NUL, hence 3 bytes.
        std::memcpy(loopback.ifr_name, "lo", 3);
        loopback.ifr_flags = IFF_UP;
        address.sin_family = AF_INET;
        address.sin_port = htons(kDnsPort);
        inet_pton(AF_INET, kNameServer, &address.sin_addr);
    }
    // Copying is deleted because each copy's destructor would remove the same folder.
    PrivateNameServer(const PrivateNameServer&) = delete;
    PrivateNameServer& operator=(const PrivateNameServer&) = delete;
    // Runs only in the parent, when FetchInChild returns. The child never reaches it, since it
    // ends in execve or _exit.
    ~PrivateNameServer() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // In the child: loopback up and, for a silent server, its port bound and
    // kept open across exec without ever being read.
    bool SetUp() const {
        const int control = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (control < 0) return false;
        const bool up = ioctl(control, SIOCSIFFLAGS, &loopback) == 0;
        close(control);
        // Without a silent server, nothing listens on port 53. With one, the socket lacks
        // SOCK_CLOEXEC, so it stays bound in the exec'd probe and queries to it are never
        // answered.
        if (!up || !silent) return up;
        const int server = socket(AF_INET, SOCK_DGRAM, 0);
        return server >= 0 &&
               bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }

    bool silent;
    std::string resolvConf;
    std::string nsswitchConf;
    ifreq loopback{};
    sockaddr_in address{};

  private:
    std::string folder_;
};

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void RunChild(const Isolation& isolation, const PrivateNameServer* names, int output,
                           char* const argv[], char* const envp[]) {
    // A mount namespace is needed for either bind mount, and a network namespace for noNetwork or
    // a private name server.
    int namespaces = 0;
    if (!isolation.trustedBundle.empty() || names != nullptr) namespaces |= CLONE_NEWNS;
    if (isolation.noNetwork || names != nullptr) namespaces |= CLONE_NEWNET;
    if (namespaces != 0 && unshare(namespaces) != 0) _exit(kCannotIsolate);
    // Marks / recursively private so the bind mounts below stay in the child's namespace and do
    // not propagate back.
    if ((namespaces & CLONE_NEWNS) != 0 &&
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        _exit(kCannotIsolate);
    }
    if (!isolation.trustedBundle.empty() &&
        mount(isolation.trustedBundle.c_str(), kSystemBundle, nullptr, MS_BIND, nullptr) != 0) {
        _exit(kCannotIsolate);
    }
    if (names != nullptr) {
        if (mount(names->resolvConf.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0 ||
            mount(names->nsswitchConf.c_str(), "/etc/nsswitch.conf", nullptr, MS_BIND, nullptr) !=
                0 ||
            !names->SetUp()) {
            _exit(kCannotIsolate);
        }
    }
    // An addressSpace of 0 means no limit is set.
    if (isolation.addressSpace != 0) {
        rlimit limit{isolation.addressSpace, isolation.addressSpace};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(kCannotIsolate);
    }
    // The pipe end was opened with O_CLOEXEC, but the dup2 copy on stdout is not, so only stdout
    // survives exec. The statuses 126 and 127 keep these failures apart from kCannotIsolate.
    if (dup2(output, STDOUT_FILENO) < 0) _exit(126);
    execve(argv[0], argv, envp);
    _exit(127);
}

}  // namespace

ChildFetch FetchInChild(const std::string& address, const Isolation& isolation) {
    std::string probe = QINVARA_HTTP_FETCH_PROBE;
    std::string target = address;
    // Empty limits fall back to "-1" bytes and "600000" ms, passed to the probe as text.
    std::string mostBytes = isolation.mostBytes.empty() ? "-1" : isolation.mostBytes;
    std::string milliseconds = isolation.milliseconds.empty() ? "600000" : isolation.milliseconds;
    char* argv[] = {probe.data(), target.data(), mostBytes.data(), milliseconds.data(), nullptr};

    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
    environment.insert(environment.end(), isolation.environment.begin(),
                       isolation.environment.end());
    // Built only after environment is complete, so the data() pointers are not moved by later
    // growth.
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::optional<PrivateNameServer> names;
    // Created before the fork so mkdtemp and file writes stay out of the child, where only
    // async-signal-safe calls are allowed.
    if (isolation.nameServer != Isolation::NameServer::System) names.emplace(isolation.nameServer);

    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    pid_t child = fork();
    if (child < 0) throw std::runtime_error("no fork");
    if (child == 0) {
        close(pipeEnds[0]);
        RunChild(isolation, names ? &*names : nullptr, pipeEnds[1], argv, envp.data());
    }
    // The parent drops its write end so read returns 0 once the child, the only writer left,
    // exits.
    close(pipeEnds[1]);

    ChildFetch result;
    const auto deadline = std::chrono::steady_clock::now() + kChildDeadline;
    char buffer[65536];
    // Each poll waits only for what remains of the shared deadline. For example, at 119.5 s left
    // is 500 ms. A time-out or poll error kills the child.
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{pipeEnds[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            kill(child, SIGKILL);  // a fetch that never ends is a failure
            break;
        }
        ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        // A read of 0 is end of file. A negative result also ends the loop.
        if (got <= 0) break;
        result.body.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);

    int status = 0;
    // Reaps the child, including one killed by the time-out.
    waitpid(child, &status, 0);
    // A child killed by the time-out still counts as isolated but not as clean.
    result.isolated = !(WIFEXITED(status) && WEXITSTATUS(status) == kCannotIsolate);
    result.exitedCleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

}  // namespace qinvara::testing
