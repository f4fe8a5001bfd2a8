"""A program and its descendants (the engine's web and network processes),
read from /proc: who they are, how much memory and CPU they use together, and
ending them."""

import os
import signal
import time


def _parent_of(pid):
    try:
        with open(f"/proc/{pid}/stat", "rb") as stat:
            # The command name may hold spaces and parentheses: read after the last ")".
            return int(stat.read().rsplit(b")", 1)[1].split()[1])
    except (OSError, IndexError, ValueError):
        return None


def tree(root):
    """`root` and every process descending from it that is alive now."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            parent = _parent_of(int(entry))
            if parent is not None:
                children.setdefault(parent, []).append(int(entry))
    found, queue = [], [root]
    while queue:
        pid = queue.pop()
        found.append(pid)
        queue.extend(children.get(pid, []))
    return found


def name_of(pid):
    try:
        with open(f"/proc/{pid}/comm", encoding="utf-8", errors="replace") as comm:
            return comm.read().strip()
    except OSError:
        return "?"


def web_processes(root):
    """The engine's web processes in the tree under `root`."""
    # The kernel keeps 15 characters of a command's name.
    return [pid for pid in tree(root) if name_of(pid) == "WebKitWebProcess"[:15]]


def mapped_files(pid):
    """The names (without folder) of the files process `pid` maps; empty once it is gone."""
    try:
        with open(f"/proc/{pid}/maps", encoding="utf-8", errors="replace") as maps:
            return {line.split(None, 5)[5].strip().rsplit("/", 1)[-1]
                    for line in maps if len(line.split(None, 5)) == 6}
    except OSError:
        return set()


def mapped_paths(root):
    """The regular files that `root` and its descendants map now, by full path."""
    paths = set()
    for pid in tree(root):
        try:
            with open(f"/proc/{pid}/maps", encoding="utf-8", errors="replace") as maps:
                for line in maps:
                    fields = line.split(None, 5)
                    path = fields[5].rstrip("\n") if len(fields) == 6 else ""
                    if (path.startswith("/") and not path.startswith(("/dev/", "/memfd:"))
                            and not path.endswith(" (deleted)")):
                        paths.add(path)
        except OSError:
            continue
    return paths


def memory_kib(pid):
    """(proportional set size, private pages) of one process in KiB; zeros
    once it is gone. PSS shares each page among all processes mapping it, on
    the whole machine; the private figure is this process's alone."""
    pss = private = 0
    try:
        with open(f"/proc/{pid}/smaps_rollup", encoding="ascii") as rollup:
            for line in rollup:
                if line.startswith("Pss:"):
                    pss = int(line.split()[1])
                elif line.startswith(("Private_Clean:", "Private_Dirty:")):
                    private += int(line.split()[1])
    except OSError:
        pass
    return pss, private


def resident_kib(pid):
    """The resident set size of one process in KiB (what it has in memory
    now, shared pages included); zero once it is gone."""
    try:
        with open(f"/proc/{pid}/status", encoding="ascii") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def cpu_seconds(pid):
    """CPU time used so far by every thread of one process."""
    total = 0
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return 0.0
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat", encoding="ascii") as schedstat:
                total += int(schedstat.read().split()[0])
        except (OSError, IndexError, ValueError):
            pass
    return total / 1e9


def thread_cpu_seconds(root):
    """CPU time used so far by each thread of the tree under `root`, by
    (pid, thread id). A difference of two readings taken per thread stays
    right when threads end in between: the sum over a process's living
    threads drops by all that an ended thread ever used."""
    used = {}
    for pid in tree(root):
        try:
            tasks = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for task in tasks:
            try:
                with open(f"/proc/{pid}/task/{task}/schedstat", encoding="ascii") as schedstat:
                    used[(pid, int(task))] = int(schedstat.read().split()[0]) / 1e9
            except (OSError, IndexError, ValueError):
                pass
    return used


def tree_memory_kib(root):
    """(total PSS, total private, {pid: name}) of the tree under `root`, in KiB."""
    members = tree(root)
    figures = [memory_kib(pid) for pid in members]
    return (sum(pss for pss, _ in figures), sum(private for _, private in figures),
            {pid: name_of(pid) for pid in members})


def settled_memory_kib(root, least_wait=3.0, most_wait=15.0, step=0.5, tolerance=0.005):
    """(PSS, private, {pid: name}, steady) of the tree once it has stopped
    changing: the same processes and a private total within `tolerance` over
    three readings in a row; `steady` is false when `most_wait` ran out
    first. The private total decides because PSS also moves whenever other
    programs on the machine start or end mapping the same libraries."""
    start = time.monotonic()
    time.sleep(least_wait)
    readings = []
    while True:
        pss, private, members = tree_memory_kib(root)
        readings.append((private, frozenset(members)))
        last = readings[-3:]
        steady = (len(last) == 3 and len({m for _, m in last}) == 1 and
                  max(t for t, _ in last) - min(t for t, _ in last) <= tolerance * private)
        if steady or time.monotonic() - start > most_wait:
            return pss, private, members, steady
        time.sleep(step)


def cpu_share(root, seconds):
    """CPU used by the tree under `root` over `seconds` of wall time:
    (percent of one core in total, {"name pid": percent})."""
    members = tree(root)
    before = {pid: cpu_seconds(pid) for pid in members}
    start = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    shares = {f"{name_of(pid)} {pid}": 100.0 * (cpu_seconds(pid) - used) / elapsed
              for pid, used in before.items()}
    return sum(shares.values()), shares


def alive(pid):
    return _parent_of(pid) is not None


def end_leftovers(members, grace=5.0):
    """Waits up to `grace` seconds for the processes `members` to end (the
    engine's helpers end themselves once the program is gone), then kills
    whichever is left, by id."""
    deadline = time.monotonic() + grace
    for pid in members:
        while alive(pid) and time.monotonic() < deadline:
            time.sleep(0.02)
        if alive(pid):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
