"""The build installed as a package installs it: `cmake --install` into a
temporary root (DESTDIR), the installed program started on the test bed, and
the installed menu entry, AppStream data, icons and man page read as the
desktop, the validators and `man` read them."""

import configparser
import gzip
import os
import subprocess
import xml.etree.ElementTree as ElementTree
from urllib.parse import urlsplit

import pytest
from PIL import Image

from conftest import (MAIN_WINDOW_NAME, MIRROR_HOST, SITE_HOST, UPDATE_HOST,
                      launcher_fixture)
from testbed import process_tree
from testbed.search_provider import provider_path
from testbed.waiting import wait_for

PREFIX = "/usr"
THEME_ICON_SIZES = [16, 24, 32, 48, 64, 128, 256]


def environment(name):
    value = os.environ.get(name, "")
    if not value:
        pytest.fail(f"{name} is not set (CTest sets it from the build)", pytrace=False)
    return value


@pytest.fixture(scope="module")
def app_id():
    return environment("QINVARA_APP_ID")


@pytest.fixture(scope="module")
def root(tmp_path_factory):
    """The temporary root the build was installed into, under PREFIX."""
    destdir = tmp_path_factory.mktemp("root")
    result = subprocess.run(
        [environment("QINVARA_CMAKE"), "--install", environment("QINVARA_BUILD_DIR"),
         "--prefix", PREFIX],
        env={**os.environ, "DESTDIR": str(destdir)}, capture_output=True, text=True)
    assert result.returncode == 0, result.stdout + result.stderr
    return destdir / PREFIX.lstrip("/")


@pytest.fixture(scope="module")
def package_depends(tmp_path_factory):
    """The names in the Depends field of the .deb CPack makes of the build."""
    folder = tmp_path_factory.mktemp("package")
    cpack = os.path.join(os.path.dirname(environment("QINVARA_CMAKE")), "cpack")
    result = subprocess.run(
        [cpack, "-G", "DEB", "--config",
         os.path.join(environment("QINVARA_BUILD_DIR"), "CPackConfig.cmake"), "-B", str(folder)],
        cwd=folder, capture_output=True, text=True)
    assert result.returncode == 0, result.stdout + result.stderr
    debs = list(folder.glob("qinvara_*.deb"))
    assert len(debs) == 1, result.stdout
    field = subprocess.run(["dpkg-deb", "--field", str(debs[0]), "Depends"],
                           capture_output=True, text=True, check=True).stdout
    # "a (>= 1), b | c": every package named, alternatives too.
    return {alternative.split("(")[0].strip()
            for relation in field.split(",") for alternative in relation.split("|")}


@pytest.fixture(scope="module")
def entry(root, app_id):
    """The installed menu entry's [Desktop Entry] group."""
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str  # keys are case-sensitive
    parser.read(root / "share/applications" / f"{app_id}.desktop", encoding="utf-8")
    return parser["Desktop Entry"]


@pytest.fixture(scope="module")
def metainfo(root, app_id):
    return ElementTree.parse(root / "share/metainfo" / f"{app_id}.metainfo.xml").getroot()


@pytest.fixture(scope="module")
def web_process_extension():
    """The program's extension of the engine's web processes, under PREFIX."""
    return f"{environment('QINVARA_WEB_EXTENSIONS_DIR')}/qinvara-web-process.so"


def test_every_file_is_where_the_desktop_looks_for_it(root, app_id, web_process_extension):
    files = ["bin/qinvara", web_process_extension, f"share/applications/{app_id}.desktop",
             f"share/metainfo/{app_id}.metainfo.xml", "share/man/man1/qinvara.1.gz",
             "share/doc/qinvara/copyright", "share/doc/qinvara/changelog.Debian.gz",
             f"share/gnome-shell/search-providers/{app_id}.search-provider.ini",
             f"share/dbus-1/services/{app_id}.service"]
    files += [f"share/icons/hicolor/{size}x{size}/apps/{app_id}.png" for size in THEME_ICON_SIZES]
    assert [name for name in files if not (root / name).is_file()] == []
    assert os.access(root / "bin/qinvara", os.X_OK)
    for size in THEME_ICON_SIZES:
        with Image.open(root / f"share/icons/hicolor/{size}x{size}/apps/{app_id}.png") as icon:
            assert (icon.size, icon.mode) == ((size, size), "RGBA")


@pytest.mark.parametrize("argv", [
    ["desktop-file-validate", "share/applications/{app_id}.desktop"],
    ["appstreamcli", "validate", "--no-net", "share/metainfo/{app_id}.metainfo.xml"],
], ids=["desktop-file-validate", "appstreamcli"])
def test_the_validators_pass(root, app_id, argv):
    paths = [str(root / arg.format(app_id=app_id)) if "/" in arg else arg for arg in argv]
    result = subprocess.run(paths, capture_output=True, text=True)
    assert result.returncode == 0, result.stdout + result.stderr
    assert "\nE:" not in "\n" + result.stdout


def test_menu_entry_icon_and_appstream_data_name_each_other(root, app_id, entry, metainfo):
    assert (root / "bin" / entry["Exec"].split()[0]).is_file()
    assert entry["Icon"] == app_id
    assert entry["Name[zh_CN]"] and entry["Comment[zh_CN]"] and entry["Comment"]
    # A search tool, not a web browser: desktops must not offer it as one.
    assert "WebBrowser" not in entry["Categories"].split(";")
    assert "MimeType" not in entry
    assert metainfo.findtext("id") == app_id
    assert metainfo.findtext("launchable[@type='desktop-id']") == f"{app_id}.desktop"
    # Every address is on the site host this build was configured with.
    addresses = [metainfo.findtext("url[@type='homepage']")]
    addresses += [image.text for image in metainfo.iter("image")]
    assert addresses[1:], "no screenshot"
    assert {urlsplit(address).hostname for address in addresses} == {SITE_HOST}


def read_ini(path, group):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read(path, encoding="utf-8")
    return parser[group]


def test_the_desktop_s_search_finds_the_program_by_its_entry_and_the_bus_starts_it(
        root, app_id, entry):
    # A launcher may pass words: the menu entry takes them.
    assert entry["Exec"] == "qinvara %U"
    provider = read_ini(root / "share/gnome-shell/search-providers"
                        / f"{app_id}.search-provider.ini", "Shell Search Provider")
    assert dict(provider) == {"DesktopId": f"{app_id}.desktop", "BusName": app_id,
                              "ObjectPath": provider_path(app_id), "Version": "2"}
    service = read_ini(root / "share/dbus-1/services" / f"{app_id}.service", "D-BUS Service")
    assert dict(service) == {"Name": app_id, "Exec": f"{PREFIX}/bin/qinvara --gapplication-service"}


def test_the_installed_program_is_hardened(root, web_process_extension):
    if os.environ.get("QINVARA_HARDENED") != "1":
        pytest.skip("only optimised builds are hardened (QINVARA_HARDENING)")
    # Debian 12's start files carry no control-flow marks, so no program
    # built on it has them: that one check is left out.
    # The web processes' extension is built with the same flags, but none of
    # its few functions keeps an array on the stack: the stack protector has
    # nothing to guard there, so it leaves no mark to find.
    for binary, left_out in (("bin/qinvara", []), (web_process_extension, ["--nostackprotector"])):
        result = subprocess.run(
            ["hardening-check", "--nocfprotection", *left_out, str(root / binary)],
            capture_output=True, text=True)
        assert result.returncode == 0, result.stdout + result.stderr


@pytest.mark.parametrize("package", [
    "glib-networking",  # TLS in the browser views: no https page without it
    "ca-certificates",  # the authorities the mirror's certificate is checked against
    "fonts-noto-cjk",  # the interface's Chinese characters
    "gsettings-desktop-schemas",  # the desktop's proxy settings, read at every start
    # Found by dpkg-shlibdeps in the binary and its web processes' module.
    "libgtk-3-0", "libwebkit2gtk-4.1-0", "libcurl4", "libpng16-16",
])
def test_the_package_depends_on_what_the_program_cannot_do_its_job_without(
        package_depends, package):
    # apt-get --no-install-recommends installs what Depends names and no more.
    assert package in package_depends, sorted(package_depends)


def test_the_man_page_names_this_builds_servers(root):
    page = gzip.decompress((root / "share/man/man1/qinvara.1.gz").read_bytes()).decode()
    for host in (MIRROR_HOST, UPDATE_HOST, SITE_HOST):
        assert f"\n.B {host}\n" in page
    result = subprocess.run(["man", "--warnings", "-l", "-"], input=page, capture_output=True,
                            text=True,
                            env={**os.environ, "MANWIDTH": "80", "MAN_KEEP_FORMATTING": ""})
    assert result.returncode == 0 and result.stderr == "", result.stderr
    assert "qinvara - a web search mirror one keystroke away" in result.stdout
    # What --help and --version do, and the status an unknown option ends with.
    assert "--help" in result.stdout and "--version" in result.stdout
    assert "2 for an argument the program does not take" in " ".join(result.stdout.split())


@pytest.fixture(params=["qinvara", "renamed"])
def installed_program(request, root, tmp_path):
    """The installed binary, started by its own name or through a link of another name."""
    binary = root / "bin/qinvara"
    if request.param == "renamed":
        link = tmp_path / "search-window"
        link.symlink_to(binary)
        binary = link
    return binary


@pytest.fixture
def launch(servers, display, tmp_path, installed_program):
    yield from launcher_fixture([installed_program], MAIN_WINDOW_NAME, tmp_path, display)


def test_the_installed_program_shows_its_window_grouped_with_its_menu_entry(launch, entry):
    program = launch()
    result = subprocess.run(["xprop", "-id", str(program.window.id), "WM_CLASS"],
                            env={**os.environ, **program.display.environment()},
                            capture_output=True, text=True, check=True)
    # WM_CLASS(STRING) = "instance", "class"
    instance, window_class = [part.strip().strip('"') for part in
                              result.stdout.split("=", 1)[1].split(",")]
    assert window_class == entry["StartupWMClass"], result.stdout
    assert instance == "qinvara"


def test_the_installed_program_s_web_processes_find_its_extension(launch):
    # The extension, by the binary's way to it (through a link too), loads
    # the TLS backend in the result view's process on the first key.
    program = launch()
    wait_for(program.window.is_active, 30, "MainWindow to take the keyboard focus")
    program.window.type("t")
    wait_for(lambda: any("libgiognutls.so" in process_tree.mapped_files(pid)
                         for pid in process_tree.web_processes(program.pid)),
             30, "a web process of the installed program to load the TLS backend")
