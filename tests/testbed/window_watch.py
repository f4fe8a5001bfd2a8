"""Every top-level window a program maps, however briefly."""

import threading

from Xlib import display as xdisplay
from Xlib.error import XError

from .top_level import TopLevelWindows
from .waiting import DEFAULT_TIMEOUT, wait_for


class WindowWatch:
    """Records, from its own X connection, the name of every window of `pid`
    that the window manager managed while mapped, until stopped."""

    def __init__(self, display, pid, interval=0.02):
        self._x = xdisplay.Display(display.name)
        self._windows = TopLevelWindows(self._x)
        self._pid = pid
        self._interval = interval
        self._seen = set()
        self._lock = threading.Lock()
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, name="window watch", daemon=True)
        self._thread.start()

    def _run(self):
        while not self._stop.is_set():
            try:
                names = {info.name for info in self._windows.windows_of(self._pid)
                         if info.viewable}
            except XError:
                names = set()  # a window went away while it was read
            with self._lock:
                self._seen |= names
            self._stop.wait(self._interval)

    def seen(self):
        """The names of the windows seen mapped so far."""
        with self._lock:
            return set(self._seen)

    def seen_once(self, name, timeout=DEFAULT_TIMEOUT):
        """Waits until the window `name` was seen, and returns every name seen so far."""
        return wait_for(lambda: name in self.seen() and self.seen(), timeout,
                        f'the watch to see the window "{name}"')

    def stop(self):
        self._stop.set()
        self._thread.join(timeout=10)
        self._x.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
