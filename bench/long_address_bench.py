#!/usr/bin/python3
"""Idle CPU of the program's own process while a results page with a very
long address is shown, against the same page with a short one.

The home-page watch reads the view's address five times a tick, a hundred
ticks a second; its cost must not grow with the address's length. Each
round starts the program twice, in alternating order: once on a results page
that sets a 10 MB `location.hash`, once on one that sets a short hash, and
measures the main process's CPU over the same quiet seconds. Run as root (it
re-runs itself inside the test bed's private network):

  bench/long_address_bench.py --build build/bench [--rounds 3] [--seconds 15]
"""

import argparse
import os
import statistics
import sys
import tempfile
import time
from pathlib import Path

BENCH = Path(__file__).resolve().parent
sys.path.insert(0, str(BENCH.parent / "tests"))
sys.path.insert(0, str(BENCH))

from compare_bench import Run, enter_namespace, rotated  # noqa: E402
from search_bench import SEARCH_TARGET  # noqa: E402
from testbed import process_tree  # noqa: E402
from testbed.servers import Response  # noqa: E402

HASH_LENGTHS = {"10 MB address": 10 * 1024 * 1024, "short address": 10}


def page(length):
    return Response(body=f"""<!doctype html><html><body style="background:rgb(30,100,200)">
<script>
addEventListener("load", () => {{
  location.hash = "x".repeat({length});
  setTimeout(() => fetch("/report/hash-set"), 500);
}});
</script></body></html>""".encode(), headers={"Content-Type": "text/html; charset=utf-8",
                                              "Cache-Control": "no-store"})


def measure(run, length, seconds):
    run.servers.route(SEARCH_TARGET, page(length), host=run.mirror_host)
    program, client, _ = run.launch("qinvara")
    try:
        run.wait_active(client)
        since = time.time()
        run.type(run.query("hash"), 0)
        run.input.key("Return")
        deadline = time.monotonic() + 30
        while not any(r.host == run.mirror_host and r.path == "/report/hash-set"
                      and r.time >= since for r in run.servers.requests):
            if time.monotonic() > deadline:
                raise RuntimeError("the page never set its address")
            time.sleep(0.05)
        time.sleep(2)  # the paint and the engine's own work settle
        before = process_tree.cpu_seconds(program.pid)
        time.sleep(seconds)
        return 100.0 * (process_tree.cpu_seconds(program.pid) - before) / seconds
    finally:
        program.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", type=Path, default=BENCH.parent / "build" / "bench")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=15.0)
    options = parser.parse_args()
    build = options.build.resolve()
    enter_namespace(build)
    run = Run(build, tempfile.mkdtemp(prefix="qinvara-long-address-"), options)
    shares = {name: [] for name in HASH_LENGTHS}
    loads = []
    try:
        for round_number in range(options.rounds):
            for name in rotated(list(HASH_LENGTHS), round_number):
                loads.append(os.getloadavg()[0])
                shares[name].append(measure(run, HASH_LENGTHS[name], options.seconds))
                print(f"round {round_number + 1}: {name}: {shares[name][-1]:.2f} %", flush=True)
    finally:
        run.close()
    print(f"\nmain process CPU, % of a core over {options.seconds:g} s, "
          f"{options.rounds} rounds, load average {min(loads):.1f} to {max(loads):.1f}")
    for name, values in shares.items():
        print(f"  {name}: median {statistics.median(values):.2f} "
              f"(min {min(values):.2f}, max {max(values):.2f})")
    long_, short = (statistics.median(shares[n]) for n in HASH_LENGTHS)
    print(f"  ratio long / short: {long_ / short:.2f}" if short > 0 else "")


if __name__ == "__main__":
    main()
