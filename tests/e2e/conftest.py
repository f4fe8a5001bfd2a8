"""Fixtures of the end-to-end tests: local servers under the program's host
names, virtual displays with a window manager, and the program itself, all
from the test bed (tests/testbed).

The tests run inside `python3 -m testbed.in_namespace`, which gives them the
host names and the test CA; CTest starts them that way.
"""

import os

import pytest

from testbed import namespace, update_server
from testbed.accessibility import AccessibilityBus
from testbed.certificates import Certificates
from testbed.closing import close_all
from testbed.design import MAIN_WINDOW_NAME, MIRROR_HOST, SITE_HOST, UPDATE_HOST  # noqa: F401
from testbed.display import TEST_SETTINGS, VirtualDisplay
from testbed.input_method import Fcitx5
from testbed.launcher import Launcher
from testbed.servers import LocalServers
from testbed.session import Session
from testbed.waiting import wait_for


UPDATE_SWITCH = update_server.SWITCH
COUNTER_PAGE = update_server.COUNTER_PAGE
COUNTER_PAGE_HTML = update_server.COUNTER_PAGE_HTML


@pytest.fixture(scope="session")
def _running_servers():
    certificates = Certificates.from_environment()
    if not namespace.inside() or certificates is None:
        pytest.fail("the end-to-end tests run inside `python3 -m testbed.in_namespace` "
                    "(ctest -L e2e starts them that way)", pytrace=False)
    servers = LocalServers(update_server.routes(UPDATE_HOST), certificates)
    yield servers
    servers.close()


@pytest.fixture
def servers(_running_servers):
    """HTTP on 127.0.0.1:80 and HTTPS on 127.0.0.1:443, default routes, empty log."""
    _running_servers.reset()
    yield _running_servers
    _running_servers.reset()


@pytest.fixture
def display(tmp_path):
    """display(width, height, monitors=None, window_manager_settings=TEST_SETTINGS):
    a new screen of that size with openbox; `monitors` lays it out as several
    (testbed.display.VirtualDisplay)."""
    made = []

    def make(width=1280, height=800, monitors=None, window_manager_settings=TEST_SETTINGS):
        screen = VirtualDisplay(width, height, tmp_path / f"display-{len(made) + 1}",
                                window_manager_settings=window_manager_settings,
                                monitors=monitors)
        made.append(screen)
        return screen

    make.made = made
    yield make
    for screen in reversed(made):
        screen.close()


def launcher_fixture(argv, window_name, tmp_path, display):
    session = Session.for_tests(tmp_path / "programs")
    launcher = Launcher(argv, window_name, session, display)
    try:
        yield launcher
    finally:
        # The programs first, then the session bus a test may have started for them.
        close_all(launcher, session)


@pytest.fixture
def app(servers, display, tmp_path):
    """app(display=None, wait=True): starts the built program, by default on a
    1280 x 800 screen, and returns it once its main window is mapped."""
    binary = os.environ.get("QINVARA_BIN", "")
    if not binary or not os.access(binary, os.X_OK):
        pytest.fail(f"QINVARA_BIN must name the built qinvara program (it is {binary!r})",
                    pytrace=False)
    yield from launcher_fixture([binary], MAIN_WINDOW_NAME, tmp_path, display)


@pytest.fixture
def pinyin_app(app, tmp_path):
    """The program started with fcitx5's pinyin on, its main window active and
    the input method serving it."""
    display = app.default_display()
    method = Fcitx5(app.session, display, tmp_path / "fcitx5.log")
    program = app(extra_env=Fcitx5.environment())
    wait_for(program.window.is_active, 30, "the main window to be active")
    method.wait_for_program("qinvara", program.window)
    yield program
    method.close()


@pytest.fixture
def bus(tmp_path):
    """An accessibility bus for the programs of one test, which pass
    `bus.environment()` (testbed.accessibility)."""
    bus = AccessibilityBus(tmp_path / "accessibility-bus")
    yield bus
    bus.close()


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    if report.when != "call" or not report.failed:
        return
    for value in {id(value): value for value in getattr(item, "funcargs", {}).values()}.values():
        if isinstance(value, Launcher) and value.started:
            report.sections.append(("standard error of the programs", value.logs()))
        if getattr(value, "made", None):
            report.sections.append(("displays", "\n".join(d.describe() for d in value.made)))
        if isinstance(value, LocalServers):
            requests = "\n".join(f"{r.scheme} {r.host} {r.method} {r.target}"
                                 for r in value.requests)
            report.sections.append(("requests the servers received", requests or "(none)"))
