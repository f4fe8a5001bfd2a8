#!/usr/bin/python3
"""Start-up benchmarks of the program under a virtual screen with a window
manager, against local servers reached under the program's own host names:

  startup  time from starting the process to its window being mapped, and the
           PSS of its whole process tree once settled, for the program, the two
           floor programs and surf, alternating the programs run by run;
  update   the program's time to map with the update server answering "0",
           refusing connections, accepting and staying silent, with a full
           accept queue, and behind an address that swallows every packet;
  about    from a press on the About label to the About window mapped;
  handover a second start while the program runs, from its start to its
           exit once it has handed over, against the same binary's --version
           (its loading alone) and one call of a GLib program (gdbus) on the
           same session bus, alternating.

Runs as root or with unprivileged user namespaces: it re-runs itself inside a
private network and mount namespace (nothing on the machine changes). See
bench/README.md.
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

REPO = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(REPO / "tests"))  # the test bed

from testbed import namespace, process_tree, update_server  # noqa: E402
from testbed.closing import close_all  # noqa: E402
from testbed.display import VirtualDisplay  # noqa: E402
from testbed.map_watch import MapWatcher  # noqa: E402
from testbed.program import Program  # noqa: E402
from testbed.servers import LocalServers  # noqa: E402
from testbed.session import Session  # noqa: E402
from testbed.silent_servers import FullQueueListener, SilentServer  # noqa: E402
from testbed.xtest import XTest  # noqa: E402

MAP_TIMEOUT = 30.0
# The About label's client rectangle is (872,8)-(896,24); press its middle.
ABOUT_LABEL_MIDDLE = (884, 16)

# A small page of the kind the hidden counter view loads.
COUNTER_PAGE_HTML = (b"<!DOCTYPE html><html><head><meta charset='utf-8'><title>counter</title>"
                     b"</head><body><p>counted</p><script>document.title = 'counted ' + "
                     b"Date.now();</script></body></html>")


def cache_value(build, key):
    for line in (build / "CMakeCache.txt").read_text().splitlines():
        if line.startswith(key + ":"):
            return line.split("=", 1)[1]
    raise SystemExit(f"{build}/CMakeCache.txt has no {key}")


class Bench:
    """The screen, the network, the environment and the logs of one run."""

    def __init__(self, build, work):
        self.build = build
        self.work = Path(work)
        self.update_host = cache_value(build, "QINVARA_UPDATE_HOST")
        if self.update_host.endswith(".example"):
            raise SystemExit(f"{build} is built with the default host names; configure it with "
                             "-DQINVARA_UPDATE_HOST=update.test (see bench/README.md)")
        names = [cache_value(build, key) for key in
                 ("QINVARA_MIRROR_HOST", "QINVARA_UPDATE_HOST", "QINVARA_SITE_HOST")]
        self.network = namespace.PrivateNetwork(names, self.work)
        self.logs = self.work / "logs"
        self.logs.mkdir()
        # openbox with its own defaults, as on a desktop.
        self.screen = VirtualDisplay(1366, 768, self.logs, window_manager_settings=None)
        self.session = Session.desktop_like(self.work)
        self.env = self.session.environment(self.screen)
        self.watcher = MapWatcher(self.screen.name)
        self.input = XTest(self.screen.name)
        self.page = f"http://{self.update_host}{update_server.COUNTER_PAGE}"
        self.programs = {
            "qinvara": [str(build / "app" / "qinvara")],
            "floor_gtk": [str(build / "bench" / "floor_gtk")],
            "floor_webkit": [str(build / "bench" / "floor_webkit"), self.page],
            "surf": ["surf", self.page],
        }
        self.extra_env = {name: {} for name in self.programs}
        self.ours = {"qinvara"}  # the program's own builds and variants: each asks for the switch
        self._launches = 0
        self.last_cpu = 0.0

    def answering_server(self):
        """The update server answering "0" on port 80 (HTTP only)."""
        return LocalServers(update_server.routes(self.update_host, COUNTER_PAGE_HTML))

    def add_variant(self, setting):
        """Adds the program run with one more environment variable, NAME=VALUE."""
        variable, _, value = setting.partition("=")
        name = f"qinvara {variable}={value}"
        self.programs[name] = self.programs["qinvara"]
        self.extra_env[name] = {variable: value}
        self.ours.add(name)

    def add_binary(self, setting):
        """Adds another build of the program, NAME=PATH, under that name."""
        name, _, path = setting.partition("=")
        self.programs[name] = [str(Path(path).resolve())]
        self.extra_env[name] = {}
        self.ours.add(name)

    def launch(self, name):
        """Starts program `name`: (program, client window, seconds to map).

        It stays in the driver's session, and so in its scheduling group."""
        self.watcher.forget_pending()
        self._launches += 1
        safe_name = re.sub(r"[^A-Za-z0-9_.=-]", "_", name)
        log_dir = self.logs / f"{self._launches:03d}-{safe_name}"
        program = Program(self.programs[name], {**self.env, **self.extra_env[name]}, log_dir,
                          own_session=False)
        client, mapped = self.watcher.wait_for_map(program.started_at + MAP_TIMEOUT)
        if client is None:
            program.stop()
            raise RuntimeError(f"{name} showed no window within {MAP_TIMEOUT} s; see {log_dir}")
        # What the program's own threads spent until then: it depends much
        # less than the wall time on what else the machine is doing.
        self.last_cpu = process_tree.cpu_seconds(program.pid)
        return program, client, mapped - program.started_at

    def close(self):
        close_all(self.watcher, self.input, self.session, self.screen)


def rotated(items, by):
    by %= len(items)
    return items[by:] + items[:by]


def summary(values):
    return {"median": statistics.median(values), "min": min(values), "max": max(values),
            "n": len(values)}


# ---- the start-up of each program ---------------------------------------------------------------


def measure_startup(bench, runs):
    server = bench.answering_server()
    names = list(bench.programs)
    times = {name: [] for name in names}
    cpu = {name: [] for name in names}
    memory = {name: [] for name in names}
    private = {name: [] for name in names}
    members = {}
    try:
        for run in range(-1, runs):  # run -1 warms caches up and is not counted
            for name in rotated(names, run):
                switch_before = server.count(update_server.SWITCH)
                page_before = server.count(update_server.COUNTER_PAGE)
                program, _, seconds = bench.launch(name)
                cpu_used = bench.last_cpu
                total, own, tree, steady = process_tree.settled_memory_kib(program.pid)
                program.stop()
                # The memory figure means something only with the page loaded.
                if name != "floor_gtk" and server.count(update_server.COUNTER_PAGE) == page_before:
                    raise RuntimeError(f"{name} did not load the counter page")
                if name in bench.ours and server.count(update_server.SWITCH) != switch_before + 1:
                    raise RuntimeError("the program did not ask the update server exactly once")
                if run < 0:
                    continue
                times[name].append(seconds)
                cpu[name].append(cpu_used)
                memory[name].append(total / 1024)
                private[name].append(own / 1024)
                members[name] = sorted(tree.values())
                print(f"  run {run + 1:2d} {name:13s} mapped {seconds * 1000:7.1f} ms  "
                      f"CPU {cpu_used * 1000:6.1f} ms  "
                      f"PSS {total / 1024:6.1f} MiB  private {own / 1024:6.1f} MiB"
                      f"{'' if steady else ' (still moving)'}", flush=True)
    finally:
        server.close()
    return {name: {"map_s": summary(times[name]), "cpu_to_map_s": summary(cpu[name]),
                   "pss_mib": summary(memory[name]), "private_mib": summary(private[name]),
                   "processes": members[name]} for name in names}


# ---- the update server's states -----------------------------------------------------------------


class Refusing:
    """Nothing listens: every connection is refused at once."""

    def close(self):
        pass


class SilentAddress:
    """The names lead to an address whose packets vanish."""

    def __init__(self, network):
        self._network = network
        network.point_names_at(namespace.SILENT_ADDRESS)

    def close(self):
        self._network.point_names_at(namespace.LOOPBACK)


def measure_update_states(bench, runs):
    states = {
        "answering 0": bench.answering_server,
        "refusing": Refusing,
        "accepts, never answers": lambda: SilentServer(namespace.LOOPBACK),
        "accept queue full": lambda: FullQueueListener(namespace.LOOPBACK),
        "address never answers": lambda: SilentAddress(bench.network),
    }
    names = list(states)
    times = {name: [] for name in names}
    for run in range(-1, runs):
        for name in rotated(names, run):
            state = states[name]()
            try:
                program, _, seconds = bench.launch("qinvara")
                program.stop()
            finally:
                state.close()
            if run < 0:
                continue
            times[name].append(seconds)
            print(f"  run {run + 1:2d} {name:24s} mapped {seconds * 1000:7.1f} ms", flush=True)
    return {name: {"map_s": summary(times[name])} for name in names}


# ---- the About window ---------------------------------------------------------------------------


def measure_about(bench, runs, opens):
    server = bench.answering_server()
    first, later = [], []
    try:
        for run in range(runs):
            program, main, _ = bench.launch("qinvara")
            try:
                time.sleep(1.5)  # the counter page loaded, the window idle
                left, top = bench.watcher.window_origin(main)
                for count in range(opens):
                    bench.input.move_pointer(left + ABOUT_LABEL_MIDDLE[0],
                                             top + ABOUT_LABEL_MIDDLE[1])
                    time.sleep(0.2)
                    bench.watcher.forget_pending()
                    pressed = bench.input.press()
                    about, mapped = bench.watcher.wait_for_map(pressed + MAP_TIMEOUT,
                                                               lambda client: client != main)
                    bench.input.release()
                    if about is None:
                        raise RuntimeError("no About window after a press on the About label")
                    (first if count == 0 else later).append(mapped - pressed)
                    took = (mapped - pressed) * 1000
                    print(f"  run {run + 1:2d} open {count + 1}: {took:6.1f} ms", flush=True)
                    time.sleep(0.3)
                    bench.screen.windows.ask_to_close(about)
                    back, _ = bench.watcher.wait_for_map(time.monotonic() + MAP_TIMEOUT,
                                                         lambda client: client == main)
                    if back is None:
                        raise RuntimeError(
                            "the main window did not come back after the About window")
                    time.sleep(0.3)
            finally:
                program.stop()
    finally:
        server.close()
    result = {"first_open_s": summary(first)}
    if later:
        result["later_opens_s"] = summary(later)
    return result


def measure_handover(bench, runs):
    """Second starts of the program while its first start runs, each timed
    from the start to the exit, alternating with gdbus asking the bus for its
    id: the floor of any GLib program that talks to the session bus."""
    env = bench.env  # the desktop-like session's, with its bus
    server = bench.answering_server()
    commands = {
        "second start": [str(bench.build / "app" / "qinvara")],
        # The same binary ending before it does anything: what loading it costs.
        "qinvara --version": [str(bench.build / "app" / "qinvara"), "--version"],
        "gdbus call": ["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                       "--object-path", "/org/freedesktop/DBus",
                       "--method", "org.freedesktop.DBus.GetId"],
    }
    times = {name: [] for name in commands}
    try:
        first = Program(bench.programs["qinvara"], env, bench.logs / "handover-first",
                        own_session=False)
        try:
            client, _ = bench.watcher.wait_for_map(first.started_at + MAP_TIMEOUT)
            if client is None:
                raise RuntimeError("the first start showed no window")
            time.sleep(1.5)  # the counter page loaded, the window idle
            for run in range(runs):
                for name in rotated(list(commands), run):
                    started = time.monotonic()
                    done = subprocess.run(commands[name], env=env, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL, timeout=30)
                    took = time.monotonic() - started
                    if done.returncode != 0:
                        raise RuntimeError(f"{name} ended with {done.returncode}")
                    times[name].append(took)
                    print(f"  run {run + 1:2d} {name}: {took * 1000:6.1f} ms", flush=True)
                    time.sleep(0.3)
            if not first.running():
                raise RuntimeError("the first start ended")
        finally:
            first.stop()
    finally:
        server.close()
    return {name: summary(values) for name, values in times.items()}


# ---- report -------------------------------------------------------------------------------------


def ms(seconds):
    return f"{seconds * 1000:.0f} ms"


def report(results):
    load = [f"{results[key][0]:.1f}" for key in ("load_before", "load_after") if key in results]
    lines = [f"Load average (1 min) before and after: {' / '.join(load)}, "
             f"on {results['cpus']} CPUs; niceness {results['niceness']}.", ""]
    if "startup" in results:
        r = results["startup"]
        lines += ["| program | time to map, median (min–max) | its CPU until mapped | "
                  "tree PSS, median (min–max) | tree private | processes |",
                  "|---|---|---|---|---|---|"]
        for name, row in r.items():
            t, c, m = row["map_s"], row["cpu_to_map_s"], row["pss_mib"]
            lines.append(f"| {name} | {ms(t['median'])} ({ms(t['min'])}–{ms(t['max'])}) | "
                         f"{ms(c['median'])} | "
                         f"{m['median']:.0f} MiB ({m['min']:.0f}–{m['max']:.0f}) | "
                         f"{row['private_mib']['median']:.0f} MiB | "
                         f"{', '.join(row['processes'])} |")
        q, w, s = r["qinvara"], r["floor_webkit"], r["surf"]
        time_ratio = q["map_s"]["median"] / w["map_s"]["median"]
        pss_ratio = q["pss_mib"]["median"] / w["pss_mib"]["median"]
        lines += ["",
                  f"- time to map: {time_ratio:.2f}× floor_webkit (target ≤ 1.10×): "
                  f"{'met' if time_ratio <= 1.1 else 'MISSED'}; "
                  f"{'below' if q['map_s']['median'] < s['map_s']['median'] else 'NOT below'} surf",
                  f"- tree PSS: {pss_ratio:.2f}× floor_webkit (target ≤ 1.10×): "
                  f"{'met' if pss_ratio <= 1.1 else 'MISSED'}"]
        # Variants and other builds, by the same measures.
        for name, row in r.items():
            if name in ("qinvara", "floor_gtk", "floor_webkit", "surf"):
                continue
            lines.append(f"- {name}: time to map "
                         f"{row['map_s']['median'] / w['map_s']['median']:.2f}× floor_webkit, "
                         f"tree PSS {row['pss_mib']['median'] / w['pss_mib']['median']:.2f}×")
        lines.append("")
    if "update" in results:
        r = results["update"]
        lines += ["| update server | time to map, median (min–max) |", "|---|---|"]
        for name, row in r.items():
            t = row["map_s"]
            lines.append(f"| {name} | {ms(t['median'])} ({ms(t['min'])}–{ms(t['max'])}) |")
        base = r["answering 0"]["map_s"]["median"]
        extra = r["refusing"]["map_s"]["median"] - base
        worst = max(row["map_s"]["max"] for name, row in r.items())
        lines += ["",
                  f"- refusing: {ms(extra)} more than answering (target ≤ 300 ms): "
                  f"{'met' if extra <= 0.3 else 'MISSED'}",
                  f"- slowest map of any run: {worst:.2f} s (target ≤ 6 s): "
                  f"{'met' if worst <= 6 else 'MISSED'}", ""]
    if "about" in results:
        r = results["about"]
        lines += ["| About window | press to mapped, median (min–max) |", "|---|---|"]
        for name, t in r.items():
            label = "first open in a process" if name == "first_open_s" else "later opens"
            lines.append(
                f"| {label} | {ms(t['median'])} ({ms(t['min'])}–{ms(t['max'])}) n={t['n']} |")
        worst = max(t["median"] for t in r.values())
        lines += ["", f"- target < 100 ms: {'met' if worst < 0.1 else 'MISSED'}", ""]
    if "handover" in results:
        r = results["handover"]
        lines += ["| while the program runs | start to exit, median (min–max) |", "|---|---|"]
        for name, t in r.items():
            lines.append(f"| {name} | {ms(t['median'])} ({ms(t['min'])}–{ms(t['max'])}) "
                         f"n={t['n']} |")
        second = r["second start"]["median"]
        lines += ["", f"- second start: {second / r['gdbus call']['median']:.2f}× a gdbus call, "
                  f"{second / r['qinvara --version']['median']:.2f}× the binary's --version", ""]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", type=Path, default=REPO / "build" / "bench",
                        help="build folder of the program and the floor programs, configured with "
                             "test host names (default: build/bench)")
    parser.add_argument("--runs", type=int, default=15, help="runs of each program (default 15)")
    parser.add_argument("--update-runs", type=int, default=7,
                        help="runs of each update-server state "
                             "(default 7; blackholed ones take ~5 s)")
    parser.add_argument("--about-opens", type=int, default=3,
                        help="About windows opened in each run (default 3)")
    parser.add_argument("--variant", action="append", default=[], metavar="NAME=VALUE",
                        help="startup: also run the program with this environment variable set, "
                             "as one more program in the rotation (repeatable)")
    parser.add_argument("--binary", action="append", default=[], metavar="NAME=PATH",
                        help="startup: also run this build of the program (another build "
                             "folder's app/qinvara, say) under NAME, as one more program in the "
                             "rotation (repeatable)")
    parser.add_argument("--json", type=Path, help="also write the figures here")
    parser.add_argument("--nice", type=int, default=0,
                        help="niceness increment for the driver, the X server, the window manager "
                             "and every program under test alike, and for their scheduling group, "
                             "e.g. -10 (needs root): other work on a shared machine then disturbs "
                             "the figures less")
    parser.add_argument("benchmarks", nargs="*", metavar="startup|update|about|handover",
                        help="which to run (default: all)")
    args = parser.parse_args()
    chosen = args.benchmarks or ["startup", "update", "about", "handover"]
    unknown = set(chosen) - {"startup", "update", "about", "handover"}
    if unknown:
        parser.error(f"no benchmark called {', '.join(sorted(unknown))}")
    for setting in args.variant:
        if "=" not in setting:
            parser.error(f"--variant {setting}: NAME=VALUE expected")
    for setting in args.binary:
        name, _, path = setting.partition("=")
        if not name or not Path(path).is_file():
            parser.error(f"--binary {setting}: NAME=PATH to a program expected")
    build = args.build.resolve()
    namespace.enter()
    if args.nice:
        try:
            namespace.raise_priority(args.nice)
        except PermissionError:
            parser.error(f"--nice {args.nice} needs root")

    results = {"build": str(build), "started": time.strftime("%Y-%m-%d %H:%M:%S"),
               "host": socket.gethostname(), "cpus": os.cpu_count(), "niceness": os.nice(0)}
    work = tempfile.mkdtemp(prefix="qinvara-bench-")
    bench = Bench(build, work)
    try:
        results["load_before"] = os.getloadavg()
        for setting in args.variant:
            bench.add_variant(setting)
        for setting in args.binary:
            bench.add_binary(setting)
        if "startup" in chosen:
            print(f"startup: {args.runs} runs of {', '.join(bench.programs)}", flush=True)
            results["startup"] = measure_startup(bench, args.runs)
        if "update" in chosen:
            print(f"update: {args.update_runs} runs of each update-server state", flush=True)
            results["update"] = measure_update_states(bench, args.update_runs)
        if "about" in chosen:
            print(f"about: {args.runs} runs, {args.about_opens} opens each", flush=True)
            results["about"] = measure_about(bench, args.runs, args.about_opens)
        if "handover" in chosen:
            print(f"handover: {args.runs} second starts", flush=True)
            results["handover"] = measure_handover(bench, args.runs)
        results["load_after"] = os.getloadavg()
    except BaseException:
        # The programs' logs, Xvfb's and openbox's explain what went wrong.
        print(f"failed; the logs are kept in {bench.logs}", file=sys.stderr)
        raise
    finally:
        bench.close()
    shutil.rmtree(work)
    print()
    print(report(results))
    if args.json:
        args.json.write_text(json.dumps(results, indent=2, ensure_ascii=False) + "\n")


if __name__ == "__main__":
    main()
