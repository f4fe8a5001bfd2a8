"""The main window as a person meets it: where it appears and what it looks
like, how its title-strip buttons answer the pointer, how it is moved, and the
ways it ends. What was typed is read back from the request that reached the
mirror, and the address the result view shows from what its page reports."""

import os
import subprocess
from dataclasses import dataclass

import pytest

from conftest import COUNTER_PAGE, MAIN_WINDOW_NAME, MIRROR_HOST, UPDATE_HOST, UPDATE_SWITCH
from testbed.design import (ABOUT_TITLE, MAIN_WINDOW_SIZE, SEARCH_PAGE, SHADE_INNER, SHADE_OUTER,
                            STRIP_BLUE, STRIP_BOTTOM, WHITE, search_address)
from testbed.fake_mirror import FakeMirror
from testbed.placements import PlacementLog
from testbed.startup_notification import StartupNotifications, startup_id
from testbed.waiting import wait_for

WIDTH, HEIGHT = MAIN_WINDOW_SIZE
SCREEN = (1280, 800)  # the launcher's default screen: the window stands at 140, 100


# The control rectangles of the title strip (left, top, width, height).
ABOUT_LABEL = (872, 8, 24, 16)
PRODUCT_NAME = (11, 5, 153, 16)

# A point of the white page that no control covers, where the pointer rests.
RESTING_POINT = (300, 450)


@dataclass(frozen=True)
class ImageButton:
    name: str
    box: tuple  # left, top, width, height
    motif: tuple  # a point of the picture, in the button, that carries the state's colour
    normal: tuple
    hover: tuple
    pressed: tuple

    def point(self, dx, dy):
        return self.box[0] + dx, self.box[1] + dy

    @property
    def probe(self):
        return self.point(*self.motif)

    @property
    def grip(self):
        """Where the pointer goes on the button: inside it, clear of the probe."""
        return self.point(2, 2)


BUTTONS = [
    ImageButton("BackButton", (757, 2, 29, 26), (14, 13),
                (163, 190, 232), (116, 136, 166), (186, 216, 220)),
    ImageButton("ForwardButton", (796, 2, 29, 26), (14, 13),
                (163, 190, 232), (116, 136, 166), (186, 216, 220)),
    ImageButton("HomeButton", (714, 2, 29, 26), (14, 8),
                (217, 217, 218), (246, 248, 250), (122, 189, 251)),
    ImageButton("MinimizeButton", (951, 2, 20, 20), (10, 14),
                WHITE, (255, 144, 0), (194, 0, 0)),
    ImageButton("CloseButton", (975, 5, 20, 20), (10, 10),
                WHITE, (255, 96, 0), (167, 0, 0)),
    # The field around the text "搜索".
    ImageButton("SearchButton", (670, 259, 70, 30), (35, 2),
                (0, 160, 242), (0, 69, 225), (0, 68, 131)),
]
BUTTON = {button.name: button for button in BUTTONS}


# Helpers.

def settle(program, problems_of, what, timeout=30):
    """Takes screenshots until problems_of(shot) is empty; fails with the last
    problems when the time is up. Returns the settled screenshot."""
    last = {}

    def clean_shot():
        shot = program.window.screenshot()
        last["shot"], last["problems"] = shot, problems_of(shot)
        return shot if not last["problems"] else None

    try:
        return wait_for(clean_shot, timeout, what)
    except TimeoutError:
        pytest.fail(f"{what}: still wrong after {timeout} s in {last['shot'].path}:\n"
                    + "\n".join(map(str, last["problems"][:20])), pytrace=False)


def wrong_pixels(shot, points, colour):
    return [(xy, shot.pixel(*xy), colour) for xy in points if shot.pixel(*xy) != colour]


def show_picture(program, button, state):
    colour = getattr(button, state)
    return settle(program, lambda shot: wrong_pixels(shot, [button.probe], colour),
                  f"{button.name} to show its {state} picture {colour}")


def region(shot, left, top, right, bottom):
    """The colours of the window's inclusive rectangle, as {colour: count}."""
    x, y = shot.window.x, shot.window.y
    area = shot.image.crop((x + left, y + top, x + right + 1, y + bottom + 1))
    return {colour: count for count, colour in area.getcolors(area.width * area.height)}


def xdotool(program, *args):
    """Several xdotool commands chained in one run, so they follow each other
    closely (a double-click must fit in the double-click time)."""
    environment = {"PATH": "/usr/bin:/bin", **program.display.environment()}
    subprocess.run(["xdotool", *args], env=environment, check=True, capture_output=True, timeout=60)


def pointer_to(program, screen_x, screen_y):
    """Moves the pointer to a point of the screen, which may be outside the window."""
    xdotool(program, "mousemove", "--sync", str(screen_x), str(screen_y))


def is_shown(program):
    window = program.window
    return program.running() and window.is_viewable() and not window.is_iconified()


@pytest.fixture
def mirror(servers):
    """The addresses the result view reported, oldest first: the fake mirror's
    pages report their own address when shown and whenever the fragment changes."""
    fake_mirror = FakeMirror(servers, MIRROR_HOST)
    return lambda: fake_mirror.reports("href")


def search(program, mirror, query):
    """Replaces the text of the focused field with `query`, presses Enter and
    waits until the result view reports the search address."""
    program.window.key("ctrl+a")
    program.window.type(query)
    program.window.key("Return")
    wanted = search_address(query)
    wait_for(lambda: wanted in mirror(), 60, f"the result view to show {wanted}; "
             f"it reported {mirror()}")


# Where the window appears and how it is set up.

@pytest.mark.parametrize("screen, place", [
    # The window is wider than the screen: it starts off its left edge.
    ((800, 600), (-100, 0)),
    ((1366, 768), (183, 84)),
    # Halves are cut off toward zero, on both sides of it.
    ((1003, 603), (1, 1)),
    ((799, 599), (-100, 0)),
])
def test_the_window_appears_centred_borderless_with_a_taskbar_entry(app, display, servers, mirror,
                                                                    screen, place):
    shown_on = display(*screen)
    with PlacementLog(shown_on) as placements:
        program = app(shown_on)
        # Where it stood from the moment it was mapped, not only where it ends up.
        assert placements.places_while_mapped(program.window.id) == [place]
    assert program.window.geometry() == (*place, WIDTH, HEIGHT)
    assert program.window.frame_extents() == (0, 0, 0, 0)
    assert program.window.has_taskbar_entry()
    assert program.window.transient_for() is None
    assert program.shown_names() == [MAIN_WINDOW_NAME]
    # The keyboard focus is in SearchBox: what is typed there is searched for.
    wait_for(program.window.is_active, 10, "the main window to be active")
    program.window.type("focus")
    program.window.key("Return")
    request = servers.wait_for_request(SEARCH_PAGE, host=MIRROR_HOST, timeout=60)
    assert request.scheme == "https"
    wait_for(lambda: search_address("focus") in mirror(), 60,
             f"the result view to report the search; it reported {mirror()}")


@pytest.mark.parametrize("layout, place", [
    # A laptop's panel left of the primary monitor: centred on the primary one.
    (((1280, 800, 0, 0, False), (1600, 900, 1280, 0, True)), (1280 + 300, 150)),
    # The primary monitor below another.
    (((1280, 800, 0, 0, False), (1920, 1080, 0, 800, True)), (460, 800 + 240)),
    # The primary monitor at the origin, a larger one right of it.
    (((1024, 768, 0, 0, True), (1920, 1080, 1024, 0, False)), (12, 84)),
], ids=["primary-right", "primary-below", "primary-at-origin"])
def test_the_window_is_centred_on_the_primary_monitor(app, display, layout, place):
    width = max(w + x for w, _, x, _, _ in layout)
    height = max(h + y for _, h, _, y, _ in layout)
    program = app(display(width, height, monitors=layout))
    assert program.window.geometry()[:2] == place


def test_the_counter_page_and_the_update_switch_are_asked_for_at_start(app, servers):
    app()
    for target in (COUNTER_PAGE, UPDATE_SWITCH):
        request = servers.wait_for_request(target, host=UPDATE_HOST)
        assert (request.scheme, request.method) == ("http", "GET")


def test_without_a_session_bus_two_copies_started_one_after_the_other_both_show_a_window(
        app, display):
    # Nothing to find the running program by: each start runs on its own.
    screen = display(*SCREEN)
    first = app(screen)
    second = app(screen)
    assert first.window.id != second.window.id
    for program in (first, second):
        assert is_shown(program)
        assert program.shown_names() == [MAIN_WINDOW_NAME]


@pytest.mark.parametrize("display_name", [None, ":917"], ids=["unset", "no-server"])
def test_without_a_display_the_program_ends_with_255_and_says_why(app, display_name):
    program = app.without_display(extra_env={"DISPLAY": display_name} if display_name else {})
    assert program.wait_exit(30) == 255
    message = program.stderr_text()
    assert "display" in message.lower()
    if display_name:
        assert display_name in message  # which display it could not open


# What the window looks like.

def is_white_ink(colour):
    """White, or white smoothed into the strip's blue by at least four fifths."""
    return colour[0] >= 204 and colour[1] >= 204 and colour[2] >= 230


def background_problems(shot):
    """Every place of the artwork that differs from what the window must show."""
    expected = [
        ("title strip", (0, 0, WIDTH - 1, 1), {STRIP_BLUE}),
        ("title strip below the buttons", (0, 26, WIDTH - 1, 27), {STRIP_BLUE}),
        ("title strip between the name and the buttons", (170, 0, 700, 27), {STRIP_BLUE}),
        ("lighter bottom row of the title strip", (0, 28, WIDTH - 1, 28), {STRIP_BOTTOM}),
        ("left border", (0, 29, 0, HEIGHT - 1), {STRIP_BLUE}),
        ("right border", (WIDTH - 1, 29, WIDTH - 1, HEIGHT - 1), {STRIP_BLUE}),
        ("bottom border", (0, HEIGHT - 1, WIDTH - 1, HEIGHT - 1), {STRIP_BLUE}),
        ("outer shading column", (998, 29, 998, HEIGHT - 2), {SHADE_OUTER}),
        ("inner shading column", (997, 29, 997, HEIGHT - 2), {SHADE_INNER}),
        ("page above the logo", (1, 29, 996, 120), {WHITE}),
        ("page left of the logo", (1, 29, 386, 258), {WHITE}),
        ("page right of the logo", (674, 29, 996, 258), {WHITE}),
        ("page below the search controls", (1, 290, 996, HEIGHT - 2), {WHITE}),
    ]
    problems = []
    for what, box, colours in expected:
        found = region(shot, *box)
        if set(found) != colours:
            problems.append((what, box, sorted(found.items(), key=lambda item: -item[1])[:4]))
    # The product name and "关于" in white: their boxes hold white ink (text is
    # smoothed, so nearly white counts), the strip around "关于" none.
    for what, (left, top, width, height) in [("product name", PRODUCT_NAME),
                                             ("关于", ABOUT_LABEL)]:
        found = region(shot, left, top, left + width - 1, top + height - 1)
        ink = sum(count for colour, count in found.items() if is_white_ink(colour))
        if ink < 10:
            problems.append((f"{what}: {ink} white pixels", (left, top, width, height)))
    around_label = region(shot, 826, 0, 950, 27)
    inside_label = region(shot, ABOUT_LABEL[0], ABOUT_LABEL[1], ABOUT_LABEL[0] + ABOUT_LABEL[2] - 1,
                          ABOUT_LABEL[1] + ABOUT_LABEL[3] - 1)
    stray = {colour: count - inside_label.get(colour, 0) for colour, count in around_label.items()
             if colour != STRIP_BLUE and count != inside_label.get(colour, 0)}
    if stray:
        problems.append(("ink around 关于 outside its box", stray))
    return problems


def test_the_artwork_shows_the_strip_borders_shading_and_white_page(app):
    program = app()
    settle(program, background_problems, "the main window's artwork")


@pytest.mark.parametrize("button", BUTTONS, ids=lambda button: button.name)
def test_a_button_shows_normal_hover_and_pressed_and_a_release_outside_does_nothing(app, button):
    program = app()
    program.window.move(*RESTING_POINT)
    show_picture(program, button, "normal")
    program.window.move(*button.grip)
    show_picture(program, button, "hover")
    program.window.press()
    show_picture(program, button, "pressed")
    program.window.move(*RESTING_POINT)  # the left button still held
    show_picture(program, button, "normal")
    program.window.release()
    show_picture(program, button, "normal")
    # Back over the button: it answers the pointer again, and the release
    # outside raised nothing that a person would see.
    program.window.move(*button.grip)
    show_picture(program, button, "hover")
    assert is_shown(program)
    assert program.shown_names() == [MAIN_WINDOW_NAME]


# The ways the window ends, and the keys that do not end it.

@pytest.mark.parametrize("close", [
    pytest.param(lambda program: program.window.click(*BUTTON["CloseButton"].grip),
                 id="CloseButton"),
    pytest.param(lambda program: program.window.key("Escape"), id="Esc"),
    pytest.param(lambda program: program.window.close_by_window_manager(), id="window-manager"),
])
def test_the_program_ends_with_status_0(app, close):
    program = app()
    wait_for(program.window.is_active, 10, "the main window to be active")
    close(program)
    assert program.wait_exit(30) == 0


@pytest.mark.parametrize("keys", ["shift+Escape", "ctrl+Escape", "alt+Escape"])
def test_esc_with_a_modifier_leaves_the_window_open(app, mirror, keys):
    program = app()
    wait_for(program.window.is_active, 10, "the main window to be active")
    program.window.key(keys)
    # Keys after it still reach SearchBox, so the Esc was taken and did nothing.
    search(program, mirror, "after")
    assert is_shown(program)


def test_minimize_button_iconifies_the_window(app):
    program = app()
    program.window.click(*BUTTON["MinimizeButton"].grip)
    wait_for(program.window.is_iconified, 30, "the main window to be iconified")
    assert program.running() and not program.window.is_viewable()


def picture_of(shot, button):
    """Which of its pictures the button shows in the screenshot, or None."""
    colour = shot.pixel(*button.probe)
    return next((state for state in ("normal", "hover", "pressed")
                 if getattr(button, state) == colour), None)


def test_a_double_click_on_back_goes_back_twice_without_a_pressed_picture(app, mirror):
    program = app()
    wait_for(program.window.is_active, 10, "the main window to be active")
    for query in ("first", "second", "third"):
        search(program, mirror, query)
    back = BUTTON["BackButton"]
    program.window.move(*back.grip)
    show_picture(program, back, "hover")
    seen = len(mirror())
    # The second press follows well inside the double-click time, and is held.
    xdotool(program, "mousedown", "1", "sleep", "0.05", "mouseup", "1", "sleep", "0.05",
            "mousedown", "1")
    # Out and back in with the button held: once the pointer's leaving shows,
    # the press before it was taken too, and coming back shows what it made.
    program.window.move(*RESTING_POINT)
    show_picture(program, back, "normal")
    program.window.move(*back.grip)
    shot = settle(program, lambda shot: [] if picture_of(shot, back) in ("hover", "pressed")
                  else [picture_of(shot, back)], "BackButton to answer the pointer's return")
    assert picture_of(shot, back) == "hover"
    program.window.release()
    wait_for(lambda: mirror()[seen:] == [search_address("second"), search_address("first")], 60,
             f"the result view to go back twice; it reported {mirror()[seen:]}")


# Moving the window.

def drag_by_body(program, start, delta, timeout=30):
    """Presses at client point `start`, nudges the pointer until the window
    follows it, drags on by `delta` in all and releases there. A loaded
    machine may take the press late; a person would wait for the window to
    follow too."""
    origin = program.window.geometry()
    program.window.move(*start)
    program.window.press()
    screen_start = (origin.x + start[0], origin.y + start[1])
    nudges = iter(range(10**6))

    def follows():
        offset = 1 + next(nudges) % 2
        pointer_to(program, screen_start[0] + offset, screen_start[1] + offset)
        return program.window.geometry()[:2] == (origin.x + offset, origin.y + offset)

    try:
        wait_for(follows, timeout, f"the window to follow a drag from {start}")
    finally:
        pointer_to(program, screen_start[0] + delta[0], screen_start[1] + delta[1])
        program.window.release()
    moved = (origin.x + delta[0], origin.y + delta[1], WIDTH, HEIGHT)
    wait_for(lambda: program.window.geometry() == moved, timeout,
             f"the window to move from {origin} to {moved}; it is at {program.window.geometry()}")


@pytest.mark.parametrize("start", [
    pytest.param((300, 14), id="title-strip"),
    pytest.param((ABOUT_LABEL[0] - 1, 14), id="strip-left-of-AboutLabel"),
    pytest.param((500, 450), id="white-page"),
    pytest.param((0, 300), id="left-border"),
    pytest.param((500, HEIGHT - 1), id="bottom-border"),
])
def test_dragging_the_body_moves_the_window_by_the_drag(app, start):
    program = app()
    wait_for(program.window.is_active, 10, "the main window to be active")
    drag_by_body(program, start, (120, 70))
    assert is_shown(program)


def test_a_drag_from_about_label_opens_the_about_window_and_moves_nothing(app):
    program = app()
    wait_for(program.window.is_active, 10, "the main window to be active")
    before = program.window.geometry()
    start = (ABOUT_LABEL[0] + 8, ABOUT_LABEL[1] + 8)
    program.window.move(*start)
    program.window.press()
    about = wait_for(lambda: next((info for info in program.top_level_windows()
                                   if info.name == ABOUT_TITLE and info.viewable), None),
                     30, "the About window to open")
    for step in range(1, 9):  # on with the drag, the button still held
        pointer_to(program, before.x + start[0] - 25 * step, before.y + start[1] + 20 * step)
    program.window.release()
    assert not program.window.is_viewable()  # hidden while the About window is up
    wait_for(lambda: program.window_of(about.id).is_active(), 30, "the About window to be active")
    program.window.key("Escape")
    wait_for(program.window.is_viewable, 30, "the main window to come back")
    assert program.window.geometry() == before
    assert program.shown_names() == [MAIN_WINDOW_NAME]


def test_a_second_start_hands_over_to_the_running_program_and_ends(app, display, servers, mirror):
    app.session.start_bus()
    screen = display(*SCREEN)
    first = app(screen)
    wait_for(first.window.is_active, 30, "the main window to be active")
    first.window.type("one")
    subprocess.run(["xdotool", "windowminimize", str(first.window.id)], check=True,
                   env={**os.environ, **screen.environment()})
    wait_for(first.window.is_iconified, 30, "the main window to be minimised")

    second = app(screen, wait=False)
    assert second.wait_exit(timeout=30) == 0
    wait_for(lambda: is_shown(first), 30, "the running program's window to come back")
    wait_for(first.window.is_active, 30, "the running program's window to be active")
    assert first.top_level_windows() and second.top_level_windows() == []
    # The focus is where it was: the typing goes on in the search field.
    first.window.type("two")
    first.window.key("Return")
    wait_for(lambda: search_address("onetwo") in mirror(),
             60, "the search typed across both starts")
    # The second start asked nothing of any server. The first start's counter
    # page may still be on its way on a loaded machine: it is awaited first.
    servers.wait_for_request(COUNTER_PAGE, host=UPDATE_HOST)
    assert len(servers.requests_for(COUNTER_PAGE, host=UPDATE_HOST)) == 1
    assert len(servers.requests_for(UPDATE_SWITCH, host=UPDATE_HOST)) == 1


def test_a_launcher_hears_both_a_first_start_and_a_handed_over_one_complete(app, display):
    """A menu or a dock announces each launch and shows a busy cursor until
    the program says the launch is complete; a second start never opens the
    display, so the running program answers for it."""
    app.session.start_bus()
    screen = display(*SCREEN)
    with StartupNotifications(screen) as launcher:
        first_id = startup_id("first", launcher.server_time())
        launcher.announce(first_id)
        first = app(screen, extra_env={"DESKTOP_STARTUP_ID": first_id})
        wait_for(lambda: launcher.removed(first_id), 30, "the first launch to be complete")
        wait_for(first.window.is_active, 30, "the main window to be active")
        first.window.type("a")
        subprocess.run(["xdotool", "windowminimize", str(first.window.id)], check=True,
                       env={**os.environ, **screen.environment()})
        wait_for(first.window.is_iconified, 30, "the main window to be minimised")

        # The click on the launcher comes after the last key the program saw.
        click_time = launcher.server_time()
        second_id = startup_id("second", click_time)
        launcher.announce(second_id)
        second = app(screen, wait=False, extra_env={"DESKTOP_STARTUP_ID": second_id})
        assert second.wait_exit(timeout=30) == 0
        wait_for(lambda: launcher.removed(second_id), 30, "the handed-over launch to be complete")
        wait_for(first.window.is_active, 30, "the running program's window to be active")
        # The window came forward as of the click: the window manager's
        # focus-stealing prevention weighs that time, not the earlier key's.
        assert launcher.window_launch(first.window.id) == (second_id, click_time)
        # Each launch ended (a repeated "remove" is harmless), and no other.
        removed = [fields.get("ID") for _, fields in launcher.heard("remove")]
        assert list(dict.fromkeys(removed)) == [first_id, second_id]
        assert second.top_level_windows() == []
