// Runs one HttpFetch in a child process (http_fetch_probe) that may get a
// private view of the system: a certificate bundle that also trusts the test
// CA, a network without any route, a name server that fails, proxy
// variables, a memory limit.
#pragma once

#include <sys/resource.h>

#include <string>
#include <vector>

namespace qinvara::testing {

struct Isolation {
    // How the child's only name server fails. Its network is then private,
    // with loopback up and nothing else, and its host names come from the
    // hosts file and that server alone.
    enum class NameServer {
        System,    // no private name server: the machine's own set-up
        Silent,    // takes every query on loopback and never answers
        Refusing,  // nothing listens: each query is refused at once
    };

    // Laid over the system's certificate bundle in a private mount namespace.
    std::string trustedBundle;
    // A network namespace of its own, with no interface up: nothing leaves.
    bool noNetwork = false;
    NameServer nameServer = NameServer::System;
    // "NAME=value" added to the child's environment.
    std::vector<std::string> environment;
    // Address-space limit in bytes; 0 for none.
    rlim_t addressSpace = 0;
    // The fetch's limits as the probe takes them: the most bytes kept and
    // the milliseconds it may take; empty for no practical limit.
    std::string mostBytes;
    std::string milliseconds;
};

struct ChildFetch {
    // False when the namespaces could not be made (no privilege): skip.
    bool isolated = true;
    // True when the child ended by returning from main with status 0.
    bool exitedCleanly = false;
    std::string body;
};

ChildFetch FetchInChild(const std::string& address, const Isolation& isolation);

}  // namespace qinvara::testing
