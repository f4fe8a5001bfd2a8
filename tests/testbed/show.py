"""Starts a program on a virtual screen (Xvfb, 1280 x 800) with a window
manager, saves a screenshot once its window is up and prints its path, and
keeps the program running until it ends or Ctrl+C, which also takes the
screen down. scripts/run uses it on a machine without a display.

    python3 -m testbed.show --window-name NAME --shots DIR PROGRAM [ARG...]
"""

import argparse
import os
import signal
import sys
import tempfile
import time
from pathlib import Path

from PIL import ImageChops

from .display import VirtualDisplay
from .program import Program, ProgramEnded


def settled_screenshot(window, path, tries=20):
    """Saves a screenshot at `path`. The window may still be painting its
    first frame: takes pictures until two in a row are the same."""
    path.parent.mkdir(parents=True, exist_ok=True)
    previous = window.screenshot(path)
    for _ in range(tries):
        time.sleep(0.2)
        shot = window.screenshot(path)
        if ImageChops.difference(previous.image, shot.image).getbbox() is None:
            break
        previous = shot
    return path


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--window-name", required=True)
    parser.add_argument("--shots", type=Path, required=True,
                        help="folder for the screenshots")
    parser.add_argument("argv", nargs="+", metavar="PROGRAM [ARG...]")
    options = parser.parse_args()
    signal.signal(signal.SIGTERM, signal.default_int_handler)

    with tempfile.TemporaryDirectory(prefix="qinvara-run-") as work, \
            VirtualDisplay(1280, 800, work, window_manager_settings=None) as display:
        env = {**os.environ, **display.environment(), "GDK_BACKEND": "x11", "NO_AT_BRIDGE": "1"}
        # Its output goes to the terminal, as on a desktop.
        program = Program(options.argv, env, display=display,
                          main_window_name=options.window_name)
        try:
            window = program.wait_for_window(timeout=60)
            shot = options.shots / time.strftime("qinvara-%Y%m%d-%H%M%S.png")
            print(f"{Path(options.argv[0]).name} is running on the virtual display "
                  f"{display.name} (pid {program.pid}).")
            print(f"Screenshot: {settled_screenshot(window, shot)}")
            print("Press Ctrl+C to stop it.", flush=True)
            status = program.wait_exit(timeout=None)
        except ProgramEnded as ended:
            print(f"error: {ended}", file=sys.stderr)
            return 1
        except KeyboardInterrupt:
            print()
            program.stop()
            return 130
        finally:
            if program.running():
                program.stop()
    print(f"{Path(options.argv[0]).name} ended with exit status {status}.")
    return status


if __name__ == "__main__":
    sys.exit(main())
