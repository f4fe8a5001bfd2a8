"""A results page that cannot load: the program's own page in Chinese says
what failed (the proxy, the certificate, the name), gives the address and a
way to try again, and once the cause is gone, trying again shows the results.
Back still leads to where the user was."""

import socket
import ssl
import subprocess
import threading
from pathlib import Path

import pytest

from conftest import MIRROR_HOST
from testbed.design import RESULT_PLACE, search_address
from testbed.fake_mirror import FakeMirror
from testbed.servers import ConnectionServer
from testbed.waiting import wait_for
from testbed.clipboard import ClipboardOffer, wait_for_clipboard_change

HOSTS = Path("/etc/hosts")
BACK_BUTTON_POINT = (771, 15)
PAGE_POINT = (900, 560)  # in the result view, away from the page's text
RETRY_COLOUR = (38, 96, 170)

REASONS = {
    "proxy": "无法连接到代理服务器",
    "certificate": "网站的安全证书不受信任",
    "name": "找不到这个网站",
}


class MirrorAt:
    """Points the mirror's name at another address, or at none, in the test
    namespace's hosts file; restores it when closed. The browser engine keeps
    what it looked up for a while: a change counts for names it has not
    looked up yet."""

    def __init__(self):
        self.original = HOSTS.read_text()

    def set(self, address):
        lines = [line for line in self.original.splitlines()
                 if MIRROR_HOST not in line.split()[1:]]
        if address is not None:
            lines.append(f"{address} {MIRROR_HOST}")
        HOSTS.write_text("\n".join(lines) + "\n")  # in place: the file is bind-mounted

    def close(self):
        HOSTS.write_text(self.original)


def relay(connection, upstream):
    """Passes bytes both ways until either end closes."""

    def pipe(source, sink):
        try:
            while data := source.recv(65536):
                sink.sendall(data)
        except OSError:
            pass
        finally:
            for end in (source, sink):
                try:
                    end.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

    threading.Thread(target=pipe, args=(upstream, connection), daemon=True).start()
    pipe(connection, upstream)


class TunnelProxy:
    """An HTTP proxy on 127.0.0.1:`port` that only tunnels (CONNECT)."""

    def __init__(self, port):
        self.server = ConnectionServer("127.0.0.1", port, self._tunnel)

    def _tunnel(self, connection):
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = connection.recv(4096)
            if not chunk:
                connection.close()
                return
            head += chunk
        method, target = head.split(b" ")[:2]
        if method != b"CONNECT":
            connection.sendall(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n")
            connection.close()
            return
        host, port = target.decode().rsplit(":", 1)
        upstream = socket.create_connection((host, int(port)))
        connection.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
        relay(connection, upstream)

    def close(self):
        self.server.close()


class MirrorStandIn:
    """The mirror's name leads here, 127.0.0.2:443: either a relay to the
    real servers (trusted) or a server whose certificate no CA signed."""

    def __init__(self, folder):
        cert, key = folder / "self.crt", folder / "self.key"
        subprocess.run(["openssl", "req", "-x509", "-nodes", "-newkey", "rsa:2048", "-days", "1",
                        "-keyout", str(key), "-out", str(cert), "-subj", f"/CN={MIRROR_HOST}",
                        "-addext", f"subjectAltName=DNS:{MIRROR_HOST}"],
                       check=True, capture_output=True)
        self.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.context.load_cert_chain(cert, key)
        self.untrusted = False
        self.server = ConnectionServer("127.0.0.2", 443, self._answer)

    def _answer(self, connection):
        (self._refuse if self.untrusted else self._relay)(connection)

    def _refuse(self, connection):
        try:
            with self.context.wrap_socket(connection, server_side=True) as tls:
                tls.recv(1)
        except (OSError, ssl.SSLError):
            pass  # the program refused the certificate, as it should

    def _relay(self, connection):
        relay(connection, socket.create_connection(("127.0.0.1", 443)))

    def close(self):
        self.server.close()


@pytest.fixture
def mirror(servers):
    return FakeMirror(servers, MIRROR_HOST)


@pytest.fixture
def hosts():
    hosts = MirrorAt()
    yield hosts
    hosts.close()


def search(program, query):
    program.window.click(510, 275)  # the search field
    program.window.key("ctrl+a")
    program.window.type(query)
    program.window.key("Return")


def page_text(program, attempts=3):
    """What a person copies from the page: a click into it, select all, copy.
    A page that has only just been shown may miss the first keys."""
    marker = "clipboard before the copy"
    for attempt in range(attempts):
        with ClipboardOffer(program.display, marker):
            program.window.click(*PAGE_POINT)
            program.window.key("ctrl+a", "ctrl+c")
            try:
                return wait_for_clipboard_change(program.display, marker, timeout=10)
            except TimeoutError:
                if attempt == attempts - 1:
                    raise
    return None


def retry_button(program, timeout=30):
    """Waits for the try-again button of the program's page and returns its centre."""

    def button():
        shot = program.window.screenshot()
        left, top, width, height = RESULT_PLACE
        points = [(x, y) for y in range(top, top + height, 2) for x in range(left, left + width, 2)
                  if shot.pixel(x, y) == RETRY_COLOUR]
        if not points:
            return None
        return (sum(x for x, _ in points) // len(points), sum(y for _, y in points) // len(points))

    return wait_for(button, timeout, "the try-again button")


def wait_for_failure_page(program, reason, address):
    retry_button(program)
    text = page_text(program)
    assert reason in text
    assert "无法打开网页" in text
    assert f"网址：{address}" in text
    assert "重试" in text
    assert not any(english in text for english in ("Could not", "TLS", "certificate", "proxy"))
    return text


def drop_open_connections():
    """Resets the connections the servers hold open, so that the program's
    next request looks the name up and shakes hands anew."""
    subprocess.run(["ss", "-K", "state", "established", "( sport = :443 or sport = :80 )"],
                   check=True, capture_output=True)


def test_an_untrusted_certificate_is_refused_and_back_returns(app, mirror, hosts, tmp_path):
    stand_in = MirrorStandIn(tmp_path)
    hosts.set("127.0.0.2")
    try:
        program = app()
        wait_for(program.window.is_active, 30, "the main window to be active")
        search(program, "one")
        mirror.wait_for_report("href", search_address("one"))

        stand_in.untrusted = True
        drop_open_connections()
        # A link of the results page, to a page that is not a home page.
        row = mirror.rows["/webhp?hl=zh-CN&start=10"]
        program.window.click(RESULT_PLACE[0] + row.centre[0], RESULT_PLACE[1] + row.centre[1])
        failed = f"https://{MIRROR_HOST}/webhp?hl=zh-CN&start=10"
        text = wait_for_failure_page(program, REASONS["certificate"], failed)
        assert "继续" not in text, "a certificate failure offers a way on anyway"

        # Trying again once the certificate is right shows the page.
        stand_in.untrusted = False
        reports = len(mirror.reports("href"))
        program.window.click(*retry_button(program))
        mirror.wait_for_report("href", failed, after=reports)

        # The page of the program's own took no place in the history.
        reports = len(mirror.reports("href"))
        program.window.click(*BACK_BUTTON_POINT)
        mirror.wait_for_report("href", search_address("one"), after=reports)
        assert mirror.reports("href")[reports:] == [search_address("one")]
    finally:
        stand_in.close()


def test_an_unknown_name_is_named_and_trying_again_shows_the_results(app, mirror, hosts):
    hosts.set(None)
    program = app()
    wait_for(program.window.is_active, 30, "the main window to be active")
    search(program, "one")
    wait_for_failure_page(program, REASONS["name"], search_address("one"))
    assert not mirror.page_requests()

    hosts.set("127.0.0.1")
    program.window.click(*retry_button(program))
    mirror.wait_for_report("href", search_address("one"))


def test_a_refused_proxy_is_named_and_trying_again_goes_through_it(app, mirror):
    # Nothing listens on port 9 of the loopback address, until the proxy does.
    proxy = "http://127.0.0.1:9"
    program = app(extra_env={"https_proxy": proxy, "http_proxy": proxy, "no_proxy": ""})
    wait_for(program.window.is_active, 30, "the main window to be active")
    search(program, "one")
    wait_for_failure_page(program, REASONS["proxy"], search_address("one"))
    assert not mirror.page_requests()

    tunnel = TunnelProxy(9)
    try:
        program.window.click(*retry_button(program))
        mirror.wait_for_report("href", search_address("one"))
    finally:
        tunnel.close()
