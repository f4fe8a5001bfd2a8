"""A desktop session of its own for the programs started in it: home, cache
and runtime folders, the display, and at wish a session bus and a stand-in
for the default browser. The machine's own desktop session never leaks in."""

import os
import signal
import subprocess
import tempfile
from pathlib import Path

from .browser_stand_in import BrowserStandIn
from .waiting import wait_for

# What ties a process to the desktop session it was started from.
SESSION_VARIABLES = (
    "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER",
    "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "XDG_RUNTIME_DIR", "BROWSER", "GDK_BACKEND",
    "LANGUAGE", "LC_ALL",
)
# The longest socket path dbus-daemon takes.
MOST_SOCKET_PATH = 99


class Session:
    """Folders under `work_dir` and the environment built on them.

    `base` is the environment to start from; by default this process's,
    without its desktop session.
    """

    def __init__(self, work_dir, base=None):
        self.work_dir = Path(work_dir)
        self.home = self.work_dir / "home"
        self.runtime = self.work_dir / "runtime"
        for folder in (self.home, self.home / ".cache", self.runtime):
            folder.mkdir(parents=True, exist_ok=True)
        self.runtime.chmod(0o700)
        if base is None:
            base = {name: value for name, value in os.environ.items()
                    if name not in SESSION_VARIABLES}
        self.variables = {**base, "HOME": str(self.home),
                          "XDG_CACHE_HOME": str(self.home / ".cache"),
                          "XDG_RUNTIME_DIR": str(self.runtime)}
        self.browser = None
        self._bus = None
        self._bus_folder = None

    @classmethod
    def for_tests(cls, work_dir):
        """What the end-to-end tests start programs in: a UTF-8 locale, the
        X11 backend, no accessibility bus, and the stand-in browser."""
        session = cls(work_dir)
        session.variables.update(LC_ALL="C.UTF-8", GDK_BACKEND="x11", NO_AT_BRIDGE="1")
        session.add_browser_stand_in()
        return session

    @classmethod
    def desktop_like(cls, work_dir):
        """What a benchmark measures programs in: a bare environment (no proxy
        variables, nothing of the caller) with a session bus, as a desktop has."""
        session = cls(work_dir, base={"PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                                      "LANG": "C.UTF-8"})
        session.start_bus()
        return session

    def add_browser_stand_in(self):
        self.browser = BrowserStandIn(self.work_dir / "browser")
        self.variables.update(self.browser.environment())
        return self.browser

    def start_bus(self, timeout=10):
        """A session bus of its own; the toolkit and the engine use one. A
        session has one bus: a second call keeps the running one."""
        if self._bus is not None:
            return
        socket = self.runtime / "bus"
        if len(str(socket)) > MOST_SOCKET_PATH:
            # A deep work folder: the socket goes to a short one of its own.
            self._bus_folder = tempfile.TemporaryDirectory(prefix="qinvara-bus-")
            socket = Path(self._bus_folder.name) / "bus"
        address = f"unix:path={socket}"
        with open(self.work_dir / "dbus.log", "wb") as log:
            # A process group of its own: the services the bus starts (the
            # accessibility bus's launcher, the settings service) are orphans
            # once started, and the group is what ends them with the bus. The
            # caller's session, and so its scheduling group, stays.
            self._bus = subprocess.Popen(
                ["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--address={address}"],
                env=self.variables, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                process_group=0)
        wait_for(socket.exists, timeout, "the session bus to start", interval=0.02)
        self.variables["DBUS_SESSION_BUS_ADDRESS"] = address

    def environment(self, display=None):
        """The environment of a program started in this session on `display`."""
        env = dict(self.variables)
        if display is not None:
            env.update(display.environment())
        return env

    def close(self):
        if self._bus is not None:
            _end_group(self._bus)
            self._bus = None
        if self._bus_folder is not None:
            self._bus_folder.cleanup()
            self._bus_folder = None


def _end_group(leader, grace=10):
    """Ends the process group that `leader` leads: SIGTERM, SIGKILL after `grace` seconds."""
    try:
        os.killpg(leader.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        leader.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        os.killpg(leader.pid, signal.SIGKILL)
        leader.wait()
