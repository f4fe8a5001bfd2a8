"""Starts a program again and again in one session, each start on a display
and with logs of its own, and keeps track of what it started."""

from pathlib import Path

from .program import Program
from .waiting import DEFAULT_TIMEOUT


class Launcher:
    """Starts `argv` in `session`; `make_display(width, height)` makes the
    screens, and by default one 1280 x 800 screen is shared by every start."""

    def __init__(self, argv, main_window_name, session, make_display):
        self.argv = [str(arg) for arg in argv]
        self.main_window_name = main_window_name
        self.session = session
        self.browser = session.browser
        self._make_display = make_display
        self._default_display = None
        self.started = []

    def environment(self, display):
        return self.session.environment(display)

    def default_display(self):
        """A 1280 x 800 screen, made on first use and shared by the starts."""
        if self._default_display is None:
            self._default_display = self._make_display(1280, 800)
        return self._default_display

    def __call__(self, display=None, *, wait=True, timeout=DEFAULT_TIMEOUT, extra_env=None,
                 args=(), unset_env=()):
        """Starts the program; with `wait`, returns once its main window is mapped.
        `extra_env` adds to the session's environment and `unset_env` names
        variables left out of it."""
        program = self._start(display or self.default_display(), extra_env, args, unset_env)
        if wait:
            program.wait_for_window(timeout=timeout)
        return program

    def without_display(self, extra_env=None, args=(), unset_env=()):
        """Starts the program with no display at all."""
        return self._start(None, extra_env, args, unset_env)

    def _start(self, display, extra_env, args, unset_env=()):
        env = self.environment(display)
        env.update(extra_env or {})
        for name in unset_env:
            env.pop(name, None)
        log_dir = Path(self.session.work_dir) / f"run-{len(self.started) + 1}"
        program = Program([*self.argv, *args], env, log_dir, display, self.main_window_name)
        self.started.append(program)
        return program

    def logs(self):
        """The standard error of every start, for a failure report."""
        return "\n".join(f"--- {program.describe()}, exit status {program.exit_code}:\n"
                         f"{program.stderr_text()}" for program in self.started)

    def close(self):
        for program in reversed(self.started):
            program.stop()
