"""One top-level X window on a virtual display: where it stands, what it
shows, and the pointer and keys a person would use on it (through xdotool)."""

import subprocess
from dataclasses import dataclass
from pathlib import Path

from PIL import Image

from .top_level import ICONIC_STATE, Geometry
from .waiting import DEFAULT_TIMEOUT, wait_for


def centre(box):
    """The middle point of a (left, top, width, height) box."""
    left, top, width, height = box
    return left + width // 2, top + height // 2


@dataclass(frozen=True)
class WindowShot:
    """A screenshot of the whole screen, read in one window's coordinates."""

    image: Image.Image
    window: Geometry
    path: Path

    def pixel(self, x, y):
        """The (r, g, b) colour at client point x, y of the window."""
        screen_x, screen_y = self.window.x + x, self.window.y + y
        if not (0 <= screen_x < self.image.width and 0 <= screen_y < self.image.height):
            raise ValueError(f"window point {x}, {y} is off the screen ({screen_x}, {screen_y})")
        return self.image.getpixel((screen_x, screen_y))[:3]


class Window:
    """The window `id` named `name` on `display`; its screenshots go to `shots_dir`.

    `mapped_at` is the time.monotonic() at which it was first seen mapped.
    """

    def __init__(self, display, id, name, shots_dir, mapped_at=None):
        self.display = display
        self.id = id
        self.name = name
        self.mapped_at = mapped_at
        self._windows = display.windows
        self._shots_dir = Path(shots_dir)
        self._shots = 0

    def describe(self):
        return f'window "{self.name}" ({self.id:#x}) on {self.display.name}'

    # What the X server and the window manager say about it.

    def geometry(self):
        """The client area in screen coordinates."""
        return self._windows.geometry(self.id)

    def frame_extents(self):
        """The window manager's decoration (left, right, top, bottom), in pixels."""
        return self._windows.frame_extents(self.id)

    def outer_frame(self):
        """(left, top, width, height) of the window with its frame, on the screen."""
        x, y, width, height = self.geometry()
        left, right, top, bottom = self.frame_extents()
        return x - left, y - top, width + left + right, height + top + bottom

    def net_wm_state(self):
        return self._windows.net_wm_state(self.id)

    def has_taskbar_entry(self):
        return "_NET_WM_STATE_SKIP_TASKBAR" not in self.net_wm_state()

    def is_iconified(self):
        return (self._windows.wm_state(self.id) == ICONIC_STATE
                or "_NET_WM_STATE_HIDDEN" in self.net_wm_state())

    def is_viewable(self):
        return self._windows.viewable(self.id)

    def is_active(self):
        return self._windows.active_id() == self.id

    def holds_keyboard(self):
        """Whether keys typed now reach this window (the X input focus)."""
        return self._windows.holds_keyboard(self.id)

    def transient_for(self):
        """The id of the window this one is a dialog of, or None."""
        return self._windows.transient_for(self.id)

    # What the window manager does with it.

    def close_by_window_manager(self):
        """The window manager's close command, as from a title bar or a taskbar."""
        self._windows.request_close(self.id)

    def focus_again(self, timeout=DEFAULT_TIMEOUT):
        """Takes the keyboard away from the window and gives it back, as a user
        who minimises the window and brings it back from the taskbar does."""
        self._xdotool("windowminimize", "--sync", str(self.id))
        self._windows.activate(self.id)
        wait_for(self.holds_keyboard, timeout, f"{self.describe()} to hold the keyboard again")

    def place(self, x, y, timeout=DEFAULT_TIMEOUT):
        """Has the window manager put the client area at screen point x, y, as
        a person dragging it there would, and returns the new geometry."""
        self._xdotool("windowmove", str(self.id), str(x), str(y))
        return wait_for(lambda: (g := self.geometry())[:2] == (x, y) and g, timeout,
                        f"{self.describe()} to stand at {x}, {y}")

    # Looking.

    def screenshot(self, path=None):
        """The whole screen now, saved at `path` (by default the next file in
        `shots_dir`), read in window coordinates."""
        if path is None:
            self._shots += 1
            self._shots_dir.mkdir(parents=True, exist_ok=True)
            path = self._shots_dir / f"screen-{self._shots:03d}.png"
        self._run("import", "-window", "root", f"png:{path}")
        with Image.open(path) as image:
            return WindowShot(image.convert("RGB"), self.geometry(), path)

    def pixel(self, x, y):
        return self.screenshot().pixel(x, y)

    # Mouse and keyboard, through the X server's input like a person's.

    def screen_point(self, x, y):
        window = self.geometry()
        return window.x + x, window.y + y

    def move(self, x, y):
        """Moves the pointer to client point x, y of the window."""
        screen_x, screen_y = self.screen_point(x, y)
        width, height = self.display.screen_size()
        if not (0 <= screen_x < width and 0 <= screen_y < height):
            raise ValueError(f"window point {x}, {y} is off the screen ({screen_x}, {screen_y})")
        self._xdotool("mousemove", "--sync", str(screen_x), str(screen_y))

    def press(self, button=1):
        self._xdotool("mousedown", str(button))

    def release(self, button=1):
        self._xdotool("mouseup", str(button))

    def click(self, x, y, button=1):
        self.move(x, y)
        self.press(button)
        self.release(button)

    def double_click(self, x, y, button=1):
        self.move(x, y)
        self._xdotool("click", "--repeat", "2", "--delay", "80", str(button))

    def drag(self, start, end, steps=8):
        """Presses the left button at client point `start`, moves to `end` and releases.

        `end` is in the window's coordinates as they were before the drag.
        """
        origin = self.geometry()
        self.move(*start)
        self.press()
        for step in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * step // steps
            y = start[1] + (end[1] - start[1]) * step // steps
            self._xdotool("mousemove", "--sync", str(origin.x + x), str(origin.y + y))
        self.release()

    def wheel(self, x, y, notches, hold=None):
        """Turns the wheel over client point x, y: `notches` up (negative:
        down), with the key `hold` ("ctrl", say) held meanwhile."""
        self.move(x, y)
        if hold:
            self._xdotool("keydown", hold)
        button = "4" if notches > 0 else "5"
        self._xdotool("click", "--repeat", str(abs(notches)), "--delay", "80", button)
        if hold:
            self._xdotool("keyup", hold)

    def key(self, *keys):
        """Presses and releases each key (xdotool names: "Escape", "shift+Escape", "KP_1")."""
        self._xdotool("key", "--delay", "30", *keys)

    def type(self, text):
        self._xdotool("type", "--delay", "30", "--", text)

    def _xdotool(self, *args):
        self._run("xdotool", *args)

    def _run(self, *argv):
        # A UTF-8 locale lets xdotool type characters beyond ASCII.
        env = {"PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8", **self.display.environment()}
        result = subprocess.run(argv, env=env, capture_output=True, timeout=60)
        if result.returncode != 0:
            raise RuntimeError(f"{' '.join(argv)} failed: {result.stderr.decode(errors='replace')}")
