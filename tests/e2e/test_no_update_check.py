"""A packager's build without the update check (QINVARA_UPDATE_CHECK=OFF)
makes no request of its own: through a whole run that starts, searches and
closes, the update server and its counter page hear nothing, while the
search works as in the usual build. The usual build, run the same way, shows
that the servers would have heard it."""

import os

import pytest

from conftest import (COUNTER_PAGE, MAIN_WINDOW_NAME, MIRROR_HOST, UPDATE_HOST, UPDATE_SWITCH,
                      launcher_fixture)
from testbed.fake_mirror import FakeMirror
from testbed.waiting import wait_for

CLOSE_BUTTON_POINT = (985, 15)


def built_program(variable):
    binary = os.environ.get(variable, "")
    if not binary or not os.access(binary, os.X_OK):
        pytest.fail(f"{variable} must name a built qinvara program (it is {binary!r}); "
                    "ctest builds the one without the update check in e2e.build_no_update_check",
                    pytrace=False)
    return binary


@pytest.fixture(params=[("QINVARA_BIN", True), ("QINVARA_NO_UPDATE_CHECK_BIN", False)],
                ids=["usual build", "without update check"])
def build(request):
    """(environment variable naming the program, whether it has the update check)"""
    return request.param


@pytest.fixture
def launch(servers, display, tmp_path, build):
    yield from launcher_fixture([built_program(build[0])], MAIN_WINDOW_NAME, tmp_path, display)


def test_a_run_asks_the_update_server_only_with_the_update_check(servers, launch, build):
    update_check = build[1]
    mirror = FakeMirror(servers, MIRROR_HOST)
    program = launch()
    wait_for(program.window.is_active, 30, "the main window to be active")
    if update_check:
        # The counter page loads in the background; wait for it so that the
        # run is as long as it takes to make both requests.
        servers.wait_for_request(COUNTER_PAGE, host=UPDATE_HOST, timeout=30)
    program.window.type("abc")
    program.window.key("Return")
    mirror.wait_for_query("abc", timeout=60)
    program.window.click(*CLOSE_BUTTON_POINT)
    assert program.wait_exit(30) == 0

    heard = [request.target for request in servers.requests if request.host == UPDATE_HOST]
    if update_check:
        assert heard.count(UPDATE_SWITCH) == 1 and COUNTER_PAGE in heard, heard
    else:
        assert heard == []
