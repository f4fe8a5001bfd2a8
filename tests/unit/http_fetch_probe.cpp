// Fetches the address given as its first argument with HttpFetch and writes
// the body to standard output: lets a test run a fetch in a process of its
// own (private namespaces, proxy variables, a memory limit). The optional
// second and third arguments are the most bytes kept and the milliseconds
// the fetch may take (by default, no practical limit on either).
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>

#include "text/Text.h"
#include "update/HttpFetch.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) return 2;
    qinvara::FetchLimits limits{qinvara::FetchClock::now() + std::chrono::minutes(10),
                                static_cast<std::size_t>(-1)};
    if (argc > 2) limits.mostBytes = std::strtoull(argv[2], nullptr, 10);
    if (argc > 3)
        limits.deadline = qinvara::FetchClock::now() +
                          std::chrono::milliseconds(std::strtoll(argv[3], nullptr, 10));
    qinvara::Bytes body = qinvara::HttpFetch(qinvara::Text(argv[1]), limits);
    // Plain writes: after running out of memory nothing more may be allocated.
    std::size_t written = 0;
    while (written < body.size()) {
        ssize_t count = write(STDOUT_FILENO, body.data() + written, body.size() - written);
        if (count <= 0) return 3;
        written += static_cast<std::size_t>(count);
    }
    return 0;
}
