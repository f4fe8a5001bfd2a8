"""A Wayland session without a screen: sway's headless backend, driven
through its own IPC (windows, pointer) and the virtual-keyboard protocol
(wtype), and read with the screen-copy protocol (grim).

sway refuses to run as root; it runs in a user namespace of its own in which
it is an ordinary user, as the machine's own user outside it.
"""

import json
import os
import struct
import subprocess
import tempfile
from pathlib import Path

from PIL import Image

from .session import MOST_SOCKET_PATH
from .virtual_pointer import VirtualPointer
from .wayland_wire import WaylandWire, read_string
from .waiting import DEFAULT_TIMEOUT, wait_for

NOBODY = 65534
# sway's own socket in the runtime folder: "/sway-ipc.UID.PID.sock".
LONGEST_SOCKET_NAME = len("/sway-ipc.65534.4194304.sock")
# xdg-activation-v1: its request for a token, and the token's own.
ACTIVATION_GET_TOKEN = 1
TOKEN_COMMIT, TOKEN_DONE = 3, 0


def _config(outputs, xwayland, frame):
    lines = [f"xwayland {'enable' if xwayland else 'disable'}",
             # The compositor frames only the windows that ask for it.
             f"default_border {frame}", f"default_floating_border {frame}"]
    for index, (width, height, x, y) in enumerate(outputs, start=1):
        lines.append(f"output HEADLESS-{index} resolution {width}x{height} position {x} {y}")
    return "\n".join(lines) + "\n"


class WaylandDisplay:
    """sway on one headless output of `width` x `height`, its sockets and
    logs in `work_dir`; `outputs` ((width, height, x, y), ...) gives more
    than one; with `xwayland`, X clients are served too. `frame` is the
    frame sway gives the windows it frames, in its own words: "normal" (a
    title bar and a 2-pixel border), "pixel N" (a border of N pixels) or
    "none"."""

    def __init__(self, work_dir, width=1280, height=800, outputs=None, xwayland=False,
                 frame="normal"):
        self.work_dir = Path(work_dir)
        self.work_dir.mkdir(parents=True, exist_ok=True)
        self.runtime = self.work_dir / "runtime"
        self._runtime_folder = None
        if len(str(self.runtime)) + LONGEST_SOCKET_NAME > MOST_SOCKET_PATH:
            # A deep work folder: sway's sockets go to a short one of its own.
            self._runtime_folder = tempfile.TemporaryDirectory(prefix="qinvara-wl-")
            self.runtime = Path(self._runtime_folder.name)
        self.runtime.mkdir(parents=True, exist_ok=True)
        self.runtime.chmod(0o700)
        self.outputs = outputs or [(width, height, 0, 0)]
        config = self.work_dir / "sway.conf"
        config.write_text(_config(self.outputs, xwayland, frame))
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(self.work_dir),
               "XDG_RUNTIME_DIR": str(self.runtime), "WLR_BACKENDS": "headless",
               "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1",
               "WLR_HEADLESS_OUTPUTS": str(len(self.outputs))}
        with open(self.work_dir / "sway.log", "wb") as log:
            self._sway = subprocess.Popen(
                ["unshare", "--user", f"--map-user={NOBODY}", f"--map-group={NOBODY}",
                 "sway", "--config", str(config)],
                env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        self._keyboard = self._pointer = self._launcher = None
        try:
            wait_for(self._ready, 20, "sway to start", interval=0.05)
            # A seat without a keyboard offers none to its clients, and a
            # keyboard that comes with the keys would come too late for them:
            # one is held for the whole session.
            self._keyboard = subprocess.Popen(["wtype", "-s", "86400000", ""],
                                              env=self._client_environment(),
                                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            width = max(x + w for w, _, x, _ in self.outputs)
            height = max(y + h for _, h, _, y in self.outputs)
            self._pointer = VirtualPointer(self.socket, width, height)
        except BaseException:
            self.close()
            raise

    def _ready(self):
        if self._sway.poll() is not None:
            raise RuntimeError(f"sway ended with {self._sway.returncode}: "
                               f"{(self.work_dir / 'sway.log').read_text(errors='replace')}")
        sockets = list(self.runtime.glob("sway-ipc.*.sock"))
        if not sockets or not (self.runtime / "wayland-1").exists():
            return False
        self.ipc = sockets[0]
        self.socket = self.runtime / "wayland-1"
        return self.msg("-t", "get_outputs") is not None

    def environment(self):
        """What a program needs to show its windows here, and nothing of X."""
        return {"WAYLAND_DISPLAY": str(self.socket)}

    def describe(self):
        state = "runs" if self._sway.poll() is None else f"ended with {self._sway.returncode}"
        return f"sway headless {self.outputs}: {state}"

    # The compositor.

    def msg(self, *args):
        """swaymsg's JSON answer to `args`."""
        done = subprocess.run(["swaymsg", "--socket", str(self.ipc), "--raw", *args],
                              capture_output=True, text=True, timeout=10)
        return json.loads(done.stdout) if done.stdout.strip() else None

    def windows(self):
        """Every window: {name, app_id, pid, rect, focused, border, visible}."""
        found = []

        def walk(node):
            if node.get("pid"):
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(self.msg("-t", "get_tree"))
        return found

    def window(self, title):
        return next((w for w in self.windows() if w.get("name") == title), None)

    def wait_for_window(self, title, timeout=DEFAULT_TIMEOUT):
        try:
            return wait_for(lambda: self.window(title), timeout, f"a window {title!r}")
        except TimeoutError as error:
            seen = [(w.get("name"), w.get("app_id"), w.get("pid")) for w in self.windows()]
            raise TimeoutError(f"{error}; the compositor shows {seen}") from None

    # Input, as a seat without devices takes it.

    def click(self, x, y):
        """A left click at layout point x, y."""
        self._pointer.click(x, y)

    def _client_environment(self):
        return {**os.environ, "WAYLAND_DISPLAY": str(self.socket),
                "XDG_RUNTIME_DIR": str(self.runtime)}

    def _wtype(self, *args):
        subprocess.run(["wtype", "-d", "30", *args], check=True, timeout=30,
                       env=self._client_environment())

    def type(self, text):
        self._wtype("--", text)

    def key(self, name, modifiers=()):
        """Presses and releases `name` (an XKB key name) with `modifiers` held."""
        held = [arg for modifier in modifiers for arg in ("-M", modifier)]
        let_go = [arg for modifier in modifiers for arg in ("-m", modifier)]
        self._wtype(*held, "-k", name, *let_go)

    # A launcher.

    def activation_token(self):
        """A token of xdg-activation, as a launcher asks the compositor for one
        and gives it to the program it starts (XDG_ACTIVATION_TOKEN). The
        launcher stays connected, so that its tokens stay good."""
        if self._launcher is None:
            self._launcher = WaylandWire(self.socket)
        activation = self._launcher.bind("xdg_activation_v1")
        token = self._launcher.new_id()
        self._launcher.send(activation, ACTIVATION_GET_TOKEN, struct.pack("=I", token))
        self._launcher.send(token, TOKEN_COMMIT, b"")
        for sender, opcode, body in self._launcher.until_synced():
            if sender == token and opcode == TOKEN_DONE:
                return read_string(body)
        raise RuntimeError("the compositor gave no activation token")

    # The screen.

    def screenshot(self):
        """Every output now, as one picture in layout coordinates."""
        path = self.work_dir / "screen.png"  # the last one, for a failure's report
        subprocess.run(["grim", str(path)], check=True, timeout=30,
                       env=self._client_environment())
        with Image.open(path) as image:
            return image.convert("RGB")

    def close(self):
        if self._launcher is not None:
            self._launcher.close()
        if self._pointer is not None:
            self._pointer.close()
        if self._keyboard is not None:
            self._keyboard.kill()
            self._keyboard.wait()
        if self._sway.poll() is None:
            self._sway.terminate()
            try:
                self._sway.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._sway.kill()
                self._sway.wait()
        if self._runtime_folder is not None:
            self._runtime_folder.cleanup()
            self._runtime_folder = None
