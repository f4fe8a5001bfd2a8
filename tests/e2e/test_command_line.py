"""The command line, as a person at a terminal tries it: --help and
--version print and end without a window, anything else is refused with
status 2. None of them needs a display: without one, a program that tried
to open its window would end with status 255 instead."""

import os
import subprocess

import pytest

BINARY = os.environ.get("QINVARA_BIN", "")


def run(*arguments):
    env = {key: value for key, value in os.environ.items()
           if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
    return subprocess.run([BINARY, *arguments], env=env, capture_output=True, text=True,
                          timeout=30, check=False)


@pytest.mark.parametrize("arguments, says", [
    (["--help"], "Usage: qinvara [OPTION]"),
    (["-h"], "Usage: qinvara [OPTION]"),
    (["--version"], "qinvara 1.0"),
])
def test_help_and_version_print_and_end_without_a_window(arguments, says):
    done = run(*arguments)
    assert done.returncode == 0, done.stderr
    assert says in done.stdout
    assert done.stderr == ""


@pytest.mark.parametrize("arguments, says", [
    (["--bogus"], "unrecognized option '--bogus'"),
    (["words"], "unexpected argument 'words'"),
    (["--help", "now"], "unexpected argument 'now'"),
])
def test_anything_else_is_refused_with_status_2(arguments, says):
    done = run(*arguments)
    assert done.returncode == 2
    assert says in done.stderr
    assert "Try 'qinvara --help'" in done.stderr
    assert done.stdout == ""


def test_without_arguments_it_still_tries_to_open_its_window():
    # No display here: the start fails as it always has, after trying.
    done = run()
    assert done.returncode == 255
    assert "cannot be created" in done.stderr
