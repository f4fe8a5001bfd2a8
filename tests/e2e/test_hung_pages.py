"""A page that hangs, crashes or never comes never holds the program: the
window's keys still act, a hung page on the screen is ended and explained, a
hidden one is ended at once, no web process outlives the program, a killed
process is explained with a way to try again, and a load nobody answers
ends in the program's "no answer in time" page, showing meanwhile that it
is under way."""

import os
import signal
import subprocess
import time

import pytest
from Xlib.error import XError

from conftest import MIRROR_HOST
from test_failed_loads import RETRY_COLOUR, retry_button, wait_for_failure_page
from testbed.design import RESULT_PLACE, SEARCH_PAGE, WHITE, search_address
from testbed.fake_mirror import RESULTS_COLOUR, FakeMirror
from testbed.name_servers import silent_name_server
from testbed.process_tree import alive, tree, web_processes
from testbed.servers import Response, hang
from testbed.silent_servers import SilentServer
from testbed.waiting import wait_for

HTML = {"Content-Type": "text/html; charset=utf-8", "Cache-Control": "no-store"}
PAGE_POINT = (500, 300)  # inside the result view
SEARCH_BOX_POINT = (510, 275)
SPIN_COLOUR = (200, 60, 30)
# The line over the top of a view whose load takes more than a moment.
BUSY_LINE_COLOUR = (0, 160, 242)

REASONS = {
    "hung": "网页没有响应",
    "crashed": "显示这个网页的进程意外终止了",
    "no answer": "网站的服务器长时间没有响应",
}

# Reports, then spins for ever once the user has had time to click into it.
SPINNING_PAGE = f"""<!doctype html><html><body style="margin:0;background:rgb{SPIN_COLOUR}">
<script>
addEventListener("load", () => {{
  fetch("/report/loaded", {{ cache: "no-store" }});
  setTimeout(() => {{ fetch("/report/spinning", {{ keepalive: true }}); }}, 600);
  setTimeout(() => {{ for (;;) {{}} }}, 1200);
}});
</script></body></html>""".encode()


@pytest.fixture
def mirror(servers):
    return FakeMirror(servers, MIRROR_HOST)


def view_colour(program):
    return program.window.pixel(RESULT_PLACE[0] + PAGE_POINT[0], RESULT_PLACE[1] + PAGE_POINT[1])


def search(program, query):
    program.window.type(query)
    program.window.key("Return")


def results_processes(program, before):
    """The web processes started since `before`: the result view's."""
    return set(web_processes(program.pid)) - set(before)


def start_spinning(app, servers):
    """A program whose results page hangs with the user's click in it; returns
    the program and the result view's web processes."""
    servers.route(SEARCH_PAGE, Response(body=SPINNING_PAGE, headers=HTML), host=MIRROR_HOST)
    program = app()
    wait_for(program.window.is_active, 30, "the main window to be active")
    wait_for(lambda: web_processes(program.pid), 30, "the counter page's web process")
    before = web_processes(program.pid)
    search(program, "spin")
    servers.wait_for_request("/report/loaded", host=MIRROR_HOST)
    wait_for(lambda: view_colour(program) == SPIN_COLOUR, 30, "the spinning page to show")
    program.window.click(RESULT_PLACE[0] + PAGE_POINT[0], RESULT_PLACE[1] + PAGE_POINT[1])
    servers.wait_for_request("/report/spinning", host=MIRROR_HOST)
    time.sleep(1)  # past the page's last chance to answer
    spinning = results_processes(program, before)
    assert spinning, "the result view has a web process of its own"
    return program, spinning


@pytest.mark.parametrize("key", ["alt+Home", "Escape"])
def test_the_window_s_keys_act_while_the_focused_page_hangs(app, servers, key):
    program, spinning = start_spinning(app, servers)
    members = tree(program.pid)
    program.window.key(key)
    if key == "Escape":
        assert program.wait_exit(timeout=30) == 0
        wait_for(lambda: not any(alive(pid) for pid in members), 5,
                 "every process of the program to end with it")
        return
    wait_for(lambda: view_colour(program) == WHITE, 30, "Alt+Home to hide the view")
    # Hidden, the hung page is ended at once rather than spinning on.
    wait_for(lambda: not any(alive(pid) for pid in spinning), 30,
             "the hidden hung page's process to end")
    assert program.running()


def test_a_hung_page_on_the_screen_is_ended_and_explained_and_can_be_tried_again(
        app, servers, mirror):
    program, spinning = start_spinning(app, servers)
    wait_for_failure_page(program, REASONS["hung"], search_address("spin"))
    assert not any(alive(pid) for pid in spinning)
    # The mirror works again: trying again shows the results.
    mirror.__init__(servers, MIRROR_HOST)
    reports = len(mirror.reports("href"))
    program.window.click(*retry_button(program))
    mirror.wait_for_report("href", search_address("spin"), after=reports)


def test_a_new_search_replaces_a_hung_page(app, servers, mirror):
    program, spinning = start_spinning(app, servers)
    mirror.__init__(servers, MIRROR_HOST)
    program.window.key("alt+Home")
    wait_for(lambda: view_colour(program) == WHITE, 30, "Alt+Home to hide the view")
    program.window.click(*SEARCH_BOX_POINT)
    program.window.key("ctrl+a")
    search(program, "again")
    mirror.wait_for_report("href", search_address("again"))
    wait_for(lambda: view_colour(program) == RESULTS_COLOUR, 30, "the new results to show")
    assert not any(alive(pid) for pid in spinning)


def searched(app, mirror, query):
    """A program that has shown the results for `query`, and the web
    processes it had before the search: the counter page's."""
    program = app()
    wait_for(program.window.is_active, 30, "the main window to be active")
    wait_for(lambda: web_processes(program.pid), 30, "the counter page's web process")
    before = web_processes(program.pid)
    search(program, query)
    mirror.wait_for_report("href", search_address(query))
    return program, before


def test_a_killed_web_process_is_explained_and_can_be_tried_again(app, mirror):
    program, before = searched(app, mirror, "kill")
    for pid in results_processes(program, before):
        os.kill(pid, signal.SIGKILL)
    wait_for_failure_page(program, REASONS["crashed"], search_address("kill"))
    reports = len(mirror.reports("href"))
    program.window.click(*retry_button(program))
    mirror.wait_for_report("href", search_address("kill"), after=reports)
    wait_for(lambda: view_colour(program) == RESULTS_COLOUR, 30, "the results to show again")


def busy_line_shown(program):
    shot = program.window.screenshot()
    top = RESULT_PLACE[1]
    return shot.pixel(RESULT_PLACE[0] + 20, top) == BUSY_LINE_COLOUR


def test_a_mirror_that_never_answers_ends_in_the_no_answer_page(app, servers):
    servers.route(SEARCH_PAGE, hang(), host=MIRROR_HOST)
    program = app()
    wait_for(program.window.is_active, 30, "the main window to be active")
    search(program, "silent")
    started = time.monotonic()
    wait_for(lambda: busy_line_shown(program), 30, "the view to show that it is loading")
    retry_button(program, timeout=60)
    wait_for_failure_page(program, REASONS["no answer"], search_address("silent"))
    # Bounded by the program, not by whatever the engine would wait.
    assert time.monotonic() - started < 60
    assert not busy_line_shown(program)


def test_a_proxy_that_never_answers_ends_in_the_no_answer_page(app):
    proxy = SilentServer("127.0.0.1", 3128)
    try:
        address = "http://127.0.0.1:3128"
        program = app(extra_env={"https_proxy": address, "http_proxy": address, "no_proxy": ""})
        wait_for(program.window.is_active, 30, "the main window to be active")
        search(program, "silent")
        retry_button(program, timeout=60)
        wait_for_failure_page(program, REASONS["no answer"], search_address("silent"))
        assert proxy.accepted > 0, "the view went through the proxy"
    finally:
        proxy.close()


def page_windows(program):
    return [w for w in program.top_level_windows() if w.id != program.window.id and w.viewable]


def page_window_showing_retry(program):
    """The window a page opened that shows the try-again button, if any."""
    for listed in page_windows(program):
        window = program.window_of(listed.id)
        try:
            shot = window.screenshot()
            width, height = window.geometry()[2:4]
        except (XError, subprocess.CalledProcessError):
            continue  # gone meanwhile
        if any(shot.pixel(x, y) == RETRY_COLOUR
               for y in range(0, height, 3) for x in range(0, width, 3)):
            return window
    return None


def test_a_killed_process_is_explained_in_the_windows_its_pages_opened_too(app, mirror):
    program, before = searched(app, mirror, "popup")
    row = mirror.rows["/popup"]
    program.window.click(RESULT_PLACE[0] + row.centre[0], RESULT_PLACE[1] + row.centre[1])
    wait_for(lambda: page_windows(program), 30, "the window the page opened")
    mirror.wait_for_report("href", f"https://{MIRROR_HOST}/popup")
    for pid in results_processes(program, before):
        os.kill(pid, signal.SIGKILL)
    page_window = wait_for(lambda: page_window_showing_retry(program), 30,
                           "the page window's failed-load page")
    page_window.close_by_window_manager()
    wait_for(lambda: not page_windows(program), 30, "the page window to close")
    wait_for_failure_page(program, REASONS["crashed"], search_address("popup"))


def test_a_name_server_that_never_answers_ends_in_the_no_answer_page(app):
    with silent_name_server([MIRROR_HOST]) as name_server:
        program = app()
        wait_for(program.window.is_active, 30, "the main window to be active")
        search(program, "silent")
        name_server.wait_for_query(MIRROR_HOST)
        retry_button(program, timeout=60)
        wait_for_failure_page(program, REASONS["no answer"], search_address("silent"))
        assert program.running()
