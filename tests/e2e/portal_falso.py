"""A stand-in for the XDG desktop portal's Settings, on the session bus under the portal's own name
and path: it serves org.freedesktop.appearance color-scheme, and each number read from standard
input becomes the new value, signalled with SettingChanged. Prints "ready" once it owns the name.

Usage: portal_falso.py INITIAL_VALUE
"""

import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
SETTINGS = "org.freedesktop.portal.Settings"
NAMESPACE, KEY = "org.freedesktop.appearance", "color-scheme"


class Settings(dbus.service.Object):
    def __init__(self, bus, value):
        super().__init__(bus, PATH)
        self.value = value

    def _check(self, namespace, key):
        if (namespace, key) != (NAMESPACE, KEY):
            raise dbus.exceptions.DBusException("Requested setting not found",
                                                name="org.freedesktop.portal.Error.NotFound")

    # The portal of Debian 12 (1.16) wraps the value of Read in one variant more than the signal's.
    @dbus.service.method(SETTINGS, in_signature="ss", out_signature="v")
    def Read(self, namespace, key):
        self._check(namespace, key)
        return dbus.UInt32(self.value, variant_level=1)

    @dbus.service.method(SETTINGS, in_signature="ss", out_signature="v")
    def ReadOne(self, namespace, key):
        self._check(namespace, key)
        return dbus.UInt32(self.value)

    @dbus.service.signal(SETTINGS, signature="ssv")
    def SettingChanged(self, namespace, key, value):
        pass

    def change(self, value):
        self.value = value
        self.SettingChanged(NAMESPACE, KEY, dbus.UInt32(value, variant_level=1))


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    settings = Settings(bus, int(sys.argv[1]))
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    loop = GLib.MainLoop()

    def on_input(channel, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        settings.change(int(line))
        print("changed", int(line), flush=True)
        return True
    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, on_input)
    print("ready", flush=True)
    loop.run()
    del name


if __name__ == "__main__":
    main()
