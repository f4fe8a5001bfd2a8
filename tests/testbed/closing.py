"""Closes what a run opened, all of it, even where one part fails to close."""

import sys


def close_all(*things):
    """Closes each of `things` in order. A failure is reported on stderr and
    the rest are closed all the same: a screen already gone must not leave
    the session bus or the servers running."""
    for thing in things:
        try:
            thing.close()
        except Exception as error:
            print(f"closing {type(thing).__name__}: {error}", file=sys.stderr)
