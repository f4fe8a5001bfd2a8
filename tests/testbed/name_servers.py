"""Name servers that fail, for the names a test chooses, inside the test
bed's namespace: one that never answers and one that refuses.

    with silent_name_server([UPDATE_HOST]) as server:
        program = app()                  # its look-ups of UPDATE_HOST hang
        server.wait_for_query(UPDATE_HOST)
    with refusing_name_server([UPDATE_HOST]):
        program = app()                  # its look-ups of UPDATE_HOST fail at once

Within the block the names are in no hosts file and the namespace's only
name server is a loopback address (namespace.names_asked_of); every other
name still leads where it did. The resolver keeps its default time-out and
attempts, so a silent server costs glibc's getaddrinfo twice 5 s before it
gives up, as on a machine whose name server is gone. Processes started
before the block may have read the old configuration. Nothing leaves
127.0.0.0/8.
"""

import contextlib
import socket
import threading
import time

from . import namespace
from .silent_servers import SilentServer
from .waiting import DEFAULT_TIMEOUT, wait_for

SILENT_NAME_SERVER = "127.0.0.53"
REFUSING_NAME_SERVER = "127.0.0.54"
DNS_PORT = 53


class SilentNameServer:
    """Takes every DNS query at `address`, over UDP and TCP, and never
    answers; notes the name each UDP query asks for."""

    def __init__(self, address):
        self.address = address
        self._udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self._udp.bind((address, DNS_PORT))
        self._udp.settimeout(0.1)  # how soon close() is noticed
        self._tcp = SilentServer(address, DNS_PORT)
        self._queries = []
        self._lock = threading.Lock()
        self._closing = threading.Event()
        self._thread = threading.Thread(target=self._receive, name="silent name server",
                                        daemon=True)
        self._thread.start()

    def _receive(self):
        while not self._closing.is_set():
            try:
                query = self._udp.recv(4096)
            except TimeoutError:
                continue
            except OSError:
                return
            arrived = time.monotonic()
            name = question_name(query)
            if name is not None:
                with self._lock:
                    self._queries.append((name, arrived))

    @property
    def queries(self):
        """The names asked over UDP so far, in order, one entry a query (an
        address look-up usually asks twice: IPv4 and IPv6)."""
        with self._lock:
            return [name for name, _ in self._queries]

    def wait_for_query(self, name, timeout=DEFAULT_TIMEOUT):
        """Waits until `name` was asked for, and returns the time.monotonic()
        of its first query."""
        wanted = name.lower().rstrip(".")

        def first():
            with self._lock:
                return next((at for asked, at in self._queries if asked == wanted), None)

        return wait_for(first, timeout, f"a query for {name} at the name server {self.address}")

    def close(self):
        self._closing.set()
        self._thread.join(timeout=10)
        self._udp.close()
        self._tcp.close()


def question_name(query):
    """The name a DNS query asks for, lower case without the final dot;
    None when `query` is not one."""
    header = 12
    labels = []
    at = header
    while at < len(query):
        length = query[at]
        if length == 0:
            return ".".join(labels).lower() if labels else None
        if length > 63:  # a compression pointer has no place in a question
            return None
        labels.append(query[at + 1:at + 1 + length].decode("ascii", "replace"))
        at += 1 + length
    return None


@contextlib.contextmanager
def silent_name_server(names, address=SILENT_NAME_SERVER):
    """`names` are asked of a name server at `address` that receives every
    query and never answers; yields the SilentNameServer."""
    server = SilentNameServer(address)
    try:
        with namespace.names_asked_of(names, address):
            yield server
    finally:
        server.close()


@contextlib.contextmanager
def refusing_name_server(names, address=REFUSING_NAME_SERVER):
    """`names` are asked of a name server at `address` where nothing
    listens: each query is refused at once (ICMP port unreachable over UDP,
    a reset over TCP), and the look-up fails without waiting."""
    with namespace.names_asked_of(names, address):
        yield
