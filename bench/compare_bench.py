#!/usr/bin/python3
"""The program against its floors and a peer, every figure of the start, the
search and the idle page in one interleaved run:

  start       process start to the window mapped; the tree's PSS once settled
              (qinvara, floor_webkit, surf on the counter page)
  search      Enter to the mirror receiving the request and to the results
              page painted, for the first search after a settled start and
              for later searches in the same process (qinvara)
  idle        CPU of the process tree with results shown and the pointer
              resting over them: in the first seconds after the paint, and at
              steady state after that (qinvara, floor_poll with and without
              its 10 ms timer and with a hidden counter view as the
              program's second view, surf on the results address)
  journey     process start, window, query typed, results painted (qinvara),
              against surf started on the results address
  floor       floor_journey: the result view shown on the results as the
              window maps, the least journey of a program that starts no
              result view before its window
  memory      the tree's PSS after one search (the same programs as idle)
  watch       search_view_bench: a home page reached to the view hidden

Each round runs every program once, in an order rotated by one each round,
and starts the three start programs once more in each of its blocks of
starts alone.
The results page reports its first paint (a beacon after a frame and a timer)
and the mirror notes the time it arrives. Run as root (or with unprivileged
user namespaces): it re-runs itself inside the test bed's private network.
See bench/README.md.
"""

import argparse
import json
import os
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path
from urllib.parse import unquote, urlsplit

BENCH = Path(__file__).resolve().parent
REPO = BENCH.parent
sys.path.insert(0, str(REPO / "tests"))  # the test bed
sys.path.insert(0, str(BENCH))

from search_bench import AWAY  # noqa: E402
from testbed.design import (HOME_BUTTON_POINT, MAIN_WINDOW_NAME, SEARCH_PAGE,  # noqa: E402
                            search_address)
from startup_bench import cache_value, rotated, summary  # noqa: E402
from testbed import namespace, process_tree, update_server  # noqa: E402
from testbed.closing import close_all  # noqa: E402
from testbed.certificates import Certificates  # noqa: E402
from testbed.display import VirtualDisplay  # noqa: E402
from testbed.fake_mirror import FakeMirror  # noqa: E402
from testbed.map_watch import MapWatcher  # noqa: E402
from testbed.program import Program  # noqa: E402
from testbed.servers import LocalServers  # noqa: E402
from testbed.session import Session  # noqa: E402
from testbed.waiting import wait_for  # noqa: E402
from testbed.window import Window  # noqa: E402
from testbed.xtest import XTest  # noqa: E402

WAIT = 30.0
# A blank spot of the results page, off its links and fields, in window
# coordinates: where a reader's pointer rests.
READING_POINT = (750, 400)
# Where the pointer waits while a program starts: off every window.
PARKED = (1360, 760)

MODES = {
    # rounds counted, a first round to warm the caches, seconds of idle after
    # the paint and at steady state, later searches per start, watch trials
    # per round, blocks of starts alone per round
    "full": {"rounds": 7, "warm_up": True, "early": 30.0, "steady": 30.0, "warm_searches": 5,
             "watch": 45, "start_blocks": 2},
    "quick": {"rounds": 2, "warm_up": True, "early": 10.0, "steady": 10.0, "warm_searches": 3,
              "watch": 20, "start_blocks": 1},
}

# The programs whose start is compared. Besides its start in the round, each
# is started once more in every block of starts alone: starts of one program
# on a shared machine range over nearly half their median, and one start a
# round left the ratio to the floor resting on seven of them.
# Another build of the program, started as the program is, one after the other.
OTHER = "qinvara (other)"
START_PROGRAMS = ["qinvara", "floor_webkit", "surf"]
IDLE_PROGRAMS = ["qinvara", "floor_poll", "floor_poll --no-timer", "floor_poll --counter",
                 "surf (results)"]


class Run:
    """The screen, the servers, the session and the programs of one run."""

    def __init__(self, build, work, options):
        self.build = build
        self.options = options
        self.work = Path(work)
        self.mirror_host, self.update_host, self.site_host = (
            cache_value(build, key) for key in
            ("QINVARA_MIRROR_HOST", "QINVARA_UPDATE_HOST", "QINVARA_SITE_HOST"))
        self.logs = self.work / "logs"
        self.logs.mkdir()
        certificates = Certificates.from_environment()
        self.servers = LocalServers(update_server.routes(self.update_host), certificates)
        self.mirror = FakeMirror(self.servers, self.mirror_host, report_paint=True)
        # openbox with its own defaults, as on a desktop.
        self.screen = VirtualDisplay(1366, 768, self.logs, window_manager_settings=None)
        self.session = Session.desktop_like(self.work)
        self.env = self.session.environment(self.screen)
        self.watcher = MapWatcher(self.screen.name)
        self.input = XTest(self.screen.name)
        self.counter_page = f"http://{self.update_host}{update_server.COUNTER_PAGE}"
        self._launches = 0
        # By program binary: what its first start had mapped by the window's map.
        self._start_files = {}
        self._read_buffer = bytearray(1 << 20)
        self._queries = 0
        self.loads = []
        self.last_paint = None  # when the last search's results were painted

    def query(self, kind):
        """A query no earlier search used: lower-case letters and digits only."""
        self._queries += 1
        return f"{kind}{self._queries}"

    def results(self, query):
        return search_address(query, self.mirror_host, self.site_host)

    def argv(self, name, query=None):
        bench = self.build / "bench"
        return {
            "qinvara": [self.build / "app" / "qinvara"],
            OTHER: [self.options.other],
            "floor_webkit": [bench / "floor_webkit", self.counter_page],
            "surf": ["surf", self.counter_page],
            "floor_poll": [bench / "floor_poll", self.results(query)],
            "floor_poll --no-timer": [bench / "floor_poll", self.results(query), "--no-timer"],
            "floor_poll --counter": [bench / "floor_poll", self.results(query), "--counter",
                                     self.counter_page],
            "surf (results)": ["surf", self.results(query)],
            "floor_journey": [bench / "floor_journey", self.counter_page, self.results(query)],
        }[name]

    def launch(self, name, query=None):
        """Starts a program in the driver's session (and scheduling group):
        (program, client window, seconds to map)."""
        self.loads.append(os.getloadavg()[0])
        self.input.move_pointer(*PARKED)
        self.watcher.forget_pending()
        self._launches += 1
        log_dir = self.logs / f"{self._launches:03d}-{re.sub(r'[^A-Za-z0-9_.=-]', '_', name)}"
        argv = self.argv(name, query)
        binary = str(argv[0])
        self.read_ahead(binary)
        program = Program(argv, self.env, log_dir, own_session=False)
        client, mapped = self.watcher.wait_for_map(program.started_at + WAIT)
        if client is None:
            program.stop()
            raise RuntimeError(f"{name} showed no window within {WAIT:g} s; see {log_dir}")
        if binary not in self._start_files:
            # Once, in the warm-up round: reading /proc takes the driver some
            # milliseconds, which a journey's typing would otherwise wait for.
            self._start_files[binary] = process_tree.mapped_paths(program.pid)
        return program, client, mapped - program.started_at

    def read_ahead(self, binary):
        """Every start is a warm one, as the warm-up round means it to be: the
        files that the program's first start had mapped by the time its window
        mapped are read into the page cache again first. Some kernels
        page out file pages left unused for a while (this machine's does after
        about a minute), and then the files that only one program maps (its
        binary, the program's libcurl with its libraries) would be read from
        disk at each of its starts, while the engine's libraries, which every
        program keeps mapped, never are."""
        for path in sorted(self._start_files.get(binary, ())):
            try:
                with open(path, "rb", buffering=0) as file:
                    while file.readinto(self._read_buffer):
                        pass
            except OSError:
                continue

    def window(self, client):
        return Window(self.screen, client, MAIN_WINDOW_NAME, self.logs / "shots")

    def point_in(self, client, point):
        """Screen coordinates of a point of the client window."""
        left, top = self.watcher.window_origin(client)
        return left + point[0], top + point[1]

    def wait_active(self, client):
        """Until the window is active and the keys typed go to it, as a
        person sees the window focused before typing."""
        windows = self.screen.windows
        wait_for(lambda: windows.active_id() == client and windows.holds_keyboard(client),
                 WAIT, "the window to take the focus", interval=0.005)

    def type(self, text, interval):
        for character in text:
            self.input.key(character)
            if interval:
                time.sleep(interval)

    def search_request(self, since):
        return next((r for r in self.servers.requests if r.host == self.mirror_host
                     and r.target == SEARCH_PAGE and r.time >= since), None)

    def painted(self, query):
        """The arrival of the results page's paint report for `query`, waiting for it."""
        wanted = f"&q={query}=?"

        def report():
            return next((r.time for r in self.servers.requests if r.host == self.mirror_host
                         and r.path == "/report/painted"
                         and wanted in unquote(urlsplit(r.target).query)), None)

        return wait_for(report, WAIT, f"the results page of {query} to be painted", interval=0.01)

    def close(self):
        close_all(self.watcher, self.input, self.session, self.screen, self.servers)


def cpu_percent(before, after, seconds, only=None):
    """Percent of one core the tree (or process `only` of it) used between
    two readings by thread; a thread started in between counts from zero, one
    that ended in between is left out with what it used in the interval."""
    return 100.0 * sum(used - before.get(thread, 0.0) for thread, used in after.items()
                       if only is None or thread[0] == only) / seconds


def idle_after_paint(root, painted_at, early, steady):
    """Percent of a core of the tree in the first `early` seconds after the
    paint and in the `steady` seconds after those, and of the program's own
    process in those."""
    start, first = time.monotonic(), process_tree.thread_cpu_seconds(root)
    time.sleep(max(0.0, painted_at + early - time.monotonic()))
    middle, second = time.monotonic(), process_tree.thread_cpu_seconds(root)
    time.sleep(steady)
    end, third = time.monotonic(), process_tree.thread_cpu_seconds(root)
    return {"idle_early": cpu_percent(first, second, middle - start),
            "idle_steady": cpu_percent(second, third, end - middle),
            "idle_steady_own": cpu_percent(second, third, end - middle, only=root)}


def settled_pss_mib(pid, least_wait=3.0):
    """(PSS, private, steady) of the settled tree, in MiB. The private
    figure is the tree's alone: unlike PSS it does not fall when another
    process on the machine maps the same libraries at the time."""
    total, private, _, steady = process_tree.settled_memory_kib(pid, least_wait=least_wait)
    return total / 1024, private / 1024, steady


# ---- one start of each program ------------------------------------------------------------------


def run_qinvara(run, figures, warm_searches, early, steady, name="qinvara"):
    """Start, settle, the first search, idle, memory, later searches."""
    page_before = run.servers.count(update_server.COUNTER_PAGE)
    program, client, seconds = run.launch(name)
    try:
        pss_start, private_start, settled = settled_pss_mib(program.pid)
        if run.servers.count(update_server.COUNTER_PAGE) == page_before:
            raise RuntimeError("qinvara did not load the counter page")
        window = run.window(client)
        line = (f"mapped {seconds * 1000:6.0f} ms, PSS {pss_start:5.1f} MiB "
                f"(private {private_start:5.1f})"
                f"{'' if settled else ' (still moving)'}")
        run.wait_active(client)
        request, paint = search(run, window, "first", run.options.key_interval, clear=False)
        line += f"; first search: request {request:5.0f} ms, painted {paint:5.0f} ms"
        if early or steady:
            run.input.move_pointer(*run.point_in(client, READING_POINT))
            idle = idle_after_paint(program.pid, run.last_paint, early, steady)
            pss_search, _, _ = settled_pss_mib(program.pid, least_wait=0.0)
            line += (f"; idle {idle['idle_early']:.2f}% then {idle['idle_steady']:.2f}% "
                     f"(own {idle['idle_steady_own']:.2f}%), PSS {pss_search:5.1f} MiB")
            figures.add(name, pss_search=pss_search, **idle)
        warm = []
        for _ in range(warm_searches):
            press_home(run, client)
            warm.append(search(run, window, "warm", run.options.key_interval))
        if warm:
            line += (f"; later searches: request "
                     f"{statistics.median(r for r, _ in warm):.0f} ms, painted "
                     f"{statistics.median(p for _, p in warm):.0f} ms (medians)")
        figures.add(name, map=seconds * 1000, pss_start=pss_start,
                    private_start=private_start, first_request=request,
                    first_paint=paint)
        for r, p in warm:
            figures.add(name, warm_request=r, warm_paint=p)
        return line
    finally:
        program.stop()


def press_home(run, client):
    """HomeButton, as a click: the view goes to the empty address, so that the
    next search loads the page afresh."""
    run.input.move_pointer(*run.point_in(client, AWAY))
    time.sleep(0.05)
    run.input.move_pointer(*run.point_in(client, HOME_BUTTON_POINT))
    time.sleep(0.05)
    run.input.press()
    run.input.release()
    time.sleep(0.3)


def search(run, window, kind, interval, clear=True):
    """Types a new query into SearchBox (emptied first with `clear`) and
    presses Enter: milliseconds from the key to the request and to the paint.

    The first search types into the box as the start left it: any key, even
    one that empties it, may start the program's preparation."""
    query = run.query(kind)
    if clear:
        window.key("ctrl+a", "BackSpace")
        time.sleep(0.2)
    run.type(query, interval)
    time.sleep(interval)
    sent = run.input.key("Return")
    request = wait_for(lambda: run.search_request(sent), WAIT, f"the search request for {query}")
    run.last_paint = run.painted(query)
    return (request.time - sent) * 1000, (run.last_paint - sent) * 1000


def run_journey(run, figures):
    """Start, window, query typed as fast as the keys go, results painted."""
    query = run.query("journey")
    program, client, seconds = run.launch("qinvara")
    try:
        run.wait_active(client)
        run.type(query, 0.0)
        sent = run.input.key("Return")
        try:
            painted = run.painted(query)
        except TimeoutError:
            # Counted and reported rather than ending the run: a lost key at
            # the start is itself something to see in the table.
            figures.add("qinvara", journey_failed=1)
            got = [r.target for r in run.servers.requests
                   if r.host == run.mirror_host and r.time >= sent]
            return f"journey FAILED: no results of {query} painted; the mirror got {got}"
        journey = (painted - program.started_at) * 1000
        figures.add("qinvara", journey=journey)
        return (f"journey {journey:6.0f} ms (mapped {seconds * 1000:.0f}, focused and typed "
                f"{(sent - program.started_at - seconds) * 1000:.0f}, Enter to paint "
                f"{(painted - sent) * 1000:.0f})")
    finally:
        program.stop()


def run_start_only(run, figures, name):
    page_before = run.servers.count(update_server.COUNTER_PAGE)
    program, _, seconds = run.launch(name)
    try:
        pss, private, settled = settled_pss_mib(program.pid)
    finally:
        program.stop()
    if run.servers.count(update_server.COUNTER_PAGE) == page_before:
        raise RuntimeError(f"{name} did not load the counter page")
    figures.add(name, map=seconds * 1000, pss_start=pss, private_start=private)
    return (f"mapped {seconds * 1000:6.0f} ms, PSS {pss:5.1f} MiB (private {private:5.1f})"
            f"{'' if settled else ' (still moving)'}")


def run_on_results(run, figures, name, early, steady):
    """A program started straight on a results page: start to paint, idle, memory."""
    query = run.query("page")
    program, client, seconds = run.launch(name, query)
    try:
        painted = run.painted(query)
        journey = (painted - program.started_at) * 1000
        line = f"mapped {seconds * 1000:6.0f} ms, painted {journey:6.0f} ms"
        figures.add(name, map=seconds * 1000, journey=journey)
        if early or steady:
            run.input.move_pointer(*run.point_in(client, READING_POINT))
            idle = idle_after_paint(program.pid, painted, early, steady)
            pss, _, _ = settled_pss_mib(program.pid, least_wait=0.0)
            line += (f"; idle {idle['idle_early']:.2f}% then {idle['idle_steady']:.2f}% "
                     f"(own {idle['idle_steady_own']:.2f}%), PSS {pss:5.1f} MiB")
            figures.add(name, pss_search=pss, **idle)
        return line
    finally:
        program.stop()


def run_watch(run, figures, trials):
    """search_view_bench's watch trials; its summary line is passed on."""
    process = subprocess.run([str(run.build / "bench" / "search_view_bench"), "watch",
                              str(trials), "each"], env=run.env, capture_output=True, text=True,
                             timeout=30 + trials * 15)
    if process.returncode != 0:
        raise RuntimeError(f"search_view_bench watch ended with {process.returncode}:\n"
                           f"{process.stdout}{process.stderr}")
    latencies = [float(line.split()[1]) for line in process.stdout.splitlines()
                 if line.startswith("watch_ms ")]
    for value in latencies:
        figures.add("qinvara", watch=value)
    return next((line for line in process.stdout.splitlines()
                 if line.startswith("watch_trials")), "")


class Figures:
    """Every measured value, by program and figure."""

    def __init__(self):
        self.values = {}

    def add(self, program, **values):
        for key, value in values.items():
            self.values.setdefault(program, {}).setdefault(key, []).append(value)

    def get(self, program, key):
        return self.values.get(program, {}).get(key, [])


def run_rounds(run, mode):
    figures = Figures()
    kinds = ["qinvara", "journey", "floor_webkit", "surf", "floor_poll",
             "floor_poll --no-timer", "surf (results)", "watch", "floor_journey",
             "floor_poll --counter"]
    # The blocks of starts alone go between the other kinds, spread out.
    for block in range(mode["start_blocks"]):
        kinds.insert((block + 1) * len(kinds) // (mode["start_blocks"] + 1), f"starts {block}")
    if run.options.other:
        kinds.insert(1, OTHER)
    if mode.get("kinds"):
        kinds = [kind for kind in kinds if kind in mode["kinds"] or kind == OTHER]
    blocks = 0
    first = -1 if mode["warm_up"] else 0
    for number in range(first, mode["rounds"]):
        counted = number >= 0
        # The warm-up round fills the caches; its figures are dropped.
        into = figures if counted else Figures()
        early, steady = (mode["early"], mode["steady"]) if counted else (0.0, 0.0)
        label = f"round {number + 1}" if counted else "warm-up"
        for kind in rotated(kinds, number):
            if kind.startswith("starts"):
                # Each start program alone, in an order rotated block by block.
                for name in rotated(START_PROGRAMS, blocks):
                    line = run_start_only(run, into, name)
                    print(f"  {label:8s} {'start ' + name:22s} {line}", flush=True)
                blocks += 1
                continue
            if kind in ("qinvara", OTHER):
                line = run_qinvara(run, into, mode["warm_searches"] if counted else 1,
                                   early, steady, kind)
            elif kind == "journey":
                line = run_journey(run, into)
            elif kind in ("floor_webkit", "surf"):
                line = run_start_only(run, into, kind)
            elif kind == "watch":
                line = run_watch(run, into, mode["watch"] if counted else 5)
            elif kind == "floor_journey":
                line = run_on_results(run, into, kind, 0.0, 0.0)
            else:
                line = run_on_results(run, into, kind, early, steady)
            print(f"  {label:8s} {kind:22s} {line}", flush=True)
    return figures


# ---- the report ---------------------------------------------------------------------------------


def spread(values, unit="", digits=0):
    if not values:
        return "—"
    s = summary(values)
    return (f"{s['median']:.{digits}f}{unit} ({s['min']:.{digits}f}–{s['max']:.{digits}f}, "
            f"n={s['n']})")


def median(values):
    return statistics.median(values) if values else float("nan")


def verdict(met):
    return "met" if met else "**missed**"


def report(figures, results):
    f = figures.get
    q = "qinvara"
    loads = results["loads"]
    lines = [f"Mode {results['mode']}: {results['rounds']} rounds; load average (1 min) during "
             f"the run {min(loads):.1f} to {max(loads):.1f} (median {median(loads):.1f}), "
             f"on {results['cpus']} CPUs; {results.get('busy_loops', 0)} busy loops beside it; "
             f"niceness {results['niceness']}; keys "
             f"{results['key_interval'] * 1000:.0f} ms apart in a search.", "",
             "| figure | qinvara, median (min–max) | compared with, median (min–max) | ratio "
             "| target | verdict |", "|---|---|---|---|---|---|"]

    def ratio(a, b):
        return median(a) / median(b) if a and b else float("nan")

    m, fw, sf = f(q, "map"), f("floor_webkit", "map"), f("surf", "map")
    lines.append(f"| start → MainWindow mapped | {spread(m, ' ms')} | floor_webkit "
                 f"{spread(fw, ' ms')}; surf {spread(sf, ' ms')} | {ratio(m, fw):.2f}× floor, "
                 f"{ratio(m, sf):.2f}× surf | ≤ 1.1× floor_webkit, below surf | "
                 f"{verdict(ratio(m, fw) <= 1.1 and ratio(m, sf) < 1)} |")
    p, pw, ps = f(q, "pss_start"), f("floor_webkit", "pss_start"), f("surf", "pss_start")
    lines.append(f"| process-tree PSS after start | {spread(p, ' MiB')} | floor_webkit "
                 f"{spread(pw, ' MiB')}; surf {spread(ps, ' MiB')} | {ratio(p, pw):.2f}× floor "
                 f"| ≤ 1.1× floor_webkit | {verdict(ratio(p, pw) <= 1.1)} |")
    p, pw = f(q, "private_start"), f("floor_webkit", "private_start")
    lines.append(f"| … of which private to the tree | {spread(p, ' MiB')} | floor_webkit "
                 f"{spread(pw, ' MiB')} | {ratio(p, pw):.2f}× | — | — |")
    a, b = f(q, "first_paint"), f(q, "warm_paint")
    lines.append(f"| first search: Enter → results painted | {spread(a, ' ms')} | a later "
                 f"search: {spread(b, ' ms')} | {ratio(a, b):.2f}× | ≤ 1.3× a later search | "
                 f"{verdict(ratio(a, b) <= 1.3)} |")
    a, b = f(q, "first_request"), f(q, "warm_request")
    lines.append(f"| first search: Enter → mirror receives the request | {spread(a, ' ms')} | "
                 f"a later search: {spread(b, ' ms')} | {ratio(a, b):.2f}× | ≤ 2× a later "
                 f"search | {verdict(ratio(a, b) <= 2)} |")
    w = sorted(f(q, "watch"))
    if w:
        p95 = w[int(0.95 * (len(w) - 1))]
        over = sum(1 for v in w if v > 20)
        lines.append(f"| home page reached → view hidden | median {median(w):.1f} ms, p95 "
                     f"{p95:.1f} ms, max {w[-1]:.1f} ms, {over} of {len(w)} over 20 ms | — | — "
                     f"| p95 ≤ 20 ms | {verdict(p95 <= 20)} |")
    i, pl, pn, si = (f(q, "idle_steady"), f("floor_poll", "idle_steady"),
                     f("floor_poll --no-timer", "idle_steady"), f("surf (results)", "idle_steady"))
    lines.append(f"| idle CPU of the tree, results shown, watch running, steady state | "
                 f"{spread(i, ' %', 2)} | floor_poll {spread(pl, ' %', 2)}; without its timer "
                 f"{spread(pn, ' %', 2)}; surf {spread(si, ' %', 2)} | {ratio(i, pl):.2f}× "
                 f"floor_poll | ≤ 1.1× floor_poll | {verdict(ratio(i, pl) <= 1.1)} |")
    pc = f("floor_poll --counter", "idle_steady")
    lines.append(f"| … floor_poll with a hidden view on the counter page, as the program's "
                 f"second view | {spread(i, ' %', 2)} | floor_poll --counter "
                 f"{spread(pc, ' %', 2)}; floor_poll {spread(pl, ' %', 2)} | {ratio(i, pc):.2f}× "
                 f"floor_poll --counter, which is {ratio(pc, pl):.2f}× floor_poll | — | — |")
    o, po = f(q, "idle_steady_own"), f("floor_poll", "idle_steady_own")
    lines.append(f"| … of which the program's own process | {spread(o, ' %', 2)} | floor_poll's "
                 f"{spread(po, ' %', 2)} | {ratio(o, po):.2f}× | — | — |")
    i, si, pl = (f(q, "idle_early"), f("surf (results)", "idle_early"),
                 f("floor_poll", "idle_early"))
    lines.append(f"| idle CPU in the first {results['early']:g} s after the paint | "
                 f"{spread(i, ' %', 2)} | surf {spread(si, ' %', 2)}; floor_poll "
                 f"{spread(pl, ' %', 2)} | {ratio(i, si):.2f}× surf | below surf | "
                 f"{verdict(ratio(i, si) < 1)} |")
    j, sj, pj = f(q, "journey"), f("surf (results)", "journey"), f("floor_poll", "journey")
    lines.append(f"| journey: process start → window → query typed → results painted | "
                 f"{spread(j, ' ms')} | surf started on the results address "
                 f"{spread(sj, ' ms')}; floor_poll {spread(pj, ' ms')} | {ratio(j, sj):.2f}× "
                 f"surf | ≤ 0.9× surf | {verdict(ratio(j, sj) <= 0.9)} |")
    fj = f("floor_journey", "journey")
    lines.append(f"| … floor_journey: its result view shown on the results as its window maps, "
                 f"the least journey with no result view before the window | {spread(fj, ' ms')} "
                 f"| surf {spread(sj, ' ms')} | {ratio(fj, sj):.2f}× surf | — | — |")
    failed = len(f(q, "journey_failed"))
    if failed:
        lines.append(f"| … journeys whose results never came (a key of the query lost) | "
                     f"{failed} of {failed + len(j)} | — | — | none | **missed** |")
    p, ps, pp = f(q, "pss_search"), f("surf (results)", "pss_search"), f("floor_poll", "pss_search")
    lines.append(f"| process-tree PSS after one search | {spread(p, ' MiB')} | surf on the same "
                 f"page {spread(ps, ' MiB')}; floor_poll {spread(pp, ' MiB')} | "
                 f"{ratio(p, ps):.2f}× surf | ≤ surf | {verdict(ratio(p, ps) <= 1)} |")
    if figures.values.get(OTHER):
        lines += ["", f"Against the other build ({results['other']}):", "",
                  "| figure | qinvara | the other build | qinvara ÷ other |", "|---|---|---|---|"]
        for label, key in [("start → MainWindow mapped", "map"),
                           ("first search: Enter → results painted", "first_paint"),
                           ("a later search: Enter → results painted", "warm_paint")]:
            a, b = f(q, key), f(OTHER, key)
            lines.append(f"| {label} | {spread(a, ' ms')} | {spread(b, ' ms')} | "
                         f"{ratio(a, b):.2f}× |")
        a, b = f(OTHER, "first_paint"), f(OTHER, "warm_paint")
        lines.append(f"| the other build's first search ÷ its later | — | — | {ratio(a, b):.2f}× |")
    return "\n".join(lines) + "\n"


def enter_namespace(build):
    """Re-runs this driver inside the test bed's namespace with the build's
    host names, unless it runs there already."""
    if Certificates.from_environment() is not None and namespace.inside():
        return
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join(filter(None, [str(REPO / "tests"),
                                                      env.get("PYTHONPATH")]))
    for key in ("QINVARA_MIRROR_HOST", "QINVARA_UPDATE_HOST", "QINVARA_SITE_HOST"):
        env[key] = cache_value(build, key)
    command = [sys.executable, "-m", "testbed.in_namespace", sys.executable,
               str(Path(__file__).resolve()), *sys.argv[1:]]
    os.execve(sys.executable, command, env)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", type=Path, default=REPO / "build" / "bench",
                        help="build folder with qinvara, floor_webkit, floor_poll and "
                             "search_view_bench, configured with test host names "
                             "(default: build/bench)")
    parser.add_argument("--quick", action="store_const", const="quick", dest="mode",
                        default="full", help="a smoke run of a few minutes: 2 rounds, 10 s of "
                                             "idle each side of the 30 s mark, fewer searches")
    parser.add_argument("--rounds", type=int, help="rounds counted (full 7, quick 2)")
    parser.add_argument("--early", type=float,
                        help="seconds of idle measured from the paint (full 30, quick 10)")
    parser.add_argument("--steady", type=float,
                        help="seconds of idle measured after those (full 30, quick 10)")
    parser.add_argument("--start-blocks", type=int, dest="start_blocks",
                        help="blocks of starts alone per round, each starting qinvara, "
                             "floor_webkit and surf once more (full 2, quick 1)")
    parser.add_argument("--key-interval", type=float, default=0.1,
                        help="seconds between the keys of a query in the timed searches "
                             "(default 0.1; the journey sends them back to back)")
    parser.add_argument("--only", action="append", dest="kinds", metavar="KIND",
                        help="run only these kinds of each round (repeatable: qinvara, "
                             "journey, floor_webkit, surf, floor_poll, watch, ...), e.g. "
                             "many rounds of the first search alone; figures of the kinds "
                             "left out show as —")
    parser.add_argument("--other", type=Path,
                        help="another build's qinvara binary, started in each round right "
                             "after this build's, for a before-and-after in one run")
    parser.add_argument("--json", type=Path, help="also write every figure here")
    parser.add_argument("--busy-loops", type=int, default=0, dest="busy_loops",
                        help="processes that spin beside the whole run, as other work on a "
                             "busy machine would (default 0)")
    parser.add_argument("--nice", type=int, default=0,
                        help="niceness increment for the whole run, e.g. -10 (needs root)")
    options = parser.parse_args()
    build = options.build.resolve()
    if cache_value(build, "QINVARA_MIRROR_HOST").endswith(".example"):
        parser.error(f"{build} is built with the default host names (see bench/README.md)")
    enter_namespace(build)
    if options.nice:
        namespace.raise_priority(options.nice)

    mode = dict(MODES[options.mode])
    for key in ("rounds", "early", "steady", "start_blocks", "kinds"):
        if getattr(options, key) is not None:
            mode[key] = getattr(options, key)
    results = {"build": str(build), "started": time.strftime("%Y-%m-%d %H:%M:%S"),
               "host": socket.gethostname(), "cpus": os.cpu_count(), "niceness": os.nice(0),
               "mode": options.mode, "key_interval": options.key_interval,
               "busy_loops": options.busy_loops, "other": str(options.other), **mode}
    work = tempfile.mkdtemp(prefix="qinvara-compare-")
    # At niceness 0, as other work would be: the programs measured keep what
    # --nice gave them over the loops.
    loops = [subprocess.Popen(["/bin/sh", "-c", "while :; do :; done"],
                              preexec_fn=lambda: os.nice(-os.nice(0)))
             for _ in range(options.busy_loops)]
    run = Run(build, work, options)
    began = time.monotonic()
    try:
        print(f"{options.mode} run: {mode['rounds']} rounds"
              f"{' after a warm-up round' if mode['warm_up'] else ''}"
              f"{f', {options.busy_loops} busy loops beside it' if loops else ''}", flush=True)
        figures = run_rounds(run, mode)
    except BaseException:
        print(f"failed; the logs are kept in {run.logs}", file=sys.stderr)
        raise
    finally:
        results["loads"] = run.loads
        run.close()
        for loop in loops:
            loop.kill()
            loop.wait()
    shutil.rmtree(work)
    results["minutes"] = (time.monotonic() - began) / 60
    print(f"\n{results['minutes']:.1f} minutes\n")
    print(report(figures, results))
    if options.json:
        results["figures"] = figures.values
        options.json.write_text(json.dumps(results, indent=2) + "\n")


if __name__ == "__main__":
    main()
