"""Keys and pointer through the X server's XTEST extension, as a person's
would arrive, each timed to the moment it is handed to the server."""

import time

from Xlib import X, XK
from Xlib import display as xdisplay
from Xlib.ext import xtest


class XTest:
    """Input on the display `display_name`, over a connection of its own."""

    def __init__(self, display_name):
        self.x = xdisplay.Display(display_name)

    def key(self, key_name):
        """Presses and releases the key; returns time.monotonic() just before."""
        keycode = self.x.keysym_to_keycode(XK.string_to_keysym(key_name))
        if keycode == 0:
            raise ValueError(f"no key {key_name} on this keyboard")
        sent = time.monotonic()
        xtest.fake_input(self.x, X.KeyPress, keycode)
        xtest.fake_input(self.x, X.KeyRelease, keycode)
        self.x.sync()
        return sent

    def move_pointer(self, x, y):
        xtest.fake_input(self.x, X.MotionNotify, x=x, y=y)
        self.x.sync()

    def press(self, button=1):
        """Presses the button; returns time.monotonic() just before."""
        sent = time.monotonic()
        xtest.fake_input(self.x, X.ButtonPress, button)
        self.x.flush()
        return sent

    def release(self, button=1):
        xtest.fake_input(self.x, X.ButtonRelease, button)
        self.x.sync()

    def close(self):
        self.x.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
