"""A page of words at known places, for finding in a page. Served on the
mirror's host in place of the fake mirror's results page, and at /popup,
which its link opens in a window of its own, it reports as the fake mirror's
pages do (read them with FakeMirror.reports and wait_for_report):

    /report/words?<json>   where each word stands once the page is loaded:
                           {id: [left, top, width, height]} in page pixels
    /report/key?<key>      each key the page gets (its event.key)
    /report/href?<address> the page's address whenever it is shown (a search
                           for another query only changes its fragment)
"""

import json

from .design import SEARCH_PAGE
from .fake_mirror import HTML, PAGES
from .servers import Response

POPUP = "/popup"

# id, text, left, top, in the page's pixels; in the order the page holds them.
WORDS = [
    ("kiwi-1", "kiwi", 40, 40),
    ("pear", "pear", 640, 40),
    ("sousuo-1", "搜索", 40, 120),
    ("kiwi-2", "Kiwi", 340, 200),
    ("sousuo-2", "搜索", 340, 280),
    ("kiwi-3", "KIWI", 640, 360),
    ("sousuo-3", "搜索", 640, 440),
]
OPENER = {"href": POPUP, "left": 40, "top": 440}


class WordsPage:
    """Routes the page on the fake mirror `mirror`'s host: every search shows it."""

    def __init__(self, mirror):
        self.mirror = mirror
        page = (PAGES / "words.html").read_text(encoding="utf-8")
        body = (page.replace("/*WORDS*/", json.dumps(WORDS, ensure_ascii=False))
                .replace("/*OPENER*/", json.dumps(OPENER)).encode("utf-8"))
        for target in (SEARCH_PAGE, POPUP):
            mirror.servers.route(target, Response(body=body, headers=HTML), host=mirror.host)

    def wait_loaded(self, after=0):
        """Waits for a page beyond the first `after` to be loaded; returns
        where its words stand: {id: (left, top, width, height)}."""
        boxes = json.loads(self.mirror.wait_for_report("words", after=after))
        return {word: tuple(box) for word, box in boxes.items()}

    def loads(self):
        return len(self.mirror.reports("words"))
