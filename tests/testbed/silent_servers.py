"""Servers that take a connection and never answer, in the two ways a
server can: accepting and staying silent, and never accepting with its
accept queue full."""

import socket
import threading


class SilentServer:
    """Accepts every connection and never reads or answers."""

    def __init__(self, address, port=80):
        self._listener = socket.create_server((address, port), backlog=64, reuse_port=False)
        self._held = []
        self._closing = False
        self._thread = threading.Thread(target=self._accept, daemon=True)
        self._thread.start()

    def _accept(self):
        while not self._closing:
            try:
                connection, _ = self._listener.accept()
            except OSError:
                return
            self._held.append(connection)

    @property
    def accepted(self):
        return len(self._held)

    def close(self):
        self._closing = True
        self._listener.shutdown(socket.SHUT_RDWR)
        self._listener.close()
        for connection in self._held:
            connection.close()


class FullQueueListener:
    """Listens but never accepts, its accept queue filled by our own
    connections: the kernel drops every further SYN, so a client's connect
    waits for its own time-out."""

    def __init__(self, address, port=80):
        self._listener = socket.create_server((address, port), backlog=0)
        self._fillers = []
        while True:
            filler = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            filler.settimeout(0.3)
            try:
                filler.connect((address, port))
            except (TimeoutError, socket.timeout):
                filler.close()
                break
            self._fillers.append(filler)
            if len(self._fillers) > 16:
                raise RuntimeError("the accept queue never filled up")

    def close(self):
        for filler in self._fillers:
            filler.close()
        self._listener.close()
