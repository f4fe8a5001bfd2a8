"""A pointer for a Wayland compositor without input devices: a client of
wlroots' virtual-pointer protocol, spoken on the wire directly (Debian has
no tool for it). The pointer lasts as long as this object's connection."""

import struct
import time

from .wayland_wire import WaylandWire

BUTTON_LEFT = 0x110  # BTN_LEFT
PRESSED, RELEASED = 1, 0
# Request numbers of the interfaces used.
MANAGER_CREATE_VIRTUAL_POINTER = 0
POINTER_MOTION_ABSOLUTE, POINTER_BUTTON, POINTER_FRAME = 1, 2, 4
MANAGER_INTERFACE = "zwlr_virtual_pointer_manager_v1"


class VirtualPointer:
    def __init__(self, socket_path, width, height):
        self.extent = (width, height)
        self._wire = WaylandWire(socket_path)
        manager = self._wire.bind(MANAGER_INTERFACE)
        self._pointer = self._wire.new_id()
        # No seat named: the compositor's default one.
        self._wire.send(manager, MANAGER_CREATE_VIRTUAL_POINTER,
                        struct.pack("=II", 0, self._pointer))
        list(self._wire.until_synced())

    def click(self, x, y):
        """A left click at layout point x, y, answered by the compositor."""
        now = int(time.monotonic() * 1000) & 0xFFFFFFFF
        send = self._wire.send
        send(self._pointer, POINTER_MOTION_ABSOLUTE,
             struct.pack("=IIIII", now, x, y, *self.extent))
        send(self._pointer, POINTER_FRAME, b"")
        for state in (PRESSED, RELEASED):
            send(self._pointer, POINTER_BUTTON, struct.pack("=III", now, BUTTON_LEFT, state))
            send(self._pointer, POINTER_FRAME, b"")
        list(self._wire.until_synced())

    def close(self):
        self._wire.close()
