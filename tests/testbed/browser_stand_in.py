"""A stand-in for the user's default web browser that only writes down the
addresses it was asked to open."""

import os
from pathlib import Path

from .waiting import DEFAULT_TIMEOUT, wait_for

DESKTOP_FILE = "qinvara-test-browser.desktop"


class BrowserStandIn:
    """XDG data and config folders in which a recording script handles
    x-scheme-handler/http and x-scheme-handler/https (and, at wish, more schemes)."""

    def __init__(self, root):
        root = Path(root)
        self.config_home = root / "config"
        self.data_home = root / "data"
        self.log = root / "opened-urls.txt"
        self._script = root / "record-url"
        self._applications = self.data_home / "applications"

        self._applications.mkdir(parents=True, exist_ok=True)
        self.config_home.mkdir(parents=True, exist_ok=True)
        self.log.touch()

        self._script.write_text(
            "#!/bin/sh\n"
            f"for url in \"$@\"; do printf '%s\\n' \"$url\" >> '{self.log}'; done\n")
        self._script.chmod(0o755)
        self.schemes = []
        self.handle("http", "https")

    def handle(self, *schemes):
        """Makes the stand-in the desktop's program for addresses of `schemes`
        too (mailto, say), so that whatever a program hands over for them is
        written down as well. Counts for programs started afterwards."""
        self.schemes += [scheme for scheme in schemes if scheme not in self.schemes]
        types = "".join(f"x-scheme-handler/{scheme};" for scheme in self.schemes)
        (self._applications / DESKTOP_FILE).write_text(
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Test browser\n"
            f'Exec="{self._script}" %u\n'
            f"MimeType={types}\n"
            "NoDisplay=true\n")
        associations = "".join(f"x-scheme-handler/{scheme}={DESKTOP_FILE}\n"
                               for scheme in self.schemes)
        (self.config_home / "mimeapps.list").write_text(
            f"[Default Applications]\n{associations}\n[Added Associations]\n{associations}")

    def environment(self):
        return {"XDG_CONFIG_HOME": str(self.config_home), "XDG_DATA_HOME": str(self.data_home)}

    def opened_urls(self):
        """Every address handed to the browser so far, in order."""
        return self.log.read_text().splitlines()

    def wait_for_urls(self, count=1, timeout=DEFAULT_TIMEOUT):
        """Waits until at least `count` addresses were opened and returns them all."""
        if count < 1:
            raise ValueError("wait for at least one address")
        return wait_for(lambda: len(self.opened_urls()) >= count and self.opened_urls(), timeout,
                        f"{count} address(es) to be opened in the browser")


def without_browsers(root):
    """Environment settings under which the desktop has no browser at all:
    neither the stand-in nor any program installed on the machine handles
    http. The system's data folder is seen without its applications."""
    root = Path(root)
    empty = root / "empty"
    share = root / "share"
    empty.mkdir(parents=True, exist_ok=True)
    share.mkdir(parents=True, exist_ok=True)
    for entry in os.scandir("/usr/share"):
        if entry.name != "applications" and not (share / entry.name).exists():
            (share / entry.name).symlink_to(entry.path)
    return {"XDG_DATA_HOME": str(empty), "XDG_CONFIG_HOME": str(empty),
            "XDG_DATA_DIRS": str(share), "XDG_CONFIG_DIRS": str(empty)}


def browser_that_cannot_start(root):
    """Environment settings under which the desktop's browser for http is a
    program that is not there: the desktop finds it, and cannot start it."""
    root = Path(root)
    settings = without_browsers(root)
    applications = Path(settings["XDG_DATA_HOME"]) / "applications"
    applications.mkdir(parents=True, exist_ok=True)
    (applications / DESKTOP_FILE).write_text(
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Missing browser\n"
        f'Exec="{root / "no-such-browser"}" %u\n'
        "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
    (Path(settings["XDG_CONFIG_HOME"]) / "mimeapps.list").write_text(
        f"[Default Applications]\nx-scheme-handler/http={DESKTOP_FILE}\n"
        f"x-scheme-handler/https={DESKTOP_FILE}\n")
    return settings
