"""fcitx5 with its pinyin engine, the input method of most Chinese desktops,
on a display and session bus of the test's own: on from the start, so that
what is typed is pinyin."""

import subprocess
import time
from pathlib import Path

from .waiting import wait_for

PROFILE = """\
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=pinyin

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=pinyin
Layout=

[GroupOrder]
0=Default
"""
CONFIG = """\
[Behavior]
ActiveByDefault=True
ShareInputState=All
"""
# How long a program's window may hold the focus before fcitx5 has heard of it.
FOCUS_AGAIN_AFTER = 5

# What the tests do not use and would only slow the start or reach out.
NOT_LOADED = ("kimpanel,notificationitem,notifications,wayland,waylandim,fcitx4frontend,"
              "ibusfrontend,clipboard,emoji,spell,cloudpinyin")


class Fcitx5:
    """fcitx5 for the programs of `session` (which gets a session bus) on `display`."""

    def __init__(self, session, display, log_path):
        if "DBUS_SESSION_BUS_ADDRESS" not in session.variables:
            session.start_bus()
        config_home = session.variables.get("XDG_CONFIG_HOME") or session.home / ".config"
        folder = Path(config_home) / "fcitx5"
        folder.mkdir(parents=True, exist_ok=True)
        (folder / "profile").write_text(PROFILE)
        (folder / "config").write_text(CONFIG)
        self._env = session.environment(display)
        with open(log_path, "wb") as log:
            self._process = subprocess.Popen(["fcitx5", f"--disable={NOT_LOADED}"],
                                             env=self._env, stdin=subprocess.DEVNULL,
                                             stdout=log, stderr=log)
        self._log_path = log_path
        try:
            wait_for(self._ready, 30, "fcitx5 to take its name on the session bus")
        except BaseException:
            self.close()
            raise

    def _ready(self):
        if self._process.poll() is not None:
            raise RuntimeError(f"fcitx5 ended with {self._process.returncode}; "
                               f"see {self._log_path}")
        return self._call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                          "org.freedesktop.DBus.NameHasOwner", "org.fcitx.Fcitx5") == "(true,)"

    def _call(self, destination, path, method, *args):
        answer = subprocess.run(
            ["gdbus", "call", "--session", "--dest", destination, "--object-path", path,
             "--method", method, *args], env=self._env, capture_output=True, text=True, timeout=10)
        return answer.stdout.strip()

    def input_contexts(self):
        """fcitx5's own account of the input contexts it serves."""
        return self._call("org.fcitx.Fcitx5", "/controller",
                          "org.fcitx.Fcitx.Controller1.DebugInfo")

    def wait_for_program(self, name, window, timeout=30):
        """Waits until a program called `name` has the focused input context
        and switches pinyin on in it, as Ctrl+Space would: keys typed before
        reach the program without the input method.

        Now and then, on a busy machine, the focus that `window` got while
        its input contexts were still being made never reaches fcitx5 (all of
        them say focus:0); a user then switches to another window and back,
        and so does this, every few seconds until fcitx5 has it."""
        def focused():
            return any(line.strip().startswith("IC ") and f"program:{name} frontend:dbus" in line
                       and line.endswith("focus:1")
                       for line in self.input_contexts().split("\\n"))
        deadline = time.monotonic() + timeout
        while True:
            try:
                wait_for(focused, min(FOCUS_AGAIN_AFTER, max(deadline - time.monotonic(), 0)),
                         f"{name} to have the focused input context of fcitx5")
                break
            except TimeoutError as error:
                if time.monotonic() >= deadline:
                    raise TimeoutError(
                        f"{error}; fcitx5's input contexts: {self.input_contexts()}") from None
                window.focus_again()
        self._call("org.fcitx.Fcitx5", "/controller", "org.fcitx.Fcitx.Controller1.Activate")
        wait_for(lambda: self._call("org.fcitx.Fcitx5", "/controller",
                                    "org.fcitx.Fcitx.Controller1.State") == "(2,)",
                 timeout, "pinyin to be on")

    @staticmethod
    def environment():
        """What a GTK program needs to type through it."""
        return {"GTK_IM_MODULE": "fcitx", "XMODIFIERS": "@im=fcitx"}

    def close(self):
        if self._process.poll() is None:
            self._process.terminate()
            try:
                self._process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._process.kill()
                self._process.wait()
