"""Processes a run leaves running. This process becomes the reaper of its
descendants, so that a process whose parent ends comes back to it instead of
going to init; once the command has ended, whatever still runs below this
process was started by the command and left behind: it is named and ended.

    python3 -m testbed.leftovers COMMAND [ARG...]

Exits with the command's status, or 1 when the command succeeded but left
processes running. Nothing outside this process's own descendants is looked
at, so processes that were there before, or that others start, never count.
"""

import ctypes
import os
import signal
import subprocess
import sys
import time

from . import process_tree

PR_SET_CHILD_SUBREAPER = 36
# A process the run has already told to end (a session bus whose services
# go when it goes) may take a moment to do so.
GRACE = 5.0


def become_reaper():
    """Orphans among this process's descendants come back to it from now on."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        error = ctypes.get_errno()
        raise OSError(error, f"prctl(PR_SET_CHILD_SUBREAPER): {os.strerror(error)}")


def _state(pid):
    try:
        with open(f"/proc/{pid}/stat", "rb") as stat:
            return stat.read().rsplit(b")", 1)[1].split()[0].decode()
    except (OSError, IndexError):
        return None


def running_descendants():
    """The processes below this one that have not ended (zombies are left out)."""
    return [pid for pid in process_tree.tree(os.getpid())[1:]
            if _state(pid) not in (None, "Z", "X")]


def command_line(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
            words = cmdline.read().rstrip(b"\0").split(b"\0")
        return " ".join(word.decode(errors="replace") for word in words) or "?"
    except OSError:
        return "?"


def reap_ended_children():
    """Collects the exit status of every child that has ended, so that none stays a zombie."""
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def _wait_until_gone(pids, seconds):
    deadline = time.monotonic() + seconds
    while True:
        reap_ended_children()
        left = [pid for pid in pids if _state(pid) not in (None, "Z", "X")]
        if not left or time.monotonic() >= deadline:
            return left
        time.sleep(0.05)


def end_leftovers(grace=GRACE):
    """Gives the descendants still running `grace` seconds to end by
    themselves, then ends the rest (SIGTERM, SIGKILL a few seconds later)
    and returns their descriptions ("pid: command line")."""
    left = _wait_until_gone(running_descendants(), grace)
    named = {}
    # A leftover may start others while it is being ended: rounds until none is left.
    for _ in range(5):
        left = running_descendants()
        if not left:
            break
        for pid in left:
            named.setdefault(pid, f"{pid}: {command_line(pid)}")
            _kill(pid, signal.SIGTERM)
        for pid in _wait_until_gone(left, 3.0):
            _kill(pid, signal.SIGKILL)
        _wait_until_gone(left, 3.0)
    return list(named.values())


def _kill(pid, number):
    try:
        os.kill(pid, number)
    except ProcessLookupError:
        pass


def report(leftovers, what):
    if leftovers:
        print(f"error: {what} left {len(leftovers)} process(es) running, now ended:",
              file=sys.stderr)
        for line in leftovers:
            print(f"  {line}", file=sys.stderr)


def run(command, env=None):
    """Runs `command` as this reaper's child, collecting every orphan that
    ends meanwhile; returns (exit status, leftovers ended afterwards). A
    SIGTERM or SIGHUP sent to this process goes on to the command; SIGINT
    (Ctrl+C) reaches the command from the terminal by itself."""
    become_reaper()
    child = subprocess.Popen(command, env=env)

    def forward(number, _frame):
        _kill(child.pid, number)

    previous = {number: signal.signal(number, forward)
                for number in (signal.SIGTERM, signal.SIGHUP)}
    previous[signal.SIGINT] = signal.signal(signal.SIGINT, signal.SIG_IGN)
    try:
        while True:
            pid, status = os.waitpid(-1, 0)
            if pid == child.pid:
                break
        # Told to Popen, which would otherwise wait for the pid again.
        child.returncode = os.waitstatus_to_exitcode(status)
    finally:
        for number, handler in previous.items():
            signal.signal(number, handler)
    code = child.returncode
    return (code if code >= 0 else 128 - code), end_leftovers()


def main(command):
    if not command:
        sys.exit(f"usage: {sys.executable} -m testbed.leftovers COMMAND [ARG...]")
    status, leftovers = run(command)
    report(leftovers, " ".join(command))
    return 1 if status == 0 and leftovers else status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
