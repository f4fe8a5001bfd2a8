"""A private network and mount namespace in which the program's host names
lead to loopback, or to an address that swallows every packet, or are left
to a name server on loopback.

Nothing outside the namespace is touched: /etc/hosts (and, for a while,
/etc/resolv.conf and /etc/nsswitch.conf) is replaced by a bind mount that
ends with the namespace, and the only links are loopback and a veth pair
whose both ends stay inside. No test traffic can leave.
"""

import contextlib
import ipaddress
import os
import subprocess
import sys
import tempfile

_MARK = "QINVARA_TESTBED_NAMESPACE"

LOOPBACK = "127.0.0.1"
# Routed onto the veth pair with a fixed neighbour that nobody answers for:
# a connection attempt's packets vanish, as behind a dropping firewall.
SILENT_ADDRESS = "192.0.2.2"

HOSTS = "/etc/hosts"
RESOLV_CONF = "/etc/resolv.conf"
NSSWITCH_CONF = "/etc/nsswitch.conf"
# A name service cache daemon would answer from outside the namespace.
NSCD_SOCKET = "/var/run/nscd/socket"


def inside():
    """Whether this process runs in a namespace that enter() made."""
    return os.environ.get(_MARK) == "inside"


def enter(command=None):
    """Runs `command` (by default this program again, as it was started) in
    a new namespace in place of this process, unless this is inside one.

    It also becomes a session of its own, and so a scheduling group of its
    own: the driver and everything it starts share one CPU share."""
    if inside():
        return
    command = command or [sys.executable, *sys.argv]
    env = {**os.environ, _MARK: "inside"}
    if os.geteuid() == 0:
        unshare = ["unshare", "--net", "--mount", "--"]
    else:
        # Without root, a user namespace in which we are root may still do it.
        unshare = ["unshare", "--user", "--map-root-user", "--net", "--mount", "--"]
        if subprocess.run([*unshare, "true"], stderr=subprocess.DEVNULL).returncode != 0:
            sys.exit("error: a private network and mount namespace is needed: run as root, or "
                     "enable unprivileged user namespaces (sysctl "
                     "kernel.unprivileged_userns_clone=1)")
    prefix = ["setsid", "--wait", *unshare]
    os.execvpe(prefix[0], prefix + command, env)


def raise_priority(increment):
    """Lowers the niceness of this process and of its scheduling group (the
    session) by `increment`, for everything started from now on. Other work
    on a shared machine then disturbs the measurements less. Needs root."""
    os.nice(increment)
    try:
        with open("/proc/self/autogroup", "w", encoding="ascii") as group:
            group.write(str(os.nice(0)))
    except FileNotFoundError:
        pass  # no automatic grouping: the process niceness is all there is


def _run(*command):
    subprocess.run(command, check=True)


class PrivateNetwork:
    """Loopback, one veth pair, and a hosts file of our own (in `work_dir`)
    in which every name of `names` leads to loopback."""

    def __init__(self, names, work_dir):
        if not inside():
            raise RuntimeError("call namespace.enter() first")
        self.names = list(names)
        _run("mount", "--make-rprivate", "/")
        # X servers in other namespaces all take display :0 (their abstract
        # sockets are apart) but would share the socket file, which
        # python-xlib prefers: a folder of our own keeps us on our server.
        os.makedirs("/tmp/.X11-unix", exist_ok=True)
        _run("mount", "-t", "tmpfs", "-o", "mode=1777", "tmpfs", "/tmp/.X11-unix")
        _run("ip", "link", "set", "lo", "up")
        # glibc's AI_ADDRCONFIG hides 127.0.0.1 when only loopback has an
        # address; the engine's resolver then finds nothing.
        _run("ip", "link", "add", "qt0", "type", "veth", "peer", "name", "qt1")
        _run("ip", "addr", "add", "192.0.2.1/32", "dev", "qt0")
        _run("ip", "link", "set", "qt0", "up")
        _run("ip", "link", "set", "qt1", "up")
        _run("ip", "route", "add", f"{SILENT_ADDRESS}/32", "dev", "qt0")
        _run("ip", "neigh", "add", SILENT_ADDRESS, "lladdr", "02:00:00:00:00:02", "dev", "qt0",
             "nud", "permanent")
        hosts = os.path.join(work_dir, "hosts")
        open(hosts, "w").close()
        _run("mount", "--bind", hosts, HOSTS)
        point_names_at(self.names, LOOPBACK)

    def point_names_at(self, address):
        """Makes every name resolve to `address` for processes started from now on."""
        point_names_at(self.names, address)


def _ours():
    """Whether /etc/hosts is a mount of its own here, as PrivateNetwork makes it."""
    with open("/proc/self/mountinfo", encoding="utf-8") as mounts:
        return inside() and any(line.split()[4] == HOSTS for line in mounts)


def point_names_at(names, address):
    """Rewrites the namespace's /etc/hosts so that `names` lead to `address`
    and every other name stays as it was."""
    _rewrite_hosts(names, address)


def _rewrite_hosts(names, address):
    """/etc/hosts with `names` taken out of every line, and then leading to
    `address` unless it is None."""
    if not _ours():
        raise RuntimeError("only inside the test bed's namespace may /etc/hosts be changed")
    lines = []
    with open(HOSTS, encoding="ascii") as current:
        for line in current.read().splitlines():
            address_of_line, *others = line.split() or [""]
            others = [name for name in others if name not in names]
            if others:
                lines.append(" ".join([address_of_line, *others]))
    if not any(line.split()[1:2] == ["localhost"] for line in lines):
        lines[:0] = ["127.0.0.1 localhost", "::1 localhost ip6-localhost ip6-loopback"]
    if address is not None:
        lines.append(f"{address} {' '.join(names)}")
    # Rewritten in place: the bind mount follows the file, not its name.
    with open(HOSTS, "w", encoding="ascii") as hosts:
        hosts.write("\n".join([*lines, ""]))


@contextlib.contextmanager
def names_pointing_at(names, address):
    """`names` lead to `address` (a loopback address such as 127.0.0.2, where
    nothing listens) until the block ends; the other names stay."""
    if not address.startswith("127.") and address != SILENT_ADDRESS:
        raise ValueError("test traffic stays inside the namespace")
    with _hosts_restored():
        point_names_at(names, address)
        yield


@contextlib.contextmanager
def _hosts_restored():
    """/etc/hosts as it was before the block, however the block ends."""
    with open(HOSTS, encoding="ascii") as current:
        before = current.read()
    try:
        yield
    finally:
        with open(HOSTS, "w", encoding="ascii") as hosts:
            hosts.write(before)


@contextlib.contextmanager
def names_asked_of(names, name_server):
    """`names` are in no hosts file until the block ends: every process
    started in the namespace meanwhile asks the name server at
    `name_server` (a loopback address) for them, and nothing else. The
    other names stay in /etc/hosts.

    /etc/resolv.conf names that server alone, with the resolver's default
    time-out and attempts, and /etc/nsswitch.conf looks host names up in
    the hosts file and then by DNS only: both are bind mounts of this
    namespace that end with the block."""
    if not ipaddress.ip_address(name_server).is_loopback:
        raise ValueError("test traffic stays inside the namespace")
    if not _ours():
        raise RuntimeError("only inside the test bed's namespace may the name server change")
    if os.path.exists(NSCD_SOCKET):
        raise RuntimeError(f"{NSCD_SOCKET}: a cache daemon outside the namespace would answer")
    with _hosts_restored(), tempfile.TemporaryDirectory(prefix="qinvara-dns-") as folder:
        _rewrite_hosts(names, None)
        resolv_conf = os.path.join(folder, "resolv.conf")
        with open(resolv_conf, "w", encoding="ascii") as written:
            written.write(f"# The test bed's name server\nnameserver {name_server}\n")
        nsswitch_conf = os.path.join(folder, "nsswitch.conf")
        with open(nsswitch_conf, "w", encoding="ascii") as written:
            written.write(_hosts_by_files_and_dns(NSSWITCH_CONF))
        with _bound_over(resolv_conf, RESOLV_CONF), _bound_over(nsswitch_conf, NSSWITCH_CONF):
            yield


def _hosts_by_files_and_dns(nsswitch_conf):
    """The text of `nsswitch_conf` with host names looked up in the hosts
    file and by DNS alone: no cache, daemon or multicast that could reach
    outside the namespace."""
    try:
        with open(nsswitch_conf, encoding="utf-8") as current:
            lines = current.read().splitlines()
    except FileNotFoundError:
        lines = []
    lines = [line for line in lines if line.split(":")[0].strip() != "hosts"]
    return "\n".join([*lines, "hosts: files dns", ""])


@contextlib.contextmanager
def _bound_over(source, target):
    """`source` mounted over `target` in this namespace until the block ends."""
    if not os.path.exists(target):
        # Making it would change the machine's own /etc.
        raise RuntimeError(f"{target} is missing: nothing to lay a file of the test over")
    _run("mount", "--bind", source, target)
    try:
        yield
    finally:
        _run("umount", target)
