"""The program in a Wayland session without an X server: it starts on GTK's
Wayland backend, its window is grouped with its menu entry and framed by
nobody but itself, and a search, Home, About and Esc work as on X11; only the
places of the windows are the compositor's."""

import os

import pytest

from testbed.design import (ABOUT_TITLE, HOME_BUTTON_POINT, MAIN_WINDOW_NAME, MAIN_WINDOW_SIZE,
                            MIRROR_HOST, STRIP_BLUE, WHITE, search_address)
from testbed.fake_mirror import RESULTS_COLOUR, FakeMirror
from testbed.wayland import WaylandDisplay
from testbed.waiting import wait_for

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
