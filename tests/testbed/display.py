"""A virtual screen (Xvfb) of a chosen size with a window manager (openbox);
or, where the test needs several monitors, an X server with the dummy video
driver, one RandR output for each."""

import os
import select
import subprocess
from pathlib import Path

import Xlib.error
from Xlib import X, display as xdisplay

from .top_level import TopLevelWindows
from .waiting import wait_for

# What the tests need of the window manager; None leaves openbox to its own
# defaults, as on a desktop.
TEST_SETTINGS = Path(__file__).with_name("openbox-rc.xml")


def settings_leaving_clicks_alone(folder):
    """TEST_SETTINGS without the window manager's own binding of a press in a
    window (focus and raise), written into `folder`. With it, openbox holds
    each press until it has acted on it while keys go on, so that a key typed
    right after a click can reach the program before the click: a test of the
    order of clicks and keys uses these settings, and cannot focus a window
    by clicking it."""
    text = TEST_SETTINGS.read_text()
    start = text.index('<context name="Client">')
    end = text.index("</context>", start) + len("</context>")
    path = Path(folder) / "openbox-rc-clicks-left-alone.xml"
    path.write_text(text[:start] + text[end:])
    return path


# An X server without a screen whose outputs can be laid out with xrandr.
DUMMY_CONFIG = """\
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual {width} {height}
  EndSubSection
EndSection
"""


class VirtualDisplay:
    """Xvfb on a free display number, with openbox managing its windows.

    `windows` answers questions about the top-level windows, through this
    object's own X connection `x`.
    """

    def __init__(self, width, height, log_dir, window_manager_settings=TEST_SETTINGS,
                 monitors=None):
        """`monitors`, when given, lays the screen out as monitors
        [(width, height, x, y, primary), ...]; width and height are then
        those of the whole screen."""
        self.width = width
        self.height = height
        self.monitors = monitors
        self.log_dir = Path(log_dir)
        self._settings = window_manager_settings
        self._processes = []
        self.x = None
        log_dir = Path(log_dir)
        log_dir.mkdir(parents=True, exist_ok=True)
        try:
            if monitors:
                self.name = self._start_server(log_dir / "xorg.log", self._dummy_server(log_dir))
                self._lay_out_monitors(log_dir / "xrandr.log")
            else:
                self.name = self._start_server(log_dir / "xvfb.log", [
                    "Xvfb", "-screen", "0", f"{self.width}x{self.height}x24"])
            self.x = xdisplay.Display(self.name)
            self.windows = TopLevelWindows(self.x)
            self._start_window_manager(log_dir / "openbox.log")
        except BaseException:
            self.close()
            raise

    def _dummy_server(self, log_dir):
        config = log_dir / "xorg.conf"
        config.write_text(DUMMY_CONFIG.format(width=self.width, height=self.height))
        return ["Xorg", "-config", str(config), "-logfile", str(log_dir / "xorg-server.log"),
                "-novtswitch", "-sharevts"]

    def _lay_out_monitors(self, log_path):
        def xrandr(*args):
            with open(log_path, "ab") as log:
                subprocess.run(["xrandr", "-d", self.name, *args], check=True, timeout=30,
                               stdout=log, stderr=log)

        xrandr("--fb", f"{self.width}x{self.height}")
        for index, (width, height, x, y, primary) in enumerate(self.monitors):
            mode = f"qinvara-{width}x{height}"
            # Any timing will do for a screen nobody looks at.
            clock = (width + 24) * (height + 3) * 60 / 1e6
            xrandr("--newmode", mode, f"{clock:.2f}", *(str(width + d) for d in (0, 8, 16, 24)),
                   *(str(height + d) for d in (0, 1, 2, 3)))
            xrandr("--addmode", f"DUMMY{index}", mode)
            xrandr("--output", f"DUMMY{index}", "--mode", mode, "--pos", f"{x}x{y}",
                   *(["--primary"] if primary else []))
        # A query probes the outputs again: until then the server's cached
        # state, which GDK reads, has the new ones disconnected.
        xrandr("--query")

    def _start_server(self, log_path, argv):
        # -displayfd lets the server pick a free number and tell us which.
        read_end, write_end = os.pipe()
        try:
            with open(log_path, "wb") as log:
                server = subprocess.Popen(
                    [*argv, "-displayfd", str(write_end), "-nolisten", "tcp", "-noreset"],
                    pass_fds=[write_end], stdin=subprocess.DEVNULL, stdout=log, stderr=log)
            self._processes.append(server)
            os.close(write_end)
            write_end = None
            number = b""
            while not number.endswith(b"\n"):
                ready, _, _ = select.select([read_end], [], [], 30)
                chunk = os.read(read_end, 16) if ready else b""
                if not chunk:
                    raise RuntimeError(f"{argv[0]} did not start; see {log_path}")
                number += chunk
            return f":{int(number)}"
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)

    def _start_window_manager(self, log_path):
        settings = ["--config-file", str(self._settings)] if self._settings else []
        with open(log_path, "wb") as log:
            manager = subprocess.Popen(
                ["openbox", "--sm-disable", *settings],
                env={**os.environ, "DISPLAY": self.name}, stdin=subprocess.DEVNULL,
                stdout=log, stderr=log)
        self._processes.append(manager)

        def running():
            if manager.poll() is not None:
                raise RuntimeError(f"openbox ended with {manager.returncode}; see {log_path}")
            return self.window_manager_name() is not None

        wait_for(running, what="openbox to manage the screen")

    @property
    def root(self):
        return self.x.screen().root

    def atom(self, name):
        return self.x.intern_atom(name)

    def window_manager_name(self):
        """The name the running window manager announces, or None."""
        check = self.root.get_full_property(self.atom("_NET_SUPPORTING_WM_CHECK"),
                                            X.AnyPropertyType)
        if check is None:
            return None
        window = self.x.create_resource_object("window", check.value[0])
        name = window.get_full_property(self.atom("_NET_WM_NAME"), X.AnyPropertyType)
        return name.value.decode() if name is not None else None

    def screen_size(self):
        geometry = self.root.get_geometry()
        return geometry.width, geometry.height

    def environment(self):
        """What a client of this display needs in its environment."""
        return {"DISPLAY": self.name}

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def describe(self):
        """Which display this is and whether its server and window manager still run."""
        states = []
        for process in self._processes:
            code = process.poll()
            states.append(f"{process.args[0]} {'runs' if code is None else f'ended with {code}'}")
        return f"display {self.name} ({self.width}x{self.height}): {', '.join(states)}"

    def close(self):
        if self.x is not None:
            try:
                self.x.close()
            except Xlib.error.ConnectionClosedError:
                pass  # the server went first; its state is in describe()
            self.x = None
        for process in reversed(self._processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self._processes = []
