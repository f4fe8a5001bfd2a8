"""Pages earn their windows and files: the hidden counter page, which no one
can click, opens no window and saves nothing; a results page's scripted
window storm is capped while windows a click asks for still open; a
download is written only where the user chooses; the program keeps no
files under HOME; and the counter page reaches its server at every start."""

import time
from pathlib import Path

import pytest

from conftest import COUNTER_PAGE, MIRROR_HOST, UPDATE_HOST
from testbed.design import RESULT_PLACE, SEARCH_PAGE
from testbed.servers import Response
from testbed.waiting import wait_for

HTML = {"Content-Type": "text/html; charset=utf-8", "Cache-Control": "no-store"}
ATTACHMENT = {"Content-Type": "application/octet-stream",
              "Content-Disposition": 'attachment; filename="setup.exe"'}
SETUP_BYTES = b"MZ" + b"\0" * 4094

# The most windows pages may have open at once (webview/PageWindowLimit.h).
MOST_PAGE_WINDOWS = 5
CHOOSER_TITLE = "保存文件"

# The session's own cache folder, which the test bed makes, stays empty:
# nothing may appear, not even the desktop settings client's file, which
# keeps to the runtime folder (test_runtime_folder.py).
ALLOWED_UNDER_HOME = {".cache"}

COUNTER_STORM = """<!doctype html><html><body>
<a id="get" href="/setup.exe" download="setup.exe">setup</a>
<script>
for (let i = 0; i < 20; i++) window.open("/opened-" + i, "_blank");
document.getElementById("get").click();
location.href = "/setup.exe";
// keepalive, so that the navigation started just before cannot cancel the
// report before it leaves (it went missing once on a busy machine).
fetch("/report/counter-ran", { keepalive: true });
</script></body></html>""".encode()


def results_page(body_script):
    """A results page that is one big button over the whole view."""
    return Response(body=f"""<!doctype html><html><body style="margin:0">
<button id="b" style="width:100%;height:100vh;display:block;background:rgb(30,100,200)">go</button>
<script>{body_script}</script></body></html>""".encode(), headers=HTML)


def files_under(home):
    """Every file and folder under `home`, relative, as POSIX paths."""
    home = Path(home)
    if not home.exists():
        return set()
    return {path.relative_to(home).as_posix() for path in home.rglob("*")}


def other_windows(program):
    return [w for w in program.top_level_windows()
            if w.id != program.window.id and w.viewable]


def search(program, query):
    program.window.type(query)
    program.window.key("Return")


def click_in_view(program):
    program.window.click(RESULT_PLACE[0] + 400, RESULT_PLACE[1] + 300)


@pytest.fixture
def home(tmp_path):
    return tmp_path / "programs" / "home"


def test_the_counter_page_opens_no_window_and_saves_nothing(app, servers, home):
    servers.route(COUNTER_PAGE, Response(body=COUNTER_STORM, headers=HTML), host=UPDATE_HOST)
    servers.route("/setup.exe", Response(body=SETUP_BYTES, headers=ATTACHMENT), host=UPDATE_HOST)
    program = app()
    servers.wait_for_request("/report/counter-ran", host=UPDATE_HOST)
    time.sleep(2)  # long enough for any window or download to appear
    assert other_windows(program) == []
    assert not any(name.endswith("setup.exe") for name in files_under(home))
    assert program.running()


def test_a_click_opens_windows_but_no_more_than_the_limit(app, servers):
    servers.route(SEARCH_PAGE, results_page("""
        document.getElementById("b").onclick = () => {
            for (let i = 0; i < 200; i++) window.open("/opened-" + i, "_blank");
            fetch("/report/storm-done");
        };"""), host=MIRROR_HOST)
    program = app()
    search(program, "storm")
    servers.wait_for_request(SEARCH_PAGE, host=MIRROR_HOST)
    time.sleep(1)
    click_in_view(program)
    servers.wait_for_request("/report/storm-done", host=MIRROR_HOST)
    wait_for(lambda: len(other_windows(program)) == MOST_PAGE_WINDOWS, 30,
             f"the {MOST_PAGE_WINDOWS} windows a click may open")
    time.sleep(2)
    assert len(other_windows(program)) == MOST_PAGE_WINDOWS
    assert all(w.pid == program.pid for w in other_windows(program))


def test_windows_a_page_opens_by_itself_do_not_open(app, servers):
    servers.route(SEARCH_PAGE, results_page("""
        let opened = 0;
        const storm = setInterval(() => {
            window.open("/opened-" + opened, "_blank");
            if (++opened === 40) { clearInterval(storm); fetch("/report/storm-done"); }
        }, 50);"""), host=MIRROR_HOST)
    program = app()
    search(program, "storm")
    servers.wait_for_request("/report/storm-done", host=MIRROR_HOST)
    time.sleep(1)
    assert other_windows(program) == []


def open_the_chooser(app, servers):
    """A results page whose click downloads setup.exe; the click made, the
    program and the "保存文件" chooser it opens."""
    servers.route(SEARCH_PAGE, results_page("""
        document.getElementById("b").onclick = () => { location.href = "/setup.exe"; };"""),
                  host=MIRROR_HOST)
    servers.route("/setup.exe", Response(body=SETUP_BYTES, headers=ATTACHMENT), host=MIRROR_HOST)
    program = app()
    search(program, "get")
    servers.wait_for_request(SEARCH_PAGE, host=MIRROR_HOST)
    time.sleep(1)
    click_in_view(program)
    chooser = wait_for(lambda: next((w for w in other_windows(program)
                                     if w.name == CHOOSER_TITLE), None), 30,
                       f'the "{CHOOSER_TITLE}" chooser')
    wait_for(program.window_of(chooser.id).is_active, 30, "the chooser's focus")
    return program, chooser


# A desktop with a settings service (dconf, started by the session bus when
# asked) is where the chooser's settings would be written under HOME.
SESSIONS = [pytest.param(False, id="no-session-bus"),
            pytest.param(True, id="session-bus-with-settings-service")]


def settings_file(app, bus):
    """Starts the session bus at wish, and gives where the settings service
    would keep the user's settings: the session's config folder."""
    if bus:
        app.session.start_bus()
    return Path(app.session.variables.get("XDG_CONFIG_HOME", Path(app.session.home) / ".config"),
                "dconf", "user")


def desktop_folders(app):
    """Every file and folder in the session's own config and data folders
    (the desktop's, outside HOME in the test bed), by folder."""
    return {f"{name}/{path}" for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME")
            for path in files_under(app.session.variables[name])}


@pytest.mark.parametrize("bus", SESSIONS)
def test_a_download_asks_where_and_a_cancelled_one_writes_nothing(app, servers, home, bus):
    settings = settings_file(app, bus)
    before = desktop_folders(app)
    program, _ = open_the_chooser(app, servers)
    assert not any(name.endswith("setup.exe") for name in files_under(home)), \
        "nothing is written before the user chooses"
    program.window.key("Escape")
    wait_for(lambda: not other_windows(program), 30, "the chooser to close")
    time.sleep(1)
    assert program.running()
    program.window.close_by_window_manager()
    assert program.wait_exit() == 0
    # Neither the chooser's settings nor GStreamer's registry, which the
    # engine starts to tell the download's type.
    assert files_under(home) <= ALLOWED_UNDER_HOME, files_under(home) - ALLOWED_UNDER_HOME
    assert not settings.exists()
    # Nor the chooser's folders or its list of recent files where a desktop keeps them.
    assert desktop_folders(app) == before, desktop_folders(app) - before


@pytest.mark.parametrize("bus", SESSIONS)
def test_a_saved_download_writes_the_chosen_file_and_nothing_else(app, servers, home, bus):
    settings = settings_file(app, bus)
    before = desktop_folders(app)
    program, chooser = open_the_chooser(app, servers)
    # The chooser offers the page's name in the home folder (there is no
    # download folder in the test's session): Enter saves there.
    program.window_of(chooser.id).key("Return")
    saved = Path(home) / "setup.exe"
    wait_for(lambda: saved.is_file() and saved.read_bytes() == SETUP_BYTES, 30,
             "the download to be saved where the chooser said")
    program.window.close_by_window_manager()
    assert program.wait_exit() == 0
    assert files_under(home) - ALLOWED_UNDER_HOME == {"setup.exe"}
    assert not settings.exists()
    # The desktop's list of recent files hears of the saved file, as from
    # any program's chooser; nothing else is added.
    added = desktop_folders(app) - before
    assert added <= {"XDG_DATA_HOME/recently-used.xbel"}, added


def test_the_program_keeps_no_files_under_home(app, servers, home):
    servers.route(SEARCH_PAGE, results_page("""
        document.cookie = "seen=1; max-age=99999";
        localStorage.setItem("seen", "1");
        document.getElementById("b").onclick = () => window.open("/opened", "_blank");"""),
                  host=MIRROR_HOST)
    program = app()
    search(program, "files")
    servers.wait_for_request(SEARCH_PAGE, host=MIRROR_HOST)
    time.sleep(1)
    click_in_view(program)
    wait_for(lambda: other_windows(program), 30, "the window the click opened")
    program.window.close_by_window_manager()
    assert program.wait_exit() == 0
    assert files_under(home) <= ALLOWED_UNDER_HOME, files_under(home) - ALLOWED_UNDER_HOME


def test_a_missing_home_stays_missing(app, tmp_path):
    missing = tmp_path / "nobody"
    program = app(extra_env={"HOME": str(missing), "XDG_CACHE_HOME": str(missing / ".cache")})
    time.sleep(2)
    program.window.close_by_window_manager()
    assert program.wait_exit() == 0
    assert files_under(missing) <= ALLOWED_UNDER_HOME, files_under(missing) - ALLOWED_UNDER_HOME


def test_the_counter_page_is_requested_at_every_start_whatever_its_caching_headers(app, servers):
    cached = {"Content-Type": "text/html; charset=utf-8", "Cache-Control": "max-age=86400",
              "Last-Modified": "Mon, 01 Jan 2024 00:00:00 GMT", "ETag": '"counter-1"'}
    servers.route(COUNTER_PAGE, Response(body=b"<html><body>1</body></html>", headers=cached),
                  host=UPDATE_HOST)
    for start in (1, 2, 3):
        program = app()
        wait_for(lambda: len(servers.requests_for(COUNTER_PAGE, host=UPDATE_HOST)) == start, 30,
                 f"the counter page's request of start {start}")
        program.window.close_by_window_manager()
        assert program.wait_exit() == 0
    assert len(servers.requests_for(COUNTER_PAGE, host=UPDATE_HOST)) == 3
