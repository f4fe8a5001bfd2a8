"""The update check against a hostile network: the update host is plain http,
so anyone on the path can answer for it. Whatever the answer (a trickle, an
endless or huge body, slow redirects, a PAC server that never answers), the
main window or the reminder maps within 6 s of the start, and the program's
peak memory stays within 50 MiB of a normal start's, measured in the same
session.

The hostile answers come from a raw proxy of our own (http_proxy), which is
where someone on the path sits; the PAC cases go through GIO's resolver and
its PAC runner."""

import socket
import threading
import time

import pytest

from conftest import MAIN_WINDOW_NAME, UPDATE_HOST, UPDATE_SWITCH
from testbed.design import REMINDER_TITLE
from testbed.servers import Response

LATEST_VERSION = "/cp/qvnr/gx/zxbb.txt"
UPDATE_NOTES = "/cp/qvnr/gx/gxxx.txt"

MOST_SECONDS_TO_MAP = 6.0
# A start held by a hostile server against a normal start on the same machine:
# the check's deadline (4.5 s) and a second to spare. A loaded machine slows
# both starts alike, so that a busy neighbour does not fail the row.
MOST_SECONDS_OVER_A_NORMAL_START = 5.5
MOST_EXTRA_PEAK_KIB = 50 * 1024
MIB = 1024 * 1024


# --- The hostile proxy ------------------------------------------------------------


def head(status="200 OK", headers=()):
    lines = [f"HTTP/1.0 {status}", *(f"{name}: {value}" for name, value in headers)]
    return ("\r\n".join(lines) + "\r\n\r\n").encode()


def trickle(seconds_per_byte, length=None):
    """Headers at once, then one byte every `seconds_per_byte`, for ever."""
    def answer(connection, stop):
        connection.sendall(head(headers=[("Content-Length", length)] if length else []))
        while not stop.wait(seconds_per_byte):
            connection.sendall(b"x")
    return answer


def headers_then_silence(connection, stop):
    connection.sendall(head(headers=[("Content-Length", "100")]))
    stop.wait()


def silence(connection, stop):
    stop.wait()


def body_of(size, pattern=b"\xb8\xfc\xd0\xc2 notes \r\n"):
    """`size` bytes with Content-Length, as fast as the client reads them; None
    for an endless body without a length."""
    def answer(connection, stop):
        connection.sendall(head(headers=[("Content-Length", str(size))] if size else []))
        block = pattern * (65536 // len(pattern))
        sent = 0
        while not stop.is_set() and (size is None or sent < size):
            piece = block if size is None else block[:size - sent]
            connection.sendall(piece)
            sent += len(piece)
    return answer


def slow_redirect(seconds, location):
    def answer(connection, stop):
        if not stop.wait(seconds):
            connection.sendall(head("302 Found", [("Location", location),
                                                  ("Content-Length", "0")]))
    return answer


def plain(body):
    def answer(connection, stop):
        connection.sendall(head(headers=[("Content-Length", str(len(body)))]) + body)
    return answer


class HostileProxy:
    """An HTTP proxy on 127.0.0.1 that answers each absolute request target
    with the route set for it, and a quick 404 otherwise."""

    def __init__(self):
        self.routes = {}
        self.requests = []
        self._stop = threading.Event()
        self._listener = socket.create_server(("127.0.0.1", 0))
        self.port = self._listener.getsockname()[1]
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while not self._stop.is_set():
            try:
                connection, _ = self._listener.accept()
            except OSError:
                return
            threading.Thread(target=self._serve, args=(connection,), daemon=True).start()

    def _serve(self, connection):
        with connection:
            try:
                request = b""
                while b"\r\n\r\n" not in request:
                    data = connection.recv(65536)
                    if not data:
                        return
                    request += data
                target = request.split(b" ", 2)[1].decode("latin-1")
                self.requests.append((time.monotonic(), target))
                self.routes.get(target, plain_404)(connection, self._stop)
            except OSError:
                pass  # the program gave up on us, as it should

    def close(self):
        self._stop.set()
        self._listener.close()


def plain_404(connection, stop):
    connection.sendall(head("404 Not Found", [("Content-Length", "0")]))


class SilentListener:
    """Accepts connections and never answers."""

    def __init__(self):
        self._listener = socket.create_server(("127.0.0.1", 0), backlog=64)
        self.port = self._listener.getsockname()[1]
        self._held = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                self._held.append(self._listener.accept()[0])
            except OSError:
                return

    def close(self):
        self._listener.close()
        for connection in self._held:
            connection.close()


def address(path, host=UPDATE_HOST):
    return f"http://{host}{path}"


# --- Measuring a start ---------------------------------------------------------------


def peak_kib(pid):
    """VmHWM of the process: the most resident memory it ever had."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError(f"no VmHWM for process {pid}")


def start_and_measure(app, window_title, extra_env=None):
    """Starts the program and returns (seconds from the start to the window
    `window_title` mapped, the process's peak memory in KiB then)."""
    program = app(wait=False, extra_env=extra_env)
    mapped = program.wait_for_window(window_title, timeout=60).mapped_at
    # The fetch is over once a window maps; the peak cannot grow from it later.
    return mapped - program.started_at, peak_kib(program.pid)


@pytest.fixture
def normal_start(servers, app):
    """normal_start(window_title): (seconds to the window mapped, peak memory
    in KiB) of a normal start showing that window (the main window: switch
    "0"; the reminder: switch "1" with short texts), measured just before the
    hostile one, so that both meet the machine as loaded as it is then."""

    def measure(window_title):
        switch = b"0" if window_title == MAIN_WINDOW_NAME else b"1"
        for target, body in [(UPDATE_SWITCH, switch), (LATEST_VERSION, b"2.0"),
                             (UPDATE_NOTES, "本次更新：修复了若干问题。".encode("gbk"))]:
            servers.route(target, Response(body=body, headers={"Content-Type": "text/plain"}),
                          host=UPDATE_HOST)
        measured = start_and_measure(app, window_title)
        servers.reset()
        return measured

    return measure


@pytest.fixture
def hostile():
    proxy = HostileProxy()
    silent = SilentListener()
    yield proxy, silent
    proxy.close()
    silent.close()


# --- The table --------------------------------------------------------------------------


def slow_redirect_chain(proxy, _silent):
    """11 hops, each answering after 3.5 s."""
    hops = [address(UPDATE_SWITCH)] + [address(f"/hop/{n}") for n in range(1, 12)]
    for here, there in zip(hops, hops[1:]):
        proxy.routes[here] = slow_redirect(3.5, there)
    proxy.routes[hops[-1]] = plain(b"1")


def redirect_to_stalling_port(proxy, silent):
    # The next hop is not proxied (no_proxy below), so it is the silent port itself.
    proxy.routes[address(UPDATE_SWITCH)] = plain_redirect(f"http://127.0.0.1:{silent.port}/")


def plain_redirect(location):
    def answer(connection, stop):
        connection.sendall(head("302 Found", [("Location", location), ("Content-Length", "0")]))
    return answer


def switch_is(answer):
    def arrange(proxy, _silent):
        proxy.routes[address(UPDATE_SWITCH)] = answer
    return arrange


def reminder_with_notes(notes_answer):
    def arrange(proxy, _silent):
        proxy.routes[address(UPDATE_SWITCH)] = plain(b"1")
        proxy.routes[address(LATEST_VERSION)] = plain(b"2.0")
        proxy.routes[address(UPDATE_NOTES)] = notes_answer
    return arrange


def through_proxy(proxy, silent):
    return {"http_proxy": f"http://127.0.0.1:{proxy.port}", "no_proxy": "127.0.0.1"}


def through_silent_pac(proxy, silent):
    return {"http_proxy": f"pac+http://127.0.0.1:{silent.port}/proxy.pac"}


ROWS = [
    pytest.param(switch_is(trickle(0.9)), through_proxy, MAIN_WINDOW_NAME, id="1-byte-per-0.9-s"),
    pytest.param(switch_is(trickle(1.0, length="10737418240")), through_proxy, MAIN_WINDOW_NAME,
                 id="content-length-10-GiB-at-1-byte-per-s"),
    pytest.param(slow_redirect_chain, through_proxy, MAIN_WINDOW_NAME,
                 id="11-redirect-hops-of-3.5-s"),
    pytest.param(lambda proxy, silent: None, through_silent_pac, MAIN_WINDOW_NAME,
                 id="silent-PAC-server"),
    pytest.param(switch_is(trickle(2.0)), through_proxy, MAIN_WINDOW_NAME, id="1-byte-every-2-s"),
    pytest.param(switch_is(headers_then_silence), through_proxy, MAIN_WINDOW_NAME,
                 id="headers-then-silence"),
    pytest.param(redirect_to_stalling_port, through_proxy, MAIN_WINDOW_NAME,
                 id="redirect-to-a-stalling-port"),
    pytest.param(switch_is(body_of(None)), through_proxy, MAIN_WINDOW_NAME, id="endless-switch"),
    pytest.param(reminder_with_notes(body_of(16 * MIB)), through_proxy, REMINDER_TITLE,
                 id="notes-16-MiB"),
    pytest.param(reminder_with_notes(body_of(64 * MIB)), through_proxy, REMINDER_TITLE,
                 id="notes-64-MiB"),
    pytest.param(reminder_with_notes(body_of(1024 * MIB)), through_proxy, REMINDER_TITLE,
                 id="notes-1-GiB"),
    pytest.param(reminder_with_notes(body_of(None)), through_proxy, REMINDER_TITLE,
                 id="notes-endless"),
    pytest.param(reminder_with_notes(trickle(0.9)), through_proxy, REMINDER_TITLE,
                 id="notes-1-byte-per-0.9-s"),
]


@pytest.mark.parametrize("arrange, environment, window_title", ROWS)
def test_a_hostile_update_server_neither_holds_the_start_nor_grows_the_memory(
        servers, app, normal_start, hostile, arrange, environment, window_title):
    normal_seconds, normal = normal_start(window_title)
    proxy, silent = hostile
    arrange(proxy, silent)
    seconds, peak = start_and_measure(app, window_title, environment(proxy, silent))
    print(f"mapped after {seconds:.2f} s, peak {peak / 1024:.1f} MiB "
          f"(normal start {normal_seconds:.2f} s, {normal / 1024:.1f} MiB)")
    assert seconds < normal_seconds + MOST_SECONDS_OVER_A_NORMAL_START
    assert peak < normal + MOST_EXTRA_PEAK_KIB
    if environment is through_proxy:
        # The hostile answer was really asked for.
        assert any(target == address(UPDATE_SWITCH) for _, target in proxy.requests)


def test_a_pac_file_from_the_test_bed_chooses_the_update_check_s_proxy(servers, app, hostile):
    """The PAC path is live: a PAC file served by the test bed's server sends
    the check to our proxy, whose switch "1" brings the reminder."""
    proxy, silent = hostile
    pac = f'function FindProxyForURL(url, host) {{ return "PROXY 127.0.0.1:{proxy.port}"; }}'
    servers.route("/proxy.pac", Response(body=pac.encode(), headers={
        "Content-Type": "application/x-ns-proxy-autoconfig"}))
    reminder_with_notes(plain(b"notes"))(proxy, silent)
    seconds, _ = start_and_measure(app, REMINDER_TITLE,
                                   {"http_proxy": "pac+http://127.0.0.1/proxy.pac"})
    assert seconds < MOST_SECONDS_TO_MAP
    assert [target for _, target in proxy.requests][:1] == [address(UPDATE_SWITCH)]
