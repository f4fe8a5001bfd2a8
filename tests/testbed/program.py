"""A started program: its process and the processes it starts, its exit
status, its output, and the top-level windows it maps on a display."""

import os
import signal
import subprocess
import time
from pathlib import Path

from . import process_tree
from .waiting import DEFAULT_TIMEOUT, wait_for
from .window import Window


class ProgramEnded(AssertionError):
    """The program ended while a test still expected it to run."""


class Program:
    """Starts `argv` with the environment `env` in `log_dir`, its standard
    output and error written there (or passed through, without `log_dir`).

    `main_window_name` names the window that wait_for_window() waits for by
    default; `window` is that window once it was seen. With `own_session`
    the program leads a process group of its own, which stop() ends as a
    whole; without, it stays in the caller's session (and so in its
    scheduling group, which a benchmark wants).
    """

    def __init__(self, argv, env, log_dir=None, display=None, main_window_name=None,
                 own_session=True):
        self.argv = [str(arg) for arg in argv]
        self.display = display
        self.main_window_name = main_window_name
        self.window = None
        self.log_dir = Path(log_dir) if log_dir is not None else None
        self._own_session = own_session
        if self.log_dir is None:
            self.stdout_path = self.stderr_path = None
            self.process = self._start(env, None, None, None)
        else:
            self.log_dir.mkdir(parents=True, exist_ok=True)
            self.stdout_path = self.log_dir / "stdout.txt"
            self.stderr_path = self.log_dir / "stderr.txt"
            with open(self.stdout_path, "wb") as stdout, open(self.stderr_path, "wb") as stderr:
                self.process = self._start(env, self.log_dir, stdout, stderr)
        self.pid = self.process.pid

    def _start(self, env, cwd, stdout, stderr):
        self.started_at = time.monotonic()
        return subprocess.Popen(self.argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                                stdout=stdout, stderr=stderr,
                                start_new_session=self._own_session)

    # The process.

    def running(self):
        return self.process.poll() is None

    @property
    def exit_code(self):
        return self.process.poll()

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the process to end and returns its exit status."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError(f"{self.describe()} still runs after {timeout:g} s") from None

    def stdout_text(self):
        return self.stdout_path.read_text(errors="replace") if self.stdout_path else ""

    def stderr_text(self):
        return self.stderr_path.read_text(errors="replace") if self.stderr_path else ""

    def describe(self):
        return f"pid {self.pid} ({self.argv[0]})"

    def tree(self):
        """This process and its living descendants (the engine's helpers)."""
        return process_tree.tree(self.pid)

    def stop(self, grace=5.0):
        """Ends the program (its process group, when it has one) with SIGTERM,
        with SIGKILL after `grace` seconds, then any descendant it left."""
        members = self.tree() if self.running() else []
        self._signal(signal.SIGTERM)
        try:
            self.process.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            self._signal(signal.SIGKILL)
            self.process.wait()
        process_tree.end_leftovers(members[1:], grace)

    def _signal(self, number):
        try:
            if self._own_session:
                # A session leader's group id is its pid.
                os.killpg(self.pid, number)
            else:
                self.process.send_signal(number)
        except ProcessLookupError:
            pass

    # Its windows.

    def top_level_windows(self):
        """Every managed top-level window of this process (WindowInfo records)."""
        return self.display.windows.windows_of(self.pid)

    def shown_names(self):
        """The names of its mapped top-level windows, sorted."""
        return sorted(info.name for info in self.top_level_windows() if info.viewable)

    def wait_for_window(self, name=None, timeout=DEFAULT_TIMEOUT):
        """Waits until a window named `name` (by default the main window) is
        mapped and returns it; the main window is also kept as `window`."""
        name = name or self.main_window_name

        def mapped():
            if self.process.poll() is not None:
                raise ProgramEnded(
                    f"{self.describe()} ended with status {self.process.returncode} before "
                    f'its window "{name}" appeared; stderr:\n{self.stderr_text()}')
            return next((info.id for info in self.top_level_windows()
                         if info.name == name and info.viewable), None)

        window_id = wait_for(mapped, timeout, f'the window "{name}" of {self.describe()}')
        window = self.window_of(window_id, name, mapped_at=time.monotonic())
        if name == self.main_window_name:
            self.window = window
        return window

    def window_of(self, window_id, name=None, mapped_at=None):
        """A Window for one of this program's windows; the main window's
        screenshots go beside the logs, the others' each to a folder of their own."""
        name = name if name is not None else self.display.windows.name(window_id)
        shots = self.log_dir or Path(".")
        if name != self.main_window_name:
            shots = shots / f"window-{window_id:x}"
        return Window(self.display, window_id, name, shots, mapped_at)
