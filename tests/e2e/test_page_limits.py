"""What a page may take and ask for. A page that eats memory is ended at the
engine's ceiling: quietly for the hidden counter page, with the program's
own page in the result view. The counter page, which nobody sees, opens no
print dialog, file chooser or password request, and its messages come in a
plain box, one at a time and a few in all, that holds up nothing. A results
page prints only when the user asks it to; an address the view cannot show
gets the program's page and goes to no other program; and a page's
fullscreen leaves the window where and as big as it was."""

import re
import threading
import time

import pytest

from conftest import COUNTER_PAGE, MIRROR_HOST, UPDATE_HOST
from test_failed_loads import PAGE_POINT, RETRY_COLOUR, page_text, retry_button, search_address
from test_hostile_pages import (HTML, RESULT_PLACE, SEARCH_PAGE, click_in_view, other_windows,
                                results_page, search)
from testbed import process_tree
from testbed.fake_mirror import RESULTS_COLOUR, FakeMirror
from testbed.servers import Response
from testbed.waiting import wait_for

KIB_PER_MIB = 1024
# The engine's web processes, as the kernel names them (15 characters).
WEB_PROCESS = "WebKitWebProcess"[:15]
# The memory ceiling of a web process (webview/PageMemory.h).
CEILING_MIB = 1024
# How fast the test's page eats memory: at a known pace, and as fast as the
# machine lets it. The program measures a process more often as it nears the
# ceiling, at the pace it sees it grow (webview/PageMemory.h).
EATEN_MIB_A_SECOND = 256
# The eaten process may get past the ceiling what it takes between two
# measures, and a busy machine may measure late; the whole tree (the program,
# the network process and the other views besides) stays within 1.5 GiB.
MOST_PAGE_MIB = CEILING_MIB + 256
MOST_TREE_MIB = 1536
# An ordinary page of the fake mirror, a small fraction of the ceiling.
MOST_ORDINARY_PAGE_MIB = CEILING_MIB // 4

MESSAGE_BOX_TITLE = "网页消息"
MOST_MESSAGE_BOXES = 3
PRINT_DIALOG_TITLE = "Print"  # the toolkit's own, in the tests' C.UTF-8 locale
SEARCH_BOX = (366, 260, 288, 30)
CLOSE_BUTTON_POINT = (985, 15)


# Grows by 8 MiB of numbers a step, no faster than `mib_a_second` (None: as
# fast as it can), until the page is ended, and reports every 128 MiB. The
# steps follow one another by messages, which the engine does not slow down in
# a hidden page as it does timers. It stops by itself far past the ceiling, so
# that a page that is never ended still spares the machine.
def memory_eater(mib_a_second=EATEN_MIB_A_SECOND):
    pace = "Infinity" if mib_a_second is None else str(mib_a_second)
    return f"const mibASecond = {pace};" + """
const kept = [];
let mib = 0;
const started = performance.now();
const steps = new MessageChannel();
steps.port1.onmessage = () => {
  if (mib < (performance.now() - started) * mibASecond / 1000) {
    const numbers = [];
    for (let i = 0; i < (1 << 20); i++) numbers.push(mib + i + 0.5);
    kept.push(numbers);
    mib += 8;
    if (mib % 128 === 0) fetch("/report/allocated?" + mib);
  }
  if (mib < 2048) steps.port2.postMessage(0);
};
steps.port2.postMessage(0);"""


def page(script, before=""):
    return Response(body=f"<!doctype html><html><body>{before}<script>{script}</script>"
                         "</body></html>".encode(), headers=HTML)


def reports(servers, kind):
    """The values the pages reported under `kind`, oldest first."""
    return [request.query for request in servers.requests
            if request.path == f"/report/{kind}"]


def wait_for_report(servers, kind, value, timeout=60):
    wait_for(lambda: value in reports(servers, kind), timeout, f"the page's report {kind}={value}")


def wait_for_answers(program, servers, count):
    """Waits until the page was answered `count` times; a dialog left open
    would hold it up."""
    try:
        wait_for_report(servers, "asked", str(count))
    except TimeoutError as timeout:
        raise AssertionError(f"{timeout}; windows open: {other_windows(program)}") from None


def in_mib(kib):
    return kib // KIB_PER_MIB


def windows_named(program, name):
    return [w for w in other_windows(program) if w.name == name]


class PeakMemory:
    """Reads the memory of a program's process tree in the background while
    the block runs: the highest resident size each process reached, and the
    highest PSS of the whole tree."""

    def __init__(self, root, interval=0.1):
        self.root = root
        self.interval = interval
        self.resident_kib = {}  # pid -> highest resident size
        self.names = {}
        self.tree_pss_kib = 0
        self._lock = threading.Lock()
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._watch, daemon=True)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join()

    def _watch(self):
        while not self._stop.is_set():
            members = process_tree.tree(self.root)
            names = {pid: process_tree.name_of(pid) for pid in members}
            resident = {pid: process_tree.resident_kib(pid) for pid in members}
            pss = sum(process_tree.memory_kib(pid)[0] for pid in members)
            with self._lock:
                for pid in members:
                    self.names.setdefault(pid, names[pid])
                    self.resident_kib[pid] = max(resident[pid], self.resident_kib.get(pid, 0))
                self.tree_pss_kib = max(pss, self.tree_pss_kib)
            self._stop.wait(self.interval)

    def web_process_over(self, mib):
        """The web process that has reached `mib`, or None."""
        with self._lock:
            return next((pid for pid, kib in self.resident_kib.items()
                         if self.names[pid] == WEB_PROCESS and kib >= mib * KIB_PER_MIB), None)

    def describe(self):
        with self._lock:
            each = ", ".join(f"{self.names[pid]} {pid}: {in_mib(kib)} MiB"
                             for pid, kib in sorted(self.resident_kib.items()))
        return (f"highest resident sizes: {each}; "
                f"highest PSS of the tree: {in_mib(self.tree_pss_kib)} MiB")


def eaten_and_ended(servers, memory):
    """Waits until a page's web process has taken half the ceiling and then
    been ended; returns its pid."""
    try:
        eater = wait_for(lambda: memory.web_process_over(CEILING_MIB // 2), 60,
                         f"a web process to take {CEILING_MIB // 2} MiB")
        wait_for(lambda: not process_tree.alive(eater), 60, f"its process {eater} to be ended")
    except TimeoutError as timeout:
        raise AssertionError(f"{timeout}; {memory.describe()}; the page had allocated "
                             f"{reports(servers, 'allocated')[-1:]} MiB") from None
    return eater


def assert_ended_near_the_ceiling(memory, eater):
    print(f"\n{memory.describe()}")
    assert memory.resident_kib[eater] <= MOST_PAGE_MIB * KIB_PER_MIB, memory.describe()
    assert memory.tree_pss_kib <= MOST_TREE_MIB * KIB_PER_MIB, memory.describe()


@pytest.fixture
def mirror(servers):
    return FakeMirror(servers, MIRROR_HOST)


# Memory.

def test_a_counter_page_that_eats_memory_is_ended_unseen(app, servers, mirror):
    servers.route(COUNTER_PAGE, page(memory_eater()), host=UPDATE_HOST)
    program = app()
    started = time.monotonic()
    with PeakMemory(program.pid) as memory:
        eater = eaten_and_ended(servers, memory)
        # Watched for a while longer: nothing takes its place and grows again.
        time.sleep(max(0.0, 30 - (time.monotonic() - started)))
    assert_ended_near_the_ceiling(memory, eater)
    assert not [pid for pid, kib in memory.resident_kib.items()
                if pid != eater and kib > MOST_ORDINARY_PAGE_MIB * KIB_PER_MIB], memory.describe()
    assert other_windows(program) == []
    assert program.running()

    # Searching still works, and an ordinary results page stays far below the ceiling.
    search(program, "after")
    mirror.wait_for_query("after")
    pss, private, members, _ = process_tree.settled_memory_kib(program.pid)
    pages = {pid: process_tree.memory_kib(pid)[0] for pid, name in members.items()
             if name == WEB_PROCESS}
    print(f"an ordinary results page: the tree {in_mib(pss)} MiB PSS ({in_mib(private)} MiB "
          f"private); web processes {', '.join(f'{in_mib(kib)} MiB' for kib in pages.values())}")
    assert pages and max(pages.values()) <= MOST_ORDINARY_PAGE_MIB * KIB_PER_MIB, pages


@pytest.mark.parametrize("mib_a_second", [EATEN_MIB_A_SECOND, None],
                         ids=[f"{EATEN_MIB_A_SECOND} MiB a second", "as fast as it can"])
def test_a_results_page_that_eats_memory_is_ended_and_explained(app, servers, mib_a_second):
    servers.route(SEARCH_PAGE, results_page(memory_eater(mib_a_second)), host=MIRROR_HOST)
    program = app()
    with PeakMemory(program.pid) as memory:
        search(program, "memory")
        eater = eaten_and_ended(servers, memory)
        retry_button(program, timeout=60)
    assert_ended_near_the_ceiling(memory, eater)

    text = page_text(program)
    assert "这个网页占用的内存过多，已被停止。" in text
    assert "无法打开网页" in text
    assert f"网址：{search_address('memory')}" in text
    assert "重试" in text
    assert program.running()


# The hidden counter page's dialogs.

ALERTS = """
let calls = 0;
setInterval(() => {
  fetch("/report/alert?" + ++calls);
  alert("第 " + calls + " 条消息");
}, 1000);"""


def message_boxes(program):
    return windows_named(program, MESSAGE_BOX_TITLE)


def test_the_counter_pages_messages_come_one_at_a_time_and_three_in_all(app, servers):
    servers.route(COUNTER_PAGE, page(ALERTS), host=UPDATE_HOST)
    program = app()
    seen = []
    for _ in range(MOST_MESSAGE_BOXES):
        box = wait_for(lambda: [w for w in message_boxes(program) if w.id not in seen], 60,
                       f"message box {len(seen) + 1}")
        assert len(message_boxes(program)) == 1, message_boxes(program)
        seen.append(box[0].id)
        # It comes unasked and leaves the keyboard where it was; a person
        # clicks it, then takes its 确定, the default button, with Enter.
        box_window = program.window_of(box[0].id)
        assert program.window.is_active(), "the box took the focus from the main window"
        width, height = box_window.geometry()[2:4]
        box_window.click(width // 2, height // 4)
        wait_for(box_window.is_active, 30, "the clicked message box to take the focus")
        box_window.key("Return")
        wait_for(lambda: not message_boxes(program), 30, "the message box to close")

    # The page goes on calling, and no box comes any more.
    calls = len(reports(servers, "alert"))
    wait_for_report(servers, "alert", str(calls + 3))
    assert message_boxes(program) == []
    assert program.running()


def field_point_beside(program, box):
    """A point of the search field that `box`, standing over the window's
    middle, leaves uncovered: where a person would click into the field."""
    box_left, _, box_width, _ = program.window_of(box.id).outer_frame()
    origin = program.window.geometry()
    covered = range(box_left - origin.x - 2, box_left - origin.x + box_width + 2)
    left, top, width, height = SEARCH_BOX
    x = next(x for x in range(left + 4, left + width - 4) if x not in covered)
    return x, top + height // 2


def test_the_window_works_while_a_message_of_the_counter_page_is_open(app, servers):
    servers.route(COUNTER_PAGE, page(ALERTS), host=UPDATE_HOST)
    program = app()
    box = wait_for(lambda: message_boxes(program), 60, "the message box")[0]
    program.window.click(*field_point_beside(program, box))
    program.window.type("open")
    program.window.key("Return")
    servers.wait_for_request(SEARCH_PAGE, host=MIRROR_HOST, timeout=60)
    assert [w.id for w in message_boxes(program)] == [box.id]

    program.window.click(*CLOSE_BUTTON_POINT)
    assert program.wait_exit(30) == 0


MEMBERS_ONLY = Response(status=401, body=b"members only",
                        headers={"WWW-Authenticate": 'Basic realm="members"'})

# Each case asks again and again, and reports each time it got its answer.
UNANSWERABLE = [
    pytest.param(page("""
        let asked = 0;
        setInterval(() => { print(); fetch("/report/asked?" + ++asked); }, 1000);"""),
                 id="print"),
    # The engine itself asks only after a press in the page, which the hidden
    # page never gets; the case holds should it ever ask sooner.
    pytest.param(page("""
        let asked = 0;
        setInterval(() => {
          document.getElementById("file").click();
          fetch("/report/asked?" + ++asked);
        }, 1000);""", before='<input type="file" id="file">'),
                 id="file-chooser"),
    # A request whose password is never given fails at once.
    pytest.param(page("""
        let asked = 0;
        setInterval(() => {
          const answered = () => fetch("/report/asked?" + ++asked);
          fetch("/members").then(answered, answered);
        }, 1000);"""),
                 id="authentication"),
]


@pytest.mark.parametrize("counter_page", UNANSWERABLE)
def test_the_counter_page_asks_nothing_of_the_user(app, servers, counter_page):
    servers.route(COUNTER_PAGE, counter_page, host=UPDATE_HOST)
    servers.route("/members", MEMBERS_ONLY, host=UPDATE_HOST)
    program = app()
    wait_for_answers(program, servers, 5)
    assert other_windows(program) == []
    assert program.running()


# Printing from a results page.

def test_a_results_page_prints_nothing_by_itself(app, servers):
    servers.route(SEARCH_PAGE, results_page("""
        let asked = 0;
        setInterval(() => { print(); fetch("/report/asked?" + ++asked); }, 500);"""),
                  host=MIRROR_HOST)
    program = app()
    search(program, "print")
    wait_for_answers(program, servers, 5)
    assert other_windows(program) == []


def test_a_click_prints_with_one_dialog_and_cancelling_leaves_the_page(app, servers):
    servers.route(SEARCH_PAGE, results_page("""
        let ticks = 0;
        setInterval(() => fetch("/report/tick?" + ++ticks), 500);
        document.getElementById("b").onclick = () => {
          print();
          fetch("/report/printed?1");
          print();
          fetch("/report/printed?2");
        };"""), host=MIRROR_HOST)
    program = app()
    search(program, "print")
    wait_for_report(servers, "tick", "1")
    click_in_view(program)

    dialog = wait_for(lambda: windows_named(program, PRINT_DIALOG_TITLE), 30,
                      "the print dialog")[0]
    assert dialog.pid == program.pid
    # A person takes a while over a print dialog: one dialog all along.
    until = time.monotonic() + 10
    while time.monotonic() < until:
        assert [w.id for w in other_windows(program)] == [dialog.id]
        time.sleep(0.5)
    dialog_window = program.window_of(dialog.id)
    wait_for(dialog_window.is_active, 30, "the print dialog to take the focus")
    dialog_window.key("Escape")
    wait_for(lambda: not other_windows(program), 30, "the print dialog to close")

    # The page is still there and runs on.
    shot = program.window.screenshot()
    assert shot.pixel(*PAGE_POINT) == RESULTS_COLOUR, \
        f"the view no longer shows the page that was to print: {shot.path}"
    ticks = len(reports(servers, "tick"))
    wait_for_report(servers, "tick", str(ticks + 2), timeout=30)
    # The second print(), made while or just after the dialog was open,
    # opened no dialog: it came back without one.
    wait_for_report(servers, "printed", "2", timeout=30)
    assert other_windows(program) == []
    assert program.running()


# Addresses the view cannot show.

@pytest.mark.parametrize("address", [
    pytest.param("mailto:someone@example.org", id="mail"),
    pytest.param("tel:+8612345678", id="telephone"),
    pytest.param("qinvara-unknown:thing", id="unknown"),
])
def test_an_address_the_view_cannot_show_gets_the_programs_page(app, servers, address):
    app.browser.handle(address.split(":")[0])
    # A white link at the top left of a page in the results' colour.
    colour = ",".join(map(str, RESULTS_COLOUR))
    servers.route(SEARCH_PAGE, Response(body=f"""<!doctype html><html>
<body style="margin:0;background:rgb({colour})">
<a href="{address}" style="display:block;width:400px;height:200px;background:#fff">link</a>
</body></html>""".encode(), headers=HTML), host=MIRROR_HOST)
    program = app()
    search(program, "link")
    wait_for(lambda: program.window.pixel(*PAGE_POINT) == RESULTS_COLOUR, 30, "the results page")
    program.window.click(RESULT_PLACE[0] + 200, RESULT_PLACE[1] + 100)
    wait_for(lambda: program.window.pixel(*PAGE_POINT) != RESULTS_COLOUR, 30,
             "the view to leave the results page")

    text = page_text(program)
    assert "本程序无法打开这种网址。" in text
    assert "无法打开网页" in text
    assert f"网址：{address}" in text
    assert "重试" not in text
    # Nothing of the engine's own page, which is in English.
    assert not re.search("[A-Za-z]", text.replace(address, "")), text
    shot = program.window.screenshot()
    left, top, width, height = RESULT_PLACE
    assert not any(shot.pixel(x, y) == RETRY_COLOUR
                   for y in range(top, top + height, 4) for x in range(left, left + width, 4)), \
        shot.path
    assert app.browser.opened_urls() == []


# Fullscreen.

def test_a_page_in_fullscreen_leaves_the_window_as_it_was(app, servers):
    servers.route(SEARCH_PAGE, results_page("""
        document.addEventListener("fullscreenchange",
            () => fetch("/report/fullscreen?" + (document.fullscreenElement !== null)));
        document.addEventListener("fullscreenerror", () => fetch("/report/fullscreen?error"));
        document.getElementById("b").onclick = () => document.documentElement.requestFullscreen();
        fetch("/report/ready");"""), host=MIRROR_HOST)
    program = app()
    search(program, "full")
    servers.wait_for_request("/report/ready", host=MIRROR_HOST)
    placed = program.window.geometry()

    def stays_placed():
        until = time.monotonic() + 2
        while time.monotonic() < until:
            assert program.window.geometry() == placed
            assert "_NET_WM_STATE_FULLSCREEN" not in program.window.net_wm_state()
            time.sleep(0.2)

    click_in_view(program)
    entered = wait_for(lambda: reports(servers, "fullscreen"), 30, "the page's fullscreen")[0]
    stays_placed()
    program.window.key("Escape")
    if entered == "true":
        wait_for_report(servers, "fullscreen", "false", timeout=30)
    stays_placed()
