"""The accessibility bus, on for the programs of one test: a session bus of
its own, on which the toolkit's bridge finds the AT-SPI bus and registry (both
started by the bus on demand), and a reader that looks at the programs as a
screen reader would, through AT-SPI.

The other end-to-end tests keep it off (NO_AT_BRIDGE=1)."""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
from pathlib import Path

from .waiting import wait_for

PROBE = Path(__file__).with_name("atspi_probe.py")

# Roles that only hold other objects: a screen reader passes through them.
CONTAINER_ROLES = {"panel", "filler", "scroll pane", "viewport", "layered pane", "scroll bar"}


class AccessibilityBus:
    """A session bus under `work_dir`; `environment()` is what a program started
    on it needs to show itself to assistive technologies."""

    def __init__(self, work_dir):
        work_dir = Path(work_dir)
        work_dir.mkdir(parents=True, exist_ok=True)
        work_dir.chmod(0o700)
        # A socket's path has room for about 100 bytes; a test's folder may be longer.
        self._socket_dir = Path(tempfile.mkdtemp(prefix="qinvara-bus-"))
        socket = self._socket_dir / "bus"
        self.address = f"unix:path={socket}"
        env = {"PATH": "/usr/bin:/bin", "HOME": str(work_dir), "XDG_RUNTIME_DIR": str(work_dir)}
        with open(work_dir / "dbus.log", "wb") as log:
            # A session of its own, so that the services the bus starts (the
            # AT-SPI bus launcher and registry) end with it.
            self._bus = subprocess.Popen(
                ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                 f"--address={self.address}"],
                env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                start_new_session=True)
        wait_for(socket.exists, 10, "the session bus to start")

    def environment(self):
        return {"DBUS_SESSION_BUS_ADDRESS": self.address, "NO_AT_BRIDGE": "0"}

    def close(self):
        try:
            os.killpg(self._bus.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        self._bus.wait(timeout=10)
        shutil.rmtree(self._socket_dir, ignore_errors=True)

    # What a screen reader sees, asked in a process of its own: AT-SPI's
    # client library keeps one connection for the life of its process.

    def _probe(self, *args, timeout=30):
        env = {**os.environ, "DBUS_SESSION_BUS_ADDRESS": self.address}
        env.pop("NO_AT_BRIDGE", None)
        result = subprocess.run([sys.executable, str(PROBE), *map(str, args)], env=env,
                                capture_output=True, timeout=timeout)
        if result.returncode != 0:
            raise RuntimeError(f"the AT-SPI probe failed: {result.stderr.decode(errors='replace')}")
        return json.loads(result.stdout)

    def windows(self, pid):
        """The top-level accessibles of process `pid`, each a tree of dicts:
        role, name, actions, states, extents (screen x, y, width, height),
        text (for objects with text) and children."""
        return self._probe("tree", pid)

    def window(self, pid, name, timeout=30):
        """The showing top-level accessible called `name`, once it is there."""

        last = []

        def found():
            last[:] = self.windows(pid)
            for window in last:
                if window["name"] == name and "showing" in window["states"]:
                    return window
            return None

        try:
            return wait_for(found, timeout, f'an accessible window "{name}" of pid {pid}')
        except TimeoutError as error:
            seen = [(w["role"], w["name"], w["states"]) for w in last]
            apps = self._probe("apps", 0)  # a child count of -1: the program did not answer
            raise TimeoutError(f"{error}; it has {seen}; the applications: {apps}") from None

    def do_action(self, pid, window, role, name, action="click"):
        """Runs the action of the showing object of that role and name, in
        the top-level accessible called `window`; returns what it answered."""
        return self._probe("do", pid, window, role, name, action)


def flatten(node, skip_roles=CONTAINER_ROLES):
    """The (role, name, actions) of every object below `node` that shows,
    containers left out, in tree order."""
    found = []
    for child in node["children"]:
        if "showing" not in child["states"]:
            continue
        if child["role"] not in skip_roles:
            found.append((child["role"], child["name"], tuple(child["actions"])))
        found.extend(flatten(child, skip_roles))
    return found


def find(node, role, name):
    """The first object below `node` with that role and name, or None."""
    for child in node["children"]:
        if child["role"] == role and child["name"] == name:
            return child
        below = find(child, role, name)
        if below is not None:
            return below
    return None
