"""The launcher's side of X11 startup notification: what a menu or a dock
does when it starts a program (announces the launch with "new:" and shows a
busy cursor), and what it hears back ("remove:" once the launched program has
come up). The messages are client messages of 20 bytes each to the root
window, the first of type _NET_STARTUP_INFO_BEGIN and the rest
_NET_STARTUP_INFO, joined until a nul byte."""

import time

from Xlib import X, Xatom, display as xdisplay
from Xlib.protocol import event as xevent

from .waiting import DEFAULT_TIMEOUT, wait_for

CHUNK = 20


def _quoted(value):
    return '"' + value.replace("\\", "\\\\").replace('"', '\\"') + '"'


def parse(message):
    """("remove", {"ID": ...}) from 'remove: ID="..."'; values may be quoted."""
    kind, _, rest = message.partition(":")
    fields, i = {}, 0
    while i < len(rest):
        while i < len(rest) and rest[i] == " ":
            i += 1
        key_end = rest.find("=", i)
        if key_end < 0:
            break
        key, i, value, quoted = rest[i:key_end], key_end + 1, "", False
        while i < len(rest) and (quoted or rest[i] != " "):
            if rest[i] == "\\" and i + 1 < len(rest):
                value += rest[i + 1]
                i += 2
                continue
            if rest[i] == '"':
                quoted = not quoted
            else:
                value += rest[i]
            i += 1
        fields[key] = value
    return kind.strip(), fields


class StartupNotifications:
    """A launcher on `display` (testbed.display.VirtualDisplay), on an X
    connection of its own that hears every startup message on the screen."""

    def __init__(self, display):
        self._x = xdisplay.Display(display.name)
        self._root = self._x.screen().root
        self._root.change_attributes(event_mask=X.PropertyChangeMask)
        # The launcher's own window: messages are sent from it, and its
        # property changes tell the server's time.
        self._window = self._root.create_window(-10, -10, 1, 1, 0, X.CopyFromParent,
                                                event_mask=X.PropertyChangeMask)
        self._begin = self._x.intern_atom("_NET_STARTUP_INFO_BEGIN")
        self._more = self._x.intern_atom("_NET_STARTUP_INFO")
        self._partial = {}
        self._heard = []
        self._times = []
        self._x.sync()

    def server_time(self):
        """The X server's time now, as a launcher stamps the click it answers."""
        count = len(self._times)
        self._window.change_property(self._x.intern_atom("QINVARA_TEST_TIME"), Xatom.STRING, 8,
                                     b"now")
        self._x.flush()
        return wait_for(lambda: self._drain() or (len(self._times) > count and self._times[-1]),
                        DEFAULT_TIMEOUT, "the server's time")

    def announce(self, startup_id, name="Qinvara"):
        """A launch begins: "new:" with its id, as the launcher sends it."""
        self._send(f"new: ID={_quoted(startup_id)} NAME={_quoted(name)} SCREEN=0")

    def heard(self, kind=None):
        """Every message heard so far, as (kind, fields), in order."""
        self._drain()
        return [(k, f) for k, f in self._heard if kind is None or k == kind]

    def removed(self, startup_id):
        """Whether a program said that the launch `startup_id` is complete."""
        return any(fields.get("ID") == startup_id for _, fields in self.heard("remove"))

    def window_launch(self, window_id):
        """(the launch a window names, _NET_STARTUP_ID; its user time, the time
        of its latest user action, which the window manager's focus-stealing
        prevention reads) as the window manager sees them."""
        window = self._x.create_resource_object("window", window_id)
        named = window.get_full_property(self._x.intern_atom("_NET_STARTUP_ID"), X.AnyPropertyType)
        # The time may be kept on a window of its own that the window names
        # (GTK does so where the window manager reads it there).
        user_time = self._x.intern_atom("_NET_WM_USER_TIME")
        time_ = None
        holder = window.get_full_property(self._x.intern_atom("_NET_WM_USER_TIME_WINDOW"),
                                          Xatom.WINDOW)
        if holder is not None:
            time_ = self._x.create_resource_object("window", holder.value[0]).get_full_property(
                user_time, Xatom.CARDINAL)
        if time_ is None:
            time_ = window.get_full_property(user_time, Xatom.CARDINAL)
        return (bytes(named.value).decode() if named is not None else None,
                int(time_.value[0]) if time_ is not None else None)

    def _send(self, message):
        data = message.encode() + b"\0"
        for start in range(0, len(data), CHUNK):
            chunk = data[start:start + CHUNK].ljust(CHUNK, b"\0")
            self._root.send_event(xevent.ClientMessage(
                window=self._window, client_type=self._begin if start == 0 else self._more,
                data=(8, chunk)), event_mask=X.PropertyChangeMask)
        self._x.flush()

    def _drain(self):
        """Reads what arrived; never waits."""
        while self._x.pending_events():
            self._note(self._x.next_event())

    def _note(self, event):
        if event.type == X.PropertyNotify and event.window.id == self._window.id:
            self._times.append(event.time)
            return
        if event.type != X.ClientMessage or event.client_type not in (self._begin, self._more):
            return
        sender = event.window.id
        if event.client_type == self._begin:
            self._partial[sender] = b""
        elif sender not in self._partial:
            return  # the rest of a message begun before we listened
        self._partial[sender] += bytes(event.data[1])
        if b"\0" in self._partial[sender]:
            whole = self._partial.pop(sender).split(b"\0", 1)[0]
            self._heard.append(parse(whole.decode(errors="replace")))

    def close(self):
        self._x.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def startup_id(name, server_time):
    """An id as launchers make them: unique, with the click's time at the end."""
    return f"qinvara-test-{name}-{time.monotonic_ns()}_TIME{server_time}"
