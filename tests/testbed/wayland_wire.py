"""A Wayland client spoken on the wire directly, for the few requests the
test bed makes of a compositor that Debian has no tool for."""

import socket
import struct

DISPLAY_ID = 1
# Request and event numbers of the core interfaces used.
DISPLAY_SYNC, DISPLAY_GET_REGISTRY = 0, 1
DISPLAY_ERROR = 0
REGISTRY_BIND = 0
REGISTRY_GLOBAL = 0
CALLBACK_DONE = 0


def string(text):
    """A string argument as the wire carries it."""
    data = text.encode() + b"\0"
    return struct.pack("=I", len(data)) + data + b"\0" * (-len(data) % 4)


def read_string(body, offset=0):
    length = struct.unpack_from("=I", body, offset)[0]
    return body[offset + 4:offset + 4 + length - 1].decode()


class WaylandWire:
    """One connection to the compositor at `socket_path`, its globals known."""

    def __init__(self, socket_path):
        self._socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._socket.connect(str(socket_path))
        self._buffer = b""
        self._next_id = DISPLAY_ID + 1
        self._registry = self.new_id()
        self.send(DISPLAY_ID, DISPLAY_GET_REGISTRY, struct.pack("=I", self._registry))
        self._globals = {}
        for sender, opcode, body in self.until_synced():
            if sender == self._registry and opcode == REGISTRY_GLOBAL:
                name = struct.unpack_from("=I", body)[0]
                self._globals[read_string(body, 4)] = name

    def bind(self, interface, version=1):
        """A new object of the global `interface`."""
        if interface not in self._globals:
            raise RuntimeError(f"the compositor offers no {interface}")
        bound = self.new_id()
        self.send(self._registry, REGISTRY_BIND, struct.pack("=I", self._globals[interface])
                  + string(interface) + struct.pack("=II", version, bound))
        return bound

    def close(self):
        self._socket.close()

    def new_id(self):
        self._next_id += 1
        return self._next_id - 1

    def send(self, sender, opcode, body):
        header = struct.pack("=II", sender, ((8 + len(body)) << 16) | opcode)
        self._socket.sendall(header + body)

    def until_synced(self):
        """The events that come before a round trip's answer."""
        callback = self.new_id()
        self.send(DISPLAY_ID, DISPLAY_SYNC, struct.pack("=I", callback))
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
