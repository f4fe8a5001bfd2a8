"""Started without XDG_RUNTIME_DIR, the program keeps the session's small
files (the desktop settings client's among them) in a private folder of its
own, shared with the engine's processes and gone once it ends, however it
ends: nothing at all is written under HOME, and the desktop's proxy settings
are still read."""

import stat
import subprocess
from pathlib import Path

import pytest

from conftest import COUNTER_PAGE, UPDATE_HOST, UPDATE_SWITCH
from testbed import process_tree
from testbed.design import REMINDER_TITLE
from testbed.servers import LocalServers, Response
from testbed.waiting import wait_for

PROXY_PORT = 3128


def snapshot(root):
    """Every path under `root`, and `root` itself, with its kind, size and
    modification time: anything written, even if removed again, changes it."""
    root = Path(root)
    entries = {}
    for path in [root, *root.rglob("*")]:
        info = path.lstat()
        entries[path.relative_to(root).as_posix()] = (
            stat.S_IFMT(info.st_mode), info.st_size, info.st_mtime_ns)
    return entries


def runtime_folders_named(pids):
    """XDG_RUNTIME_DIR as each of the processes `pids` still running was
    started with (None where it was unset)."""
    named = set()
    for pid in pids:
        try:
            with open(f"/proc/{pid}/environ", "rb") as environ:
                entries = environ.read().split(b"\0")
        except OSError:
            continue  # ended meanwhile
        values = [entry.partition(b"=")[2].decode() for entry in entries
                  if entry.startswith(b"XDG_RUNTIME_DIR=")]
        named.add(values[0] if values else None)
    return named


def helpers_name(program, folder):
    """Whether the program's helpers (the engine's processes) run and all
    name `folder` as their XDG_RUNTIME_DIR. The program's own variable, set
    after its start, is not to be read from outside."""
    return runtime_folders_named(program.tree()[1:]) == {str(folder)}


class StartWithoutRuntimeFolder:
    """The program started without XDG_RUNTIME_DIR, with its temporary folder
    (TMPDIR) one of the test's own, so that what it makes there can be seen."""

    def __init__(self, app, tmp_path, extra_env=None):
        self.home = Path(app.session.home)
        self.home_before = snapshot(self.home)
        self.temporary = tmp_path / "tmp"
        self.temporary.mkdir()
        self.program = app(wait=False, extra_env={**(extra_env or {}),
                                                  "TMPDIR": str(self.temporary)},
                           unset_env=["XDG_RUNTIME_DIR"])
        self.helpers = []

    def private_folder(self):
        """The one folder the program made, once the engine's processes name
        it and the settings client keeps its file in it."""
        def made():
            folders = list(self.temporary.iterdir())
            return (len(folders) == 1 and helpers_name(self.program, folders[0])
                    and (folders[0] / "dconf" / "user").is_file() and folders[0])

        folder = wait_for(made, 30, "a private folder that the program and its helpers use")
        self.helpers = self.program.tree()[1:]
        info = folder.stat()
        assert stat.S_IMODE(info.st_mode) == 0o700, oct(info.st_mode)
        return folder

    def check_nothing_left(self):
        """Once the program and its helpers are gone: no folder left in TMPDIR,
        and HOME exactly as before."""
        wait_for(lambda: not any(process_tree.alive(pid) for pid in self.helpers), 30,
                 "the engine's processes to end")
        assert list(self.temporary.iterdir()) == []
        assert snapshot(self.home) == self.home_before


# --- The desktop's proxy settings -------------------------------------------------


@pytest.fixture
def proxy():
    """An HTTP proxy on 127.0.0.1 that records each request and answers 404."""
    recording = LocalServers({}, http_port=PROXY_PORT)
    yield recording
    recording.close()


def proxy_in_the_environment(session):
    return {"http_proxy": f"http://127.0.0.1:{PROXY_PORT}", "no_proxy": ""}


def proxy_in_the_desktop_settings(session):
    """The desktop's settings name the proxy, as GNOME's settings panel keeps
    them (through the settings service on a session bus of the test's own);
    GIO's resolver reads them through GSettings on a GNOME desktop."""
    session.start_bus()
    for key, value in [("org.gnome.system.proxy mode", "manual"),
                       ("org.gnome.system.proxy.http host", "127.0.0.1"),
                       ("org.gnome.system.proxy.http port", str(PROXY_PORT))]:
        subprocess.run(["gsettings", "set", *key.split(), value], env=session.environment(),
                       check=True, timeout=30)
    return {"XDG_CURRENT_DESKTOP": "GNOME"}


@pytest.mark.parametrize("proxy_setting", [
    pytest.param(proxy_in_the_environment, id="environment"),
    pytest.param(proxy_in_the_desktop_settings, id="desktop-settings"),
])
def test_nothing_is_written_under_home_and_the_proxy_is_still_used(
        app, servers, proxy, proxy_setting, tmp_path):
    try:
        start = StartWithoutRuntimeFolder(app, tmp_path, proxy_setting(app.session))
        program = start.program
        start.private_folder()
        program.wait_for_window(timeout=60)
        # The update check and the counter page's view both go through it.
        for target in (UPDATE_SWITCH, COUNTER_PAGE):
            proxy.wait_for_request(f"http://{UPDATE_HOST}{target}", host=UPDATE_HOST)
        assert servers.requests_for(UPDATE_SWITCH, host=UPDATE_HOST) == []
        program.window.close_by_window_manager()
        assert program.wait_exit() == 0
        start.check_nothing_left()
    finally:
        app.session.close()


# --- However the program ends -------------------------------------------------------


def close_the_main_window(program):
    program.wait_for_window(timeout=60).close_by_window_manager()
    return 0


def download_from_the_reminder(program):
    """The reminder's download button hands the page to the browser and ends
    the program there and then."""
    reminder = program.wait_for_window(REMINDER_TITLE, timeout=60)
    wait_for(reminder.is_active, 30, "the reminder to be active")
    reminder.key("Return")  # the focus is on the download button
    return 0


@pytest.mark.parametrize("switch, end", [
    pytest.param(b"0", close_the_main_window, id="main-window-closed"),
    pytest.param(b"1", download_from_the_reminder, id="reminder-download"),
])
def test_the_private_folder_goes_however_the_program_ends(app, servers, tmp_path, switch, end):
    servers.route(UPDATE_SWITCH, Response(body=switch, headers={"Content-Type": "text/plain"}),
                  host=UPDATE_HOST)
    start = StartWithoutRuntimeFolder(app, tmp_path)
    folder = start.private_folder()
    status = end(start.program)
    exit_code = start.program.wait_exit()
    if status is not None:
        assert exit_code == status
    start.check_nothing_left()
    assert not folder.exists()


def test_a_usable_runtime_folder_is_kept(app, servers, tmp_path):
    temporary = tmp_path / "tmp"
    temporary.mkdir()
    program = app(extra_env={"TMPDIR": str(temporary)})
    wait_for(lambda: helpers_name(program, app.session.runtime), 30,
             "the engine's processes to name the session's runtime folder")
    assert (app.session.runtime / "dconf" / "user").is_file()
    assert list(temporary.iterdir()) == []
    program.window.close_by_window_manager()
    assert program.wait_exit() == 0
