"""The command line, as a person at a terminal or a launcher tries it:
--help and --version print and end without a window, options the program
does not take are refused with status 2, and words are a query searched for
once the start is done, or handed to the running program. The desktop's
search (GNOME Shell's search provider) is asked as the shell asks it, over
the session bus."""

import os
import subprocess
import time
from urllib.parse import quote

import pytest

from conftest import COUNTER_PAGE, MIRROR_HOST, UPDATE_HOST, UPDATE_SWITCH
from testbed.clipboard import ClipboardOffer, wait_for_clipboard_change
from testbed.design import HOME_BUTTON_POINT, SEARCH_PAGE, WHITE, search_address
from testbed.fake_mirror import FakeMirror
from testbed.search_provider import SearchProviderClient
from testbed.waiting import wait_for

BINARY = os.environ.get("QINVARA_BIN", "")
APP_ID = os.environ.get("QINVARA_APP_ID", "")
SEARCH_BOX_POINT = (510, 275)
# A point of the white page that the result view covers while it is shown.
PAGE_POINT = (900, 500)


def run(*arguments):
    env = {key: value for key, value in os.environ.items()
           if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
    return subprocess.run([BINARY, *arguments], env=env, capture_output=True, text=True,
                          timeout=30, check=False)


@pytest.mark.parametrize("arguments, says", [
    (["--help"], "Usage: qinvara [OPTION] [--] [WORD...]"),
    (["-h"], "WORDs are searched for"),
    (["--version"], "qinvara 1.0"),
])
def test_help_and_version_print_and_end_without_a_window(arguments, says):
    done = run(*arguments)
    assert done.returncode == 0, done.stderr
    assert says in done.stdout
    assert done.stderr == ""


@pytest.mark.parametrize("arguments, says", [
    (["--bogus"], "unrecognized option '--bogus'"),
    (["words", "-x"], "unrecognized option '-x'"),
    (["--help", "now"], "unexpected argument 'now'"),
])
def test_other_options_are_refused_with_status_2(arguments, says):
    done = run(*arguments)
    assert done.returncode == 2
    assert says in done.stderr
    assert "Try 'qinvara --help'" in done.stderr
    assert done.stdout == ""


@pytest.mark.parametrize("arguments", [[], ["关键词"], ["--", "-x"]])
def test_without_an_option_it_tries_to_open_its_window(arguments):
    # No display here: the start fails as it always has, after trying.
    done = run(*arguments)
    assert done.returncode == 255
    assert "cannot be created" in done.stderr


# Words searched for.

@pytest.fixture
def mirror(servers):
    """The addresses the result view reported, oldest first."""
    fake_mirror = FakeMirror(servers, MIRROR_HOST)
    return lambda: fake_mirror.reports("href")


def wait_for_results(mirror, query_in_address):
    wanted = search_address(query_in_address)
    wait_for(lambda: wanted in mirror(), 60, f"the result view to show {wanted}; "
             f"it reported {mirror()}")


def searched_after_the_update_check(servers):
    """The mirror was first asked after the update server's switch."""
    targets = [(r.host, r.target) for r in servers.requests]
    return targets.index((UPDATE_HOST, UPDATE_SWITCH)) < targets.index((MIRROR_HOST, SEARCH_PAGE))


def field_text(program):
    """What the search field holds, copied as a person would once Home has
    taken the results away."""
    program.window.click(*HOME_BUTTON_POINT)
    wait_for(lambda: program.window.pixel(*PAGE_POINT) == WHITE, 30,
             "Home to take the result view away")
    program.window.click(*SEARCH_BOX_POINT)
    sentinel = "(nothing copied yet)"
    with ClipboardOffer(program.display, sentinel):
        program.window.key("ctrl+a", "ctrl+c")
        return wait_for_clipboard_change(program.display, sentinel)


def start_requests(servers):
    # The first start's counter page may still be on its way on a loaded machine.
    servers.wait_for_request(COUNTER_PAGE, host=UPDATE_HOST)
    return (len(servers.requests_for(UPDATE_SWITCH, host=UPDATE_HOST)),
            len(servers.requests_for(COUNTER_PAGE, host=UPDATE_HOST)))


def test_words_are_searched_for_as_one_query_once_the_start_is_done(app, servers, mirror):
    program = app(args=["word1", "word2"])
    wait_for_results(mirror, "word1word2")
    assert searched_after_the_update_check(servers)
    assert field_text(program) == "word1word2"


def test_a_second_start_hands_its_words_over_and_the_desktop_s_search_offers_them(
        app, servers, mirror):
    app.session.start_bus()
    first = app()
    wait_for(first.window.is_active, 30, "the main window to be active")
    provider = SearchProviderClient(app.session.variables["DBUS_SESSION_BUS_ADDRESS"], APP_ID)
    try:
        # The shell's questions while the user types: one result for words,
        # none for nothing, and the name it shows.
        assert provider.initial(["word1", "word2"]) == ["word1word2"]
        assert provider.initial([]) == []
        assert provider.initial([" ", "\u3000"]) == []
        assert provider.subsearch(["word1word2"], ["关键", "词"]) == ["关键词"]
        assert provider.metas(["关键词"]) == [
            {"id": "关键词", "name": "在 Qinvara 中搜索「关键词」", "gicon": APP_ID}]
        assert not [r for r in servers.requests if r.host == MIRROR_HOST], \
            "the mirror is asked nothing before a result is picked"

        subprocess.run(["xdotool", "windowminimize", str(first.window.id)], check=True,
                       env={**os.environ, **first.display.environment()})
        wait_for(first.window.is_iconified, 30, "the main window to be minimised")
        second = app(wait=False, args=["关键", "词"])
        assert second.wait_exit(timeout=30) == 0
        wait_for(lambda: first.window.is_viewable() and not first.window.is_iconified(), 30,
                 "the running program's window to come back")
        wait_for_results(mirror, quote("关键词"))
        assert second.top_level_windows() == []

        # The user picks the shell's result.
        provider.activate("word1word2", ["word1", "word2"])
        wait_for_results(mirror, "word1word2")
        provider.launch_search(["launched"])
        wait_for_results(mirror, "launched")
        assert first.running()
        assert field_text(first) == "launched"
    finally:
        provider.close()
    # Neither the second start nor the shell asked the update server anything.
    assert start_requests(servers) == (1, 1)


def test_a_start_by_the_session_bus_shows_nothing_until_its_result_is_picked(
        app, servers, mirror):
    app.session.start_bus()
    provider = SearchProviderClient(app.session.variables["DBUS_SESSION_BUS_ADDRESS"], APP_ID)
    try:
        # As the bus starts it for the shell, through the installed service file.
        program = app(wait=False, args=["--gapplication-service"])
        provider.wait_until_owned()
        assert provider.initial(["a", "b"]) == ["ab"]
        assert provider.metas(["ab"])[0]["name"] == "在 Qinvara 中搜索「ab」"
        # Time for a start that went on by itself to show; none may.
        time.sleep(1)
        assert program.running()
        assert program.top_level_windows() == []
        assert servers.requests == [], "nothing is asked of any server before the pick"

        provider.activate("ab", ["a", "b"])
        program.wait_for_window()
        wait_for_results(mirror, "ab")
        assert searched_after_the_update_check(servers)
        assert start_requests(servers) == (1, 1)
    finally:
        provider.close()
