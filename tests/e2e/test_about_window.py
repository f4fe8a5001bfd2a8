"""The About window, as a person meets it: opened by a press on "关于" in the
main window's title strip, looked at, read, copied from, and closed in each
of the ways a window closes, after which the main window is back as it was."""

import time
from pathlib import Path

import pytest
from PIL import Image, ImageChops

from conftest import MAIN_WINDOW_NAME, MIRROR_HOST, SITE_HOST
from testbed.clipboard import ClipboardOffer, wait_for_clipboard_change
from testbed.design import ABOUT_TITLE, WHITE
from testbed.fake_mirror import FakeMirror
from testbed.waiting import wait_for
from testbed.window import centre

STATEMENT_TITLE = "软件声明"
ABOUT_PAGE = f"http://{SITE_HOST}/cn/cp/qvnr.html?gywm"
OUTER_SIZE = (359, 230)

# In MainWindow's client area: the "关于" label.
ABOUT_LABEL = (884, 16)

# The About window's controls: left, top, width, height in its client area.
SITE_LINK = (88, 171, 56, 16)
STATEMENT = (16, 168, 64, 24)
INTRO_BOX = (16, 88, 328, 72)
SEARCH_FIELD = (366, 260, 288, 30)  # in the main window
VERSION = (89, 56, 63, 16)
PRODUCT_NAME = (56, 24, 160, 24)
ICON_BOX = (288, 24, 32, 32)

INTRO_TEXT = ("    随着谷歌搜索遭受中国大陆封锁，大量网民无法直接访问谷歌，为解决这一问题，"
              "Venmoor研发此工具：Qinvara，它可以让你无缝、轻松使用谷歌搜索引擎。\r\n"
              + " " * 38 + "2014年11月10日")

BLUE_G_32 = Path(__file__).resolve().parents[2] / "assets" / "blue_g_32.png"

BLUE = (0, 0, 255)
DARK_RED = (128, 0, 0)
BLACK = (0, 0, 0)


@pytest.fixture
def browser(app):
    """The stand-in default browser: what the program asked it to open."""
    return app.browser


@pytest.fixture
def main_window(app):
    """The program with its main window mapped and active."""
    program = app()
    wait_for(program.window.is_active, 30, "the main window to be active")
    return program


def open_about(program, way="press"):
    """Presses on "关于" (or F1, the way without a mouse) and returns the About
    window once it is active."""
    if way == "F1":
        program.window.key("F1")
    else:
        program.window.click(*ABOUT_LABEL)
    about = program.wait_for_window(ABOUT_TITLE)
    wait_for(about.is_active, 30, "the About window to be active")
    return about


def select_first_line(about):
    """Drags over the first line of IntroBox, as a person selects text."""
    left, top, width, _ = INTRO_BOX
    about.drag((left + 24, top + 8), (left + width - 60, top + 8))


def copied_text(window):
    """What Ctrl+C in the window puts on the clipboard (over a marker put there first)."""
    marker = "clipboard before the copy"
    with ClipboardOffer(window.display, marker):
        window.key("ctrl+c")
        return wait_for_clipboard_change(window.display, marker)


def all_text(window):
    """Ctrl+A, then Ctrl+C: the whole text of the focused box."""
    window.key("ctrl+a")
    return copied_text(window)


def painted_screenshot(about):
    """A screenshot once the window's white background is on the screen."""
    return wait_for(lambda: (shot := about.screenshot()).pixel(250, 180) == WHITE and shot, 30,
                    "the About window to be painted")


def crop(shot, box):
    left, top, width, height = box
    return [shot.pixel(x, y) for y in range(top, top + height) for x in range(left, left + width)]


def differing_pixels(first, second, box):
    return sum(a != b for a, b in zip(crop(first, box), crop(second, box)))


def settled_shot(window, looks_ready, what):
    """A screenshot of `window` that `looks_ready` accepts and that another,
    half a second later, repeats: keys typed just before are all painted,
    however slowly a busy machine lets the program take them."""
    def steady():
        first = window.screenshot()
        if not looks_ready(first):
            return None
        time.sleep(0.5)
        second = window.screenshot()
        return ImageChops.difference(first.image, second.image).getbbox() is None and second
    return wait_for(steady, 30, what)


# Opening: where it appears, and what becomes of the main window.

@pytest.mark.parametrize("screen_size, way", [((1280, 800), "press"), ((1024, 768), "press"),
                                              ((1280, 800), "F1")])
def test_a_press_on_about_hides_the_main_window_and_shows_about_centred(app, display,
                                                                        screen_size, way):
    program = app(display(*screen_size))
    wait_for(program.window.is_active, 30, "the main window to be active")
    about = open_about(program, way)
    wait_for(lambda: not program.window.is_viewable(), 10, "the main window to be hidden")
    # Neither window has a taskbar entry: the main window is unmapped, About skips it.
    assert program.shown_names() == [ABOUT_TITLE]
    assert not about.has_taskbar_entry()
    width, height = screen_size
    left, top, _, _ = about.outer_frame()
    assert (left, top) == ((width - OUTER_SIZE[0]) // 2, (height - OUTER_SIZE[1]) // 2)


def test_the_about_window_measures_359_by_230_with_its_frame(main_window):
    about = open_about(main_window)
    # The client area is fitted once the window manager has framed the window.
    wait_for(lambda: about.outer_frame()[2:] == OUTER_SIZE, 10,
             f"the About window to measure {OUTER_SIZE}; it is {about.outer_frame()}")


# Closing, in each way, brings the main window back as it was.

def close_by_window_manager(about):
    about.close_by_window_manager()


def press_escape(about):
    about.key("Escape")


def press_escape_with_text_selected(about):
    select_first_line(about)
    about.key("Escape")


def press_alt_f4(about):
    about.key("alt+F4")


@pytest.mark.parametrize("close", [
    close_by_window_manager,
    press_escape,
    press_escape_with_text_selected,
    press_alt_f4,
])
def test_closing_brings_the_main_window_back_with_its_place_text_and_focus(
        main_window, servers, close):
    program = main_window
    mirror = FakeMirror(servers, MIRROR_HOST)
    # Somewhere else than where it started, so that "where it was" means something.
    moved = program.window.place(70, 45)
    program.window.type("abc")

    about = open_about(program)
    close(about)

    wait_for(program.window.is_viewable, 30, "the main window to come back")
    wait_for(program.window.is_active, 30, "the main window to be active again")
    assert program.shown_names() == [MAIN_WINDOW_NAME]
    assert program.window.geometry() == moved
    # The query typed before is still there, and the keys go on into it.
    program.window.type("def")
    program.window.key("Return")
    mirror.wait_for_query("abcdef", timeout=60)
    assert program.running()


# IntroBox: the description, selectable and copyable, never editable.

def test_a_selection_is_gone_and_the_text_is_the_design_one_when_about_opens_again(
        main_window):
    about = open_about(main_window)
    untouched = painted_screenshot(about)
    select_first_line(about)
    # The selection shows, and what it covers is copied.
    wait_for(lambda: differing_pixels(untouched, about.screenshot(), INTRO_BOX) > 200, 30,
             "the selection to show")
    part = copied_text(about)
    assert part and part in INTRO_TEXT
    about.key("Escape")
    wait_for(main_window.window.is_viewable, 30, "the main window to come back")

    again = open_about(main_window)
    reopened = painted_screenshot(again)
    # As at the first opening: only the blinking caret may differ.
    assert differing_pixels(untouched, reopened, INTRO_BOX) <= 20
    assert all_text(again) == INTRO_TEXT


@pytest.mark.parametrize("keys", [
    ["x", "y", "z"],
    ["ctrl+v"],
    ["BackSpace", "Delete", "ctrl+BackSpace"],
    ["Return", "KP_Enter"],
    ["ctrl+x"],
])
def test_intro_box_keeps_its_text_whatever_is_typed_pasted_or_deleted(main_window, keys):
    about = open_about(main_window)
    left, top, width, height = INTRO_BOX
    with ClipboardOffer(about.display, "pasted text"):
        about.click(left + width // 2, top + 12)
        about.key("ctrl+a")
        about.key(*keys)
        assert all_text(about) == INTRO_TEXT
    # Enter presses nothing and closes nothing.
    assert about.is_viewable() and main_window.shown_names() == [ABOUT_TITLE]


# The two links.

def dismiss_by_ok_button(box):
    _, _, width, height = box.geometry()
    box.click(width // 2, height - 14)


def dismiss_by_enter(box):
    box.key("Return")


def dismiss_by_escape(box):
    box.key("Escape")


def dismiss_by_window_manager(box):
    box.close_by_window_manager()


@pytest.mark.parametrize("dismiss", [dismiss_by_ok_button, dismiss_by_enter, dismiss_by_escape,
                                     dismiss_by_window_manager])
def test_the_statement_box_blocks_about_until_it_is_dismissed(main_window, browser, dismiss):
    program = main_window
    about = open_about(program)
    about.click(*centre(STATEMENT))
    box = program.wait_for_window(STATEMENT_TITLE)
    wait_for(box.is_active, 30, "the statement box to be active")
    assert program.shown_names() == sorted([ABOUT_TITLE, STATEMENT_TITLE])

    # About does not react: the site link opens nothing, a second statement does not come.
    about.click(*centre(SITE_LINK))
    about.click(*centre(STATEMENT))
    dismiss(box)
    wait_for(lambda: program.shown_names() == [ABOUT_TITLE], 30, "the statement box to go")
    assert browser.opened_urls() == []

    # And afterwards it does again.
    about.click(*centre(SITE_LINK))
    assert browser.wait_for_urls(1) == [ABOUT_PAGE]
    assert program.shown_names() == [ABOUT_TITLE]


def press_at(window, point):
    window.move(*point)
    window.press()


def test_each_press_on_the_site_link_opens_the_page_once_and_about_stays(main_window, browser):
    about = open_about(main_window)
    left, top, _, height = SITE_LINK
    # Presses far enough apart that none completes a double-click.
    for count, x in enumerate([left + 8, left + 26, left + 44], start=1):
        press_at(about, (x, top + height // 2))
        # The page opens at the press, before the button comes up.
        assert browser.wait_for_urls(count) == [ABOUT_PAGE] * count
        about.release()
    assert about.is_active() and main_window.shown_names() == [ABOUT_TITLE]


def test_the_second_press_of_a_double_click_on_the_site_link_opens_nothing(main_window,
                                                                           browser):
    about = open_about(main_window)
    left, top, _, height = SITE_LINK
    about.double_click(left + 8, top + height // 2)
    about.click(left + 40, top + height // 2)
    assert browser.wait_for_urls(2) == [ABOUT_PAGE] * 2
    # A round trip through the statement box: every press before it has been handled.
    about.click(*centre(STATEMENT))
    main_window.wait_for_window(STATEMENT_TITLE).key("Return")
    wait_for(lambda: main_window.shown_names() == [ABOUT_TITLE], 30, "the statement box to go")
    assert browser.opened_urls() == [ABOUT_PAGE] * 2


# What the window looks like.

def share_of(colour, pixel, tolerance=0.03):
    """How far `pixel` lies from white towards `colour` (0 to 1), or None when it
    is no such blend, as antialiased text in that colour over white always is."""
    shares = []
    for seen, full in zip(pixel, colour):
        if full == 255:
            if seen < 252:
                return None
        else:
            shares.append((255 - seen) / (255 - full))
    return shares[0] if max(shares) - min(shares) <= tolerance else None


@pytest.mark.parametrize("box, colour", [
    (SITE_LINK, BLUE),
    (STATEMENT, DARK_RED),
    (VERSION, BLACK),
    (PRODUCT_NAME, BLACK),
], ids=["SiteLinkLabel", "StatementLabel", "VersionLabel", "ProductNameLabel"])
def test_each_label_draws_its_text_in_its_colour_straight_on_white(main_window, box, colour):
    about = open_about(main_window)
    pixels = crop(painted_screenshot(about), box)
    shares = [share_of(colour, pixel) for pixel in pixels]
    # Only glyphs, in the label's own colour: no box behind them, no other colour.
    assert None not in shares
    assert colour in pixels and sum(share > 0.5 for share in shares) >= 30


def test_the_background_is_white_and_the_icon_is_drawn_at_its_place(main_window):
    about = open_about(main_window)
    shot = painted_screenshot(about)
    width, height = about.geometry()[2:]
    for point in [(2, 2), (width - 3, 2), (200, 72), (250, 180), (2, height - 3),
                  (width - 3, height - 3)]:
        assert shot.pixel(*point) == WHITE, point

    left, top, _, _ = ICON_BOX
    with Image.open(BLUE_G_32) as picture:
        icon = picture.convert("RGBA")
    clear = set()
    for y in range(icon.height):
        for x in range(icon.width):
            r, g, b, alpha = icon.getpixel((x, y))
            seen = shot.pixel(left + x, top + y)
            if alpha == 255:
                assert seen == (r, g, b), (x, y)
            elif alpha == 0:
                clear.add(seen)
    # Where the icon is clear, the face colour shows, not the white window.
    assert len(clear) == 1 and clear != {WHITE}


# A dark or high-contrast theme changes nothing the form paints itself: the
# introduction's black text on its white page, the labels and the picture.

@pytest.mark.parametrize("theme", ["Adwaita:dark", "HighContrast"])
def test_the_about_window_looks_the_same_under_any_theme(app, theme):
    # A steady caret, so that two screenshots can be compared pixel for pixel.
    settings = Path(app.session.variables["XDG_CONFIG_HOME"]) / "gtk-3.0" / "settings.ini"
    settings.parent.mkdir(parents=True, exist_ok=True)
    settings.write_text("[Settings]\ngtk-cursor-blink = false\n")
    shots, main_shots = {}, {}
    for name, env in (("default", {}), (theme, {"GTK_THEME": theme})):
        program = app(extra_env=env)
        wait_for(program.window.is_active, 30, "the main window to be active")
        program.window.type("Qinvara")  # the search field's text and caret
        main_shots[name] = settled_shot(
            program.window,
            lambda shot: WHITE in (field := crop(shot, SEARCH_FIELD)) and any(
                max(pixel) < 100 for pixel in field),
            f"the typed query on the painted field under {name}")
        about = open_about(program)
        # The page is painted and the introduction's text is on it.
        shots[name] = settled_shot(
            about,
            lambda shot: shot.pixel(250, 180) == WHITE and any(
                max(pixel) < 100 for pixel in crop(shot, INTRO_BOX)),
            f"the introduction's dark text under {name}")
        about.key("Escape")
        wait_for(program.window.is_viewable, 30, "the main window to come back")
        program.window.close_by_window_manager()
        assert program.wait_exit() == 0
    for box in (INTRO_BOX, SITE_LINK, STATEMENT, VERSION, PRODUCT_NAME):
        assert differing_pixels(shots["default"], shots[theme], box) == 0, box
    whole_main_window = (0, 0, 1000, 600)
    assert differing_pixels(main_shots["default"], main_shots[theme], whole_main_window) == 0
