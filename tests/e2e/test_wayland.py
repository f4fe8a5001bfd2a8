"""The program in a Wayland session without an X server: it starts on GTK's
Wayland backend, its window is grouped with its menu entry and framed by
nobody but itself, and a search, Home, About and Esc work as on X11; the
About window and the reminder, framed by the compositor, show every text
whole, as on X11; only the places of the windows are the compositor's."""

import os

import pytest

from conftest import UPDATE_HOST, UPDATE_SWITCH
from testbed.design import (ABOUT_TITLE, HOME_BUTTON_POINT, MAIN_WINDOW_NAME, MAIN_WINDOW_SIZE,
                            MIRROR_HOST, REMINDER_TITLE, STRIP_BLUE, WHITE, search_address)
from testbed.fake_mirror import RESULTS_COLOUR, FakeMirror
from testbed.servers import Response
from testbed.wayland import WaylandDisplay
from testbed.waiting import wait_for
from testbed.window import centre

APP_ID = os.environ.get("QINVARA_APP_ID", "")
WIDTH, HEIGHT = MAIN_WINDOW_SIZE
ABOUT_LABEL_POINT = (884, 16)
# Points of the result place that the main page leaves white and the
# mirror's results page fills with its colour.
RESULT_POINTS = [(1, 29), (900, 500), (100, 560), (540, 100), (500, 560)]


@pytest.fixture
def wayland(tmp_path):
    screen = WaylandDisplay(tmp_path / "wayland")
    yield screen
    screen.close()


def colours_at(wayland, window, points):
    shot = wayland.screenshot()
    left, top = window["rect"]["x"], window["rect"]["y"]
    return {shot.getpixel((left + x, top + y)) for x, y in points}


def shows(wayland, title, points, colours):
    def check():
        window = wayland.window(title)
        return window is not None and colours_at(wayland, window, points) == colours
    return check


@pytest.mark.parametrize("backend", [None, "wayland"], ids=["GDK_BACKEND unset", "wayland"])
def test_a_search_home_about_and_esc_work_on_wayland(app, servers, wayland, backend):
    mirror = FakeMirror(servers, MIRROR_HOST)
    program = app(display=wayland, wait=False, unset_env=("GDK_BACKEND", "DISPLAY"),
                  extra_env={"GDK_BACKEND": backend} if backend else None)
    main = wayland.wait_for_window(MAIN_WINDOW_NAME, timeout=60)
    assert (main["app_id"], main["pid"]) == (APP_ID, program.pid), \
        "grouped with its menu entry by the desktop entry's id"
    assert (main["rect"]["width"], main["rect"]["height"]) == (WIDTH, HEIGHT)
    wait_for(lambda: wayland.window(MAIN_WINDOW_NAME)["border"] == "csd", 30,
             "the window to say it paints its own strip, so that no compositor frames it")
    strip = [(0, 0), (500, 1), (170, 20), (0, 300), (WIDTH - 1, 300)]
    wait_for(shows(wayland, MAIN_WINDOW_NAME, strip, {STRIP_BLUE}), 30, "the painted strip")
    wait_for(lambda: wayland.window(MAIN_WINDOW_NAME)["focused"], 30, "the keyboard focus")

    wayland.type("one")
    wayland.key("Return")
    assert mirror.wait_for_report("href") == search_address("one")
    wait_for(shows(wayland, MAIN_WINDOW_NAME, RESULT_POINTS, {RESULTS_COLOUR}), 30,
             "the results over the window")

    main = wayland.window(MAIN_WINDOW_NAME)
    left, top = main["rect"]["x"], main["rect"]["y"]
    wayland.click(left + HOME_BUTTON_POINT[0], top + HOME_BUTTON_POINT[1])
    wait_for(shows(wayland, MAIN_WINDOW_NAME, RESULT_POINTS, {WHITE}), 30,
             "Home to hide the results")

    wayland.click(left + ABOUT_LABEL_POINT[0], top + ABOUT_LABEL_POINT[1])
    about = wayland.wait_for_window(ABOUT_TITLE)
    wait_for(lambda: wayland.window(ABOUT_TITLE)["focused"], 30, "About to have the focus")
    assert about["pid"] == program.pid
    assert wayland.window(MAIN_WINDOW_NAME) is None, "the main window makes way"

    wayland.key("Escape")
    wait_for(lambda: wayland.window(ABOUT_TITLE) is None, 30, "About to close")
    wait_for(lambda: (wayland.window(MAIN_WINDOW_NAME) or {}).get("focused"), 30,
             "the main window back, with the focus")
    wayland.type("two")
    wayland.key("Return")
    assert mirror.wait_for_report("href", after=1) == search_address("onetwo"), \
        "the field kept its text and types on"

    wayland.key("Escape")
    assert program.wait_exit(30) == 0


def test_with_an_x_server_too_the_program_takes_x11(app, wayland):
    """Where windows can stand exactly at their places."""
    program = app(wait=False, unset_env=("GDK_BACKEND",), extra_env=wayland.environment())
    program.wait_for_window(timeout=60)
    assert wayland.windows() == []


def test_a_start_handed_over_with_its_launcher_s_token_asks_the_window_forward(app, wayland):
    """On Wayland a window comes forward only with a token its launcher got
    from the compositor. A second start hands its token to the running
    program; this compositor (sway as it comes) answers a window that asks
    with a good token by marking it as wanting attention, and ignores a
    request without one, such as GTK's own from a window never clicked."""
    app.session.start_bus()
    wayland_only = {"display": wayland, "wait": False, "unset_env": ("GDK_BACKEND", "DISPLAY")}
    app(**wayland_only)
    wayland.wait_for_window(MAIN_WINDOW_NAME, timeout=60)
    wait_for(lambda: wayland.window(MAIN_WINDOW_NAME)["focused"], 30, "the keyboard focus")
    wayland.msg("workspace", "2")  # the user moves on: the window is out of sight
    wait_for(lambda: not wayland.window(MAIN_WINDOW_NAME)["focused"], 30, "the focus to leave")
    assert not wayland.window(MAIN_WINDOW_NAME)["urgent"]

    second = app(**wayland_only, extra_env={"XDG_ACTIVATION_TOKEN": wayland.activation_token()})
    assert second.wait_exit(timeout=30) == 0
    wait_for(lambda: wayland.window(MAIN_WINDOW_NAME)["urgent"], 30,
             "the running program's window to ask for attention")
    assert [w["name"] for w in wayland.windows()] == [MAIN_WINDOW_NAME]


# --- Every text whole, inside its window ------------------------------------
#
# Each text as the form places it (left, top, width, height in the client
# area), compared with the same text drawn on X11, where the texts were
# always whole: a text cut at its box's edge, or drawn in a larger font,
# has other ink.

ABOUT_INTRO = (16, 88, 328, 72)
# The paragraph's glyphs are at most 12 pixels tall; its caret is a line's
# 18, one pixel wide.
CARET_HEIGHT = 15
LABELS = {
    MAIN_WINDOW_NAME: {"关于": (872, 8, 24, 16)},
    ABOUT_TITLE: {"Qinvara": (56, 24, 160, 24), "版本：1.0": (89, 56, 63, 16),
                  "软件声明": (16, 168, 64, 24), "软件官网": (88, 171, 56, 16)},
    REMINDER_TITLE: {"Qinvara新版本已发布！请及时更新！": (80, 11, 216, 16),
                     "当前版本：": (26, 32, 64, 32), "1.0": (90, 36, 70, 24),
                     "最新版本：": (201, 39, 64, 16), "2.0": (273, 35, 56, 24),
                     "更新信息：": (8, 77, 120, 16)},
}
REMINDER_BUTTONS = {"不了，谢谢！": (48, 258, 88, 24), "立即果断前往官方下载": (233, 237, 144, 48)}
# The client areas on Wayland, where no program learns its frame's size:
# the forms' outer size less the 6 x 25 pixels of the frame they were
# drawn in.
WAYLAND_CLIENT = {MAIN_WINDOW_NAME: MAIN_WINDOW_SIZE, ABOUT_TITLE: (353, 205),
                  REMINDER_TITLE: (388, 303)}
# A point of each window's own background, away from every control.
BACKGROUND_POINT = {MAIN_WINDOW_NAME: (871, 8), ABOUT_TITLE: (2, 2), REMINDER_TITLE: (2, 2)}
# Ink: a pixel this far from the background in some channel; the faintest
# edge of antialiasing is left out.
INK_CONTRAST = 48
# Button text: dark on the theme's light button, whose border is lighter.
BUTTON_INK_DARKEST = 100
# How far the size of a text's ink may differ from X11's, in pixels.
INK_TOLERANCE = 2
# How much of a text's ink may lie elsewhere than on X11: Latin letters are
# antialiased a little differently by the two backends' font settings (up
# to a quarter of their ink); a text cut or drawn a point larger moves more
# than half of it, Chinese or Latin.
MOST_INK_MOVED = 0.4


def ink(client, box, is_ink):
    """The inked pixels of `box` in the client image, in the box's own pixels."""
    left, top, width, height = box
    part = client.crop((left, top, left + width, top + height))
    return frozenset((index % width, index // width)
                     for index, pixel in enumerate(part.getdata()) if is_ink(pixel))


def label_ink(background):
    return lambda pixel: max(abs(a - b) for a, b in zip(pixel, background)) > INK_CONTRAST


def button_ink(pixel):
    return max(pixel) < BUTTON_INK_DARKEST


def size_of(points):
    xs, ys = [x for x, _ in points], [y for _, y in points]
    return max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


def caret_columns(client, box, is_ink):
    """The columns of `box` that hold a text caret: an unbroken stroke as
    tall as a line, which no glyph of the paragraph's font has. It blinks,
    so it is no part of the text."""
    left, top, width, height = box
    found = set()
    for x in range(left, left + width):
        run = 0
        for y in range(top, top + height):
            run = run + 1 if is_ink(client.getpixel((x, y))) else 0
            if run >= CARET_HEIGHT:
                found.add(x)
                break
    return found


def text_lines(client, box, background):
    """Each line of ink in `box`, the caret left out: (top, bottom, left,
    right), exclusive."""
    left, top, width, height = box
    is_ink = label_ink(background)
    caret = caret_columns(client, box, is_ink)
    lines, current = [], None
    for y in range(top, top + height + 1):
        inked = [x for x in range(left, left + width)
                 if y < top + height and x not in caret and is_ink(client.getpixel((x, y)))]
        if inked:
            start, end = min(inked), max(inked) + 1
            current = ((current[0], y + 1, min(current[2], start), max(current[3], end))
                       if current else (y, y + 1, start, end))
        elif current is not None:
            lines.append(current)
            current = None
    return lines


def texts_of(title, client):
    """Every text of the window `title` in its client image: {text: its ink},
    for About also its paragraph's lines and what lies right of the paragraph."""
    background = client.getpixel(BACKGROUND_POINT[title])
    found = {text: ink(client, box, label_ink(background))
             for text, box in LABELS[title].items()}
    if title == REMINDER_TITLE:
        # Inside the button's border.
        found.update({text: ink(client, (x + 3, y + 3, w - 6, h - 6), button_ink)
                      for text, (x, y, w, h) in REMINDER_BUTTONS.items()})
    if title == ABOUT_TITLE:
        left, top, width, height = ABOUT_INTRO
        found["paragraph"] = text_lines(client, ABOUT_INTRO, WHITE)
        found["right of the paragraph"] = ink(
            client, (left + width, top, client.width - left - width, height), label_ink(WHITE))
    return found


def settled(shoot, title):
    """The window's client image and texts once two screenshots in a row
    show the same texts and every one has ink: a busy machine may still be
    painting."""
    last = None

    def steady():
        nonlocal last
        client = shoot()
        texts = texts_of(title, client)
        drawn = all(texts[text] for text in texts if text != "right of the paragraph")
        same, last = texts == last, texts
        return drawn and same and (client, texts)

    return wait_for(steady, 60, f"the texts of {title!r} to be painted", interval=0.5)


def x11_client(window):
    def shoot():
        shot = window.screenshot()
        x, y, width, height = shot.window[:4]
        return shot.image.crop((x, y, x + width, y + height))
    return shoot


def wayland_client(wayland, title):
    """The window's client area: sway's rectangle holds the window's own
    surface at window_rect, inside sway's border; its title bar lies
    above, outside the rectangle."""
    def shoot():
        window = wayland.window(title)
        inner = window["window_rect"]
        left, top = window["rect"]["x"] + inner["x"], window["rect"]["y"] + inner["y"]
        return wayland.screenshot().crop((left, top, left + inner["width"], top + inner["height"]))
    return shoot


def same_text(x11, wayland):
    """Whether two inks are one text's, drawn whole both times."""
    (x11_width, x11_height), (width, height) = size_of(x11), size_of(wayland)
    moved = len(x11 ^ wayland) / len(x11 | wayland)
    return (abs(width - x11_width) <= INK_TOLERANCE and abs(height - x11_height) <= INK_TOLERANCE
            and moved <= MOST_INK_MOVED)


def same_lines(x11, wayland):
    """Whether the paragraph breaks into the same lines, each as wide."""
    return len(x11) == len(wayland) and all(
        abs(a[2] - b[2]) <= INK_TOLERANCE and abs(a[3] - b[3]) <= INK_TOLERANCE
        for a, b in zip(x11, wayland))


# The frames sway gives: its default, a title bar and a border, and a
# thick border alone; the main window, which paints its own, gets none.
TITLED, THICK_BORDER = "normal", "pixel 9"


@pytest.mark.parametrize("title, frame", [
    (MAIN_WINDOW_NAME, TITLED),
    (ABOUT_TITLE, TITLED), (ABOUT_TITLE, THICK_BORDER),
    (REMINDER_TITLE, TITLED), (REMINDER_TITLE, THICK_BORDER),
], ids=["main window", "About, titled", "About, thick border",
        "reminder, titled", "reminder, thick border"])
def test_every_text_is_whole_inside_its_window_as_on_x11(
        app, servers, request, tmp_path, title, frame):
    if title == REMINDER_TITLE:
        for target, body in [(UPDATE_SWITCH, b"1"), ("/cp/qvnr/gx/zxbb.txt", b"2.0"),
                             ("/cp/qvnr/gx/gxxx.txt", "本次更新：修复了若干问题。".encode("gbk"))]:
            servers.route(target, Response(body=body, headers={"Content-Type": "text/plain"}),
                          host=UPDATE_HOST)
    about_label = centre(LABELS[MAIN_WINDOW_NAME]["关于"])

    program = app(wait=False)
    window = program.wait_for_window(title if title == REMINDER_TITLE else None, timeout=60)
    if title == ABOUT_TITLE:
        settled(x11_client(window), MAIN_WINDOW_NAME)
        window.click(*about_label)
        window = program.wait_for_window(ABOUT_TITLE)
    _, on_x11 = settled(x11_client(window), title)
    program.stop()  # one program a user: the next start would hand over to it

    wayland = WaylandDisplay(tmp_path / "wayland", frame=frame)
    request.addfinalizer(wayland.close)
    app(display=wayland, wait=False, unset_env=("GDK_BACKEND", "DISPLAY"))
    wayland.wait_for_window(MAIN_WINDOW_NAME if title == ABOUT_TITLE else title, timeout=60)
    if title == ABOUT_TITLE:
        settled(wayland_client(wayland, MAIN_WINDOW_NAME), MAIN_WINDOW_NAME)
        wait_for(lambda: wayland.window(MAIN_WINDOW_NAME)["focused"], 30, "the keyboard focus")
        main = wayland.window(MAIN_WINDOW_NAME)["rect"]
        wayland.click(main["x"] + about_label[0], main["y"] + about_label[1])
        wayland.wait_for_window(ABOUT_TITLE)
    border = "csd" if title == MAIN_WINDOW_NAME else frame.split()[0]
    wait_for(lambda: wayland.window(title)["border"] == border, 30, f"the window's frame: {border}")
    # The frame comes round the client area the form was drawn for, whichever it is.
    inner = wayland.window(title)["window_rect"]
    assert (inner["width"], inner["height"]) == WAYLAND_CLIENT[title]
    client, on_wayland = settled(wayland_client(wayland, title), title)
    client.save(wayland.work_dir / "client.png")  # for a look after a failure

    for text, x11_ink in on_x11.items():
        if text == "paragraph":
            assert same_lines(x11_ink, on_wayland[text]), (
                f"the paragraph's lines: {on_wayland[text]} on Wayland, {x11_ink} on X11")
        elif text == "right of the paragraph":
            assert not on_wayland[text], "the paragraph runs past its box"
        else:
            assert same_text(x11_ink, on_wayland[text]), (
                f"{text}: ink of {size_of(on_wayland[text])} on Wayland, "
                f"{size_of(x11_ink)} on X11, {len(x11_ink ^ on_wayland[text])} pixels apart")
