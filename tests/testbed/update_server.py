"""The update server's two addresses that every start asks for: the update
switch and the hidden counter page, and routes that answer them as on a
normal day (no update)."""

from .servers import Response

SWITCH = "/cp/qvnr/gx/1.0/gxkg.txt"
COUNTER_PAGE = "/id/qvnr.html?1.0bata1"
COUNTER_PAGE_HTML = (b"<!doctype html><html><head><title>counter</title></head>"
                     b"<body>1</body></html>")

HTML = {"Content-Type": "text/html; charset=utf-8"}


def routes(host, counter_page_html=COUNTER_PAGE_HTML):
    """The switch answering "0" and the counter page, on `host`."""
    return {
        (host, SWITCH): Response(body=b"0", headers={"Content-Type": "text/plain"}),
        (host, COUNTER_PAGE): Response(body=counter_page_html, headers=HTML),
    }
