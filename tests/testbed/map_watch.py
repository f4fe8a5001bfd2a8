"""The moment a program's top-level window becomes visible, as the X server
reports it."""

import select
import time

from Xlib import X, display as xdisplay


class MapWatcher:
    """Follows the top-level windows of every client on the screen.

    A client's window is created on the root, then the window manager
    reparents it into a frame and maps both under one server grab; the frame
    appearing on the root is the moment the window becomes visible. The
    watcher only reads events the server sends anyway, so it costs every
    program under test the same.
    """

    def __init__(self, display_name):
        self.x = xdisplay.Display(display_name)
        self.root = self.x.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.x.sync()
        self._clients = set()
        self._client_of_frame = {}

    def _events(self, deadline):
        """The events that arrive until `deadline`, each with its arrival time."""
        while True:
            while self.x.pending_events():
                yield self.x.next_event(), time.monotonic()
            left = deadline - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([self.x.fileno()], [], [], left)
            arrived = time.monotonic()
            if ready:
                # Reading is what moves the events into the queue.
                while self.x.pending_events():
                    yield self.x.next_event(), arrived

    def _note(self, event):
        """The client window that became visible with `event`, or None."""
        if event.type == X.CreateNotify and not event.override:
            self._clients.add(event.window.id)
        elif event.type == X.ReparentNotify and event.window.id in self._clients:
            self._client_of_frame[event.parent.id] = event.window.id
        elif event.type == X.DestroyNotify:
            self._clients.discard(event.window.id)
        elif event.type == X.MapNotify:
            window = event.window.id
            if window in self._client_of_frame:
                return self._client_of_frame[window]
            if window in self._clients:  # no window manager
                return window
        return None

    def forget_pending(self):
        """Take note of everything so far without reporting it."""
        for event, _ in self._events(time.monotonic()):
            self._note(event)

    def wait_for_map(self, deadline, wanted=lambda client: True):
        """(client window id, arrival time) of the next visible window that
        `wanted` accepts, or (None, None) at the deadline."""
        for event, arrived in self._events(deadline):
            client = self._note(event)
            if client is not None and wanted(client):
                return client, arrived
        return None, None

    def window_origin(self, client):
        """Screen position of the client area of window `client`."""
        window = self.x.create_resource_object("window", client)
        where = window.translate_coords(self.root, 0, 0)
        return -where.x, -where.y

    def close(self):
        self.x.close()
