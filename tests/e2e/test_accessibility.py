"""The program as a screen reader finds it, with the accessibility bus on
(the other end-to-end tests keep it off): every window's controls with their
roles, Chinese names and click actions; the click actions doing what the
mouse does; and the message that gives an address to copy when no browser
can open it."""

import pytest

from conftest import (COUNTER_PAGE, MAIN_WINDOW_NAME, MIRROR_HOST, SITE_HOST, UPDATE_HOST,
                      UPDATE_SWITCH)
from testbed.accessibility import find, flatten
from testbed.browser_stand_in import browser_that_cannot_start, without_browsers
from testbed.clipboard import ClipboardOffer, wait_for_clipboard_change
from testbed.design import ABOUT_TITLE, REMINDER_TITLE, search_address
from testbed.fake_mirror import FakeMirror
from testbed.servers import Response, close_mid_body
from testbed.waiting import wait_for

CANNOT_OPEN_TITLE = "无法打开网页"
CANNOT_OPEN_TEXT = "无法在浏览器中打开网页。请复制下面的网址，粘贴到浏览器的地址栏中打开："
ABOUT_PAGE = f"http://{SITE_HOST}/cn/cp/qvnr.html?gywm"
DOWNLOAD_PAGE = f"http://{UPDATE_HOST}/cp/qvnr/gx.html?1.0"

CLICK = ("click",)

# (role, name, actions) of every object that shows, containers left out.
MAIN_WINDOW = [
    ("push button", "后退", CLICK),
    ("push button", "前进", CLICK),
    ("push button", "主页", CLICK),
    ("push button", "最小化", CLICK),
    ("push button", "关闭", CLICK),
    ("push button", "搜索", CLICK),
    ("push button", "关于", CLICK),
    ("text", "搜索关键词", ("activate",)),  # the toolkit's own field
]

ABOUT_WINDOW = [
    ("link", "软件官网", CLICK),
    ("push button", "软件声明", CLICK),
    ("text", "软件介绍", ()),
    ("label", "版本：1.0", ()),
    ("label", "Qinvara", ()),
    ("image", "Qinvara 图标", ()),
]

REMINDER = [
    ("text", "更新信息", ()),
    ("label", "更新信息：", ()),
    ("label", "分隔线", ()),
    ("push button", "不了，谢谢！", CLICK),
    ("push button", "立即果断前往官方下载", CLICK),
    ("label", "最新版本：", ()),
    ("label", "2.0", ()),  # as the server gave it
    ("label", "1.0", ()),
    ("label", "当前版本：", ()),
    ("label", "Qinvara新版本已发布！请及时更新！", ()),
]


@pytest.fixture
def start(bus, app):
    """start(extra_env=None, wait=True): the program, on the accessibility bus."""

    def started(extra_env=None, wait=True):
        return app(wait=wait, extra_env={**bus.environment(), **(extra_env or {})})

    return started


def seen(bus, program, title):
    """What a screen reader finds in the window `title`, in no particular order."""
    return sorted(flatten(bus.window(program.pid, title)))


def open_about_by_screen_reader(bus, program):
    assert bus.do_action(program.pid, MAIN_WINDOW_NAME, "push button", "关于") is True
    about = program.wait_for_window(ABOUT_TITLE)
    wait_for(about.is_active, 30, "the About window to be active")
    return about


def test_the_main_window_reads_as_named_buttons_a_named_field_and_nothing_else(bus, start):
    program = start()
    assert seen(bus, program, MAIN_WINDOW_NAME) == sorted(MAIN_WINDOW)


def every_node(node):
    yield node
    for child in node["children"]:
        yield from every_node(child)


def everything(bus, program):
    """(role, name) of every object in the main window's tree, showing or not."""
    return sorted((node["role"], node["name"])
                  for node in every_node(bus.window(program.pid, MAIN_WINDOW_NAME)))


# The main window with no page to show: its frame, its panel and its controls.
MAIN_WINDOW_WITHOUT_PAGES = sorted([("frame", MAIN_WINDOW_NAME), ("panel", "")]
                                   + [(role, name) for role, name, _ in MAIN_WINDOW])


@pytest.mark.parametrize("counter", ["loads", "fails"])
def test_a_hidden_view_and_its_page_are_not_in_the_tree(bus, start, servers, counter):
    if counter == "fails":  # a failed-load page of its own, in a view nobody sees
        servers.route(COUNTER_PAGE, close_mid_body(b"<html>" + b"x" * 4000), host=UPDATE_HOST)
    mirror = FakeMirror(servers, MIRROR_HOST)
    program = start()
    wait_for(lambda: any(r.target == COUNTER_PAGE for r in servers.requests), 30,
             "the counter page to be asked for")
    wait_for(program.window.is_active, 30, "MainWindow to take the keyboard focus")
    assert everything(bus, program) == MAIN_WINDOW_WITHOUT_PAGES

    program.window.type("one")
    program.window.key("Return")
    mirror.wait_for_report("href", search_address("one"))
    wait_for(lambda: any(role == "document web" for role, _ in everything(bus, program)), 30,
             "the results page to come into the tree")
    assert ("filler", "搜索结果") in everything(bus, program), "with its view"

    program.window.key("alt+Home")
    wait_for(lambda: everything(bus, program) == MAIN_WINDOW_WITHOUT_PAGES, 30,
             "the results page to leave the tree with its view")


def test_the_about_click_opens_the_about_window_which_reads_as_its_table(bus, start):
    program = start()
    open_about_by_screen_reader(bus, program)
    assert not program.window.is_viewable(), "the main window makes way, as for a press"
    assert seen(bus, program, ABOUT_TITLE) == sorted(ABOUT_WINDOW)


def test_the_reminder_reads_as_its_table(bus, start, servers):
    for target, body in [(UPDATE_SWITCH, b"1"), ("/cp/qvnr/gx/zxbb.txt", b"2.0"),
                         ("/cp/qvnr/gx/gxxx.txt", "更新".encode("gbk"))]:
        servers.route(target, Response(body=body, headers={"Content-Type": "text/plain"}),
                      host=UPDATE_HOST)
    program = start(wait=False)
    program.wait_for_window(REMINDER_TITLE, timeout=60)
    assert seen(bus, program, REMINDER_TITLE) == sorted(REMINDER)


def test_the_back_click_goes_back_and_leaves_the_focus_in_the_field(bus, start, servers):
    mirror = FakeMirror(servers, MIRROR_HOST)
    program = start()
    wait_for(program.window.is_active, 30, "MainWindow to take the keyboard focus")
    first, second = search_address("one"), search_address("onetwo")
    for query, address, earlier in [("one", first, 0), ("two", second, 1)]:
        program.window.type(query)  # the field keeps the query before
        program.window.key("Return")
        mirror.wait_for_report("href", address, after=earlier)

    assert bus.do_action(program.pid, MAIN_WINDOW_NAME, "push button", "后退") is True
    mirror.wait_for_report("href", first, after=2)
    field = find(bus.window(program.pid, MAIN_WINDOW_NAME), "text", "搜索关键词")
    assert "focused" in field["states"], "the button does not take the focus"
    program.window.type("x")  # and the field still types
    program.window.key("Return")
    assert mirror.wait_for_report("href", after=3) == search_address("onetwox")
    assert mirror.reports("href") == [first, second, first, search_address("onetwox")]


def test_the_site_link_click_opens_the_page_once_and_about_stays(bus, start, app):
    program = start()
    about = open_about_by_screen_reader(bus, program)
    assert bus.do_action(program.pid, ABOUT_TITLE, "link", "软件官网") is True
    assert app.browser.wait_for_urls(1) == [ABOUT_PAGE]
    assert about.is_viewable()
    assert [w.name for w in program.top_level_windows() if w.viewable] == [ABOUT_TITLE]


# No browser to hand the address to: the message says so and gives it to copy.

def cannot_open_message(bus, program, address):
    """The message, once it shows and is active; checks its texts and returns it."""
    message = program.wait_for_window(CANNOT_OPEN_TITLE, timeout=30)
    wait_for(message.is_active, 30, "the message to be active")
    tree = bus.window(program.pid, CANNOT_OPEN_TITLE)
    assert tree["role"] == "alert" and "modal" in tree["states"]
    assert find(tree, "label", CANNOT_OPEN_TEXT) is not None
    assert find(tree, "label", address) is not None
    return message


def copy_address(bus, program, message, address):
    """Selects the address with a triple click and copies it with Ctrl+C, as a
    person would; returns what the clipboard then holds."""
    label = find(bus.window(program.pid, CANNOT_OPEN_TITLE), "label", address)
    x, y, width, height = label["extents"]
    window = message.geometry()
    message.move(x - window.x + width // 2, y - window.y + height // 2)
    for _ in range(3):
        message.press()
        message.release()
    marker = "clipboard before the copy"
    with ClipboardOffer(message.display, marker):
        message.key("ctrl+c")
        return wait_for_clipboard_change(message.display, marker)


@pytest.mark.parametrize("desktop", [without_browsers, browser_that_cannot_start],
                         ids=["no-browser", "browser-cannot-start"])
def test_the_site_link_without_a_browser_gives_the_address_to_copy(bus, start, app, tmp_path,
                                                                   desktop):
    program = start(extra_env=desktop(tmp_path / "desktop"))
    about = open_about_by_screen_reader(bus, program)
    assert bus.do_action(program.pid, ABOUT_TITLE, "link", "软件官网") is True
    message = cannot_open_message(bus, program, ABOUT_PAGE)
    assert "sensitive" not in bus.window(program.pid, ABOUT_TITLE)["states"], \
        "the message is task-modal"

    assert copy_address(bus, program, message, ABOUT_PAGE) == ABOUT_PAGE
    message.key("Escape")
    wait_for(about.is_active, 30, "the About window to be active again")
    assert "sensitive" in bus.window(program.pid, ABOUT_TITLE)["states"]
    assert program.running()
    assert app.browser.opened_urls() == []


def test_download_without_a_browser_gives_the_address_then_ends_with_0(bus, start, app,
                                                                       servers, tmp_path):
    for target, body in [(UPDATE_SWITCH, b"1"), ("/cp/qvnr/gx/zxbb.txt", b"2.0"),
                         ("/cp/qvnr/gx/gxxx.txt", b"")]:
        servers.route(target, Response(body=body, headers={"Content-Type": "text/plain"}),
                      host=UPDATE_HOST)
    program = start(extra_env=without_browsers(tmp_path / "desktop"), wait=False)
    program.wait_for_window(REMINDER_TITLE, timeout=60)
    assert bus.do_action(program.pid, REMINDER_TITLE, "push button", "立即果断前往官方下载")
    message = cannot_open_message(bus, program, DOWNLOAD_PAGE)
    assert program.running(), "the program waits for the message to be read"
    message.key("Return")
    assert program.wait_exit(30) == 0
