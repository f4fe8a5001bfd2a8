"""Finding text in a page, as a person does it with the keyboard: Ctrl+F
opens a bar of the program's own along the bottom of the result view (and of
a window a page opened), matches are highlighted as the words are typed,
whatever their case, Enter, F3 and their Shift steps go round the page's
ends, Esc closes the bar and only the bar, Home and a new search close it;
what the bar says, as a screen reader reads it; and Chinese typed through the
input method."""

import pytest

from conftest import MAIN_WINDOW_NAME, MIRROR_HOST
from testbed.accessibility import find, flatten
from testbed.design import (FIND_BAR_COLOUR, FIND_BAR_NAME, FIND_BUTTON_COLOUR, HOME_BUTTON_POINT,
                            RESULT_PLACE, SEARCH_BOX_POINT, WHITE)
from testbed.fake_mirror import FakeMirror
from testbed.waiting import wait_for
from testbed.words_page import OPENER, WordsPage

# The engine's highlight of every match but the one it has selected, which
# shows in the selection's colour.
MATCH_COLOUR = (255, 255, 0)
POPUP_TITLE = "words"  # the page's own title

CLICK = ("click",)


def counted(current, count=3):
    return f"第 {current} 个，共 {count} 个"


def wait_equal(read, expected, what, timeout=30):
    """Waits until read() returns `expected`; a time-out names what it returned last."""
    seen = []
    try:
        wait_for(lambda: seen.append(read()) or seen[-1] == expected, timeout, what)
    except TimeoutError as error:
        raise TimeoutError(f"{error}; it was {seen[-1] if seen else None!r}") from None


class Finder:
    """A window whose view shows the words page at `origin` (in the window's
    client pixels), as a person sees it and a screen reader reads it; with
    `bus` None only as a person sees it."""

    def __init__(self, program, window, title, origin, boxes, bus=None):
        self.program = program
        self.window = window
        self.title = title
        self.origin = origin
        self.boxes = boxes
        self.bus = bus

    # What a screen reader finds.

    def bar(self):
        """The find bar's accessible while the bar shows, else None."""
        node = find(self.bus.window(self.program.pid, self.title), "tool bar", FIND_BAR_NAME)
        return node if node is not None and "showing" in node["states"] else None

    def parts(self):
        """(role, name, actions) of what the shown bar holds."""
        return flatten(wait_for(self.bar, 30, "the find bar"))

    def status(self):
        bar = self.bar()
        if bar is None:
            return None
        return next(name for role, name, _ in flatten(bar) if role == "label")

    def wait_status(self, expected):
        wait_equal(self.status, expected, f"the find bar to say {expected!r}")

    def wait_closed(self):
        wait_for(lambda: self.bar() is None, 30, "the find bar to close")

    def press_bar_button(self, name):
        assert self.bus.do_action(self.program.pid, self.title, "push button", name) is True

    # What a person sees.

    def marks(self, shot=None):
        """How each word of the page shows: "match" (the engine's highlight),
        "current" (another colour: the match selected) or "none" (the page's
        white), by the colour that covers most of it."""
        shot = shot or self.window.screenshot()
        shown = {}
        for word, (left, top, width, height) in self.boxes.items():
            x = shot.window.x + self.origin[0] + left
            y = shot.window.y + self.origin[1] + top
            part = shot.image.crop((x, y, x + width, y + height))
            colour = max(part.getcolors(width * height))[1]
            shown[word] = ("none" if colour == WHITE else
                           "match" if colour == MATCH_COLOUR else "current")
        return shown

    def wait_marks(self, word, current, highlighted=True):
        """Waits until the matches of `word` ("kiwi", "sousuo") show, match
        `current` (1 to 3; 0 for none) as the selected one; the others
        highlighted, or not; no other word marked."""
        others = "match" if highlighted else "none"
        expected = {name: "current" if name == f"{word}-{current}" else
                    others if name.startswith(word + "-") else "none"
                    for name in self.boxes}
        wait_equal(self.marks, expected, f"the page to show {expected}")

    def bar_colour(self):
        """The colour of the bar's own surface, right of what it holds: the
        page's where the bar is closed."""
        shot = self.window.screenshot()
        geometry = shot.window
        return shot.pixel(geometry.width * 3 // 4, geometry.height - 6)

    # What a person does.

    def click_page(self):
        """A click on the page where it has nothing: its focus, no word."""
        self.window.click(self.origin[0] + 900, self.origin[1] + 300)


@pytest.fixture
def words(servers):
    return WordsPage(FakeMirror(servers, MIRROR_HOST))


@pytest.fixture
def results(app, bus, words):
    """The program on the accessibility bus, the words page in its result view."""
    program = app(extra_env=bus.environment())
    wait_for(program.window.is_active, 30, "MainWindow to take the keyboard focus")
    program.window.type("kiwi")
    program.window.key("Return")
    boxes = words.wait_loaded()
    finder = Finder(program, program.window, MAIN_WINDOW_NAME, RESULT_PLACE[:2], boxes, bus)
    wait_for(lambda: finder.marks()["kiwi-1"] == "none" and finder.bar_colour() == WHITE, 30,
             "the page to show in the view")
    return finder


def test_matches_show_as_typed_and_enter_and_f3_step_round_the_ends(results, words):
    results.window.key("ctrl+f")
    assert results.parts() == [("text", "查找内容", ("activate",)),
                               ("push button", "上一个", CLICK),
                               ("push button", "下一个", CLICK),
                               ("label", "", ()),
                               ("push button", "关闭查找栏", CLICK)]
    assert results.bar_colour() == FIND_BAR_COLOUR
    next_button = find(results.bar(), "push button", "下一个")
    x, y, _, height = next_button["extents"]
    shot = results.window.screenshot()
    assert shot.image.getpixel((x + 3, y + height // 2))[:3] == FIND_BUTTON_COLOUR

    # Whatever the case: "kiwi", "Kiwi", "KIWI"; the first is the one selected.
    results.window.type("kiwi")
    results.wait_status(counted(1))
    results.wait_marks("kiwi", 1)
    # Away and back: the keys still go to the bar's field.
    results.window.focus_again()
    for keys, current in [("Return", 2), ("Return", 3), ("Return", 1),  # round the end
                          ("shift+Return", 3),  # back round the start
                          ("F3", 1), ("shift+F3", 3), ("KP_Enter", 1)]:
        results.window.key(keys)
        results.wait_status(counted(current))
        results.wait_marks("kiwi", current)

    results.window.key("ctrl+a")
    results.window.type("mango")
    results.wait_status("没有找到")
    results.wait_marks("kiwi", 0, highlighted=False)
    assert words.mirror.reports("key") == [], "nothing typed into the bar reached the page"

    # Esc closes the bar, the window stays and the page has the keys again.
    results.window.key("Escape")
    results.wait_closed()
    wait_for(lambda: results.bar_colour() == WHITE, 30, "the page where the bar was")
    assert results.program.running() and results.window.is_viewable()
    results.window.type("x")
    assert words.mirror.wait_for_report("key", "x") == "x"


def test_the_page_has_the_keys_first_and_its_esc_closes_the_bar_before_the_window(results,
                                                                                  words):
    results.click_page()
    results.window.key("ctrl+f")  # left by the page
    results.window.type("kiwi")
    results.wait_status(counted(1))
    results.window.key("Escape")
    results.wait_closed()
    results.window.key("x")  # the first key after a window key the page left
    assert words.mirror.wait_for_report("key", "x") == "x"

    results.window.key("ctrl+f")
    results.wait_status(counted(1))
    results.window.key("Return")
    results.wait_status(counted(2))
    # A click into the page may move its selection: F3 starts again from the top.
    results.click_page()
    for keys, current in [("F3", 1), ("F3", 2), ("shift+F3", 1)]:
        results.window.key(keys)
        results.wait_status(counted(current))
        results.wait_marks("kiwi", current)
    assert words.mirror.reports("key").count("F3") == 3, "the page had them first"

    results.window.key("Escape")
    words.mirror.wait_for_report("key", "Escape")  # the page had it first
    results.wait_closed()
    results.wait_marks("kiwi", 1, highlighted=False)  # the match stays selected
    assert results.program.running() and results.window.is_viewable()

    results.window.key("Escape")  # with no bar, Esc the page leaves closes the window
    assert results.program.wait_exit(30) == 0


def test_home_and_a_new_search_close_the_bar(results, words):
    results.window.key("ctrl+f")
    results.window.type("kiwi")
    results.wait_status(counted(1))

    results.window.click(*HOME_BUTTON_POINT)
    results.wait_closed()
    results.window.click(*SEARCH_BOX_POINT)
    results.window.key("ctrl+a")
    results.window.type("pear")
    results.window.key("Return")
    words.mirror.wait_for_query("pear")
    assert results.bar() is None, "Home closed it"

    # Opened again, the bar looks for its text again.
    results.window.key("ctrl+f")
    results.wait_status(counted(1))
    results.wait_marks("kiwi", 1)

    # Tab leaves the bar for the search field, under the view.
    results.window.key("Tab", "ctrl+a")
    results.window.type("mango")
    results.window.key("Return")
    words.mirror.wait_for_query("mango")
    results.wait_closed()
    results.wait_marks("kiwi", 0, highlighted=False)
    assert results.bar_colour() == WHITE


def test_a_screen_reader_steps_and_closes_by_the_bar_s_buttons(results):
    results.window.key("ctrl+f")
    results.window.type("kiwi")
    results.wait_status(counted(1))
    results.press_bar_button("下一个")
    results.wait_status(counted(2))
    results.press_bar_button("上一个")
    results.wait_status(counted(1))
    results.wait_marks("kiwi", 1)
    results.press_bar_button("关闭查找栏")
    results.wait_closed()
    results.wait_marks("kiwi", 1, highlighted=False)


def test_a_window_a_page_opened_finds_in_its_own_page(results, words):
    main = results.window
    main.click(RESULT_PLACE[0] + OPENER["left"] + 20, RESULT_PLACE[1] + OPENER["top"] + 16)
    popup_id = wait_for(lambda: next((w.id for w in results.program.top_level_windows()
                                      if w.id != main.id and w.viewable), None),
                        30, "a window of its own for the page")
    boxes = words.wait_loaded(after=1)
    popup = Finder(results.program, results.program.window_of(popup_id), POPUP_TITLE, (0, 0),
                   boxes, results.bus)
    wait_for(popup.window.holds_keyboard, 30, "the page's window to take the keyboard")

    popup.window.key("ctrl+f")
    popup.window.type("kiwi")
    popup.wait_status(counted(1))
    popup.wait_marks("kiwi", 1)
    assert popup.bar_colour() == FIND_BAR_COLOUR
    popup.window.key("Return")
    popup.wait_status(counted(2))
    popup.wait_marks("kiwi", 2)
    assert results.bar() is None, "MainWindow's view has a bar of its own, closed"

    popup.window.key("Escape")
    popup.wait_closed()
    popup.wait_marks("kiwi", 2, highlighted=False)
    assert popup.window.is_viewable(), "only the bar closes"
    keys = len(words.mirror.reports("key"))
    popup.window.type("y")
    assert words.mirror.wait_for_report("key", "y", after=keys) == "y"

    # From the page: Ctrl+F opens the bar, which looks for its text again;
    # Esc the page leaves closes it.
    popup.window.key("ctrl+f")
    popup.wait_status(counted(1))
    popup.click_page()
    popup.window.key("Escape")
    popup.wait_closed()
    assert popup.window.is_viewable()


@pytest.fixture
def typing(pinyin_app, words):
    """The program started with fcitx5's pinyin on, the words page in its view."""
    pinyin_app.window.type("sousuo")
    pinyin_app.window.key("space", "Return")  # 搜索 committed and searched for
    return Finder(pinyin_app, pinyin_app.window, MAIN_WINDOW_NAME, RESULT_PLACE[:2],
                  words.wait_loaded())


def test_chinese_typed_through_the_input_method_is_found(typing):
    typing.window.key("ctrl+f")
    wait_for(lambda: typing.bar_colour() == FIND_BAR_COLOUR, 30, "the find bar")
    typing.window.type("sousuo")
    typing.window.key("space")  # the first candidate: 搜索
    typing.wait_marks("sousuo", 1)
    typing.window.key("Return")
    typing.wait_marks("sousuo", 2)

    # Esc while a phrase is being composed goes to the input method.
    typing.window.type("sou")
    typing.window.key("Escape")
    typing.window.key("Return")  # nothing composed: the next match
    typing.wait_marks("sousuo", 3)
    assert typing.bar_colour() == FIND_BAR_COLOUR
    typing.window.key("Escape")
    wait_for(lambda: typing.bar_colour() == WHITE, 30, "the bar to close")
    typing.wait_marks("sousuo", 3, highlighted=False)
