"""The desktop's search as GNOME Shell asks a program: calls of
org.gnome.Shell.SearchProvider2 over a session bus of the test bed."""

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from .waiting import wait_for  # noqa: E402

INTERFACE = "org.gnome.Shell.SearchProvider2"


def provider_path(app_id):
    """Where the program exports its provider: below its application's object path."""
    return "/" + app_id.replace(".", "/") + "/SearchProvider"


class SearchProviderClient:
    """Calls the provider of `app_id` on the bus at `bus_address`."""

    def __init__(self, bus_address, app_id):
        flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                 | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
        self.bus = Gio.DBusConnection.new_for_address_sync(bus_address, flags, None, None)
        self.name = app_id
        self.path = provider_path(app_id)

    def close(self):
        self.bus.close_sync(None)

    def owned(self):
        reply = self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                   "org.freedesktop.DBus", "NameHasOwner",
                                   GLib.Variant("(s)", (self.name,)), GLib.VariantType("(b)"),
                                   Gio.DBusCallFlags.NONE, 10000, None)
        return reply.unpack()[0]

    def wait_until_owned(self, timeout=30):
        wait_for(self.owned, timeout, f"{self.name} to be on the session bus")

    def _call(self, method, signature, arguments, reply_type):
        reply = self.bus.call_sync(self.name, self.path, INTERFACE, method,
                                   GLib.Variant(signature, arguments),
                                   GLib.VariantType(reply_type) if reply_type else None,
                                   Gio.DBusCallFlags.NO_AUTO_START, 10000, None)
        return reply.unpack()[0] if reply_type else None

    def initial(self, terms):
        return self._call("GetInitialResultSet", "(as)", (terms,), "(as)")

    def subsearch(self, previous, terms):
        return self._call("GetSubsearchResultSet", "(asas)", (previous, terms), "(as)")

    def metas(self, ids):
        return self._call("GetResultMetas", "(as)", (ids,), "(aa{sv})")

    def activate(self, result_id, terms, timestamp=0):
        self._call("ActivateResult", "(sasu)", (result_id, terms, timestamp), None)

    def launch_search(self, terms, timestamp=0):
        self._call("LaunchSearch", "(asu)", (terms, timestamp), None)
