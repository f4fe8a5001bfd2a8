"""A pointer for a Wayland compositor without input devices: a client of
wlroots' virtual-pointer protocol, spoken on the wire directly (Debian has
no tool for it). The pointer lasts as long as this object's connection."""

import socket
import struct
import time

BUTTON_LEFT = 0x110  # BTN_LEFT
PRESSED, RELEASED = 1, 0
DISPLAY_ID = 1
# Request and event numbers of the interfaces used.
DISPLAY_SYNC, DISPLAY_GET_REGISTRY = 0, 1
DISPLAY_ERROR = 0
REGISTRY_BIND = 0
REGISTRY_GLOBAL = 0
CALLBACK_DONE = 0
MANAGER_CREATE_VIRTUAL_POINTER = 0
POINTER_MOTION_ABSOLUTE, POINTER_BUTTON, POINTER_FRAME = 1, 2, 4
MANAGER_INTERFACE = "zwlr_virtual_pointer_manager_v1"


def _string(text):
    data = text.encode() + b"\0"
    return struct.pack("=I", len(data)) + data + b"\0" * (-len(data) % 4)


class VirtualPointer:
    def __init__(self, socket_path, width, height):
        self.extent = (width, height)
        self._socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._socket.connect(str(socket_path))
        self._buffer = b""
        self._next_id = DISPLAY_ID + 1
        registry = self._new_id()
        self._send(DISPLAY_ID, DISPLAY_GET_REGISTRY, struct.pack("=I", registry))
        globals_ = {}
        for sender, opcode, body in self._until_synced():
            if sender == registry and opcode == REGISTRY_GLOBAL:
                name, length = struct.unpack_from("=II", body)
                globals_[body[8:8 + length - 1].decode()] = name
        if MANAGER_INTERFACE not in globals_:
            raise RuntimeError(f"the compositor offers no {MANAGER_INTERFACE}")
        manager = self._new_id()
        self._send(registry, REGISTRY_BIND, struct.pack("=I", globals_[MANAGER_INTERFACE])
                   + _string(MANAGER_INTERFACE) + struct.pack("=II", 1, manager))
        self._pointer = self._new_id()
        # No seat named: the compositor's default one.
        self._send(manager, MANAGER_CREATE_VIRTUAL_POINTER, struct.pack("=II", 0, self._pointer))
        list(self._until_synced())

    def click(self, x, y):
        """A left click at layout point x, y, answered by the compositor."""
        now = int(time.monotonic() * 1000) & 0xFFFFFFFF
        self._send(self._pointer, POINTER_MOTION_ABSOLUTE,
                   struct.pack("=IIIII", now, x, y, *self.extent))
        self._send(self._pointer, POINTER_FRAME, b"")
        for state in (PRESSED, RELEASED):
            self._send(self._pointer, POINTER_BUTTON, struct.pack("=III", now, BUTTON_LEFT, state))
            self._send(self._pointer, POINTER_FRAME, b"")
        list(self._until_synced())

    def close(self):
        self._socket.close()

    def _new_id(self):
        self._next_id += 1
        return self._next_id - 1

    def _send(self, sender, opcode, body):
        header = struct.pack("=II", sender, ((8 + len(body)) << 16) | opcode)
        self._socket.sendall(header + body)

    def _until_synced(self):
        """The events that come before a round trip's answer."""
        callback = self._new_id()
        self._send(DISPLAY_ID, DISPLAY_SYNC, struct.pack("=I", callback))
        while True:
            while len(self._buffer) < 8 or len(self._buffer) < self._size():
                data = self._socket.recv(65536)
                if not data:
                    raise ConnectionError("the compositor closed the connection")
                self._buffer += data
            size = self._size()
            sender, word = struct.unpack_from("=II", self._buffer)
            body, self._buffer = self._buffer[8:size], self._buffer[size:]
            opcode = word & 0xFFFF
            if sender == DISPLAY_ID and opcode == DISPLAY_ERROR:
                raise RuntimeError(f"protocol error: {body!r}")
            if sender == callback and opcode == CALLBACK_DONE:
                return
            yield sender, opcode, body

    def _size(self):
        return struct.unpack_from("=II", self._buffer)[1] >> 16
